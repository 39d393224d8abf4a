/*
 * Finds a place on the screen for a popup next to a window, hiding as little of that window as
 * possible. PlacePopupBeside gathers the window's controls and, for a page with a tree, its rows
 * and the blank below them, all in global coordinates. PopupPlace then tries a grid of candidate
 * corners and keeps the one with the lowest score. Rectangles are QRects with inclusive edges,
 * hence the many steps of one pixel.
 */
#include "platform/ui/popup_place.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace ui {

namespace {

long long CoveredArea(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    // Widened before multiplying, so a large overlap cannot overflow int.
    return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

// A position along one axis that keeps length inside [low, high], or low when it cannot fit.
int Clamped(int at, int length, int low, int high) {
    // With length 300 in [0, 1919], 1800 becomes 1620, whose last pixel is 1919. The outer max
    // makes low win when length exceeds the range.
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
    // The band keeps its assumed height even when the client area starts at the frame's top, as it
    // does without a reported frame.
    const int bottom = std::max(client.top(), frame.top() + kAssumedTitleBarHeight);
    return QRect(QPoint(frame.left(), frame.top()), QPoint(frame.right(), bottom - 1));
}

QRect PopupPlace(const QRect& frame, const QRect& client, QSize popupFrame, const QRect& screen,
                 const std::vector<QRect>& controls, const std::vector<QRect>& mayCover,
                 const std::vector<QRect>& rows) {
    const int w = popupFrame.width();
    const int h = popupFrame.height();
    const QRect title = TitleBarBand(frame, client);
    // The preferred corner touches the frame's right edge: a frame spanning 100 to 899 gives x
    // 900. On a screen ending at 999 a popup 300 wide is clamped to 700 there, overlaps the
    // window, and the score decides among the candidates.
    const QPoint wanted(frame.right() + 1, frame.top());
    // Beside the window, against the screen's edges, and just past each control, on both axes.
    std::vector<int> xs = {frame.right() + 1, frame.left() - w, frame.left(), screen.right() - w + 1,
                           screen.left()};
    std::vector<int> ys = {frame.top(),     title.bottom() + 1,      frame.bottom() + 1,
                           frame.top() - h, screen.bottom() - h + 1, screen.top()};
    for (const QRect& c : controls) {
        xs.insert(xs.end(), {c.right() + 1, c.left() - w});
        ys.insert(ys.end(), {c.bottom() + 1, c.top() - h});
    }
    // Flush with the inner edges of each area that may be covered, so a popup that fits can lie
    // wholly inside it.
    for (const QRect& m : mayCover) {
        xs.insert(xs.end(), {m.left(), m.right() - w + 1});
        ys.insert(ys.end(), {m.top(), m.bottom() - h + 1});
    }
    for (const QRect& r : rows)
        ys.insert(ys.end(), {r.bottom() + 1, r.top() - h});
    // An overlap is excused only when a single mayCover rectangle contains all of it; one spread
    // over two of them still counts.
    const auto covers = [&](const QRect& place, const QRect& control) {
        const QRect both = place.intersected(control);
        return !both.isEmpty() && std::none_of(mayCover.begin(), mayCover.end(),
                                               [&](const QRect& m) { return m.contains(both); });
    };
    // Clamping before scoring keeps a popup that fits on the screen at every candidate. Many
    // candidates land on the same edge, and unique drops just neighbouring duplicates, so the sort
    // must come first.
    const auto clampedOnce = [](std::vector<int>& at, int length, int low, int high) {
        for (int& a : at)
            a = Clamped(a, length, low, high);
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
    };
    clampedOnce(xs, w, screen.left(), screen.right());
    clampedOnce(ys, h, screen.top(), screen.bottom());
    QRect best;
    using Score = std::tuple<bool, size_t, size_t, long long, int>;
    Score bestScore{true, 0, 0, 0, 0};
    bool found = false;
    for (int x : xs) {
        for (int y : ys) {
            const QRect place(x, y, w, h);
            const size_t covered = static_cast<size_t>(std::count_if(
                controls.begin(), controls.end(), [&](const QRect& c) { return covers(place, c); }));
            const size_t rowsCovered = static_cast<size_t>(
                std::count_if(rows.begin(), rows.end(), [&](const QRect& r) { return place.intersects(r); }));
            const QPoint off = place.topLeft() - wanted;
            // Compared left to right: touching the title bar outweighs any number of covered
            // controls, then come covered rows, the area taken from the window, and last the
            // distance from the preferred corner.
            const Score score{place.intersects(title), covered, rowsCovered, CoveredArea(place, frame),
                              std::abs(off.x()) + std::abs(off.y())};
            // The found flag lets the first candidate in whatever its score; on a tie the earlier
            // one stays, which is the one further left, then higher.
            if (!found || score < bestScore) {
                best = place;
                bestScore = score;
                found = true;
            }
        }
    }
    return best;
}

namespace {

// A control made of widgets of its own (a list with its viewport and header, a combo box's edit): one
// control.
bool WholeControl(const QWidget& w) {
    // A QScrollArea is a QAbstractScrollArea too, but it holds separate controls, so it is left
    // out here and searched inside.
    return (qobject_cast<const QAbstractScrollArea*>(&w) && !qobject_cast<const QScrollArea*>(&w)) ||
           qobject_cast<const QComboBox*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w);
}

// clip: the part of the screen the parent's ancestors leave visible.
void AddControlPlaces(const QWidget& parent, const QRect& clip, std::vector<QRect>& places) {
    for (const QObject* child : parent.children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        // Dialogs can be children of a widget without lying inside it, so windows are skipped.
        // Visibility is asked relative to the parent, which also works before the window itself is
        // shown.
        if (!w || w->isWindow() || !w->isVisibleTo(&parent)) continue;
        const QRect shown = QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) & clip;
        if (shown.isEmpty()) continue;
        const QList<QWidget*> inner = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const bool holdsWidgets = std::any_of(inner.begin(), inner.end(), [w](const QWidget* c) {
            return !c->isWindow() && c->isVisibleTo(w);
        });
        // A container counts through its children alone, leaving its blank parts free to cover. A
        // group box without visible children adds nothing.
        if (holdsWidgets && !WholeControl(*w))
            AddControlPlaces(*w, shown, places);
        else if (!qobject_cast<const QGroupBox*>(w))
            places.push_back(shown);
    }
}

}  // namespace

