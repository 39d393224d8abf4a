/*
 * A report list with draggable rows, sorting by header click and optional grid lines, followed by
 * helpers that fill, measure and read such lists. A left press notes the row, enough movement
 * starts a drag with a floating picture of that row, and the release sends the parent a ListDrop.
 * The list does not move rows itself on a drop; that is left to the parent's handler. A header
 * click sorts the items in place unless sorting is off or the list is marked as owner data.
 */
#include "nvr/controls/text_list.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "nvr/core/text.h"
#include "nvr/core/wait_cursor.h"
#include "platform/ui/window.h"

namespace nvr {

namespace {

// Sorting looks at this many leading characters; texts that differ only after them count as equal
// and keep their order.
constexpr int kSortTextLimit = 511;

QString Wide(const std::wstring& text) {
    return QString::fromStdWString(text);
}
QString Narrow(const char* text) {
    return QString::fromStdWString(ToWide(text));
}

// A cell draws and elides only what its width can show (ShownPart): a row of a
// recorder's megabyte-long value costs what a short one does.
class ShownPartDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // A character is taken to need at least one pixel, so a cell 80 pixels wide keeps 81
        // characters. The extra one leaves an overlong text still too long, so it is elided rather
        // than looking complete.
        const qsizetype most = static_cast<qsizetype>(std::max(option->rect.width(), 0)) + 1;
        if (option->text.size() > most) option->text.truncate(most);
    }
};

}  // namespace

CTextLV::CTextLV(QWidget* parent) : ui::ReportList(parent) {
    setItemDelegate(new ShownPartDelegate(this));
    header()->setSortIndicatorShown(false);
    // QHeaderView emits sectionClicked only while its sections are clickable, so sorting depends
    // on this line.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &CTextLV::OnHeaderClicked);
}

CTextLV::~CTextLV() {
    delete dragImage_;  // a window of its own while a drag runs
}

// Swaps the texts from column 1 on; column 0 and everything else held by the items stay put. Rows
// "1, A" and "2, B" become "1, B" and "2, A". Equal, negative or nonexistent rows change nothing.
void CTextLV::SwapRows(int first, int second) {
    if (first == second || first < 0 || second < 0) return;
    QTreeWidgetItem* a = topLevelItem(first);
    QTreeWidgetItem* b = topLevelItem(second);
    if (a == nullptr || b == nullptr) return;
    for (int c = 1; c < columnCount(); ++c) {
        const QString text = a->text(c);
        a->setText(c, b->text(c));
        b->setText(c, text);
    }
}

// The point counts from the list widget's own top left corner. Going through global coordinates
// takes off the header and frame: if the viewport starts 25 pixels down, y 30 becomes 5 there.
// Returns -1 where there is no row.
int CTextLV::HitTestScreen(int x, int y) const {
    const QPoint global = mapToGlobal(QPoint(0, 0)) + QPoint(x, y);
    return RowAt(viewport()->mapFromGlobal(global));
}

int CTextLV::RowAt(QPoint viewportPoint) const {
    QTreeWidgetItem* item = itemAt(viewportPoint);
    return item == nullptr ? -1 : indexOfTopLevelItem(item);
}

void CTextLV::SetGridLines(bool on) {
    gridLines_ = on;
    viewport()->update();
}

void CTextLV::drawRow(QPainter* painter, const QStyleOptionViewItem& options,
                      const QModelIndex& index) const {
    // The row is painted first so that the lines lie on top of its background and selection. Only
    // existing rows are drawn this way, so the empty area below the last one has no grid.
    ui::ReportList::drawRow(painter, options, index);
    if (!gridLines_) return;
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    const QRect row = options.rect;
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    for (int c = 0; c < columnCount(); ++c) {
        // The last pixel inside the column: one starting at 0 with width 80 gets its line at 79.
        // The viewport position already allows for horizontal scrolling.
        const int x = columnViewportPosition(c) + columnWidth(c) - 1;
        painter->drawLine(x, row.top(), x, row.bottom());
    }
    painter->restore();
}

