#pragma once
// The view's worker: takes the queued frames in order, throws away frames
// that waited too long (then waits for a key frame), decodes the rest and
// hands each complete picture over as 32-bit B, G, R, A pixels.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "video/video_decoder.h"
#include "viewer/frame_queue.h"

namespace viewer {

// pixels: width × height × 4 bytes, valid during the call only; arrived: when
// the frame that completed the picture reached the queue.
using PictureSink = std::function<void(const uint8_t* pixels, int width, int height,
                                       std::chrono::steady_clock::time_point arrived)>;

class FramePipeline {
public:
    explicit FramePipeline(PictureSink sink) : sink_(std::move(sink)) {}

    // Decodes one frame; the decoder is opened again first when the codec or
    // size changed. While waiting for a key frame, other frames are dropped.
    void Process(const QueuedFrame& frame);
    void WaitForKeyFrame() { waitingForKey_ = true; }
    bool WaitingForKeyFrame() const { return waitingForKey_; }
    int DecoderOpens() const { return opens_; }

private:
    void HandOver(std::chrono::steady_clock::time_point arrived);

    PictureSink sink_;
    video::VideoDecoder decoder_;
    int width_ = 0;
    int height_ = 0;
    int opens_ = 0;
    bool waitingForKey_ = false;
};

class FrameWorker {
public:
    // A frame queued this many whole seconds before it is taken empties the queue.
    static constexpr int64_t kMostAgeSeconds = 2;
    static constexpr int kIdleWaitMs = 33;

    FrameWorker(FrameQueue& queue, PictureSink sink) : queue_(queue), pipeline_(std::move(sink)) {}
    ~FrameWorker() { Stop(); }
    FrameWorker(const FrameWorker&) = delete;
    FrameWorker& operator=(const FrameWorker&) = delete;

    void Start();
    // Closes the queue and joins the thread.
    void Stop();
    // One turn of the worker: false when no frame came within waitMs.
    bool Step(int waitMs);

    const FramePipeline& Pipeline() const { return pipeline_; }
    // Frames thrown away because they waited too long (the queue emptied with them).
    uint64_t DroppedByAge() const { return dropped_.load(); }

private:
    FrameQueue& queue_;
    FramePipeline pipeline_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> dropped_{0};
};

}  // namespace viewer
