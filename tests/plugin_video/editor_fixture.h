#pragma once
// The preview editor under synthetic mouse events on the offscreen platform:
// presses, drags and releases sent to the preview window, the right-click
// menu seen as built and answered through the window layer's menu hook, and
// page doubles that record what the editor tells them.

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/popup_menu.h"
#include "tests/plugin_video/render_fixture.h"

namespace previewtest {

// Mouse and right-click menu of one preview window. While it lives, menus are
// answered through the window layer's hook.
class PreviewMouse {
public:
    explicit PreviewMouse(std::function<QWidget*()> window) : window_(std::move(window)) {
        ui::SetMenuHook([this](QMenu& menu, QPoint) { return OnMenu(menu); });
    }
    ~PreviewMouse() { ui::SetMenuHook({}); }
    PreviewMouse(const PreviewMouse&) = delete;
    PreviewMouse& operator=(const PreviewMouse&) = delete;

    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget* window = window_();
        QMouseEvent event(type, QPointF(p), QPointF(window->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    }
    void Hover(QPoint p) { Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    // Hovers over from, presses, moves through the points and releases at the last one.
    void Drag(QPoint from, const std::vector<QPoint>& through) {
        Hover(from);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (const QPoint& p : through)
            Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, through.empty() ? from : through.back(), Qt::LeftButton,
              Qt::NoButton);
    }
    void DoubleClick(QPoint p) { Mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton); }
    // Right-clicks at p and picks the entry with the path of texts ({"Select", "Door"}), or
    // dismisses the menu when path is empty. Returns the menu as it was built (empty: none shown).
    QStringList RightClick(QPoint p, const QStringList& path = {}) {
        choice_ = path;
        shown_.clear();
        Mouse(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
        Mouse(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
        return shown_;
    }

    // One line per entry: "id text", with " [x]" when checked and " [grey]" when disabled;
    // "-" for a separator; a submenu as "text {entry; entry}".
    static QStringList Describe(const QMenu& menu) {
        QStringList entries;
        for (const QAction* action : menu.actions()) {
            QString entry;
            if (action->isSeparator()) {
                entries << QStringLiteral("-");
                continue;
            }
            if (action->menu() != nullptr)
                entry = action->text() + QStringLiteral(" {") +
                        Describe(*action->menu()).join(QStringLiteral("; ")) + QLatin1Char('}');
            else
                entry = QString::number(ui::MenuCommandId(action)) + QLatin1Char(' ') + action->text();
            if (action->isChecked()) entry += QStringLiteral(" [x]");
            if (!action->isEnabled()) entry += QStringLiteral(" [grey]");
            entries << entry;
        }
        return entries;
    }

private:
    QAction* OnMenu(QMenu& menu) {
        shown_ = Describe(menu);
        const QMenu* level = &menu;
        QAction* found = nullptr;
        for (const QString& text : choice_) {
            found = nullptr;
            for (QAction* action : level->actions())
                if (action->text() == text) found = action;
            if (found == nullptr) return nullptr;
            if (found->menu() != nullptr) level = found->menu();
        }
        return found;
    }

    std::function<QWidget*()> window_;
    QStringList choice_;
    QStringList shown_;
};

class EditorTest : public RenderTest {
protected:
    QWidget* Window() { return manager_->Window(); }
    preview::StreamEditor& Editor() { return manager_->Editor(); }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        mouse_.Mouse(type, p, button, held);
    }
    void Hover(QPoint p) { mouse_.Hover(p); }
    void Drag(QPoint from, const std::vector<QPoint>& through) { mouse_.Drag(from, through); }
    void DoubleClick(QPoint p) { mouse_.DoubleClick(p); }
    QStringList RightClick(QPoint p, const QStringList& path = {}) { return mouse_.RightClick(p, path); }

    PreviewMouse mouse_{[this] { return Window(); }};
};

}  // namespace previewtest
