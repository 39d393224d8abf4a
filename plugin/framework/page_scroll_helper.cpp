/*
 * Keeps a scroll position per axis and makes the attached window's children follow it by moving
 * them. Attach makes the bars, and SetContentSize or HandleSize then leads through
 * UpdateScrollInfo to ranges, positions and bar places. Requests from a bar, the wheel or the
 * window meet in Scroll, which clamps the step and passes it negated to ScrollContent. The
 * position in axes_ is the reference, and the bars are set to match it.
 */
#include "plugin/framework/page_scroll_helper.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace setup {

namespace {

// SliderMove becomes kThumbTrack, the one code here whose target is an absolute position. Actions
// without a code give -1, at which the handler in Attach returns.
int ActionCode(QAbstractSlider::SliderAction action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return PageScrollHelper::kLineUp;
        case QAbstractSlider::SliderSingleStepAdd:
            return PageScrollHelper::kLineDown;
        case QAbstractSlider::SliderPageStepSub:
            return PageScrollHelper::kPageUp;
        case QAbstractSlider::SliderPageStepAdd:
            return PageScrollHelper::kPageDown;
        case QAbstractSlider::SliderMove:
            return PageScrollHelper::kThumbTrack;
        default:
            return -1;
    }
}

}  // namespace

// Detaching first keeps a second Attach from leaving the old bars behind. The new bars have an
// empty range and stay hidden until the next UpdateScrollInfo.
void PageScrollHelper::Attach(QWidget* window) {
    Detach();
    window_ = window;
    if (!window) return;
    for (Axis axis : {kHorizontal, kVertical}) {
        auto* bar = new QScrollBar(axis == kHorizontal ? Qt::Horizontal : Qt::Vertical, window);
        bar->setRange(0, 0);
        bar->hide();
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, axis, bar](int action) {
            const int code = ActionCode(static_cast<QAbstractSlider::SliderAction>(action));
            if (code < 0) return;
            // Qt has already moved sliderPosition when it sends actionTriggered, but not yet
            // value, so this is where a dragged thumb wants to go.
            Scroll(axis, code, bar->sliderPosition());
            bar->setSliderPosition(
                axes_[axis].position);  // the helper's position wins over the bar's own step
        });
        axes_[axis].bar = bar;
    }
}

void PageScrollHelper::Detach() {
    for (AxisState& state : axes_) {
        // The QPointer is null if the window has already destroyed its bars, and deleting null
        // does nothing. Deleting the bars also ends their connections, which hold this.
        delete state.bar.data();
        state.bar = nullptr;
    }
    window_ = nullptr;
}

void PageScrollHelper::SetContentSize(int cx, int cy) {
    // The sizes are kept even while no window is attached and count at the first update after
    // Attach.
    axes_[kHorizontal].content = cx;
    axes_[kVertical].content = cy;
    UpdateScrollInfo();
}

void PageScrollHelper::HandleSize() {
    UpdateScrollInfo();
}

void PageScrollHelper::UpdateScrollInfo() {
    if (!window_) return;
    // The client area as it would be without the bars: they lie over the
    // window's own rectangle, so that is its whole size.
    const int dx = UpdateScrollBar(kHorizontal, window_->width());
    const int dy = UpdateScrollBar(kVertical, window_->height());
    // Both axes must be updated first, as each bar is shortened when the other one shows.
    PlaceBars();
    if (dx || dy) ScrollContent(dx, dy);
}

