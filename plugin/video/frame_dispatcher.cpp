/*
 * Routes each incoming frame by its stream key to the slots bound to it, and turns it into a drawn
 * picture or into event flags and boxes. CreateSlots must succeed before keys are bound and frames
 * arrive, and BindStreamKey files a key under the same text and hash that DispatchFrame looks up.
 * A picture frame then passes through DecodeBoundSlot, DecodeSlot and DrawSlot under the slot's
 * decode lock, whereas event text is parsed under its event lock. Resets, freezing and key-frame
 * requests change the slot state that the next frame reads.
 */
#include "plugin/video/frame_dispatcher.h"

#include <QGuiApplication>
#include <QScreen>

namespace preview {
namespace {

constexpr int kEventTextCodec = 202;

QSize ScreenSize() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->size();
    return QSize(1920, 1080);
}

}  // namespace

FrameDispatcher::FrameDispatcher() = default;

FrameDispatcher::~FrameDispatcher() {
    // keys_ is declared first and so destroyed last; clearing it here drops the bindings before
    // the slots they name are freed.
    keys_.Clear();
}

// Works once: later calls give 0 and change nothing. A refusal by the renderer comes before any
// slot is made, so the call can be repeated.
int FrameDispatcher::CreateSlots(int count, int width, int height) {
    if (!slots_.empty() || count <= 0) return 0;
    if (width == 0 || height == 0) {
        const QSize screen = ScreenSize();
        width = screen.width();
        height = screen.height();
    }
    int format = kYuy2Format;
    if (renderer_.CreateSurfaces(width, height, count, &format, 0) == 0) return 0;
    // With a count of 4 this makes 8 slots, but slotCount_ stays 4, so loops over slotCount_ leave
    // the extra ones out.
    for (int i = 0; i < count + 4; ++i)
        slots_.push_back(std::make_unique<ChannelSlot>());
    slotCount_ = count;
    return 1;
}

void FrameDispatcher::BindStreamKey(int channel, int slot, const uint8_t key[8]) {
    const std::string text = StreamKeyText(key);
    if (ChannelSlot* s = GetSlot(static_cast<unsigned>(slot))) s->channel = channel;
    keys_.Insert(keys_.HashKey(text), slot, text);
}

ChannelSlot* FrameDispatcher::GetSlot(unsigned index) {
    if (slots_.empty() || index > static_cast<unsigned>(slotCount_)) return nullptr;
    return slots_[index].get();
}

// slot is unsigned, so a negative number from a caller turns into a large one and fails the range
// test. bits is a mask: set adds its bits, otherwise they are removed and the others stay.
int FrameDispatcher::SetSlotOptions(unsigned slot, int set, int bits) {
    if (slot >= static_cast<unsigned>(slotCount_)) return 0;
    if (set)
        slots_[slot]->options.fetch_or(bits);
    else
        slots_[slot]->options.fetch_and(~bits);
    return 1;
}

int FrameDispatcher::GetSlotOptions(unsigned slot) {
    return slot < static_cast<unsigned>(slotCount_) ? slots_[slot]->options.load() : 0;
}

void FrameDispatcher::SetFreeze(unsigned slot, int value) {
    if (slot >= static_cast<unsigned>(slotCount_)) return;
    ChannelSlot& s = *slots_[slot];
    // Frames skipped while frozen leave later ones without their reference pictures, so decoding
    // resumes at a key frame. The wait is set before frozen is dropped; the other way round, the
    // worker could decode a frame in between.
    if (s.frozen && value == 0) {
        std::lock_guard guard(s.decodeLock);
        s.waitKeyFrame = 1;
    }
    s.frozen = value;
}

int FrameDispatcher::IsFrozen(unsigned slot) {
    return slot < static_cast<unsigned>(slotCount_) ? slots_[slot]->frozen.load() : 0;
}

void FrameDispatcher::RequestKeyFrame() {
    for (int i = 0; i < slotCount_; ++i) {
        std::lock_guard guard(slots_[static_cast<size_t>(i)]->decodeLock);
        slots_[static_cast<size_t>(i)]->waitKeyFrame = 1;
    }
}

// Accepts the extra slots as well. The zeroed size makes the next key frame reopen the decoder,
// and until then nothing is decoded. clearFreeze drops the marker and leaves frozen alone.
void FrameDispatcher::ResetSlot(int slot, int clearFreeze) {
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return;
    ChannelSlot& s = *slots_[static_cast<size_t>(slot)];
    {
        std::lock_guard guard(s.decodeLock);
        s.decoder->Close();
        s.decoderOpen = 0;
        // Points into the decoder's buffer, so it must not outlive the close.
        s.picture = nullptr;
        s.width = s.height = 0;
        if (clearFreeze) s.marker = 0;
        renderer_.SetSlotFlags(slot, 4, s.marker);
    }
    renderer_.ClearSlot(slot);
}