std::vector<QRect> ControlPlaces(const QWidget& window) {
    std::vector<QRect> places;
    AddControlPlaces(window, QRect(window.mapToGlobal(QPoint(0, 0)), window.size()), places);
    return places;
}

QRect BlankBelowRows(const QTreeView& tree) {
    const QWidget* port = tree.viewport();
    // In viewport coordinates: five rows of 20 pixels from the top give 100. Starting at 0 keeps
    // rows scrolled out above from pulling the end over the header; with no rows the whole
    // viewport is blank.
    int rowsEnd = 0;
    if (const QAbstractItemModel* model = tree.model())
        for (QModelIndex row = model->index(0, 0, tree.rootIndex()); row.isValid();
             row = tree.indexBelow(row))
            rowsEnd = std::max(rowsEnd, tree.visualRect(row).bottom() + 1);
    const int top = port->mapTo(&tree, QPoint(0, rowsEnd)).y();
    // A scroll bar below the rows is a control.
    const QScrollBar* bar = tree.horizontalScrollBar();
    const int bottom =
        bar && bar->isVisible() ? port->mapTo(&tree, QPoint(0, port->height())).y() - 1 : tree.height() - 1;
    const QRect blank(QPoint(0, top), QPoint(tree.width() - 1, bottom));
    // Rows reaching the bottom put top past bottom, and the result is a null rectangle.
    return blank.isValid() ? blank.translated(tree.mapToGlobal(QPoint(0, 0))) : QRect();
}

std::vector<QRect> RowPlaces(const QTreeView& tree) {
    std::vector<QRect> rows;
    const QWidget* port = tree.viewport();
    const QRect shown = port->rect();
    if (const QAbstractItemModel* model = tree.model())
        for (QModelIndex row = model->index(0, 0, tree.rootIndex()); row.isValid();
             row = tree.indexBelow(row)) {
            // The item's rectangle covers just the first column, so the line is stretched to the
            // viewport's width and then clipped. A row 20 high at top -8 keeps its 12 visible
            // pixels.
            const QRect r = tree.visualRect(row);
            const QRect line = QRect(0, r.top(), shown.width(), r.height()) & shown;
            if (!line.isEmpty()) rows.emplace_back(port->mapToGlobal(line.topLeft()), line.size());
        }
    return rows;
}

// Takes the largest value for each side, because a popup not yet shown may report no frame, and
// too small a guess would let its real frame overlap what was avoided.
QMargins PopupFrameMargins(const QMargins& own, const QMargins& window) {
    return QMargins(std::max({own.left(), window.left(), kAssumedFrameEdge}),
                    std::max({own.top(), window.top(), kAssumedTitleBarHeight}),
                    std::max({own.right(), window.right(), kAssumedFrameEdge}),
                    std::max({own.bottom(), window.bottom(), kAssumedFrameEdge}));
}

// The popup needs its final size before this call, since the place is computed from it. Without a
// screen it stays where it is.
void PlacePopupBeside(QWidget& popup, const QWidget& window, const QTreeView* pageTree) {
    const QWidget& top = *window.window();
    const QScreen* screen = top.screen() ? top.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QWindow* own = popup.windowHandle();
    const QMargins margins = PopupFrameMargins(own ? own->frameMargins() : QMargins(), FrameMarginsOf(top));
    const QSize size = popup.size().grownBy(margins);
    std::vector<QRect> controls = ControlPlaces(top);
    std::vector<QRect> mayCover, rows;
    if (pageTree && pageTree->isVisible()) {
        // This may be null when rows fill the tree; a null rectangle contains nothing, so it
        // excuses no overlap.
        mayCover.push_back(BlankBelowRows(*pageTree));
        // The tree counts by its rows, and by its scroll bars when it has them.
        const QRect tree(pageTree->mapToGlobal(QPoint(0, 0)), pageTree->size());
        // ControlPlaces reports the tree as one whole control, which would make its blank part
        // count as covered.
        std::erase_if(controls, [&](const QRect& c) { return tree.contains(c); });
        rows = RowPlaces(*pageTree);
        for (const QScrollBar* bar : {pageTree->verticalScrollBar(), pageTree->horizontalScrollBar()})
            if (bar && bar->isVisible()) controls.emplace_back(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    }
    const QRect place = PopupPlace(top.frameGeometry(), top.geometry(), size, screen->availableGeometry(),
                                   controls, mayCover, rows);
    // A top-level window's position is that of its frame.
    popup.move(place.topLeft());
}

}  // namespace ui
