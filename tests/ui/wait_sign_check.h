#pragma once
// What the sign of a waiting window lies over: the window's shown widgets
// (a page may paint captions of its own), a page tree counting only down to
// its last row, so that its blank part below them is free.

#include <QLabel>
#include <QStringList>
#include <QTreeView>
#include <QWidget>

#include "platform/ui/popup_place.h"
#include "platform/ui/wait_texts.h"

namespace guitest {

// The sign window shows while it waits, or null.
inline QLabel* ShownWaitSign(QWidget* window) {
    auto* sign = window->findChild<QLabel*>(QLatin1String(ui::kWaitSignName));
    return sign != nullptr && sign->isVisible() ? sign : nullptr;
}

// The widgets of window the sign lies over, each by class and text or object name; empty when it shows
// none or lies over nothing.
inline QStringList CoveredBySign(QWidget* window) {
    QStringList covered;
    QLabel* sign = ShownWaitSign(window);
    if (sign == nullptr) return covered;
    const QRect place = sign->geometry();
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child == sign || child->isWindow() || !child->isVisibleTo(window)) continue;
        const QTreeView* tree = nullptr;
        for (QWidget* w = child; w != nullptr && w != window; w = w->parentWidget())
            if (auto* view = qobject_cast<QTreeView*>(w)) tree = view;
        QRect at(child->mapTo(window, QPoint(0, 0)), child->size());
        if (tree != nullptr) {
            if (tree != child) continue;
            const QRect blank = ui::BlankBelowRows(*tree);
            if (!blank.isEmpty()) at.setBottom(window->mapFromGlobal(blank.topLeft()).y() - 1);
        }
        if (!at.intersects(place)) continue;
        const auto* label = qobject_cast<QLabel*>(child);
        covered << QStringLiteral("%1 %2").arg(QString::fromLatin1(child->metaObject()->className()),
                                               label != nullptr ? label->text() : child->objectName());
    }
    return covered;
}

}  // namespace guitest
