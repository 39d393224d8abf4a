#pragma once
// The process-wide re-entrant lock under which decoders open and close their
// codec contexts. The first holder creates it, the last one destroys it.

#include <mutex>

namespace video {

class DecoderLock {
public:
    DecoderLock();  // counts one more user
    ~DecoderLock();
    DecoderLock(const DecoderLock&) = delete;
    DecoderLock& operator=(const DecoderLock&) = delete;

    std::unique_lock<std::recursive_mutex> Hold();
    static bool Exists();  // for tests: the lock lives while a user does
};

}  // namespace video
