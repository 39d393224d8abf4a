/*
 * Loads images by resource id and copies or stretches parts of them onto a painter.
 */
#include "nvr/controls/surfaces.h"

#include <QWidget>

#include "platform/ui/resources.h"

namespace nvr {

CMyBitmap::CMyBitmap(int id) : pixmap_(ui::LoadPixmap(QStringLiteral("nvr"), id)) {}

void CBitmapDC::CopyTo(QPainter& painter, int x, int y, int w, int h, int sx, int sy) const {
    // Qt takes a source width or height of 0 or less as the rest of the pixmap, so such sizes are
    // stopped here.
    if (IsEmpty() || w <= 0 || h <= 0) return;
    painter.drawPixmap(x, y, bitmap_.Pixmap(), sx, sy, w, h);
}

void CBitmapDC::StretchTo(QPainter& painter, const QRect& target, const QRect& source) const {
    if (IsEmpty() || target.isEmpty() || source.isEmpty()) return;
    painter.drawPixmap(target, bitmap_.Pixmap(), source);
}

CTempDC::CTempDC(QWidget* widget) : painter_(widget), width_(widget->width()), height_(widget->height()) {}

}  // namespace nvr
