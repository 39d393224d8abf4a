// An NVR language file as the setup plug-in loads it: UTF-16LE lines, empty
// ones skipped, escapes expanded; every string is asked for.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "nvr/core/multi_lang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        char path[] = "/tmp/language_file_fuzz.XXXXXX";
        if (mkdtemp(path) == nullptr) __builtin_trap();
        return std::string(path);
    }();
    const std::string file = folder + "/ENG_NVR.txt";
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, out) != size) __builtin_trap();
    std::fclose(out);
    nvr::CMultiLang lang;
    lang.LoadLanguage(std::wstring(folder.begin(), folder.end()), nvr::kEnglish);
    for (int id = 0; id <= lang.Count(); ++id)
        lang.GetString(id);
    return 0;
}
