// The recorder's lists as long as its replies may carry them (16 MiB): the
// event pages' action and channel lists, the camera pages' "|" lists and
// ranges, read from a page's reply. A short input grows into a long value:
// it is a run of segments, each a byte n, three bytes of a count (little
// endian) and n bytes repeated count times, cut at the reply's limit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nvr/cameras/camera_encoders.h"
#include "nvr/cameras/camera_protocol.h"
#include "nvr/core/http.h"
#include "nvr/core/list_codecs.h"
#include "nvr/core/tokens.h"

namespace nvr_list_fuzz {

std::string GrownValue(const uint8_t* data, size_t size) {
    std::string value;
    size_t at = 0;
    while (at + 4 <= size && value.size() < nvr::kMaxReplyBody) {
        const size_t length = std::min<size_t>(data[at], size - at - 4);
        const size_t count = data[at + 1] | (data[at + 2] << 8) | (static_cast<size_t>(data[at + 3]) << 16);
        const std::string pattern(reinterpret_cast<const char*>(data + at + 4), length);
        at += 4 + length;
        if (pattern.empty()) continue;
        for (size_t i = 0; i < count && value.size() < nvr::kMaxReplyBody; ++i)
            value += pattern;
    }
    value.resize(std::min(value.size(), nvr::kMaxReplyBody));
    return value;
}

// The longest screen text a cut list may give: each piece its longest name, then the mark.
constexpr size_t kMostActionText = nvr::kMostListedActions * (19 + 2) + sizeof nvr::kListCutMark;
constexpr size_t kMostChannelText = nvr::kMostListedChannels * (2 + 2) + sizeof nvr::kListCutMark;

void CheckLists(const std::string& value) {
    std::string text;
    const bool actionsCut = nvr::ActionCodesToText(value, text);
    if (text.size() > kMostActionText) __builtin_trap();
    if (actionsCut != (text.size() >= 3 && text.compare(text.size() - 3, 3, nvr::kListCutMark) == 0))
        __builtin_trap();
    std::string wire;
    nvr::ActionTextToCodes(text, wire);
    const bool channelsCut = nvr::ChannelListToText(value, text);
    if (text.size() > kMostChannelText) __builtin_trap();
    if (channelsCut && text.find(nvr::kListCutMark) == std::string::npos) __builtin_trap();
    nvr::ChannelTextToList(text, wire);
    std::vector<std::string> items;
    bool cut = false;
    const nvr::CParseUtil parser;
    parser.SplitList(value, items, &cut);
    if (items.size() > nvr::kMostCameraListItems) __builtin_trap();
    for (const std::string& item : items)
        if (item.empty() || item.size() > nvr::kMostCameraListItemChars) __builtin_trap();
}

}  // namespace nvr_list_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nvr_list_fuzz;
    const std::string value = GrownValue(data, size);
    CheckLists(value);
    // The same value as a page reads it from its reply, beside a range it may announce.
    const std::string reply = "res=200&ch1_alarm_act=" + value.substr(0, nvr::kMaxReplyBody - 22);
    const std::unique_ptr<nvr::TokenTable> table = nvr::TokenTableOfReply(reply);
    if (table) CheckLists(nvr::TokenTableGet(table.get(), std::string("ch1_alarm_act")));
    nvr::CRangeValue range;
    range.minimum = nvr::ListNumber(value);
    range.maximum = nvr::ListNumber(value.substr(std::min<size_t>(value.size(), 1)));
    if (nvr::RangeItems(range).size() > nvr::kMostCameraListItems) __builtin_trap();
    return 0;
}
