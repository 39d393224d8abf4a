#pragma once
// Scroll bars for a child window whose content is larger than the window.
// Qt widgets have no window scroll bars of their own, so the helper puts two
// QScrollBar children along the right and bottom edges, and scrolls the
// window's other children and its painted area by line (60 px), by page, by
// thumb and by wheel. The window forwards its wheel and size events here.
// Not a widget itself; while no window is attached every call does nothing.

#include <QPointer>
#include <QScrollBar>
#include <QSize>

class QWidget;

namespace setup {

class PageScrollHelper {
public:
    static constexpr int kLineStep = 60;
    // Scroll requests of a bar, as its buttons, track and thumb give them.
    enum Code { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5 };

    PageScrollHelper() = default;
    ~PageScrollHelper() { Detach(); }
    PageScrollHelper(const PageScrollHelper&) = delete;
    PageScrollHelper& operator=(const PageScrollHelper&) = delete;

    // Gives the window its two bars (hidden until needed).
    void Attach(QWidget* window);
    // Forgets the window and removes its bars; the content stays where it is.
    void Detach();

    void SetContentSize(int cx, int cy);
    // position: the bar's track position for the thumb codes, else unused.
    void HandleHScroll(int code, int position = 0) { Scroll(kHorizontal, code, position); }
    void HandleVScroll(int code, int position = 0) { Scroll(kVertical, code, position); }
    // Lines per notch from QApplication::wheelScrollLines (-1: a page per
    // notch); false when there is nothing to scroll vertically.
    bool HandleMouseWheel(int delta);
    // The same with the lines setting given (Qt's setter keeps only values
    // above 0, while a platform may report 0 or -1).
    bool HandleMouseWheel(int delta, int linesPerNotch);
    // After the window's own resize handling.
    void HandleSize();
    void UpdateScrollInfo();

    QSize ContentSize() const { return {axes_[0].content, axes_[1].content}; }
    QSize PageSize() const { return {axes_[0].page, axes_[1].page}; }
    QPoint ScrollPosition() const { return {axes_[0].position, axes_[1].position}; }
    QScrollBar* Bar(Qt::Orientation orientation) const {
        return axes_[orientation == Qt::Horizontal ? 0 : 1].bar;
    }

private:
    enum Axis { kHorizontal = 0, kVertical = 1 };
    struct AxisState {
        int page = 0;
        int content = 0;
        int position = 0;
        int maximum = 0;  // of the range 0..maximum; 0: nothing to scroll
        QPointer<QScrollBar> bar;
    };

    // The visible size v of one axis; the correction the content must move by.
    int UpdateScrollBar(Axis axis, int visible);
    void Scroll(Axis axis, int code, int position);
    // Moves every child but the bars, and the painted area, by (dx, dy).
    void ScrollContent(int dx, int dy);
    void PlaceBars();

    QPointer<QWidget> window_;
    AxisState axes_[2];
};

}  // namespace setup
