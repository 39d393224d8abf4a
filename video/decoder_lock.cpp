#include "video/decoder_lock.h"

#include <memory>

namespace video {
namespace {

std::mutex countGuard;
int users = 0;
std::unique_ptr<std::recursive_mutex> sharedLock;

}  // namespace

DecoderLock::DecoderLock() {
    std::lock_guard guard(countGuard);
    if (users++ == 0) sharedLock = std::make_unique<std::recursive_mutex>();
}

DecoderLock::~DecoderLock() {
    std::lock_guard guard(countGuard);
    if (--users == 0) sharedLock.reset();
}

std::unique_lock<std::recursive_mutex> DecoderLock::Hold() {
    // While this user lives the lock does too, so the pointer is stable here.
    std::recursive_mutex* lock = nullptr;
    {
        std::lock_guard guard(countGuard);
        lock = sharedLock.get();
    }
    return std::unique_lock(*lock);
}

bool DecoderLock::Exists() {
    std::lock_guard guard(countGuard);
    return sharedLock != nullptr;
}

}  // namespace video
