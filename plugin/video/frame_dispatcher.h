#pragma once
// Turns queued frames into pictures: finds the slots bound to the frame's
// stream key, applies the key-frame rules, (re)opens each slot's decoder,
// decodes, converts and hands the picture to the renderer. Event text frames
// give motion and alarm flags and the motion boxes.
//
// Lock order on the decoding worker: the stream-key bucket, then the slot's
// decode lock, then the decoder's process-wide lock and the renderer's slot
// lock. The GUI thread takes decode locks and renderer locks, never bucket
// locks, so a reset waits at most for the frame being decoded on that slot.

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "plugin/video/event_text.h"
#include "plugin/video/rect.h"
#include "plugin/video/stream_key.h"
#include "plugin/video/video_renderer.h"
#include "streaming/marlock/marlock.h"
#include "video/video_decoder.h"

namespace preview {

// One view of a preview.
struct ChannelSlot {
    int channel = -1;
    std::unique_ptr<video::VideoDecoder> decoder = std::make_unique<video::VideoDecoder>();
    // Under decodeLock.
    const uint8_t* picture = nullptr;  // the decoder's buffer
    int pictureFormat = 0;             // the code picture was converted to
    int width = 0;                     // the size the decoder was opened with
    int height = 0;
    int decoderOpen = 0;
    int waitKeyFrame = 0;
    int pixelFormat = kYuy2Format;  // asked of the decoder; the renderer may change it
    int marker = 0;                 // renderer flag bit 4, applied again by ResetSlot
    // Changed on the GUI thread, read by the worker.
    std::atomic<int> frozen{0};
    std::atomic<int> options{0};  // bit 0: deinterlace (recorded only)
    std::atomic<int> eventChannel{-1};
    std::atomic<int> eventStream{-1};
    int renderFlags = 0;
    QString label;
    // Under eventLock.
    int eventFlags = 0;  // bit 0 motion, bit 1 alarm
    std::mutex decodeLock;
    std::mutex eventLock;
};

class FrameDispatcher {
public:
    static constexpr unsigned kBucketCount = 128;

    FrameDispatcher();
    ~FrameDispatcher();
    FrameDispatcher(const FrameDispatcher&) = delete;
    FrameDispatcher& operator=(const FrameDispatcher&) = delete;

    // count + 4 slots and the renderer's buffers; a side of 0 takes the
    // screen's. 0 when slots exist already or the renderer refuses.
    int CreateSlots(int count, int width, int height);
    void BindStreamKey(int channel, int slot, const uint8_t key[8]);
    ChannelSlot* GetSlot(unsigned index);
    int SlotCount() const { return slotCount_; }
    int SetSlotOptions(unsigned slot, int set, int bits);
    int GetSlotOptions(unsigned slot);
    void SetFreeze(unsigned slot, int value);
    int IsFrozen(unsigned slot);
    void RequestKeyFrame();
    void ResetSlot(int slot, int clearFreeze);
    void ResetSlots();

    // On the decoding worker; always 1.
    int DispatchFrame(const LiveFrameInfo* frame);
    void ParseEventMetadata(int slot, std::string_view text, int* motion, int* alarm);
    void ParseEventRegions(int slot, std::string_view text);
    void SetEventBox(int slotIndex, int box, int motionWidth, int motionHeight, Rect rect);

    // ---- the view, for the window and the pages ----
    void SetViewSize(int width, int height) { renderer_.SetViewSize(width, height); }
    void SetLayout(int mode);
    int Paint(QPainter& painter) { return renderer_.Paint(painter); }
    void SetAspectMode(int slot, int on) { renderer_.SetAspectMode(slot, on); }
    int GetAspectMode(int slot) const { return renderer_.GetAspectMode(slot); }
    void SetRegionOverlay(int slot, int kind, int capacity) {
        renderer_.SetRegionOverlay(slot, kind, capacity);
    }
    void SetCoordinateSpace(int slot, int on, int width, int height) {
        renderer_.SetCoordinateSpace(slot, on, width, height);
    }
    int GetRegionBase(int slot, Rect* out) const { return renderer_.GetRegionBase(slot, out); }
    void ClearEventBoxes(int slot) { renderer_.ClearEventBoxes(slot); }
    int ToggleLayout() { return renderer_.ToggleLayout(); }
    void SetEditShape(int type, int on);
    void ResetRuleShape(int type);
    // The renderer behind the view: the editor's region, zoom and shape operations.
    VideoRenderer& Renderer() { return renderer_; }

private:
    struct Video {
        int codec;
        bool keyFrame;
    };
    void DecodeBoundSlot(int slot, const LiveFrameInfo& frame, const Video& video, EventBits bits);
    // 1: decoded (or skipped while waiting for a key frame), 0: no picture.
    int DecodeSlot(ChannelSlot& slot, const LiveFrameInfo& frame, bool keyFrame);
    void DrawSlot(int slot, ChannelSlot& s);
    void DispatchEventText(const LiveFrameInfo& frame, StreamKeyTable::Bucket& bucket);

    StreamKeyTable keys_{kBucketCount};
    int slotCount_ = 0;
    VideoRenderer renderer_;
    std::vector<std::unique_ptr<ChannelSlot>> slots_;
    int ruleType_ = 3000;
    int ruleOn_ = 0;
};

}  // namespace preview