void FrameDispatcher::ResetSlots() {
    if (slots_.empty()) return;
    for (int i = 0; i < slotCount_; ++i) {
        ChannelSlot& s = *slots_[static_cast<size_t>(i)];
        std::lock_guard guard(s.decodeLock);
        s.decoder->Close();
        s.picture = nullptr;
        s.width = s.height = 0;
        s.decoderOpen = 0;
        s.marker = 0;
    }
    try {
        renderer_.ClearAllSlots();
    } catch (...) {
    }
}

void FrameDispatcher::SetLayout(int mode) {
    renderer_.SetLayout(mode);
    renderer_.Present(nullptr);
}

// An unknown codec returns before the key lookup. Motion JPEG frames all count as key frames
// because each stands alone.
int FrameDispatcher::DispatchFrame(const LiveFrameInfo* frame) {
    if (frame == nullptr) return 1;
    Video video{};
    switch (frame->codec) {
        case 0:
            video = {video::kCodecMpeg4, frame->frameType == 0};
            break;
        case 1:
            video = {video::kCodecH264, frame->frameType == 10};
            break;
        case 3:
            video = {video::kCodecMotionJpeg, true};
            break;
        case kEventTextCodec:
            break;
        default:
            return 1;
    }
    const std::string text = StreamKeyText(frame->streamKey);
    StreamKeyTable::Bucket& bucket = keys_.At(keys_.HashKey(text));
    if (frame->codec == kEventTextCodec) {
        DispatchEventText(*frame, bucket);
        return 1;
    }
    // Other codecs give zero bits, so their frames switch both renderer flags off.
    const EventBits bits = frame->codec == 0 ? Mpeg4UserDataBits(frame->data, frame->length) : EventBits{};
    std::lock_guard guard(bucket.lock);
    for (const auto& binding : bucket.bindings) {
        if (binding.slot < 0 || binding.slot > slotCount_) break;
        // Different keys may share a bucket, so the full text is compared; several slots bound to
        // one key each decode the frame.
        if (binding.key == text) DecodeBoundSlot(binding.slot, *frame, video, bits);
    }
    return 1;
}

void FrameDispatcher::DecodeBoundSlot(int slot, const LiveFrameInfo& frame, const Video& video,
                                      EventBits bits) {
    ChannelSlot& s = *slots_[static_cast<size_t>(slot)];
    std::lock_guard guard(s.decodeLock);
    if (s.frozen) return;
    try {
        // Only a key frame may reopen the decoder, as one starting elsewhere has nothing to build
        // on. A slot opened at 640 x 480 that gets a 1280 x 720 delta frame keeps its decoder
        // until the next key frame.
        if (video.keyFrame &&
            (s.decoder->GetCodecId() != video.codec || frame.width != s.width || frame.height != s.height)) {
            s.decoderOpen = s.decoder->OpenDecoder(frame.width, frame.height, video.codec);
            s.picture = nullptr;
            if (s.decoderOpen) {
                s.pixelFormat = kYuy2Format;
                s.width = frame.width;
                s.height = frame.height;
            }
        }
        const int decoded = s.decoderOpen ? DecodeSlot(s, frame, video.keyFrame) : 0;
        renderer_.SetSlotFlags(slot, 1, bits.motion);
        renderer_.SetSlotFlags(slot, 2, bits.alarm);
        // While waiting for a key frame, decoded is 1 and the former picture, if there is one, is
        // drawn again.
        if (s.picture != nullptr && decoded) DrawSlot(slot, s);
        while (s.decoderOpen && s.decoder->HasPendingData()) {
            if (s.decoder->Decode(nullptr, 0, 0) != 1) continue;
            s.picture = s.decoder->GetPicture(s.pixelFormat, 0, nullptr);
            s.pictureFormat = s.pixelFormat;
            if (s.picture != nullptr) DrawSlot(slot, s);
        }
    } catch (...) {
        // One slot's failure loses that frame for that slot only.
    }
}

int FrameDispatcher::DecodeSlot(ChannelSlot& s, const LiveFrameInfo& frame, bool keyFrame) {
    if (s.waitKeyFrame) {
        if (!keyFrame) return 1;
        s.waitKeyFrame = 0;
    }
    try {
        if (s.decoder->Decode(frame.data, frame.length, 0) != 1) return 0;
        s.picture = s.decoder->GetPicture(s.pixelFormat, 0, nullptr);
        s.pictureFormat = s.pixelFormat;
        return 1;
    } catch (...) {
        s.picture = nullptr;
        return 0;
    }
}

