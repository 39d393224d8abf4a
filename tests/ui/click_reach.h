#pragma once
// Whether a mouse user reaches each control of a window: a click at the centre
// of every enabled, visible input control (of each tab of a tab row) must land
// on that control (or on a part of its own, such as a spin box's edit or a
// list's viewport), not on a caption, frame or other control lying above it. A control scrolled out of
// its area's view is skipped: it is reached by scrolling first.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <string>
#include <vector>

namespace guitest {

namespace click_reach_detail {

// A control a user clicks to work it: the usual input classes, and any other
// widget that takes the focus by a click (the pages' own painted controls).
inline bool TakesClicks(const QWidget* w) {
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QScrollBar*>(w)) return false;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
        qobject_cast<const QTabBar*>(w))
        return true;
    return (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus;
}

// The point clipped away by an ancestor (a scroll area's viewport) is not on the screen.
inline bool ShownInAncestors(const QWidget* w, const QWidget* window, QPoint local) {
    for (const QWidget* a = w; a && a != window; a = a->parentWidget()) {
        if (!a->rect().contains(local)) return false;
        local = a->mapToParent(local);
    }
    return true;
}

// Where a user clicks the control: its centre; a tab row's tabs each at theirs (a tab row of a
// dialog may stand as tall as the pages laid over it).
inline std::vector<QPoint> ClickPoints(const QWidget* w) {
    const auto* tabs = qobject_cast<const QTabBar*>(w);
    if (!tabs) return {w->rect().center()};
    std::vector<QPoint> points;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabEnabled(i) && tabs->isTabVisible(i)) points.push_back(tabs->tabRect(i).center());
    return points;
}

inline std::string Describe(const QWidget* w) {
    std::string out = w->metaObject()->className();
    const QVariant id = w->property("corvexaCtrlId");
    if (id.isValid()) out += " #" + std::to_string(id.toInt());
    if (!w->objectName().isEmpty()) out += " " + w->objectName().toStdString();
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    if (!text.isEmpty()) out += " \"" + text.toStdString() + "\"";
    return out;
}

}  // namespace click_reach_detail

// Every control of window that a click at its centre does not reach, with what takes the click.
inline std::vector<std::string> ControlsOutOfReach(QWidget* window) {
    using namespace click_reach_detail;
    std::vector<std::string> faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A window of its own that the window holds (a pop-up beside it) is checked as a window, once:
        // one that pop-up holds in turn is checked within it.
        if (w->isWindow()) {
            if (w->isVisible() && w->parentWidget() && w->parentWidget()->window() == window)
                for (std::string& fault : ControlsOutOfReach(w))
                    faults.push_back(w->metaObject()->className() + std::string(": ") + fault);
            continue;
        }
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled() || w->size().isEmpty())
            continue;
        // Qt's own parts of a control are reached through the control.
        if (w->objectName().startsWith(QLatin1String("qt_"))) continue;
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents) || !TakesClicks(w)) continue;
        for (const QPoint& centre : ClickPoints(w)) {
            if (!ShownInAncestors(w, window, centre)) continue;
            const QPoint at = w->mapTo(window, centre);
            QWidget* hit = window->childAt(at);
            if (hit == w || (hit && w->isAncestorOf(hit))) continue;
            faults.push_back(Describe(w) + " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) +
                             ": a click there reaches " + (hit ? Describe(hit) : std::string("nothing")));
        }
    }
    return faults;
}

}  // namespace guitest
