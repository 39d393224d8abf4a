#include "platform/ui/popup_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace ui {

namespace {

long long CoveredArea(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

// A position along one axis that keeps length inside [low, high], or low when it cannot fit.
int Clamped(int at, int length, int low, int high) {
    return std::max(low, std::min(at, high - length + 1));
}

QMargins FrameMarginsOf(const QWidget& w) {
    const QRect frame = w.frameGeometry();
    const QRect client = w.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

}  // namespace

QRect TitleBarBand(const QRect& frame, const QRect& client) {
    const int bottom = std::max(client.top(), frame.top() + kAssumedTitleBarHeight);
    return QRect(QPoint(frame.left(), frame.top()), QPoint(frame.right(), bottom - 1));
}

QRect PopupPlace(const QRect& frame, const QRect& client, QSize popupFrame, const QRect& screen) {
    const int w = popupFrame.width();
    const int h = popupFrame.height();
    const QRect title = TitleBarBand(frame, client);
    const QPoint wanted(frame.right() + 1, frame.top());
    const int xs[] = {frame.right() + 1, frame.left() - w, frame.left(), screen.right() - w + 1,
                      screen.left()};
    const int ys[] = {frame.top(),     title.bottom() + 1,      frame.bottom() + 1,
                      frame.top() - h, screen.bottom() - h + 1, screen.top()};
    QRect best;
    std::tuple<bool, long long, int> bestScore{true, 0, 0};
    bool found = false;
    for (int x : xs) {
        for (int y : ys) {
            const QRect place(Clamped(x, w, screen.left(), screen.right()),
                              Clamped(y, h, screen.top(), screen.bottom()), w, h);
            const QPoint off = place.topLeft() - wanted;
            const std::tuple<bool, long long, int> score{place.intersects(title), CoveredArea(place, frame),
                                                         std::abs(off.x()) + std::abs(off.y())};
            if (!found || score < bestScore) {
                best = place;
                bestScore = score;
                found = true;
            }
        }
    }
    return best;
}

void PlacePopupBeside(QWidget& popup, const QWidget& window) {
    const QWidget& top = *window.window();
    const QScreen* screen = top.screen() ? top.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // A pop-up never shown has no frame yet: the same window manager frames it as it framed the window.
    const QWindow* own = popup.windowHandle();
    const QMargins margins = own && !own->frameMargins().isNull() ? own->frameMargins() : FrameMarginsOf(top);
    const QSize size = popup.size().grownBy(margins);
    const QRect place = PopupPlace(top.frameGeometry(), top.geometry(), size, screen->availableGeometry());
    // A top-level window's position is that of its frame.
    popup.move(place.topLeft());
}

}  // namespace ui
