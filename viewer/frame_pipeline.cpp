/*
 * Turns queued frames into pictures on one worker thread. Step takes a frame, throws it away with
 * the rest of the queue if it is too old, and otherwise has the pipeline decode it and pass the
 * finished pictures to the sink. After such a loss decoding resumes at a key frame, because the
 * frames before it may build on pictures that were never decoded.
 */
#include "viewer/frame_pipeline.h"

namespace viewer {

namespace {

// decoder stays 0 for a codec the pipeline does not handle, and Process drops such a frame before
// it touches the decoder.
struct CodecChoice {
    int decoder = 0;
    bool key = false;
};

CodecChoice ChooseCodec(const LiveFrameInfo& frame) {
    switch (frame.codec) {
        case kFrameMpeg4:
            return {video::kCodecMpeg4, frame.frameType == 0};
        case kFrameH264:
            return {video::kCodecH264,
                    frame.frameType == 10 || frame.frameType == 14 || frame.frameType == 15};
        case kFrameJpeg:
            return {video::kCodecMotionJpeg, true};
        default:
            return {};
    }
}

}  // namespace

void FramePipeline::Process(const QueuedFrame& frame) {
    const LiveFrameInfo& info = frame.info;
    const CodecChoice codec = ChooseCodec(info);
    if (codec.decoder == 0) return;
    if (decoder_.GetCodecId() != codec.decoder || info.width != width_ || info.height != height_) {
        // The size is remembered only after a successful open, so a failed open for a new size is
        // tried again with the next frame.
        if (decoder_.OpenDecoder(info.width, info.height, codec.decoder)) {
            width_ = info.width;
            height_ = info.height;
            ++opens_;
        }
    }
    if (waitingForKey_) {
        if (!codec.key) return;
        waitingForKey_ = false;
    }
    if (!decoder_.IsOpen()) return;
    if (decoder_.Decode(info.data, info.length, 0)) HandOver(frame.arrived);
    // Calls without input go on for as long as the decoder reports pending data; their pictures
    // carry this frame's arrival time.
    while (codec.decoder == video::kCodecH264 && decoder_.HasPendingData())
        if (decoder_.Decode(nullptr, 0, 0)) HandOver(frame.arrived);
}

void FramePipeline::HandOver(std::chrono::steady_clock::time_point arrived) {
    const uint8_t* pixels = decoder_.GetPicture(video::kBgra, 0, nullptr);
    if (pixels != nullptr) sink_(pixels, decoder_.PictureWidth(), decoder_.PictureHeight(), arrived);
}

void FrameWorker::Start() {
    // A second Start does nothing; assigning to a thread that is still joinable would end the
    // program.
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] {
        while (running_.load())
            Step(kIdleWaitMs);
    });
}

void FrameWorker::Stop() {
    // running_ falls before the queue closes: Close wakes the worker at once, and it must then
    // find the flag down, or it would spin on a Take that no longer waits.
    running_ = false;
    queue_.Close();
    if (thread_.joinable()) thread_.join();
}

bool FrameWorker::Step(int waitMs) {
    std::shared_ptr<QueuedFrame> frame = queue_.Take(waitMs);
    if (!frame) return false;
    if (queue_.Now() > frame->queuedSeconds + kMostAgeSeconds) {
        // The 1 is the frame in hand, which Take has already removed from the queue.
        dropped_ += 1 + queue_.Clear();
        pipeline_.WaitForKeyFrame();
        return true;
    }
    try {
        pipeline_.Process(*frame);
    } catch (...) {
        // That frame is given up; the next one goes on.
    }
    return true;
}

}  // namespace viewer
