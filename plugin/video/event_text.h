#pragma once
// What a frame tells besides its picture: the motion and alarm bits of an
// MPEG-4 user-data block, and the lines and region keys of the device's event
// text. Everything reads only the frame's own bytes (they carry no terminator).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "plugin/video/rect.h"

namespace preview {

struct EventBits {
    int motion = 0;
    int alarm = 0;
};

// The last 27 bytes of an MPEG-4 payload, when they start with 00 00 01 B2:
// motion is bit 0 of byte 6, alarm bit 0 or 1 of byte 9. Otherwise no bits.
EventBits Mpeg4UserDataBits(const uint8_t* data, int length);

// Reads "motion=" and "alarm=" lines (without case; digits after skipping to
// the first digit). onMotion runs for every motion line, in text order.
EventBits ReadEventLines(std::string_view text, const std::function<void(int motion)>& onMotion);

// The number right after key, searched anywhere in text without case, read
// as atoi reads it; empty when the key is absent.
std::optional<int> FindKeyNumber(std::string_view text, std::string_view key);

// The motion size and boxes 1 to 10 of an event text for one channel and stream.
struct EventRegions {
    enum class Change { kClear, kKeep, kSet };
    int motionWidth = 0;
    int motionHeight = 0;
    std::array<Change, 10> change{};
    std::array<Rect, 10> box{};
};
// Empty when the motion width or height is missing or 0.
std::optional<EventRegions> ReadEventRegions(std::string_view text, int channel, int stream);

}  // namespace preview
