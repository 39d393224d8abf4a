/*
 * Paints the small pictures of the tree with QPainter instead of loading them. Draw makes one
 * picture by its number, with Folder and Camera supplying the shapes that several share.
 * DeviceTreeImage keeps the finished set, and DeviceTreeIcon combines two of them into an icon.
 * Since QPixmap needs a running GUI application, none of this may be called before there is one.
 */
#include "app/shell/views/device_tree_images.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace corvexa {

namespace {

constexpr int kSize = 16;

// Paints the tab first, so that the body drawn afterwards covers its lower edge.
void Folder(QPainter& p, const QColor& fill, bool open) {
    p.setPen(QColor(0x80, 0x60, 0x10));
    p.setBrush(fill.darker(115));
    p.drawRect(1, 3, 6, 2);  // tab
    p.setBrush(fill);
    if (open) {
        QPainterPath path;
        path.moveTo(1, 13);
        path.lineTo(3, 6);
        path.lineTo(15, 6);
        path.lineTo(13, 13);
        path.closeSubpath();
        // The back of the folder goes first and the slanted front is laid over it; the other way
        // round the back would hide the front.
        p.drawRect(1, 5, 11, 8);
        p.drawPath(path);
    } else {
        p.drawRect(1, 5, 13, 8);
    }
}

// Leaves its dark pen set on the painter, which the stand of the box camera then uses.
void Camera(QPainter& p, const QColor& body) {
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setBrush(body);
    p.drawRect(2, 5, 9, 6);
    p.drawPolygon(QPolygon({QPoint(11, 7), QPoint(14, 5), QPoint(14, 11), QPoint(11, 9)}));
    p.setBrush(QColor(0x20, 0x60, 0xC0));
    p.drawEllipse(4, 6, 3, 3);
}

QPixmap Draw(int index) {
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined contents, so the background must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Straight lines stay sharp at this size without smoothing; the ring and the dome switch it on
    // for their curves.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (index) {
        case 0:  // closed folder
            Folder(p, QColor(0xF0, 0xD0, 0x60), false);
            break;
        case 1:  // highlighted folder
            Folder(p, QColor(0xFF, 0xE8, 0x80), true);
            break;
        case 2:  // folder with a plus sign
            Folder(p, QColor(0xF0, 0xD0, 0x60), false);
            p.setPen(QPen(QColor(0x10, 0x80, 0x10), 2));
            p.drawLine(8, 7, 8, 12);
            p.drawLine(5, 9, 11, 9);
            break;
        case 3:  // ring
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(QColor(0x10, 0x70, 0xB0), 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(3, 3, 10, 10));
            break;
        case 4:  // camera
            Camera(p, QColor(0xD8, 0xD8, 0xD8));
            break;
        case 5:  // box camera
            Camera(p, QColor(0xB0, 0xB0, 0xB0));
            p.drawLine(6, 11, 6, 14);
            p.drawLine(3, 14, 9, 14);
            break;
        case 6:  // compact camera
            p.setPen(QColor(0x30, 0x30, 0x30));
            p.setBrush(QColor(0xE0, 0xE0, 0xE0));
            p.drawRoundedRect(3, 3, 10, 10, 3, 3);
            p.setBrush(QColor(0x20, 0x60, 0xC0));
            p.drawEllipse(6, 6, 4, 4);
            break;
        case 7:  // dome camera
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QColor(0x30, 0x30, 0x30));
            p.setBrush(QColor(0xE8, 0xE8, 0xE8));
            p.drawRect(2, 3, 12, 3);
            p.setBrush(QColor(0x50, 0x50, 0x60));
            // Angles count in sixteenths of a degree, counter-clockwise from three o'clock.
            // Starting at 180 degrees and sweeping 180 more gives the lower half, which hangs
            // below the plate.
            p.drawChord(QRectF(3, 1, 10, 12), 180 * 16, 180 * 16);
            break;
        case 8:  // flat server box
            p.setPen(QColor(0x30, 0x30, 0x30));
            p.setBrush(QColor(0x60, 0x60, 0x70));
            p.drawRect(1, 6, 14, 5);
            p.setPen(QColor(0x40, 0xE0, 0x40));
            p.drawPoint(3, 8);
            p.drawPoint(5, 8);
            break;
        default:
            return QPixmap();
    }
    return pixmap;
}

}  // namespace

QPixmap DeviceTreeImage(int index) {
    // All the pictures are drawn on the first call, and later calls hand out the kept ones.
    static const std::array<QPixmap, 9> images = [] {
        std::array<QPixmap, 9> all;
        for (int i = 0; i < 9; ++i)
            all[i] = Draw(i);
        return all;
    }();
    // Tested here as well as in Draw, because the array is indexed directly.
    if (index < 0 || index >= static_cast<int>(images.size())) return QPixmap();
    return images[index];
}

QIcon DeviceTreeIcon(int normal, int selected) {
    QIcon icon(DeviceTreeImage(normal));
    // With equal numbers no second picture is added, and Qt derives the selected look from the
    // normal one.
    if (selected != normal) icon.addPixmap(DeviceTreeImage(selected), QIcon::Selected);
    return icon;
}

}  // namespace corvexa
