/*
 * Converts the window rectangle to and from its 16-byte file form. Reader and writer share one
 * pair of byte helpers, which work by shifts and so give the same file whatever the machine's byte
 * order. A change to the field order in one must be made in the other.
 */
#include "app/shell/core/window_rect.h"

#include <fstream>

namespace corvexa {

namespace {

std::int32_t GetLe32(const unsigned char* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void PutLe32(unsigned char* p, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    // Lowest byte first: -2 is stored as FE FF FF FF.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

bool WriteBytes(const std::string& path, const unsigned char* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes buffered bytes, so a late write error still reaches the stream state
    // returned below.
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

}  // namespace corvexa
