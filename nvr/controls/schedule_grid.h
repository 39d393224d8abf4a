#pragma once
// The schedule's grids: rows x columns cells of legend indexes. A left-button
// drag marks an area; on release a menu of the legend's entries fills the
// area with the one chosen. The content grid paints each cell in its entry's
// colour; a header grid shows texts and reports every pick to its parent as
// kWmSchedulePick.

#include <QColor>
#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace nvr {

// Sent to the parent by a header grid for each cell picked: wParam the
// grid's id, lParam a SchedulePick*.
inline constexpr unsigned kWmSchedulePick = 2014;

struct SchedulePick {
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::int32_t value = 0;
};

struct LegendEntry {
    QColor colour;
    std::wstring label;
};

inline const QColor kGridFill(130, 130, 130);
inline const QColor kGridLine(60, 60, 60);
inline const QColor kGridText(220, 220, 220);
inline const QColor kDragBrush(130, 0, 0);

class CBaseGrid : public ui::Wnd {
    Q_OBJECT
public:
    explicit CBaseGrid(QWidget* parent = nullptr) : ui::Wnd(parent) {}

    // A visible child with the id over rect; false, creating nothing, for no
    // rows or columns, no entries or a null entry table. Every cell starts at 0.
    bool CreateGrid(const QRect& rect, QWidget* parent, int id, int rows, int columns, int count,
                    const LegendEntry* entries);

    int Id() const { return id_; }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    int LegendCount() const { return static_cast<int>(entries_.size()); }
    // rows x columns bytes, row-major, that pages read and write directly.
    std::uint8_t* Cells() { return cells_.data(); }
    const std::vector<std::uint8_t>& CellValues() const { return cells_; }
    // The cell under p, clamped to the edge cells: {row, column}.
    QPoint HitTest(QPoint p) const;
    // The area being dragged, empty when none.
    QRect DragRect() const { return dragRect_; }
    // Every cell between the cells under a and b gets value; CellChanged for each.
    void FillCells(QPoint a, QPoint b, int value);

protected:
    int CellWidth() const { return width() / columns_; }
    int CellHeight() const { return height() / rows_; }
    QRect CellRect(int row, int column) const;
    const LegendEntry& Entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }

    virtual void DrawCells(QPainter& painter) = 0;
    virtual void CellChanged(int row, int column, int value);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DrawLines(QPainter& painter) const;
    // The menu of the legend's entries at the global point: the chosen id, 0 for none.
    int AskValue(QPoint global) const;

    int id_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    std::vector<std::uint8_t> cells_;
    std::vector<LegendEntry> entries_;
    QRect dragRect_;
    bool pressed_ = false;
    QPoint pressAt_;
};

class CGridContent : public CBaseGrid {
    Q_OBJECT
public:
    using CBaseGrid::CBaseGrid;

protected:
    // A value with no legend entry keeps the grid's fill.
    void DrawCells(QPainter& painter) override;
};

class CGridHeader : public CBaseGrid {
    Q_OBJECT
public:
    using CBaseGrid::CBaseGrid;
    // rows x columns texts, row-major.
    bool SetTexts(const std::vector<std::wstring>& texts);
    const std::vector<std::wstring>& Texts() const { return texts_; }

protected:
    void DrawCells(QPainter& painter) override;
    void CellChanged(int row, int column, int value) override;

private:
    std::vector<std::wstring> texts_;
};

}  // namespace nvr
