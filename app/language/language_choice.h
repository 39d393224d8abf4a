#pragma once
// "language.txt": the language the user chose in the program's menu, and the
// names of that language's files. Read by the program and by the libraries
// that show the program's texts in its language (the quick viewer).

#include <string>

namespace corvexa {

// "language.txt": the chosen language as one ASCII digit.
enum Language { kEnglish = 0, kKorean = 1, kRussian = 2, kJapanese = 3 };
// The file's bytes read as UTF-16 text, its leading decimal number: 1 Korean,
// 2 Russian, 3 Japanese; anything else, or no file, English.
int ReadLanguageChoice(const std::string& path);
bool WriteLanguageChoice(const std::string& path, int language);
// "KV_English.ini", "KV_Korean.ini", "KV_Russian.ini", "KV_Japanese.ini".
const char* LanguageFileName(int language);
// "en", "ko", "ru", "ja": the language's locale name.
const char* LanguageLocaleName(int language);

// The chosen language's file: ConfigDir()/language.txt.
std::string LanguageChoicePath();
// The chosen language's table file, found among the data folders.
std::string ChosenLanguageFile();

}  // namespace corvexa
