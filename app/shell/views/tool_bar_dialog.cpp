#include "app/shell/views/tool_bar_dialog.h"

#include "app/shell/command_bars.h"

#include <QKeyEvent>
#include <QPainter>

#include <utility>

namespace corvexa {

ToolBarDialog::ToolBarDialog(ui::DialogTemplate tpl, QWidget* parent) : ui::Dialog(std::move(tpl), parent) {}

bool ToolBarDialog::PreTranslateKey(QKeyEvent* event) {
    // The bar lives in the tool bar: the keyboard must never close it.
    return event->key() == Qt::Key_Escape;
}

void ToolBarDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintBarGradient(painter, rect());
}

}  // namespace corvexa
