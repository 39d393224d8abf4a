#include "app/shell/views/tool_bar_dialog.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include <utility>

namespace corvexa {

void PaintBarGradient(QPainter& painter, const QRect& area) {
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, QColor(218, 234, 253));
    gradient.setColorAt(1, QColor(137, 175, 228));
    painter.fillRect(area, gradient);
}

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
