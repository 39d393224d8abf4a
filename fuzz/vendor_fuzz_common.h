#pragma once
// Shared checks of the vendor reply fuzz targets: a record must be one
// well-formed XML element whose attributes give back the values put in.

#include <pugixml.hpp>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "discovery/vendor_records.h"

namespace vendorfuzz {

inline void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Attribute values come back from the parser with CR LF read as one line end,
// and tabs and line ends as blanks.
inline std::string AsParsed(std::string_view value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
        text += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    }
    return text;
}

// Formats the kind's record and checks it against the expected attributes
// (name, value) in order, starting with mf.
inline void CheckRecord(int kind, const void* data, unsigned length, unsigned bit,
                        const std::vector<std::pair<const char*, std::string>>& expected) {
    char text[8192];
    Check(scoutline::FormatVendorRecord(kind, data, length, text, sizeof text) == bit);
    size_t size = std::strlen(text);
    Check(size < sizeof text);
    if (size == sizeof text - 1) return;  // cut at its limit: no longer a whole document
    pugi::xml_document document;
    Check(document.load_buffer(text, size));
    pugi::xml_node info = document.child("discovery").child("info");
    Check(info);
    pugi::xml_attribute attribute = info.first_attribute();
    for (const auto& [name, value] : expected) {
        Check(attribute && std::strcmp(attribute.name(), name) == 0);
        Check(AsParsed(value) == attribute.value());
        attribute = attribute.next_attribute();
    }
    Check(!attribute);
}

}  // namespace vendorfuzz
