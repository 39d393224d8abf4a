#pragma once
// Colours as the pages write them: 0x00BBGGRR, red in the lowest byte.

#include <QColor>

#include <cstdint>

namespace setup {

constexpr QRgb RgbFromColorRef(std::uint32_t ref) {
    return qRgb(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

inline QColor ColorFromRef(std::uint32_t ref) {
    return QColor::fromRgb(RgbFromColorRef(ref));
}

}  // namespace setup
