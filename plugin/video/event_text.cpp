/*
 * Turns raw frame bytes into motion and alarm values and region boxes, through bounded scans that
 * stop at the given length. ReadEventLines walks the text line by line, while ReadEventRegions
 * builds a key for each value and has FindKeyNumber search the whole text for it. Nothing is kept
 * between calls, and text that does not parse leads to zeros or an empty result.
 */
#include "plugin/video/event_text.h"

#include "plugin/protocol/search.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace preview {
namespace {

constexpr int kUserDataBytes = 27;

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The first offset of key in text (letters without case), or -1.
ptrdiff_t FindNoCase(std::string_view text, std::string_view key) {
    return protocol::SearchTextNoCase(text.data(), text.size(), key.data(), key.size());
}

// substr clips to the line's length, so a line shorter than prefix is compared whole and cannot
// match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// Skips to the first decimal digit, then reads the digits (0 when none).
int DigitsAfter(std::string_view line) {
    size_t at = 0;
    // The cast matters: isdigit is undefined for a negative char, which bytes above 127 may be.
    while (at < line.size() && !std::isdigit(static_cast<unsigned char>(line[at])))
        ++at;
    // Saturates at INT_MAX on each digit, so a long run of digits cannot overflow.
    long long value = 0;
    for (; at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])); ++at)
        value = std::min<long long>(value * 10 + (line[at] - '0'), INT_MAX);
    return static_cast<int>(value);
}

// atoi over the bytes at the start of text: blanks, a sign, digits.
int AtoiBounded(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    // One past INT_MAX is allowed here so that -2147483648 survives; the clamp then brings a
    // positive 2147483648 down to 2147483647.
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min<long long>(value * 10 + (text[at] - '0'), 1LL + INT_MAX);
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

EventBits Mpeg4UserDataBits(const uint8_t* data, int length) {
    EventBits bits;
    if (data == nullptr || length < kUserDataBytes) return bits;
    // With a length of 100 the block starts at offset 73.
    const uint8_t* block = data + length - kUserDataBytes;
    if (block[0] != 0 || block[1] != 0 || block[2] != 1 || block[3] != 0xB2) return bits;
    bits.motion = block[6] & 1;
    bits.alarm = (block[9] & 3) != 0 ? 1 : 0;
    return bits;
}

// The last line of each kind decides the returned bits; motion=3 gives 3, not 1.
EventBits ReadEventLines(std::string_view text, const std::function<void(int motion)>& onMotion) {
    EventBits bits;
    size_t at = 0;
    while (at < text.size()) {
        // Taking a run of line ends together makes CR LF one break and skips blank lines.
        while (at < text.size() && IsLineEnd(text[at]))
            ++at;
        size_t end = at;
        while (end < text.size() && !IsLineEnd(text[end]))
            ++end;
        const std::string_view line = text.substr(at, end - at);
        if (StartsWithNoCase(line, "motion=")) {
            bits.motion = DigitsAfter(line.substr(7));
            onMotion(bits.motion);
        } else if (StartsWithNoCase(line, "alarm=")) {
            bits.alarm = DigitsAfter(line.substr(6));
        }
        at = end;
    }
    return bits;
}

std::optional<int> FindKeyNumber(std::string_view text, std::string_view key) {
    const ptrdiff_t at = FindNoCase(text, key);
    if (at < 0) return std::nullopt;
    return AtoiBounded(text.substr(static_cast<size_t>(at) + key.size()));
}

std::optional<EventRegions> ReadEventRegions(std::string_view text, int channel, int stream) {
    char key[80];
    std::snprintf(key, sizeof key, "ch%d_strm%d_motion_width=", channel, stream);
    const auto width = FindKeyNumber(text, key);
    std::snprintf(key, sizeof key, "ch%d_strm%d_motion_height=", channel, stream);
    const auto height = FindKeyNumber(text, key);
    // A key with no number after it reads as 0, so it is refused like a missing one.
    if (!width || !height || *width == 0 || *height == 0) return std::nullopt;

    EventRegions regions;
    regions.motionWidth = *width;
    regions.motionHeight = *height;
    static const char* const kEdges[] = {"left", "top", "right", "bottom"};
    for (int n = 1; n <= 10; ++n) {
        std::optional<int> edge[4];
        for (int e = 0; e < 4; ++e) {
            // The underscore after the number keeps box 1 from matching the keys of box 10.
            std::snprintf(key, sizeof key, "ch%d_strm%d_rgn%d_%s=", channel, stream, n, kEdges[e]);
            edge[e] = FindKeyNumber(text, key);
        }
        auto& change = regions.change[n - 1];
        // left decides: without it the box is cleared, and with it but, say, no bottom, the old
        // box stays.
        if (!edge[0])
            change = EventRegions::Change::kClear;
        else if (!edge[1] || !edge[2] || !edge[3])
            change = EventRegions::Change::kKeep;
        else {
            change = EventRegions::Change::kSet;
            regions.box[n - 1] = {*edge[0], *edge[1], *edge[2], *edge[3]};
        }
    }
    return regions;
}

}  // namespace preview
