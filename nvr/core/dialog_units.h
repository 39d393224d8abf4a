#pragma once
// Places given in dialog units of the NVR windows' templates, laid out for an
// 8-point face whose average character is 6 x 13 pixels: the windows keep the
// pixel sizes their painting and their fixed places assume, whatever font
// the system gives the controls.

#include <QRect>

namespace nvr {

inline constexpr int kTemplateCharWidth = 6;
inline constexpr int kTemplateCharHeight = 13;

// Rounded as the template's own conversion rounds: x * 6 / 4, y * 13 / 8.
constexpr int TemplateX(int units) {
    return (units * kTemplateCharWidth * 2 + 4) / 8;
}
constexpr int TemplateY(int units) {
    return (units * kTemplateCharHeight * 2 + 8) / 16;
}
inline QRect TemplateRect(int x, int y, int cx, int cy) {
    return QRect(TemplateX(x), TemplateY(y), TemplateX(cx), TemplateY(cy));
}

}  // namespace nvr
