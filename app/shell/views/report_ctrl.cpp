/*
 * Paints the tree view as usual, then lays a translucent picture over the bottom-right corner of
 * its viewport. Nothing extra is drawn until LoadWatermark has succeeded. The place is worked out
 * anew at each paint, so a resized viewport needs no stored position.
 */
#include "app/shell/views/report_ctrl.h"

#include "platform/ui/resources.h"

#include <QPainter>

namespace corvexa {

ReportCtrl::ReportCtrl(QWidget* parent) : QTreeView(parent) {}

bool ReportCtrl::LoadWatermark() {
    QPixmap picture = ui::LoadPixmap(QStringLiteral("corvexa"), 185, QSize(122, 108));
    if (picture.isNull()) return false;
    watermark_ = picture;
    width_ = 122;
    height_ = 108;
    return true;
}

QRect ReportCtrl::WatermarkRect(const QSize& viewport) const {
    if (watermark_.isNull()) return {};
    // The extra 1 demands a spare pixel each way: with zero margins a 123 by 109 viewport gets the
    // picture, 122 by 108 does not.
    if (viewport.width() < width_ + rightMargin_ + 1 || viewport.height() < height_ + bottomMargin_ + 1)
        return {};
    return QRect(viewport.width() - rightMargin_ - width_, viewport.height() - bottomMargin_ - height_,
                 width_, height_);
}

void ReportCtrl::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    const QRect where = WatermarkRect(viewport()->size());
    if (where.isEmpty()) return;
    QPainter painter(viewport());
    painter.setOpacity(alpha_ / 255.0);
    painter.drawPixmap(where, watermark_);
}

}  // namespace corvexa
