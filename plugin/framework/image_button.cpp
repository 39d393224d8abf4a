/*
 * Draws a push button whose look follows its state, and tracks the pointer to know when it is
 * hovered. SetBitmap cuts a strip into a slot's images and switches mode_ to 1; from then on
 * painting takes the picture ShownImage picks from the current slot. Mouse moves and leaving set
 * and clear hover_, and every such change only asks for a repaint, so paintEvent and DrawItem read
 * the state afresh.
 */
#include "plugin/framework/image_button.h"

#include "platform/ui/resources.h"
#include "plugin/framework/colorref.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace setup {

namespace {

const QString kImageModule = QStringLiteral("pardeen");

// The strip cut into images of width x height, pixels of the mask colour made transparent.
std::vector<QPixmap> CutStrip(const QPixmap& strip, int width, int height, std::uint32_t maskColor) {
    QImage image = strip.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = RgbFromColorRef(maskColor);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Alpha is forced to FF before comparing, so a pixel matches by its colour alone, and only
        // if mask is itself opaque.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == mask) line[x] = 0;
    }
    std::vector<QPixmap> images;
    // Only whole images are kept: a strip 70 wide cut at 16 gives four, from x 0, 16, 32 and 48,
    // and the last 6 columns are dropped.
    for (int x = 0; x + width <= image.width(); x += width)
        images.push_back(QPixmap::fromImage(image.copy(x, 0, width, height)));
    return images;
}

}  // namespace

CXButton::CXButton(QWidget* parent) : QPushButton(parent) {
    // Moves without a held button drive the hover image.
    setMouseTracking(true);
}

void CXButton::SetBitmap(int resourceId, int width, int height, int /*growCount*/, std::uint32_t maskColor,
                         int slot) {
    if (slot < 0 || slot >= static_cast<int>(images_.size())) return;
    if (!images_[slot]) {
        // A zero width would keep the loop in CutStrip from ever advancing.
        if (width <= 0 || height <= 0) return;
        const QPixmap strip = ui::LoadPixmap(kImageModule, resourceId);
        if (strip.isNull()) return;
        images_[slot] = CutStrip(strip, width, height, maskColor);
    }
    slot_ = slot;
    mode_ = 1;
    update();
}

void CXButton::SetFillBackground(bool fill) {
    fillBackground_ = fill;
    update();
}

int CXButton::ImageCount(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(images_.size()) || !images_[slot]) return 0;
    return static_cast<int>(images_[slot]->size());
}

int CXButton::ShownImage() const {
    // The first match wins, so a button held down under the pointer shows image 1, not 2.
    if (isDown()) return kImagePressed;
    if (!isEnabled()) return kImageDisabled;
    if (hover_) return kImageHover;
    return kImageNormal;
}

void CXButton::paintEvent(QPaintEvent*) {
    // Drawn off-screen and copied in one block, so the button never flickers.
    const qreal ratio = devicePixelRatio();
    // The buffer is sized in device pixels, 150 x 45 for a 100 x 30 button at ratio 1.5, while
    // DrawItem keeps working in the widget's own coordinates.
    QPixmap buffer(size() * ratio);
    buffer.setDevicePixelRatio(ratio);
    buffer.fill(Qt::transparent);
    {
        QPainter painter(&buffer);
        DrawItem(painter);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

void CXButton::DrawItem(QPainter& painter) const {
    const QRect area = rect();
    // Without the fill, what stays transparent shows the parent's pixels.
    if (fillBackground_) painter.fillRect(area, ColorFromRef(fillColor_));
    if (mode_ == 1) {
        const auto& images = images_[slot_];
        // A strip with fewer images than states draws no picture for the states past its end; the
        // caption still appears.
        const int shown = ShownImage();
        if (images && shown < static_cast<int>(images->size())) painter.drawPixmap(0, 0, (*images)[shown]);
    } else {
        qDrawWinButton(&painter, area, palette(), isDown(), nullptr);
    }
    painter.setFont(QApplication::font());
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : ColorFromRef(kDisabledTextColor));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CXButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    // A move with the left button held cannot start hovering, only continue it.
    if ((event->buttons() & Qt::LeftButton) && !hover_) return;
    if (mode_ == 0) return;
    // While a button is held, Qt keeps sending moves to the pressed widget even when the pointer
    // is outside it.
    if (QApplication::widgetAt(event->globalPosition().toPoint()) != this) return;
    hover_ = true;
    update();
}

void CXButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QPushButton::leaveEvent(event);
}

ui::ControlSpec XButtonSpec(int id, const QString& caption, unsigned style) {
    ui::ControlSpec spec{id, ui::Ctl::Custom, caption};
    spec.style = style;
    // The caption is captured by value because the maker can run after the reference passed in is
    // gone.
    spec.make = [caption](QWidget* parent) {
        auto* button = new CXButton(parent);
        button->setText(caption);
        return button;
    };
    return spec;
}

}  // namespace setup
