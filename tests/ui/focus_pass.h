#pragma once
// The focus passed through every control of an area as a user passes it
// without editing anything: a click into each text box, then Tab from the
// first control to the last (Escape on each list on the way, as a user closes
// one) and Shift+Tab back, and out of the area. The sweeps run it before an
// untouched save: moving the focus, and Escape on a list, are not edits.

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "tests/support/deadlines.h"

namespace guitest {

// Makes widget's window the active one (a popup or another window may hold it); false when it never
// became so.
inline bool ActivateWindowOf(QWidget* widget) {
    QDeadlineTimer deadline(testsupport::kWorkEndsMs);
    while (!deadline.hasExpired()) {
        if (QApplication::activeWindow() == widget->window()) return true;
        widget->window()->activateWindow();
        QCoreApplication::processEvents();
        if (QApplication::activeWindow() == widget->window()) return true;
        QTest::qWait(1);
    }
    return false;
}

// What a pass did.
struct FocusPass {
    bool active = false;  // the window could be made active
    int controls = 0;     // controls of the area the Tab keys passed (none without tabs)
    int clicked = 0;      // text boxes clicked into
    int lost = 0;         // focus losses the area's controls received
};

namespace focus_pass_detail {

// Counts the focus losses of widgets inside an area.
class FocusLossCount : public QObject {
public:
    explicit FocusLossCount(QWidget* area) : area_(area) {
        QApplication::instance()->installEventFilter(this);
    }
    ~FocusLossCount() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && area_)
            if (auto* w = qobject_cast<QWidget*>(watched); w && area_->isAncestorOf(w)) ++lost;
        return false;
    }
    int lost = 0;

private:
    QPointer<QWidget> area_;
};

inline bool Usable(const QWidget* w) {
    return w->isVisible() && w->isEnabled();
}

// A text box takes a Tab as a character: the user leaves it another way.
inline bool TakesTab(const QWidget* w) {
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->tabChangesFocus() && !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w))
        return !rich->tabChangesFocus() && !rich->isReadOnly();
    return false;
}

inline QWidget* TextBoxOf(QWidget* focus) {
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) return w;
    return focus;
}

// One step of the Tab chain from the focused control, as the keyboard makes it.
// A list the user may close with Escape.
inline bool IsList(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

inline void Step(bool forward, const std::vector<QWidget*>& chain) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    // Only the area's own lists: Escape on the window's tree ends the window.
    if (forward && IsList(focus) && std::find(chain.begin(), chain.end(), focus) != chain.end()) {
        QTest::keyClick(focus, Qt::Key_Escape);
        focus = QApplication::focusWidget();
        if (!focus) return;
    }
    QWidget* box = TextBoxOf(focus);
    if (!TakesTab(box)) {
        QTest::keyClick(focus, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        return;
    }
    // Out of a text box that keeps its Tabs: to its neighbour in the chain.
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i] == box) {
            const size_t next = forward ? i + 1 : i + chain.size() - 1;
            chain[next % chain.size()]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
}

}  // namespace focus_pass_detail

// Passes the focus through area's controls: a mouse click into every text box (line edits, the
// edits of editable lists and spin boxes, multi-line boxes), then, with tabs, Tab through the area's
// tab chain from its first control to its last, Shift+Tab back to the first and once more out of the
// area. Clicks go to text boxes only: a click on a button, a check box or a list picks or acts.
inline FocusPass PassFocusThrough(QWidget* area, bool tabs = true) {
    using namespace focus_pass_detail;
    FocusPass pass;
    if (!area || !ActivateWindowOf(area)) return pass;
    pass.active = true;
    FocusLossCount count(area);

    std::vector<QWidget*> clickable;
    for (QWidget* w : area->findChildren<QWidget*>()) {
        const bool text =
            qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
        if (text && Usable(w) && (w->focusPolicy() & Qt::ClickFocus)) clickable.push_back(w);
    }
    for (QWidget* w : clickable) {
        QPointer<QWidget> alive(w);
        if (!alive || !Usable(w)) continue;  // a page may hide or rebuild its controls on a focus change
        QWidget* target = w;
        if (auto* box = qobject_cast<QAbstractScrollArea*>(w)) target = box->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, target->height() / 2));
        ++pass.clicked;
    }

    std::vector<QWidget*> chain;
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
        if (!area->isAncestorOf(w) || !Usable(w) || !(w->focusPolicy() & Qt::TabFocus)) continue;
        // A control's inner edit takes the focus with its control.
        if (w->focusProxy()) continue;
        chain.push_back(w);
    }
    if (!tabs) {
        // Out of the last box clicked, as a click elsewhere takes the focus.
        if (QWidget* focus = QApplication::focusWidget(); focus && area->isAncestorOf(focus))
            focus->clearFocus();
    } else if (!chain.empty()) {
        pass.controls = static_cast<int>(chain.size());
        chain.front()->setFocus(Qt::TabFocusReason);
        for (size_t i = 1; i < chain.size(); ++i)
            Step(true, chain);
        for (size_t i = 1; i < chain.size(); ++i)
            Step(false, chain);
        // Back out of the area, as a user goes on to the window's own controls.
        if (QWidget* focus = QApplication::focusWidget(); focus && area->isAncestorOf(focus)) {
            Step(false, chain);
            if (QWidget* still = QApplication::focusWidget(); still && area->isAncestorOf(still))
                still->clearFocus();
        }
    }
    QCoreApplication::processEvents();
    pass.lost = count.lost;
    return pass;
}

}  // namespace guitest
