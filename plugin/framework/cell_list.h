#pragma once
// CGridList: a report list that can draw lines between its cells.
// CXListCtrl: a report list drawn row by row as a grid of cells. A click
// marks the cell under the mouse in the selected row; every cell's text is
// drawn after a fixed indent, in a font the page chooses.

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

#include <cstdint>

namespace setup {

class CGridList : public ui::ReportList {
    Q_OBJECT
public:
    explicit CGridList(QWidget* parent = nullptr) : ui::ReportList(parent) {}
    // Lines right of every cell and under every row.
    void SetGridLines(bool on);
    bool HasGridLines() const { return gridLines_; }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    // The lines of the row whose pixels are top .. top + height - 1.
    void DrawGridLines(QPainter* painter, int top, int height) const;

private:
    bool gridLines_ = false;
};

class CXListCtrl : public CGridList {
    Q_OBJECT
public:
    static constexpr unsigned kGridLines = 0x1;            // extended style: lines between the cells
    static constexpr std::uint32_t kMarkColor = 0xFF8080;  // 0x00BBGGRR: light blue
    static constexpr int kMaxCellText = 512;

    explicit CXListCtrl(QWidget* parent = nullptr);

    // Asks for "Microsoft Sans Serif" at tenths / 10 points (fontconfig's
    // substitute where it is not installed) and adds the extended styles
    // (kGridLines: SetGridLines).
    void SetListFont(int tenthsOfPoint, unsigned extraStyles);
    unsigned ExtendedStyle() const { return extendedStyle_; }
    // The font's height + its external leading + 1.
    int RowHeight() const { return rowHeight_; }
    // What a cell shows: its text after 12 blanks, or 10 for texts of 9 to 12 characters.
    static QString IndentedText(const QString& cellText);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect CellRect(int column, int top, int height) const;
    // Sets hit_ and cell_ when the last click lies in one of this row's cells.
    void MatchClick(int top, int height) const;
    void MeasureRows();

    // A click lives from one press to the next: the row that holds it is
    // matched while painting, later paints reuse the match.
    mutable QRect cell_;
    mutable bool hit_ = false;
    QPoint click_;
    unsigned extendedStyle_ = 0;
    int rowHeight_ = 0;
};

// The template entries that make them (kNoHeader hides the column titles).
ui::ControlSpec GridListSpec(int id, unsigned style = 0);
ui::ControlSpec XListCtrlSpec(int id, unsigned style = 0);

}  // namespace setup
