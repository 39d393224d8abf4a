#include "app/shell/core/window_rect.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace corvexa {

namespace {

std::int32_t GetLe32(const unsigned char* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void PutLe32(unsigned char* p, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

bool WriteBytes(const std::string& path, const unsigned char* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

std::optional<WindowRect> ReadWindowRect(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char bytes[16];
    if (!in || !in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return std::nullopt;
    return WindowRect{GetLe32(bytes), GetLe32(bytes + 4), GetLe32(bytes + 8), GetLe32(bytes + 12)};
}

bool WriteWindowRect(const std::string& path, const WindowRect& rect) {
    unsigned char bytes[16];
    PutLe32(bytes, rect.bottom);
    PutLe32(bytes + 4, rect.top);
    PutLe32(bytes + 8, rect.left);
    PutLe32(bytes + 12, rect.right);
    return WriteBytes(path, bytes, sizeof bytes);
}

int ReadLanguageChoice(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return kEnglish;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() * 2 + 2, 0);
    long value = 0;
    size_t i = 0;
    auto unit = [&](size_t k) { return static_cast<char16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8); };
    while (unit(i) == u' ' || unit(i) == u'\t')
        ++i;
    bool negative = false;
    if (unit(i) == u'-' || unit(i) == u'+') negative = unit(i++) == u'-';
    for (int digits = 0; unit(i) >= u'0' && unit(i) <= u'9' && digits < 9; ++i, ++digits)
        value = value * 10 + (unit(i) - u'0');
    if (negative) value = -value;
    return value >= kKorean && value <= kJapanese ? static_cast<int>(value) : kEnglish;
}

bool WriteLanguageChoice(const std::string& path, int language) {
    const unsigned char digit =
        static_cast<unsigned char>('0' + (language >= 0 && language <= 3 ? language : 0));
    return WriteBytes(path, &digit, 1);
}

namespace {

struct ChosenLanguageNames {
    const char* file;
    const char* locale;
};

// By language index; anything else is English.
constexpr ChosenLanguageNames kChosenLanguageNames[] = {
    {"KV_English.ini", "en"}, {"KV_Korean.ini", "ko"}, {"KV_Russian.ini", "ru"}, {"KV_Japanese.ini", "ja"}};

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

}  // namespace corvexa
