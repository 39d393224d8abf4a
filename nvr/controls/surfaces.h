#pragma once
// Images by resource id and the paint surface of the NVR windows. Qt's
// backing store already paints off screen and shows only the area to repaint,
// so these are thin wrappers: a paint handler makes a CTempDC, fills it,
// draws, and the surface reaches the screen when the handler returns.

#include <QPainter>
#include <QPixmap>

class QPaintEvent;
class QWidget;

namespace nvr {

// The plug-in's own image with that id (":/nvr/<id>.svg|png"); 0 x 0 when there is none.
class CMyBitmap {
public:
    explicit CMyBitmap(int id);
    int Width() const { return pixmap_.width(); }
    int Height() const { return pixmap_.height(); }
    bool IsEmpty() const { return pixmap_.isNull(); }
    const QPixmap& Pixmap() const { return pixmap_; }

private:
    QPixmap pixmap_;
};

// An image to copy from. Copying from an empty one draws nothing.
class CBitmapDC {
public:
    explicit CBitmapDC(int id) : bitmap_(id) {}
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }
    bool IsEmpty() const { return bitmap_.IsEmpty(); }
    // Copies the source rectangle (sx, sy, w, h) to (x, y) unscaled.
    void CopyTo(QPainter& painter, int x, int y, int w, int h, int sx = 0, int sy = 0) const;
    // Stretches the source rectangle over the target rectangle.
    void StretchTo(QPainter& painter, const QRect& target, const QRect& source) const;

private:
    CMyBitmap bitmap_;
};

// The surface of one paint: the widget's client area, drawing clipped to the
// area being repainted.
class CTempDC {
public:
    explicit CTempDC(QWidget* widget);
    int Width() const { return width_; }
    int Height() const { return height_; }
    QPainter& Painter() { return painter_; }

private:
    QPainter painter_;
    int width_;
    int height_;
};

}  // namespace nvr
