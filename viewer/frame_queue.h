#pragma once
// The received video frames waiting for the view's worker: each a private copy
// of the record and its bytes, stamped with a monotonic clock when queued.
// The delivery thread only copies and appends; the worker takes them in order.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "streaming/marlock/marlock.h"

namespace viewer {

struct QueuedFrame {
    LiveFrameInfo info{};  // data points into bytes
    std::unique_ptr<uint8_t[]> bytes;
    int64_t queuedSeconds = 0;  // whole seconds of the queue's clock
    std::chrono::steady_clock::time_point arrived;
};

// Whole seconds of a clock that never steps.
using SecondsClock = std::function<int64_t()>;
int64_t MonotonicSeconds();

class FrameQueue {
public:
    explicit FrameQueue(SecondsClock clock = MonotonicSeconds) : clock_(std::move(clock)) {}

    // Video frames (MPEG-4, H.264, Motion JPEG) are copied and queued; others are not.
    bool Offer(const LiveFrameInfo& frame);
    // The first frame, waiting up to waitMs for one; null when none came or
    // the queue is closed.
    std::shared_ptr<QueuedFrame> Take(int waitMs);
    size_t Clear();  // the number of frames thrown away
    // Take returns null at once from now on, also to a waiting worker.
    void Close();
    size_t Size() const;
    int64_t Now() const { return clock_(); }

private:
    SecondsClock clock_;
    mutable std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<std::shared_ptr<QueuedFrame>> frames_;
    bool closed_ = false;
};

// Live client frame codecs the viewer shows.
enum FrameCodec { kFrameMpeg4 = 0, kFrameH264 = 1, kFrameJpeg = 3 };

}  // namespace viewer