void CTextLV::SendToParent(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // A parent that is not a ui::WndBase gets no message, and the notification is dropped.
    if (auto* target = dynamic_cast<ui::WndBase*>(parentWidget())) target->SendMessage(msg, wParam, lParam);
}

void CTextLV::mousePressEvent(QMouseEvent* event) {
    ui::ReportList::mousePressEvent(event);
    // A press with another button or on empty space stores -1, which keeps mouseMoveEvent from
    // starting a drag.
    pressRow_ = event->button() == Qt::LeftButton ? RowAt(event->position().toPoint()) : -1;
    pressAt_ = event->position().toPoint();
}

void CTextLV::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (dragging_) {
        MoveDragImage(event->globalPosition().toPoint());
        return;
    }
    // The distance is the sum of both axes: with a drag distance of 10, moving 6 across and 4 down
    // starts the drag. Smaller movements stay ordinary clicks.
    if ((event->buttons() & Qt::LeftButton) != 0 && pressRow_ >= 0 &&
        (at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        BeginDrag();
        MoveDragImage(event->globalPosition().toPoint());
        return;
    }
    ui::ReportList::mouseMoveEvent(event);
}

void CTextLV::BeginDrag() {
    draggedItem_ = pressRow_;
    dragging_ = true;
    const QRect item = visualItemRect(topLevelItem(draggedItem_));
    const QRect row(0, item.top(), viewport()->width(), item.height());
    // Where the row was grabbed, measured inside the picture, so that it stays under the pointer.
    // A press at (50, 47) on a row with top 40 gives (50, 7), and a pointer at global (500, 300)
    // then puts the picture at (450, 293).
    hotSpot_ = pressAt_ - row.topLeft();
    // It has no parent, so Qt does not delete it with the list; EndDrag or the destructor must.
    dragImage_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    dragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragImage_->setPixmap(viewport()->grab(row));
    dragImage_->setWindowOpacity(0.7);
    dragImage_->show();
}

void CTextLV::MoveDragImage(QPoint globalPoint) {
    if (dragImage_ != nullptr) dragImage_->move(globalPoint - hotSpot_);
}

void CTextLV::wheelEvent(QWheelEvent* event) {
    ui::ReportList::wheelEvent(event);
    // Scrolling during a drag moves the rows beneath the picture, which is put back at the
    // pointer; the drop row is worked out only on release.
    if (dragging_) MoveDragImage(event->globalPosition().toPoint());
}

void CTextLV::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        EndDrag(event->position().toPoint());
        return;
    }
    pressRow_ = -1;
    ui::ReportList::mouseReleaseEvent(event);
}

// Ends the drag state before anything is sent, so the parent's handler sees a list that is no
// longer dragging. A release off the rows sends nothing, while one on the dragged row itself is
// still reported.
void CTextLV::EndDrag(QPoint viewportPoint) {
    dragging_ = false;
    pressRow_ = -1;
    delete dragImage_;
    dragImage_ = nullptr;
    const int drop = RowAt(viewportPoint);
    if (drop < 0) return;
    ListDrop info;
    // The selection is read before clearSelection below, since the parent needs the rows that were
    // selected during the drag.
    info.selected = GetSelectedRows();
    info.selectedCount = static_cast<int>(info.selected.size());
    info.dragged = draggedItem_;
    info.drop = drop;
    clearSelection();
    SelectRow(drop);
    // NoUpdate moves only the current item and leaves the selection just made by SelectRow alone.
    setCurrentItem(topLevelItem(drop), 0, QItemSelectionModel::NoUpdate);
    // The message carries the address of a local, valid only until this method returns; a handler
    // must copy whatever it wants to keep.
    SendToParent(kWmListDropped, 0, reinterpret_cast<std::intptr_t>(&info));
}

void CTextLV::mouseDoubleClickEvent(QMouseEvent* event) {
    ui::ReportList::mouseDoubleClickEvent(event);
    const int row = RowAt(event->position().toPoint());
    if (row >= 0) SendToParent(kWmListDblClk, static_cast<std::uintptr_t>(row), 0);
}

