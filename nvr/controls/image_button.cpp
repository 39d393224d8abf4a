#include "nvr/controls/image_button.h"

#include <QMouseEvent>
#include <QPainter>

#include <bit>

#include "nvr/controls/messages.h"
#include "nvr/controls/surfaces.h"
#include "nvr/core/painting.h"

namespace nvr {

int ButtonStateIndex(int state) {
    if (state <= 0 || state > kState32 || !std::has_single_bit(static_cast<unsigned>(state))) return -1;
    return std::countr_zero(static_cast<unsigned>(state));
}

CIButton::CIButton(QWidget* parent) : ui::Wnd(parent) {
    setMouseTracking(true);
}

void CIButton::SetStrip(int imageId, int frames) {
    stripId_ = imageId;
    frames_ = frames > 0 ? frames : 1;
}

void CIButton::SetHandCursor() {
    setCursor(LoadHandCursor());
}

void CIButton::Create(QWidget* parent, int id, QPoint at) {
    if (parent != parentWidget()) setParent(parent);
    ui::SetControlId(this, id);
    setGeometry(QRect(at, QSize(0, 0)));
    show();
}

namespace {

// The pixels at each side of a button image that hold its rounded edge.
constexpr int kImageButtonEdge = 6;

}  // namespace

void CIButton::FitToBitmap() {
    const CBitmapDC image(stripId_ != 0 ? stripId_ : ImageOf(kStateNormal));
    const int width = stripId_ != 0 ? image.Width() / frames_ : image.Width();
    setGeometry(QRect(pos(), QSize(width, image.Height())));
}

void CIButton::EnableButton(bool enable) {
    enabled_ = enable;
    state_ = enable ? kStateNormal : kStateDisabled;
    Repaint();
    setEnabled(enable);
}

void CIButton::SetState(int state) {
    state_ = state;
    Repaint();
}

int CIButton::ImageOf(int state) const {
    const int index = ButtonStateIndex(state);
    return index < 0 ? kNoImage : images_[static_cast<size_t>(index)];
}

void CIButton::paintEvent(QPaintEvent*) {
    CTempDC dc(this);
    DrawBackground(dc.Painter());
    DrawImage(dc.Painter());
    DrawOverlay(dc.Painter());
}

void CIButton::DrawImage(QPainter& painter) {
    const int image = ImageOf(state_);
    if (image == kNoImage) return;
    if (stripId_ == 0) {
        const CBitmapDC bitmap(image);
        const int w = bitmap.Width();
        const int h = bitmap.Height();
        if (width() <= w || w < 3 * kImageButtonEdge) return bitmap.CopyTo(painter, 0, 0, w, h);
        // A button widened for its text: the image's edges as they are, its middle stretched between them.
        const int e = kImageButtonEdge;
        bitmap.CopyTo(painter, 0, 0, e, h);
        bitmap.StretchTo(painter, QRect(e, 0, width() - 2 * e, h), QRect(e, 0, w - 2 * e, h));
        bitmap.CopyTo(painter, width() - e, 0, e, h, w - e, 0);
        return;
    }
    const CBitmapDC strip(stripId_);
    const int frameWidth = strip.Width() / frames_;
    strip.CopyTo(painter, 0, 0, frameWidth, strip.Height(), image * frameWidth, 0);
}

void CIButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && enabled_) OnButtonDown();
}

void CIButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like the first.
    mousePressEvent(event);
}

void CIButton::mouseReleaseEvent(QMouseEvent* event) {
    // Qt hands a press's release to the pressed widget wherever it happens;
    // ours counts only over the button, as the button never holds the mouse.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (enabled_) OnButtonUp();
}

void CIButton::mouseMoveEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint())) {
        // Dragged out while Qt keeps delivering to us: that is leaving.
        if (tracking_) Leave();
        return;
    }
    if (!enabled_) return;
    tracking_ = true;
    OnHover();
}

void CIButton::leaveEvent(QEvent*) {
    if (tracking_) Leave();
}

void CIButton::Leave() {
    tracking_ = false;
    OnMouseLeave();
}

void CIButton::OnButtonDown() {
    SetState(kStatePressed);
    if (pressNotify_) Notify(kPressCode);
}

void CIButton::OnButtonUp() {
    const bool pressed = state_ == kStatePressed;
    if (pressed) Notify(kReleaseCode);
    SetState(kStateNormal);
}

void CIButton::OnHover() {
    if (state_ == kStateNormal) state_ = kStateHover;
    Repaint();
}

void CIButton::OnMouseLeave() {
    SetState(enabled_ ? kStateNormal : kStateDisabled);
}

void CIButton::Notify(int code) const {
    PostCommandToParent(this, ui::ControlId(this), code);
}

}  // namespace nvr
