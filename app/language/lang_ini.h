#pragma once
// The language table: every text the program shows, read by (section, key)
// from the UTF-16LE INI file of the chosen language.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace corvexa {

class CLangIni {
public:
    struct key {
        std::vector<std::u16string> values;  // parallel to names
        std::vector<std::u16string> names;
    };

    // Reads the file on top of the present contents; false, with the table
    // unchanged, when the file cannot be read.
    bool Load(const std::string& fileName);
    // The value, or empty text when the section or the key does not exist.
    std::u16string GetValue(std::u16string_view section, std::u16string_view keyName) const;
    // Stores the value; with create, a missing section or key is appended,
    // without it a missing one makes the call fail.
    bool SetValue(std::u16string_view section, std::u16string_view keyName, std::u16string_view value,
                  bool create);
    // Exact, case-sensitive searches; -1 when absent (also for section -1).
    int FindSection(std::u16string_view name) const;
    int FindKey(std::u16string_view name, int section) const;
    // Every text of every section, in file order.
    std::vector<std::u16string> Values() const;

    const std::string& FileName() const { return fileName_; }

private:
    bool ReadFile();

    std::vector<key> sections_;
    std::vector<std::u16string> sectionNames_;
    std::string fileName_;
};

// Inserts args in place of the printf-style conversions of a language text
// (%d, %s, %5.2f ...), in order, and turns "%%" into "%". The text itself is
// never used as a format; conversions beyond the given args stay as written.
std::u16string SubstituteArgs(std::u16string_view text, std::initializer_list<std::u16string_view> args);

}  // namespace corvexa
