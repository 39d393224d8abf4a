#pragma once
// The device texts the load-then-save sweeps give every key a page reads, in
// one catalogue: the plug-ins' value sweep (tests/plugin_framework/value_sweep.h)
// and the NVR's page sweep (tests/nvr/page_sweep_test.cpp) both walk it, so a
// text added here reaches every page of every build. Each is a text a device
// may hold that no control shows as it is: leading zeros, words for switches,
// negative, fractional and out-of-range numbers, surrounding spaces, nothing,
// lists with every kind of line end (with and without a last one), lists with
// more rows or fields than a page shows, and the key left out of the reply.

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct KeptVariant {
    std::string name;
    std::optional<std::string> text;  // none: the key is missing from the reply
};

// rows receiver-like lines ("1:row1@example.net"), joined by end, with none after the last.
inline std::string KeptListOf(int rows, const char* end) {
    std::string list;
    for (int n = 1; n <= rows; ++n)
        list += std::to_string(n % 2) + ":row" + std::to_string(n) + "@example.net" + (n < rows ? end : "");
    return list;
}

// count fields, each ended by "|" ("1|2|...|count|").
inline std::string KeptFieldsOf(int count) {
    std::string fields;
    for (int n = 1; n <= count; ++n)
        fields += std::to_string(n) + "|";
    return fields;
}

inline const std::vector<KeptVariant>& KeptVariants() {
    static const std::vector<KeptVariant> variants = {
        {"01", "01"},
        {"00", "00"},
        {"on", "on"},
        {"2", "2"},
        {"-1", "-1"},
        {"2.5", "2.5"},
        {"50.123456", "50.123456"},
        {"08080", "08080"},
        {"spaced", " spaced "},
        {"empty", ""},
        {"list LF", KeptListOf(3, "\n")},
        {"list CR LF", KeptListOf(3, "\r\n")},
        {"list mixed", "1:a@example.net\r\n0:b@example.net\n1:c@example.net"},
        {"list LF ended", "a@example.net\nb@example.net\n"},
        {"list CR LF ended", "a@example.net\r\nb@example.net\r\n"},
        {"fields mixed", "1|2|\r\n3|\n4|"},
        {"long list", KeptListOf(40, "\n")},
        {"long fields", KeptFieldsOf(40)},
        {"off-list word", "zebra"},
        {"65536", "65536"},
        {"missing", std::nullopt},
    };
    return variants;
}

// The device's clock: a manual save sends it as it reads then (advancing from
// what the device reported), so the sweeps hold it to that clock, not to the
// text it was loaded with.
inline bool IsClockKey(const std::string& key) {
    return key == "dt" || key == "tm";
}

// The reply's verdict, not a setting.
inline bool IsVerdictKey(const std::string& key) {
    return key == "res";
}

}  // namespace testsupport
