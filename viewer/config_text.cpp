/*
 * Parses a device's text into a map once, at construction, and answers lookups from that map
 * alone. The constructor cuts the text at '\n' and each line at its first '='. GetInt goes through
 * Get, so an absent key and an empty value both reach the number parser as empty text and give 0.
 */
#include "viewer/config_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace viewer {

namespace {

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

ConfigText::ConfigText(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        // A value may hold '=' itself: "a=b=c" gives key "a" and value "b=c". emplace leaves a key
        // that is already there alone, which is why the first occurrence wins.
        pairs_.emplace(line.substr(0, eq), Trimmed(line.substr(eq + 1)));
    }
}

std::string ConfigText::Get(const std::string& key) const {
    auto it = pairs_.find(key);
    return it == pairs_.end() ? std::string() : it->second;
}

int ConfigText::GetInt(const std::string& key) const {
    const std::string text = Get(key);
    // strtol reports overflow through errno but does not reset it, so a stale ERANGE would turn a
    // good number into 0.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
    return static_cast<int>(value);
}

}  // namespace viewer
