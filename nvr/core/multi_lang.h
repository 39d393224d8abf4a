#pragma once
// The NVR plug-in's language table: "<folder>/<CODE>_NVR.txt" beside the
// running program, UTF-16LE without a header, one string per non-empty line;
// a string's id is the index of its non-empty line.

#include <string>
#include <vector>

namespace nvr {

// Language indexes 1..9: ENG, KOR, JAP, GER, FRE, SPA, ITA, CZECH, RUSSIAN.
constexpr int kEnglish = 1;
constexpr int kLanguageCount = 9;

// The system language as a language id (1042 Korean, 1041 Japanese, 1031
// German, 1036 French, 3082 Spanish, 1040 Italian, 1029 Czech, 1049 Russian,
// 1033 anything else), taken from the locale: its language part ("ko_KR" ->
// 1042, "de" -> 1031, "C" -> 1033).
int LanguageIdForLocaleName(const std::string& localeName);
int SystemLanguageId();
// 1..9 by the table above; any id not listed (2057, ...) gives English.
int LanguageIndexForId(int languageId);
int GetSystemLanguageIndex();
// The language the user chose in the host program (kHostLanguageProperty), else the system's.
int ChosenLanguageIndex();
// The language index that stands for the chosen one in a test build (0: the chosen one itself).
void SetLanguageIndexForTest(int index);
// "ENG".."RUSSIAN"; "" outside 1..9.
std::string GetLanguageCode(int index);
// "<folder>/<CODE>_NVR.txt"; "" outside 1..9.
std::wstring BuildLanguageFileName(int index, const std::wstring& folder);
// The file of language index, else the English one, whichever exists and may
// be read first; "" when neither does.
std::wstring FindLanguageFile(const std::wstring& folder, int languageIndex);

// The four characters "\r\n" (backslash, r, backslash, n) become CR LF.
std::wstring ExpandLineBreakEscapes(const std::wstring& line);

class CMultiLang {
public:
    virtual ~CMultiLang() = default;
    // Loads the chosen language's file (else English) from folder, or from
    // the program's folder when folder is empty: 1, or 0 when nothing was
    // found or strings are already loaded (the language never changes while
    // a table lives).
    int Load(const std::wstring& folder);
    int LoadLanguage(const std::wstring& folder, int languageIndex);
    // The string of id, or "" when id is not below the count.
    std::wstring GetString(int id) const;
    int Count() const { return static_cast<int>(strings_.size()); }

private:
    std::vector<std::wstring> strings_;
};

}  // namespace nvr
