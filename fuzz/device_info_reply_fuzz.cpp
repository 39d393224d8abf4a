// The body of a device-info reply as a direct query reads it: the first byte
// picks the reader (the maker's "/config.txt" lines, or the equals, quote or
// double-quote reply lines of the other makers' pages), the rest is the body.
// The values then go through the helpers the queries apply to them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/text.h"
#include "discovery/vardex_query.h"
#include "discovery/vendor_query.h"

namespace device_info_reply_fuzz {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

constexpr size_t kMaxLine = 259;

void UseValues(const std::map<std::string, std::string>& table) {
    DeviceQueryResult result{};
    for (const auto& [key, value] : table) {
        Check(key.find('\n') == std::string::npos && value.find('\n') == std::string::npos);
        Check(key.size() + value.size() < kMaxLine + 1);
        std::wstring wide = common::AnsiToWide(value);
        scoutline::StoreMac(wide, L" :-", result);
        scoutline::SetText(result.model, wide);
        scoutline::DecimalValue(value);
        scoutline::DecimalValue(wide);
    }
    Check(result.model[sizeof result.model / sizeof result.model[0] - 1] == L'\0');
}

}  // namespace device_info_reply_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace device_info_reply_fuzz;
    if (size == 0) return 0;
    std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::map<std::string, std::string> table;
    switch (data[0] % 4) {
        case 0:
            scoutline::ParseConfigText(body, table);
            break;
        case 1:
            scoutline::ParseReplyLines(body, 0, table);
            break;
        case 2:
            scoutline::ParseReplyLines(body, '\'', table);
            break;
        default:
            scoutline::ParseReplyLines(body, '"', table);
            break;
    }
    UseValues(table);
    return 0;
}
