#pragma once
// A device's "/config.txt": key=value pairs, one per line. Values are trimmed
// of blanks at both ends (so a CR LF reply gives clean values); keys are kept
// as written. The first occurrence of a key wins; lines without "=" are skipped.

#include <map>
#include <string>

namespace viewer {

class ConfigText {
public:
    explicit ConfigText(const std::string& text);

    bool Has(const std::string& key) const { return pairs_.count(key) != 0; }
    std::string Get(const std::string& key) const;  // empty when absent
    // Decimal; 0 when absent, no number or outside int (never a wrapped number).
    int GetInt(const std::string& key) const;

private:
    std::map<std::string, std::string> pairs_;
};

}  // namespace viewer