int PageScrollHelper::UpdateScrollBar(Axis axis, int visible) {
    AxisState& s = axes_[axis];
    const int old = s.bar ? s.bar->value() : s.position;
    int maximum = 0;
    if (visible < s.content) {
        // Scales the position with the visible size: at position 300, a page going from 400 to 200
        // gives 150. The 64-bit product cannot overflow.
        if (s.page > 0 && s.position > 0)
            s.position = static_cast<int>(qint64(s.position) * visible / s.page);
        s.page = visible;
        s.position = std::min(s.position, s.content - visible - 1);
        maximum = s.content - 1;
    } else {
        s.page = 0;
        s.position = 0;
    }
    s.maximum = maximum;
    if (s.bar) {
        const QSignalBlocker quiet(s.bar.data());
        // For content 1000 and visible 400 the maximum is 999 and the bar runs from 0 to 600, the
        // last position that still fills the window.
        s.bar->setRange(0, std::max(0, maximum - s.page + 1));
        s.bar->setPageStep(std::max(1, s.page));
        s.bar->setSingleStep(kLineStep);
        s.bar->setValue(s.position);
        s.bar->setVisible(maximum > 0);  // an empty range takes the bar away
    }
    // Positive when the position shrank, so the children move back right or down: from 300 to 150
    // gives 150. Content that now fits returns its whole old offset.
    return old - s.position;
}

void PageScrollHelper::Scroll(Axis axis, int code, int position) {
    if (!window_) return;
    AxisState& s = axes_[axis];
    int step = 0;
    switch (code) {
        case kLineUp:
            step = -kLineStep;
            break;
        case kLineDown:
            step = kLineStep;
            break;
        case kPageUp:
            step = -s.page;
            break;
        case kPageDown:
            step = s.page;
            break;
        case kThumbPosition:
        case kThumbTrack:
            step = position - s.position;
            break;
        default:
            return;
    }
    // Cuts the step at both ends: content 1000, page 400, position 580 and a line down would reach
    // 640, so the step becomes 20 and the position 600.
    const int unclamped = s.position + step;
    if (unclamped < 0) step = -s.position;
    if (unclamped > s.content - s.page) step = s.content - s.page - s.position;
    if (step == 0) return;
    s.position += step;
    if (s.bar) {
        const QSignalBlocker quiet(s.bar.data());
        s.bar->setValue(s.position);
    }
    ScrollContent(axis == kHorizontal ? -step : 0, axis == kVertical ? -step : 0);
}

bool PageScrollHelper::HandleMouseWheel(int delta) {
    return HandleMouseWheel(delta, QApplication::wheelScrollLines());
}

bool PageScrollHelper::HandleMouseWheel(int delta, int lines) {
    if (!window_) return false;
    if (axes_[kVertical].maximum == 0) return false;
    const int notches = std::abs(delta) / 120;
    if (lines == -1) {
        HandleVScroll(delta > 0 ? kPageUp : kPageDown);
        return true;
    }
    // Three lines make one 60 px step: delta 240 at 3 lines gives 2 steps. The minimum of 1 keeps
    // a delta under 120, or a setting of 0 lines, from being lost.
    const int n = std::max(1, notches * lines / 3);
    for (int i = 0; i < n; ++i)
        HandleVScroll(delta > 0 ? kLineUp : kLineDown);
    return true;
}

void PageScrollHelper::ScrollContent(int dx, int dy) {
    for (QObject* child : window_->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Child windows such as dialogs are placed in screen coordinates, so they must not move
        // along.
        if (!widget || widget->isWindow() || widget == axes_[0].bar || widget == axes_[1].bar) continue;
        // The move is relative, so a child added while the page is scrolled must be placed with
        // ScrollPosition already taken off.
        widget->move(widget->pos() + QPoint(dx, dy));
    }
    window_->update();
}

void PageScrollHelper::PlaceBars() {
    QScrollBar* h = axes_[kHorizontal].bar;
    QScrollBar* v = axes_[kVertical].bar;
    if (!h || !v) return;
    const int extent = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window_);
    // isVisibleTo also answers correctly while the window itself is still hidden, where isVisible
    // would be false.
    const int right = v->isVisibleTo(window_) ? extent : 0;
    const int bottom = h->isVisibleTo(window_) ? extent : 0;
    h->setGeometry(0, window_->height() - extent, window_->width() - right, extent);
    v->setGeometry(window_->width() - extent, 0, extent, window_->height() - bottom);
    // Children made after the bars would otherwise lie over them.
    h->raise();
    v->raise();
}

}  // namespace setup
