/*
 * Measures, paints and drags the caption strips. TitleStripWidth and PaintTitleStrip use the same
 * font and the same left offset (logo width plus 15), so a strip of the measured width has room
 * for the painted title; a change to one must go into the other. MakeCloseButton leaves the button
 * at the origin, and PlaceCloseButton puts it in its corner for a given client width. A drag runs
 * Press, Move, Release, with the two start positions kept in between.
 */
#include "nvr/controls/title_strip.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include "nvr/controls/image_button.h"
#include "nvr/controls/surfaces.h"
#include "nvr/core/painting.h"
#include "platform/ui/live_wait.h"

namespace nvr {

namespace {

// The title's font, and the room the close button takes at the right (its
// 22 pixels and a gap before it).
QFont TitleFont() {
    return CreateUiFont(QStringLiteral("Tahoma"), 6, 13, 600);
}
constexpr int kCloseRoom = 22 + 4;

}  // namespace

int TitleStripWidth(int logoId, const std::wstring& title) {
    if (title.empty()) return 0;
    const QFontMetrics metrics(TitleFont());
    // A logo of 40 pixels and a title of 100 need 40 + 15 + 100 + 26 = 181.
    return CBitmapDC(logoId).Width() + 15 + metrics.horizontalAdvance(QString::fromStdWString(title)) +
           kCloseRoom;
}

void WidenWindowForTitle(QWidget& strip, int width) {
    QWidget* window = strip.window();
    if (window == &strip || window->width() >= width) return;
    // Read before the window grows: afterwards the strip would be narrower than the window and no
    // longer count as spanning it.
    const bool spanning = strip.width() >= window->width();
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(width);
    else
        window->resize(width, window->height());
    if (spanning) strip.resize(window->width(), strip.height());
}

void PaintTitleStrip(QPainter& painter, int width, int height, int backgroundId, int logoId,
                     const std::wstring& title, const QColor& colour) {
    const CBitmapDC background(backgroundId);
    background.StretchTo(painter, QRect(0, 0, width, background.Height()),
                         QRect(0, 0, background.Width(), background.Height()));
    const CBitmapDC logo(logoId);
    logo.CopyTo(painter, 5, (height - logo.Height()) / 2, logo.Width(), logo.Height());
    const int left = logo.Width() + 15;
    if (left >= width) return;
    painter.save();
    painter.setFont(TitleFont());
    painter.setPen(colour);
    painter.drawText(QRect(left, 0, width - left, height),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdWString(title));
    painter.restore();
}

CIButton* MakeCloseButton(QWidget* strip, int normal, int hover, int pressed, int disabledImage) {
    auto* button = new CIButton(strip);
    button->SetStateImages({normal, hover, pressed, disabledImage, kNoImage, kNoImage});
    button->Create(strip, kCloseButtonId, QPoint(0, 0));
    button->FitToBitmap();
    // The strip's window has no other close: it works while the window waits on the recorder too.
    ui::SetWaitCloseControl(button);
    return button;
}

void PlaceCloseButton(CIButton* button, int clientWidth) {
    if (button == nullptr) return;
    // For a client width of 300 the button covers x 278 to 296, which leaves 3 pixels free at the
    // right.
    button->setGeometry(clientWidth - 22, 3, 19, 17);
    button->update();
}

void TitleDrag::Press(QWidget* strip, QMouseEvent* event) {
    QWidget* owner = strip->parentWidget() != nullptr ? strip->parentWidget() : strip;
    QWidget* window = owner->window();
    window_ = nullptr;
    // Once the platform runs the move, window_ stays null and Move does nothing.
    if (QWindow* handle = window->windowHandle(); handle != nullptr && handle->startSystemMove()) return;
    window_ = window;
    pressedAt_ = event->globalPosition().toPoint();
    windowAt_ = window->pos();
}

void TitleDrag::Move(QMouseEvent* event) {
    if (!window_ || !(event->buttons() & Qt::LeftButton)) return;
    // Reckoned from the press, not from the previous move, so skipped events leave no drift.
    window_->move(windowAt_ + event->globalPosition().toPoint() - pressedAt_);
}

}  // namespace nvr