// Call under decodeLock. DrawPicture may change pixelFormat; the picture is then converted once
// more without decoding again, and a second request waits for the next frame.
void FrameDispatcher::DrawSlot(int slot, ChannelSlot& s) {
    // The picture has the size the decoder produced, which a record may not tell.
    if (s.pictureFormat != s.pixelFormat) return;
    const int drawn = renderer_.DrawPicture(slot, s.picture, s.decoder->PictureWidth(),
                                            s.decoder->PictureHeight(), &s.pixelFormat);
    // The renderer asked for its own format: the same picture again in it, so an open's first one shows
    // now rather than a frame later.
    if (drawn != -10 || s.pixelFormat == s.pictureFormat) return;
    s.picture = s.decoder->GetPicture(s.pixelFormat, 0, nullptr);
    s.pictureFormat = s.pixelFormat;
    if (s.picture != nullptr)
        renderer_.DrawPicture(slot, s.picture, s.decoder->PictureWidth(), s.decoder->PictureHeight(),
                              &s.pixelFormat);
}

void FrameDispatcher::DispatchEventText(const LiveFrameInfo& frame, StreamKeyTable::Bucket& bucket) {
    int slot = -1;
    {
        // The bucket lock covers just the copy of the slot number and is gone before parsing
        // starts.
        std::lock_guard guard(bucket.lock);
        if (!bucket.bindings.empty()) slot = bucket.bindings.front().slot;
    }
    if (slot < 0 || slot >= slotCount_ || frame.data == nullptr || frame.length <= 0) return;
    ChannelSlot& s = *slots_[static_cast<size_t>(slot)];
    std::lock_guard guard(s.eventLock);
    int motion = 0, alarm = 0;
    ParseEventMetadata(
        slot, std::string_view(reinterpret_cast<const char*>(frame.data), static_cast<size_t>(frame.length)),
        &motion, &alarm);
    s.eventFlags = (motion != 0 ? 1 : 0) | (alarm != 0 ? 2 : 0);
}

// Each motion line acts at once: 0 clears the boxes, another value reads the region keys from the
// whole text. eventChannel and eventStream start at -1, which leaves regions unread until both are
// above 0.
void FrameDispatcher::ParseEventMetadata(int slot, std::string_view text, int* motion, int* alarm) {
    ChannelSlot& s = *slots_[static_cast<size_t>(slot)];
    const EventBits bits = ReadEventLines(text, [&](int value) {
        if (value == 0)
            ClearEventBoxes(s.channel);
        else if (s.eventChannel > 0 && s.eventStream > 0)
            ParseEventRegions(slot, text);
    });
    *motion = bits.motion;
    *alarm = bits.alarm;
}

void FrameDispatcher::ParseEventRegions(int slot, std::string_view text) {
    ChannelSlot& s = *slots_[static_cast<size_t>(slot)];
    const auto regions = ReadEventRegions(text, s.eventChannel, s.eventStream);
    if (!regions) return;
    for (int n = 0; n < kEventBoxes; ++n) {
        const auto change = regions->change[static_cast<size_t>(n)];
        if (change == EventRegions::Change::kKeep) continue;
        const Rect box = change == EventRegions::Change::kSet ? regions->box[static_cast<size_t>(n)] : Rect{};
        SetEventBox(s.channel, n, regions->motionWidth, regions->motionHeight, box);
    }
}

void FrameDispatcher::SetEventBox(int slotIndex, int box, int motionWidth, int motionHeight, Rect rect) {
    if (slotIndex < 0 || slotIndex >= slotCount_ || motionWidth <= 0 || motionHeight <= 0) return;
    // The motion space covers the picture: the renderer places the box over the picture as it is
    // shown when it paints, so a picture that arrives after the text or a letterboxed one still fits.
    renderer_.SetEventBoxIn(slotIndex, box, rect, motionWidth, motionHeight);
}

void FrameDispatcher::SetEditShape(int type, int on) {
    ruleType_ = type;
    ruleOn_ = on;
    renderer_.SetEditShape(type, on);
}

// 3000 clears both kinds of drawing, 3001 and 3002 the blocks, 3003 to 3006 the rectangle; the
// spot goes for every type.
void FrameDispatcher::ResetRuleShape(int type) {
    if (type == 3000 || type == 3001 || type == 3002) renderer_.ClearBlocks();
    if (type == 3000 || (type >= 3003 && type <= 3006)) renderer_.ClearShapeRect();
    renderer_.ClearSpot();
}

}  // namespace preview
