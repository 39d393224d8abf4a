/*
 * A grid of byte cells that the user fills by dragging. Press and move record the area, release
 * asks for a legend entry through a menu, and FillCells stores the choice and calls CellChanged
 * for each cell. The content grid shows the stored values as colours; the header grid draws its
 * texts instead and passes every change to its parent. CreateGrid has to succeed first, since the
 * cell sizes are divisions by the row and column counts.
 */
#include "nvr/controls/schedule_grid.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "nvr/controls/fpm_menu.h"

namespace nvr {

bool CBaseGrid::CreateGrid(const QRect& rect, QWidget* parent, int id, int rows, int columns, int count,
                           const LegendEntry* entries) {
    // Checked before anything is stored, so a refused call leaves the grid as it was.
    if (rows <= 0 || columns <= 0 || count <= 0 || entries == nullptr) return false;
    id_ = id;
    rows_ = rows;
    columns_ = columns;
    cells_.assign(static_cast<std::size_t>(rows) * columns, 0);
    entries_.assign(entries, entries + count);
    setParent(parent);
    ui::SetControlId(this, id);
    setGeometry(rect);
    show();
    return true;
}

QRect CBaseGrid::CellRect(int row, int column) const {
    // Cell sizes are rounded down, so pixels that do not divide evenly stay empty at the right and
    // bottom.
    return QRect(column * CellWidth(), row * CellHeight(), CellWidth(), CellHeight());
}

QPoint CBaseGrid::HitTest(QPoint p) const {
    // The divisor is at least 1 because a grid narrower than its column count has a cell width of
    // 0. With 24 columns of 20 pixels, x = 485 gives 24 and is clamped to 23, and x = -5 gives 0.
    const int column = std::clamp(p.x() < 0 ? 0 : p.x() / std::max(CellWidth(), 1), 0, columns_ - 1);
    const int row = std::clamp(p.y() < 0 ? 0 : p.y() / std::max(CellHeight(), 1), 0, rows_ - 1);
    // The column is in x and the row in y, which is how FillCells reads it.
    return QPoint(column, row);
}

void CBaseGrid::FillCells(QPoint a, QPoint b, int value) {
    const QPoint from = HitTest(a);
    const QPoint to = HitTest(b);
    // Minimum and maximum make the drag direction irrelevant; both end cells are included.
    for (int r = std::min(from.y(), to.y()); r <= std::max(from.y(), to.y()); ++r)
        for (int c = std::min(from.x(), to.x()); c <= std::max(from.x(), to.x()); ++c) {
            // Stored before CellChanged, so a handler already sees the new value in the cell.
            cells_[static_cast<std::size_t>(r) * columns_ + c] = static_cast<std::uint8_t>(value);
            CellChanged(r, c, value);
        }
}

void CBaseGrid::CellChanged(int, int, int) {}

void CBaseGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kGridFill);
    DrawCells(painter);
    DrawLines(painter);
    if (!dragRect_.isEmpty()) {
        // The dragged area inverted against the brush, as a drag rectangle as thick as itself.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // Over the plain fill (130, 130, 130) the XOR with (130, 0, 0) gives (0, 130, 130).
        painter.fillRect(dragRect_, kDragBrush);
    }
}

void CBaseGrid::DrawLines(QPainter& painter) const {
    painter.setPen(kGridLine);
    for (int r = 1; r < rows_; ++r)
        painter.drawLine(0, r * CellHeight(), width() - 1, r * CellHeight());
    for (int c = 1; c < columns_; ++c)
        painter.drawLine(c * CellWidth(), 0, c * CellWidth(), height() - 1);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void CBaseGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    pressAt_ = event->position().toPoint();
}

void CBaseGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    dragRect_ = QRect(pressAt_, event->position().toPoint()).normalized();
    update();
}

void CBaseGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    // Cleared before the menu opens, so a mouse move arriving meanwhile does not change the area.
    // dragRect_ itself stays until the choice is made, which keeps the area marked.
    pressed_ = false;
    const QPoint at = event->position().toPoint();
    const int chosen = AskValue(mapToGlobal(at));
    // Menu ids start at 1 and legend indexes at 0: with 3 entries, id 2 stores value 1, while
    // Cancel is id 4 and falls outside the range, as does 0. A click without a move fills the one
    // cell under it.
    if (chosen >= 1 && chosen <= LegendCount()) FillCells(pressAt_, at, chosen - 1);
    dragRect_ = QRect();
    update();
}

int CBaseGrid::AskValue(QPoint global) const {
    CFpmMenu menu;
    menu.Prepare();
    for (int i = 0; i < LegendCount(); ++i)
        menu.AppendItem(0, QString::fromStdWString(Entry(i).label), i + 1);
    menu.AppendItem(kMenuSeparator, QString(), 0);
    menu.AppendItem(0, QStringLiteral("Cancel"), LegendCount() + 1);
    return menu.Track(global.x(), global.y());
}

void CGridContent::DrawCells(QPainter& painter) {
    const std::vector<std::uint8_t>& values = CellValues();
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c) {
            const int value = values[static_cast<std::size_t>(r) * Columns() + c];
            // Pages write the cell bytes directly, so a value may lie beyond the legend and must
            // not reach Entry.
            if (value < LegendCount()) painter.fillRect(CellRect(r, c), Entry(value).colour);
        }
}

bool CGridHeader::SetTexts(const std::vector<std::wstring>& texts) {
    // Call it after CreateGrid: before that the grid has 0 cells, and any list is accepted with
    // nothing stored. Too short a list leaves the old texts in place, and surplus texts are
    // dropped.
    if (static_cast<int>(texts.size()) < Rows() * Columns()) return false;
    texts_.assign(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(Rows()) * Columns());
    update();
    return true;
}

void CGridHeader::DrawCells(QPainter& painter) {
    painter.setPen(kGridText);
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Columns(); ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * Columns() + c;
            if (i < texts_.size())
                painter.drawText(CellRect(r, c), Qt::AlignCenter | Qt::TextSingleLine,
                                 QString::fromStdWString(texts_[i]));
        }
}

void CGridHeader::CellChanged(int row, int column, int value) {
    SchedulePick pick{row, column, value};
    // The message carries the address of a local, so the receiver has to finish with it before
    // returning.
    if (auto* target = dynamic_cast<ui::WndBase*>(parentWidget()))
        target->SendMessage(kWmSchedulePick, static_cast<std::uintptr_t>(Id()),
                            reinterpret_cast<std::intptr_t>(&pick));
}

}  // namespace nvr
