#pragma once
// The look every NVR page shares: the dark page background and the group
// frames with their captions and rounded panels.

#include <QColor>
#include <QRect>

#include <string>

#include "platform/ui/dialog.h"

class QPainter;

namespace nvr {

inline const QColor kPageBackground{83, 83, 83};
inline const QColor kGroupPanelColor{100, 100, 100};
// A page template's size in dialog units.
inline constexpr int kPageUnitsWide = 483;
inline constexpr int kPageUnitsHigh = 356;

// A page's template: that id, the page size, controls made by hand.
inline ui::DialogTemplate PageTemplate(int id) {
    return ui::DialogTemplate{id, QString(), kPageUnitsWide, kPageUnitsHigh, {}, 0};
}

// The page's background over client.
void PaintPageBackground(QPainter& painter, const QRect& client);
// A group frame across the page from top to bottom with its caption.
void PaintPageGroup(QPainter& painter, const QRect& client, const std::wstring& caption, int top, int bottom);

}  // namespace nvr
