#pragma once
// CTextLV: the pages' report list, with rows reordered by drag and drop,
// a double-click notification and sorting by a header click; and the list
// operations the pages call on any report list.

#include <QPoint>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"

class QLabel;

namespace nvr {

// Sent to the parent after rows were dropped; lParam points to a ListDrop.
inline constexpr unsigned kWmListDropped = 1025;
// Sent to the parent on a double click on an item; wParam the item index.
inline constexpr unsigned kWmListDblClk = 1026;

struct ListDrop {
    int selectedCount = 0;
    std::vector<int> selected;  // the rows selected when the drop happened
    int dragged = -1;
    int drop = -1;
};

class CTextLV : public ui::ReportList {
    Q_OBJECT
public:
    explicit CTextLV(QWidget* parent = nullptr);
    ~CTextLV() override;

    // Texts of every column but the first change places; nothing for equal rows or a negative second.
    void SwapRows(int first, int second);
    // The item under a point given from the list's top-left corner on the screen, or -1.
    int HitTestScreen(int x, int y) const;
    void SetSortEnabled(bool on) { sortEnabled_ = on; }
    // Owner-data lists keep their order: their rows come from the page.
    void SetOwnerData(bool on) { ownerData_ = on; }
    void SetGridLines(bool on);
    int SortedColumn() const { return sortColumn_; }
    bool SortAscending() const { return ascending_; }
    // The floating picture of the dragged row while a drag runs.
    const QLabel* DragImage() const { return dragImage_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& options,
                 const QModelIndex& index) const override;

private:
    int RowAt(QPoint viewportPoint) const;
    void BeginDrag();
    void MoveDragImage(QPoint globalPoint);
    void EndDrag(QPoint viewportPoint);
    void OnHeaderClicked(int column);
    void SortBy(int column);
    void SendToParent(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

    bool sortEnabled_ = false;
    bool ownerData_ = false;
    bool ascending_ = true;
    bool gridLines_ = false;
    int sortColumn_ = -1;
    int pressRow_ = -1;
    QPoint pressAt_;
    bool dragging_ = false;
    int draggedItem_ = -1;
    QPoint hotSpot_;
    QLabel* dragImage_ = nullptr;
};

// Full-row selection, grid lines (on a CTextLV) and the (title, width) columns appended, centred.
void ListInsertColumns(ui::ReportList* list, const std::vector<std::pair<std::wstring, int>>& columns);
// Each of columns widened where a row's text or the title needs more room than it has (never past
// kWidestListColumn): the list scrolls sideways rather than cutting a cell.
inline constexpr int kWidestListColumn = 2000;
void ListWidenColumnsToTexts(ui::ReportList* list, const std::vector<int>& columns);
// A new item at row with the first text, the others in the next columns.
void ListInsertRow(ui::ReportList* list, int row, const std::vector<std::wstring>& texts);
// Column 0 inserts a new item at row; other columns set that cell.
void ListSetItemTextA(ui::ReportList* list, int row, const char* text, int column);
void ListSetTextA(const char* text, ui::ReportList* list, int row, int column);
// The first count selected rows, in order.
std::vector<int> ListGetSelectedRows(const ui::ReportList* list, int count);
// The first column of the first selected row; false when none is selected.
bool ListGetSelectedTextA(const ui::ReportList* list, std::string& text);

}  // namespace nvr
