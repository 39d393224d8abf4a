/*
 * Parses a UTF-16LE INI file into sections of key and value texts, looks them up, and fills values
 * into texts that hold printf-style conversions. Load reads the whole file, cuts it into lines and
 * stores each entry through SetValue, so loading a second file overrides equal keys and keeps the
 * rest. Sections and their names sit in two parallel vectors, as do the keys and values within a
 * section, and the Find methods return indexes into them.
 */
#include "app/language/lang_ini.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace corvexa {

namespace {

// Language files are a few tens of kilobytes; anything far larger is not one.
constexpr std::uint64_t kMaxFileBytes = 16u << 20;

bool IsLineEnd(char16_t c) {
    return c == u'\r' || c == u'\n';
}

}  // namespace

bool CLangIni::Load(const std::string& fileName) {
    // The name is kept even when reading fails, so FileName() tells the last file tried, not the
    // last one loaded.
    fileName_ = fileName;
    return ReadFile();
}

bool CLangIni::ReadFile() {
    struct stat info {};
    if (stat(fileName_.c_str(), &info) != 0) return false;
    if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName_.c_str(), "rb"), &std::fclose);
    if (!file) return false;

    // Read into a zeroed buffer of twice the size, so that an odd last byte
    // still makes a whole UTF-16 unit and the text always ends with NUL.
    const size_t n = static_cast<size_t>(info.st_size);
    std::vector<unsigned char> bytes(2 * n + 2, 0);
    // Only the bytes really read are decoded, in case the file shrank after stat. With 3 bytes the
    // buffer holds 8, and the second unit pairs byte 2 with a zero.
    const size_t got = std::fread(bytes.data(), 1, n, file.get());
    std::u16string text;
    for (size_t i = 0; i < got; i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        // A zero unit ends the text; whatever follows it in the file is ignored.
        if (unit == 0) break;
        text.push_back(unit);
    }

    std::u16string section;
    size_t pos = 0;
    while (pos < text.size()) {
        // Skipping runs of line ends takes care of CR LF and blank lines alike, and leaves each
        // line at least one character long, which front() and back() below rely on.
        while (pos < text.size() && IsLineEnd(text[pos]))
            ++pos;
        if (pos >= text.size()) break;
        size_t end = pos;
        while (end < text.size() && !IsLineEnd(text[end]))
            ++end;
        const std::u16string_view line(text.data() + pos, end - pos);
        pos = end;

        if (line.front() == u';') continue;
        if (line.front() == u'[' && line.back() == u']') {
            // Whole runs of brackets are stripped, so "[[Main]]" names the section "Main". A
            // header alone stores nothing: the section comes into being with its first entry, and
            // a repeated header continues the earlier section.
            size_t first = 0, last = line.size();
            while (first < last && line[first] == u'[')
                ++first;
            while (last > first && line[last - 1] == u']')
                --last;
            section.assign(line.substr(first, last - first));
            continue;
        }
        // The first '=' splits the line, so "A=b=c" gives key "A" and value "b=c". Spaces are
        // kept: "A = b" has the key "A " with its trailing space.
        const size_t eq = line.find(u'=');
        if (eq == std::u16string_view::npos)
            SetValue(section, std::u16string_view(), line.substr(1), true);
        else
            SetValue(section, line.substr(0, eq), line.substr(eq + 1), true);
    }
    return true;
}

std::u16string CLangIni::GetValue(std::u16string_view section, std::u16string_view keyName) const {
    const int s = FindSection(section);
    // A missing section needs no test of its own, since FindKey answers -1 for section -1.
    const int k = FindKey(keyName, s);
    if (k < 0) return std::u16string();
    return sections_[s].values[k];
}

bool CLangIni::SetValue(std::u16string_view section, std::u16string_view keyName, std::u16string_view value,
                        bool create) {
    int s = FindSection(section);
    if (s < 0) {
        if (!create) return false;
        // Both vectors must grow together, because an index found in sectionNames_ is used in
        // sections_.
        sections_.emplace_back();
        sectionNames_.emplace_back(section);
        s = static_cast<int>(sections_.size()) - 1;
    }
    // This reference is taken after any append above, which may have moved the sections in memory.
    key& entries = sections_[s];
    const int k = FindKey(keyName, s);
    if (k >= 0) {
        entries.values[k].assign(value);
        return true;
    }
    if (!create) return false;
    entries.names.emplace_back(keyName);
    entries.values.emplace_back(value);
    return true;
}

int CLangIni::FindSection(std::u16string_view name) const {
    for (size_t i = 0; i < sectionNames_.size(); ++i)
        if (sectionNames_[i] == name) return static_cast<int>(i);
    return -1;
}

int CLangIni::FindKey(std::u16string_view name, int section) const {
    if (section < 0 || section >= static_cast<int>(sections_.size())) return -1;
    const std::vector<std::u16string>& names = sections_[section].names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// Order is that of first storing: a key set again keeps its place, and a section continued further
// down the file adds its new keys to its earlier ones.
std::vector<std::u16string> CLangIni::Values() const {
    std::vector<std::u16string> out;
    for (const key& entries : sections_)
        out.insert(out.end(), entries.values.begin(), entries.values.end());
    return out;
}

std::u16string SubstituteArgs(std::u16string_view text, std::initializer_list<std::u16string_view> args) {
    static constexpr std::u16string_view kConversions = u"diouxXeEfFgGaAcsSp";
    static constexpr std::u16string_view kModifiers = u"-+ #0123456789.*hlLqjzt";
    std::u16string out;
    auto next = args.begin();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'%') {
            out.push_back(text[i++]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'%') {
            out.push_back(u'%');
            i += 2;
            continue;
        }
        // For "%5.2f" the scan passes '5', '.' and '2', stops at 'f', and the next argument
        // replaces all five characters. A '*' is skipped like a digit and takes no argument of its
        // own.
        size_t j = i + 1;
        while (j < text.size() && kModifiers.find(text[j]) != std::u16string_view::npos)
            ++j;
        if (j < text.size() && kConversions.find(text[j]) != std::u16string_view::npos &&
            next != args.end()) {
            // The argument goes straight to the output and is not scanned, so a '%' inside it
            // stays as it is.
            out.append(*next++);
            i = j + 1;
        } else {
            // One '%' is copied and the scan moves on by one; later passes copy the characters
            // after it.
            out.push_back(text[i++]);  // not a conversion, or no value left for it: keep the text
        }
    }
    return out;
}

}  // namespace corvexa
