#pragma once
// The "config" file: the main window's rectangle when the program last ended
// through File > Exit. 16 bytes, four little-endian signed 32-bit integers in
// the order bottom, top, left, right; screen coordinates of the whole window.

#include <cstdint>
#include <optional>
#include <string>

namespace corvexa {

struct WindowRect {
    std::int32_t bottom = 0;
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;
    bool operator==(const WindowRect&) const = default;
};

// Nothing when the file does not open or is shorter than 16 bytes; longer
// files are read for their first 16 bytes.
std::optional<WindowRect> ReadWindowRect(const std::string& path);
// Creates or truncates the file; false when it cannot be written whole.
bool WriteWindowRect(const std::string& path, const WindowRect& rect);

}  // namespace corvexa
