// Painting the view on the GUI thread: each placed slot's picture, the layout
// grid, then the overlays in their fixed order.
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include "plugin/video/layouts.h"
#include "plugin/video/video_renderer.h"

namespace preview {
namespace {

const QColor kGrid(128, 128, 128);
const QColor kGreen(0, 255, 0);
const QColor kExclude(253, 153, 64);
const QColor kEventBox(255, 0, 0);
const QColor kBlock(128, 128, 255);
const QColor kSpotOutline(100, 0, 255);
// Alpha 128 lets the picture show through the arrow and through the rectangles of shape types 3004
// to 3006, which use the same colour.
const QColor kArrow(255, 0, 0, 128);
const QColor kSpot(64, 64, 64, 255);

// Rect excludes its right and bottom, while a QRect built from two points includes both corners,
// hence the minus one: {0, 0, 10, 10} becomes ten pixels wide, not eleven.
QRect ToQRect(const Rect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Top, right, bottom and left sides, from the top-left corner.
void Outline(QPainter& painter, const Rect& r, const QPen& pen) {
    // The lines run along right and bottom themselves, one pixel beyond the area ToQRect gives for
    // the same rectangle.
    painter.setPen(pen);
    painter.drawLine(r.left, r.top, r.right, r.top);
    painter.drawLine(r.right, r.top, r.right, r.bottom);
    painter.drawLine(r.right, r.bottom, r.left, r.bottom);
    painter.drawLine(r.left, r.bottom, r.left, r.top);
}

// With a one-pixel pen drawRect covers one pixel more than the size it is given, so the size is
// cut by one to fill exactly Width by Height. The brush is put back because later drawRect calls
// would otherwise be hatched too.
void HatchedRect(QPainter& painter, const Rect& r) {
    painter.setPen(QPen(kBlock, 1));
    painter.setBrush(QBrush(kBlock, Qt::BDiagPattern));
    painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    painter.setBrush(Qt::NoBrush);
}

// Here the Rect is a directed line from (left, top) to (right, bottom), so left may exceed right.
// For (0, 0) to (100, 0) the head is 14 long: the shaft stops at (86, 0) and the triangle is (100,
// 0), (86, 7), (86, -7). The flat cap and shortened shaft keep the half-transparent parts from
// overlapping and showing darker.
void Arrow(QPainter& painter, const Rect& line) {
    const QPointF from(line.left, line.top), to(line.right, line.bottom);
    constexpr double kWidth = 7;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kArrow, kWidth, Qt::SolidLine, Qt::FlatCap));
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double head = 2 * kWidth;
    const QPointF back = to - QPointF(std::cos(angle), std::sin(angle)) * head;
    painter.drawLine(from, back);
    const QPointF side = QPointF(-std::sin(angle), std::cos(angle)) * kWidth;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kArrow);
    painter.drawPolygon(QPolygonF({to, back + side, back - side}));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace

// Returns how many slots had a picture to draw. Pictures of all slots go first, because each one
// blackens its cell and would wipe out grid lines or overlays already there.
int VideoRenderer::Paint(QPainter& painter) {
    if (viewWidth_ <= 0 || viewHeight_ <= 0) return 0;
    painter.fillRect(QRect(0, 0, viewWidth_, viewHeight_), Qt::black);
    int pictures = 0;
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        SyncPictureSize(i);
        if (slots_[static_cast<size_t>(i)]->cell.Width() > 0)
            pictures += PaintSlotPicture(painter, *slots_[static_cast<size_t>(i)]) ? 1 : 0;
    }
    PaintGrid(painter);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    painter.setFont(font);
    for (auto& slot : slots_)
        if (slot->cell.Width() > 0) PaintSlotOverlays(painter, *slot);
    PaintEditorOverlays(painter);
    return pictures;
}

// The slot's lock is held until drawing ends, so that code taking the same lock cannot swap the
// picture halfway. The cell is blackened first, which also covers the case of no picture and of a
// target smaller than the cell.
bool VideoRenderer::PaintSlotPicture(QPainter& painter, RenderSlot& s) {
    std::lock_guard guard(s.lock);
    painter.fillRect(ToQRect(s.cell), Qt::black);
    if (s.picture.isNull()) return false;
    const Rect source = s.zoomOn ? s.zoomRect : Rect{0, 0, s.pictureWidth, s.pictureHeight};
    const Rect target = BaseRect(s);
    painter.drawImage(ToQRect(target), s.picture, ToQRect(source));
    // The small window shows the whole picture, whatever part the zoom has put in the cell.
    if (s.pipOn) painter.drawImage(ToQRect(s.pipRect), s.picture);
    return true;
}

