/*
 * Passes frames from the delivery thread to the worker, first in, first out. Offer allocates and
 * copies before it takes the lock, so the worker is held up only for the append. Take sleeps on
 * the condition variable until a frame, a close or the timeout; closed_ is not set back, so a
 * closed queue hands out nothing more.
 */
#include "viewer/frame_queue.h"

#include <chrono>
#include <cstring>

namespace viewer {

namespace {

// Spare bytes after a frame's data, for decoders that read past the end.
constexpr size_t kSpareBytes = 64;

bool IsVideo(int codec) {
    return codec == kFrameMpeg4 || codec == kFrameH264 || codec == kFrameJpeg;
}

}  // namespace

int64_t MonotonicSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

bool FrameQueue::Offer(const LiveFrameInfo& frame) {
    // An empty frame passes, even with null data; its copy then consists of the spare bytes alone.
    if (!IsVideo(frame.codec) || frame.length < 0 || (frame.length > 0 && frame.data == nullptr))
        return false;
    auto copy = std::make_shared<QueuedFrame>();
    copy->info = frame;
    const size_t length = static_cast<size_t>(frame.length);
    copy->bytes = std::make_unique<uint8_t[]>(length + kSpareBytes);
    if (length > 0) std::memcpy(copy->bytes.get(), frame.data, length);
    std::memset(copy->bytes.get() + length, 0, kSpareBytes);
    // Until here the copied record still points at the caller's buffer, which need not outlive
    // this call.
    copy->info.data = copy->bytes.get();
    copy->queuedSeconds = clock_();
    copy->arrived = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(lock_);
        frames_.push_back(std::move(copy));
    }
    // Notified after the lock is released, so the woken worker does not run straight into it.
    arrived_.notify_one();
    return true;
}

std::shared_ptr<QueuedFrame> FrameQueue::Take(int waitMs) {
    std::unique_lock lock(lock_);
    arrived_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return closed_ || !frames_.empty(); });
    // Closing wins over waiting frames: those still queued are not handed out.
    if (closed_ || frames_.empty()) return nullptr;
    std::shared_ptr<QueuedFrame> first = std::move(frames_.front());
    frames_.pop_front();
    return first;
}

size_t FrameQueue::Clear() {
    std::lock_guard lock(lock_);
    const size_t count = frames_.size();
    frames_.clear();
    return count;
}

void FrameQueue::Close() {
    {
        std::lock_guard lock(lock_);
        // Set under the lock, so a worker between testing the condition and falling asleep cannot
        // miss it.
        closed_ = true;
    }
    arrived_.notify_all();
}

size_t FrameQueue::Size() const {
    std::lock_guard lock(lock_);
    return frames_.size();
}

}  // namespace viewer