void CTextLV::OnHeaderClicked(int column) {
    if (!sortEnabled_) return;
    setFocus(Qt::MouseFocusReason);
    // A new column starts ascending and a repeated click on the same one reverses it. SortBy reads
    // ascending_, so it must be set first.
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    // With owner data the rows are not reordered here, though the direction and the header's arrow
    // still change.
    if (!ownerData_ && topLevelItemCount() > 0) SortBy(column);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Takes the items out and puts the same objects back in order, so pointers to them stay valid
// while row numbers change.
void CTextLV::SortBy(int column) {
    WaitCursorScope wait;
    std::vector<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0)
        items.push_back(takeTopLevelItem(0));
    const bool ascending = ascending_;
    // Compares as text without regard to case, so "10" comes before "9". Descending order uses > 0
    // and not the negation of < 0, because the sort needs equal items to compare false both ways;
    // they then keep their order in either direction.
    std::stable_sort(items.begin(), items.end(), [column, ascending](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const int order = a->text(column)
                              .left(kSortTextLimit)
                              .compare(b->text(column).left(kSortTextLimit), Qt::CaseInsensitive);
        return ascending ? order < 0 : order > 0;
    });
    for (QTreeWidgetItem* item : items)
        addTopLevelItem(item);
}

void ListInsertColumns(ui::ReportList* list, const std::vector<std::pair<std::wstring, int>>& columns) {
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    if (auto* text = qobject_cast<CTextLV*>(list)) text->SetGridLines(true);
    // Each column goes in at the current count, so columns the list already has stay in front.
    for (const auto& [title, width] : columns)
        list->InsertColumn(list->GetColumnCount(), Wide(title), width, Qt::AlignHCenter | Qt::AlignVCenter);
}

void ListWidenColumnsToTexts(ui::ReportList* list, const std::vector<int>& columns) {
    // A cell's text stands this far from its grid lines.
    constexpr int kCellPadding = 8;
    for (const int column : columns) {
        int need = list->header()->sectionSizeHint(column);
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            const QString text = item->text(column).left(kWidestListColumn);
            need = std::max(need, QFontMetrics(item->font(column)).horizontalAdvance(text) + kCellPadding);
        }
        // Columns only grow. At width 100, a text of 112 plus the padding of 8 gives 120;
        // kWidestListColumn caps the growth but does not shrink a column that is already wider.
        list->setColumnWidth(column, std::max(list->columnWidth(column), std::min(need, kWidestListColumn)));
    }
}

void ListInsertRow(ui::ReportList* list, int row, const std::vector<std::wstring>& texts) {
    if (texts.empty()) return;
    // The index returned by InsertItem is used for the other cells, since it may differ from the
    // row asked for.
    const int at = list->InsertItem(row, Wide(texts[0]));
    for (std::size_t c = 1; c < texts.size(); ++c)
        list->SetItemText(at, static_cast<int>(c), Wide(texts[c]));
}

void ListSetItemTextA(ui::ReportList* list, int row, const char* text, int column) {
    // Column 0 inserts a new row and the other columns write into an existing one, so a row's
    // column 0 has to be set first, and only once. ListSetTextA overwrites column 0 instead.
    if (column == 0)
        list->InsertItem(row, Narrow(text));
    else
        list->SetItemText(row, column, Narrow(text));
}

void ListSetTextA(const char* text, ui::ReportList* list, int row, int column) {
    list->SetItemText(row, column, Narrow(text));
}

std::vector<int> ListGetSelectedRows(const ui::ReportList* list, int count) {
    std::vector<int> rows = list->GetSelectedRows();
    // Keeps at most count rows from the front: 5 selected with count 3 gives the first 3, and a
    // zero or negative count gives none.
    if (static_cast<int>(rows.size()) > std::max(count, 0))
        rows.resize(static_cast<std::size_t>(std::max(count, 0)));
    return rows;
}

// Reads column 0 of the first row that GetSelectedRows lists. With nothing selected it returns
// false and leaves text as it was.
bool ListGetSelectedTextA(const ui::ReportList* list, std::string& text) {
    const std::vector<int> rows = list->GetSelectedRows();
    if (rows.empty()) return false;
    text = ToNarrow(list->GetItemText(rows.front(), 0).toStdWString());
    return true;
}

}  // namespace nvr