void VideoRenderer::PaintGrid(QPainter& painter) const {
    const LayoutTable* table = FindLayout(layout_);
    if (table == nullptr) return;
    const int unitX = viewWidth_ / table->units, unitY = viewHeight_ / table->units;
    painter.setPen(QPen(kGrid, 1));
    for (const Rect& segment : table->grid) {
        // The far border lies on the last pixel of the view.
        const auto x = [&](int units) { return std::min(units * unitX, viewWidth_ - 1); };
        const auto y = [&](int units) { return std::min(units * unitY, viewHeight_ - 1); };
        painter.drawLine(x(segment.left), y(segment.top), x(segment.right), y(segment.bottom));
    }
}

void VideoRenderer::PaintSlotOverlays(QPainter& painter, RenderSlot& s) {
    if (s.boxOn) Outline(painter, s.box, QPen(Qt::white, 1, Qt::DotLine));
    if (s.pipOn) Outline(painter, s.zoomMarker, QPen(kGreen, 1));
    // The stored viewRect is used as it is, with no allowance for zoomRect, so regions are drawn
    // only while the cell shows the unzoomed picture.
    if (!s.zoomOn) {
        for (int i = 0; i < s.regionCapacity; ++i) {
            const RegionOverlay& r = s.regions[static_cast<size_t>(i)];
            // Bit i of the mask stands for region i: a mask of 5 lets regions 0 and 2 through, if
            // they are visible.
            if ((s.regionMask & (1 << i)) == 0 || !r.visible) continue;
            Outline(painter, r.viewRect, QPen(r.type > 1 ? kExclude : kGreen, 1));
            if (r.label.isEmpty()) continue;
            constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
            painter.setPen(Qt::black);
            // The black copy goes in first and the coloured one over it, so the label stays
            // readable on a bright picture.
            painter.drawText(ToQRect(r.viewRect.Shrunk(2)), kFlags, r.label);
            painter.setPen((s.selectedMask & (1 << i)) ? QColor(Qt::white) : kGrid);
            painter.drawText(ToQRect(r.viewRect), kFlags, r.label);
        }
    }
    std::array<Rect, kEventBoxes> boxes;
    {
        // The boxes are copied out under the lock and drawn after it is released, which keeps the
        // lock short.
        const Rect base = BaseRect(s);
        std::lock_guard guard(s.lock);
        boxes = PlacedEventBoxes(s, base);
    }
    for (const Rect& box : boxes)
        if (box.Width() > 0) Outline(painter, box, QPen(kEventBox, 1));
    const auto texts = [&](const Rect& area, const QColor& colour) {
        painter.setPen(colour);
        if (s.titleOn) painter.drawText(ToQRect(area), Qt::AlignLeft | Qt::AlignTop, s.title);
        if (s.timeOn) painter.drawText(ToQRect(area), Qt::AlignRight | Qt::AlignBottom, s.time);
    };
    // Shadow before text: the green copy must end up on top.
    texts(s.shadowRect, Qt::black);
    texts(s.textRect, kGreen);
}

void VideoRenderer::PaintEditorOverlays(QPainter& painter) {
    // The shape type picks one form: hatched blocks, an arrow or a rectangle. The spot drawings
    // below do not depend on it and can appear together with it.
    if (shapeOn_ && (shapeType_ == 3001 || shapeType_ == 3002)) {
        for (const Rect& block : GetBlocks())
            HatchedRect(painter, block);
    } else if (shapeOn_ && shapeType_ == 3003) {
        Arrow(painter, shapeRect_);
    } else if (shapeOn_ && shapeType_ >= 3004 && shapeType_ <= 3006) {
        painter.setPen(QPen(kArrow, 5));
        painter.drawRect(QRect(shapeRect_.left, shapeRect_.top, shapeRect_.Width(), shapeRect_.Height()));
    }
    if (spotOn_) painter.fillRect(ToQRect(spotRect_), kSpot);
    if (spotCellOn_ && !spotCell_.IsEmpty()) {
        HatchedRect(painter, spotCell_);
        Outline(painter, spotOutline_, QPen(kSpotOutline, 1));
    }
}

}  // namespace preview
