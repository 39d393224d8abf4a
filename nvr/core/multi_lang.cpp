/*
 * Picks the user's language, finds its string file and loads it into a table read by index. The
 * choice runs from a locale name to a language id and then to an index from 1 to 9, with English
 * as the fallback at each lookup and again when the chosen file can't be read. A CMultiLang fills
 * its table once; GetString before a successful load gives empty strings.
 */
#include "nvr/core/multi_lang.h"

#include <QCoreApplication>
#include <QLocale>
#include <QVariant>

#include <unistd.h>

#include "app/shell/pluginhost/plugin_entry_points.h"
#include "nvr/core/files.h"
#include "nvr/core/tokens.h"
#include "platform/text/text.h"

namespace nvr {

namespace {

struct Language {
    const char* code;
    int id;
    const char* locale;  // language part of a locale name
};

// Index i + 1; English matches any id not listed.
const Language kLanguages[kLanguageCount] = {
    {"ENG", 1033, "en"}, {"KOR", 1042, "ko"},   {"JAP", 1041, "ja"},
    {"GER", 1031, "de"}, {"FRE", 1036, "fr"},   {"SPA", 3082, "es"},
    {"ITA", 1040, "it"}, {"CZECH", 1029, "cs"}, {"RUSSIAN", 1049, "ru"},
};

int languageIndexForTest = 0;

bool Readable(const std::wstring& path) {
    return !path.empty() && access(platform::text::EncodeUtf8(path).c_str(), R_OK) == 0;
}

}  // namespace

int LanguageIdForLocaleName(const std::string& localeName) {
    // Cuts at the first separator, or keeps the whole name when there is none: "C.UTF-8" gives
    // "C", which matches no entry and ends as English. The comparison is case-sensitive.
    const std::string language = localeName.substr(0, localeName.find_first_of("_-.@"));
    for (const Language& l : kLanguages)
        if (language == l.locale) return l.id;
    return kLanguages[0].id;
}

int SystemLanguageId() {
    return LanguageIdForLocaleName(QLocale::system().name().toStdString());
}

int LanguageIndexForId(int languageId) {
    // Entry 0 is skipped because English is the fallback anyway. Id 1042 is found at i = 1 and
    // gives index 2.
    for (int i = 1; i < kLanguageCount; ++i)
        if (kLanguages[i].id == languageId) return i + 1;
    return kEnglish;
}

int GetSystemLanguageIndex() {
    return LanguageIndexForId(SystemLanguageId());
}

// A test index wins over the host's property, and that wins over the system locale. Before the
// application object exists there is no property to read, so the system decides.
int ChosenLanguageIndex() {
    if (languageIndexForTest > 0) return languageIndexForTest;
    const QCoreApplication* host = QCoreApplication::instance();
    const QVariant chosen = host != nullptr ? host->property(kHostLanguageProperty) : QVariant();
    if (!chosen.isValid()) return GetSystemLanguageIndex();
    return LanguageIndexForId(LanguageIdForLocaleName(chosen.toString().toStdString()));
}

void SetLanguageIndexForTest(int index) {
    languageIndexForTest = index;
}

std::string GetLanguageCode(int index) {
    return index >= 1 && index <= kLanguageCount ? kLanguages[index - 1].code : "";
}

std::wstring BuildLanguageFileName(int index, const std::wstring& folder) {
    const std::string code = GetLanguageCode(index);
    if (code.empty()) return std::wstring();
    // The codes are plain ASCII, so copying each char into a wide one is a correct conversion.
    // Index 3 gives JAP_NVR.txt.
    return folder + L"/" + std::wstring(code.begin(), code.end()) + L"_NVR.txt";
}

std::wstring FindLanguageFile(const std::wstring& folder, int languageIndex) {
    for (int candidate : {languageIndex, kEnglish}) {
        const std::wstring path = BuildLanguageFileName(candidate, folder);
        if (Readable(path)) return path;
    }
    return std::wstring();
}

std::wstring ExpandLineBreakEscapes(const std::wstring& line) {
    static const std::wstring kEscape = L"\\r\\n";
    std::wstring out;
    size_t start = 0;
    // Each round resumes after the four characters it replaced. In a six-character line with the
    // escape at position 1, start moves to 5, and the return line appends what is left.
    for (size_t at; (at = line.find(kEscape, start)) != std::wstring::npos; start = at + kEscape.size())
        out.append(line, start, at - start).append(L"\r\n");
    return out.append(line, start, std::wstring::npos);
}

int CMultiLang::Load(const std::wstring& folder) {
    return LoadLanguage(folder, ChosenLanguageIndex());
}

int CMultiLang::LoadLanguage(const std::wstring& folder, int languageIndex) {
    // Refusing a second load keeps ids and texts from mixing between languages. A failed load
    // leaves the table empty, so it may be tried again.
    if (!strings_.empty()) return 0;
    std::wstring from = folder;
    if (from.empty() && !GetExeFolder(from)) return 0;
    const std::wstring path = FindLanguageFile(from, languageIndex);
    const long long length = GetFileLength(path);
    // Stops a missing or empty file before the length is cast to size_t, where a negative value
    // would become a huge allocation.
    if (path.empty() || length <= 0) return 0;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!ReadFileBytes(length, path, bytes.data())) return 0;
    // From the first byte: a byte-order mark stays a character of string 0.
    CStrListW lines;
    lines.Split(platform::text::Decode(bytes, "UTF-16LE"));
    // Escapes are expanded only after the split: done earlier, the CR LF they produce would break
    // one string in two and shift the id of each later one.
    for (const std::wstring& line : lines.Items())
        strings_.push_back(ExpandLineBreakEscapes(line));
    return strings_.empty() ? 0 : 1;
}

std::wstring CMultiLang::GetString(int id) const {
    return id >= 0 && id < Count() ? strings_[id] : std::wstring();
}

}  // namespace nvr
