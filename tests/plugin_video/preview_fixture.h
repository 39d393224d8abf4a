#pragma once
// Recorded frames for the preview tests: clips made by ffmpeg (a key frame
// every 10 records), cut into records, and LiveFrameInfo records built with a
// chosen key, type, size and delivery second.

#include <QImage>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "plugin/video/video_renderer.h"
#include "streaming/marlock/marlock.h"
#include "tests/support/process.h"
#include "tests/video/media_clips.h"

namespace previewtest {

constexpr int kGop = 10;

struct ClipSpec {
    int codec;  // the record's codec code: 0 MPEG-4, 1 H.264, 3 Motion JPEG
    int width;
    int height;
};

inline std::string OptionsOf(int codec) {
    switch (codec) {
        case 0:
            return "-c:v mpeg4 -bf 0 -g 10 -f m4v";
        case 1:
            return "-c:v libx264 -bf 0 -g 10 -keyint_min 10 -sc_threshold 0 -pix_fmt yuv420p -f h264";
        default:
            return "-c:v mjpeg -pix_fmt yuvj420p -f mjpeg";
    }
}

// Clips are made once per test program; their folder goes at its end.
inline const videotest::Clip& ClipOf(ClipSpec spec) {
    static testsupport::TempDir folder;
    static std::map<std::string, videotest::Clip> made;
    testsupport::TempDir* dir = &folder;
    auto* clips = &made;
    const std::string name = std::to_string(spec.codec) + "-" + std::to_string(spec.width) + "x" +
                             std::to_string(spec.height) +
                             (spec.codec == 0   ? ".m4v"
                              : spec.codec == 1 ? ".h264"
                                                : ".mjpeg");
    auto found = clips->find(name);
    if (found == clips->end())
        found = clips
                    ->emplace(name, videotest::MakeClip(dir->Path(), name, spec.width, spec.height, 30,
                                                        OptionsOf(spec.codec)))
                    .first;
    return found->second;
}

inline void ChannelKey(uint8_t key[8], int channel, int stream) {
    std::memset(key, '0', 6);
    key[6] = static_cast<uint8_t>(channel);
    key[7] = static_cast<uint8_t>(stream);
}

// One record as the library delivers it. The frame type follows the codec's
// numbering: MPEG-4 0 key / 1 other, H.264 10 key / 11 other.
inline LiveFrameInfo Record(int codec, const videotest::Bytes& payload, int width, int height, bool keyFrame,
                            const uint8_t key[8], int64_t deliverySecond = 0) {
    LiveFrameInfo info{};
    info.codec = codec;
    info.mediaKind = codec == 202 ? 2 : 0;
    info.data = payload.data();
    info.length = static_cast<int32_t>(payload.size());
    info.width = width;
    info.height = height;
    info.frameType = codec == 1 ? (keyFrame ? 10 : 11) : (keyFrame ? 0 : 1);
    info.captureSeconds = deliverySecond;
    std::memcpy(info.streamKey, key, 8);
    return info;
}

inline LiveFrameInfo ClipRecord(ClipSpec spec, int index, const uint8_t key[8], int64_t deliverySecond = 0) {
    const auto& clip = ClipOf(spec);
    return Record(spec.codec, clip.records.at(static_cast<size_t>(index)), spec.width, spec.height,
                  index % kGop == 0, key, deliverySecond);
}

inline LiveFrameInfo TextRecord(const std::string& text, const uint8_t key[8]) {
    LiveFrameInfo info{};
    info.codec = 202;
    info.mediaKind = 2;
    info.data = reinterpret_cast<const uint8_t*>(text.data());
    info.length = static_cast<int32_t>(text.size());
    std::memcpy(info.streamKey, key, 8);
    return info;
}

// The slot's picture buffer as it stands (a deep copy).
inline QImage PictureOf(preview::VideoRenderer& renderer, int slot) {
    preview::RenderSlot* s = renderer.Slot(slot);
    if (s == nullptr) return {};
    std::lock_guard guard(s->lock);
    return s->picture.copy();
}

}  // namespace previewtest
