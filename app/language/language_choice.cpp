/*
 * Stores the chosen language as a single digit and maps it to the names of the language's table
 * file and locale. Reading falls back to English for a missing file or a value out of range, so
 * callers always get a valid index. Nothing is cached: ChosenLanguageFile reads the choice again
 * on each call.
 */
#include "app/language/language_choice.h"

#include "app/paths/state_paths.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace corvexa {

int ReadLanguageChoice(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kEnglish;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The zero padding lets a lone byte form a unit and ends the text, which stops the loops below
    // inside the buffer. The one byte '2' becomes 32 00 00 00: unit 0 is u'2', unit 1 is zero, and
    // the result is Russian.
    bytes.resize(bytes.size() * 2 + 2, 0);
    long value = 0;
    size_t i = 0;
    auto unit = [&](size_t k) { return static_cast<char16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8); };
    while (unit(i) == u' ' || unit(i) == u'\t')
        ++i;
    bool negative = false;
    if (unit(i) == u'-' || unit(i) == u'+') negative = unit(i++) == u'-';
    // Nine digits at most keep value below 1000000000, which fits a long.
    for (int digits = 0; unit(i) >= u'0' && unit(i) <= u'9' && digits < 9; ++i, ++digits)
        value = value * 10 + (unit(i) - u'0');
    if (negative) value = -value;
    return value >= kKorean && value <= kJapanese ? static_cast<int>(value) : kEnglish;
}

bool WriteLanguageChoice(const std::string& path, int language) {
    const unsigned char digit =
        static_cast<unsigned char>('0' + (language >= 0 && language <= 3 ? language : 0));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put(static_cast<char>(digit));
    // Closing flushes the byte, so a write error shows in the stream state returned next.
    out.close();
    return static_cast<bool>(out);
}

namespace {

struct ChosenLanguageNames {
    const char* file;
    const char* locale;
};

// By language index; anything else is English.
constexpr ChosenLanguageNames kChosenLanguageNames[] = {
    {"KV_English.ini", "en"}, {"KV_Korean.ini", "ko"}, {"KV_Russian.ini", "ru"}, {"KV_Japanese.ini", "ja"}};

// The language is used as the array index, so the table must stay in the order of the Language
// enum.
const ChosenLanguageNames& ChosenLanguageNamesOf(int language) {
    return kChosenLanguageNames[language >= kKorean && language <= kJapanese ? language : kEnglish];
}

}  // namespace

const char* LanguageFileName(int language) {
    return ChosenLanguageNamesOf(language).file;
}

const char* LanguageLocaleName(int language) {
    return ChosenLanguageNamesOf(language).locale;
}

std::string LanguageChoicePath() {
    return ConfigDir() + "/language.txt";
}

std::string ChosenLanguageFile() {
    return FindDataFile(LanguageFileName(ReadLanguageChoice(LanguageChoicePath())));
}

}  // namespace corvexa
