/*
 * Draws a table of text cells itself and shares one edit and one combo list among them. editing_
 * and listCell_ point to the cells the two are working on, and GetText reads from the open editor
 * rather than from the cell. Setters that replace a cell's text or items pass the cell to
 * CloseEditorsOn before changing it. The usual order is Create, column widths, merges, then
 * SetCell, and after that a cell's limits and callbacks, because SetCell resets them.
 */
#include "nvr/controls/table.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "nvr/controls/combo_box2.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"
#include "platform/ui/controls.h"

namespace nvr {

namespace {

// Letters drawn narrower than this are no longer read (as on one line, FitFontToWidth).
constexpr int kTableNarrowestStretch = 60;

// Colour 0 (COLORREF black) or none stands for the table's own colour.
QColor OrDefault(const QColor& colour, const QColor& fallback) {
    // Alpha is masked out, so black of any opacity counts as none. A caller who wants black has to
    // pass something next to it, such as (1, 0, 0).
    return !colour.isValid() || (colour.rgb() & 0xFFFFFF) == 0 ? fallback : colour;
}

std::vector<std::wstring> Widen(const std::vector<std::string>& items) {
    std::vector<std::wstring> wide;
    wide.reserve(items.size());
    for (const std::string& item : items)
        wide.push_back(ToWide(item));
    return wide;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    return QString::fromStdWString(a).compare(QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}

Qt::Alignment HorizontalAlignment(int format) {
    if (format == kCellCentre) return Qt::AlignHCenter;
    if (format == kCellRight) return Qt::AlignRight;
    // Any format other than centre and right ends up here.
    return Qt::AlignLeft;
}

}  // namespace

CTable::CTable(QWidget* parent) : ui::Wnd(parent) {
    edit_ = new ui::FilterEdit(this);
    ui::SetControlId(edit_, kTableEditId);
    edit_->hide();
    // With the filter installed, the table sees the edit's events before the edit does; the list
    // below gets the same.
    edit_->installEventFilter(this);
    list_ = new CComboBox2(this);
    ui::SetControlId(list_, kTableListId);
    list_->hide();
    list_->installEventFilter(this);
    // The signal also fires when code changes the index, not just on a user's pick.
    connect(list_, &QComboBox::currentIndexChanged, this, &CTable::OnListSelection);
}

CTable::~CTable() {
    // Hiding the edit on the way out must not write into cells already gone.
    editing_ = nullptr;
    listCell_ = nullptr;
    // Both editors are child widgets, which QWidget's destructor deletes after the table's own
    // members are gone. Taking the filters off keeps their last events away from the table.
    edit_->removeEventFilter(this);
    list_->removeEventFilter(this);
}

bool CTable::Create(const QRect& rect, QWidget* parent, int rows, int columns, const QColor& background,
                    const QColor& frame, const QColor& text, int tableId) {
    if (rows <= 0 || columns <= 0) return false;
    setParent(parent);
    ui::SetControlId(this, 0);
    setGeometry(rect);
    rows_ = rows;
    columns_ = columns;
    tableId_ = tableId;
    background_ = background;
    frame_ = frame;
    text_ = text;
    // Both point into cells_, which the next line refills and may move, so they are dropped first.
    editing_ = listCell_ = nullptr;
    cells_.assign(static_cast<std::size_t>(rows) * columns, CTableCell{});
    // Kept as fractions so that rounding does not add up along a row. With 104 pixels and 5
    // columns w is 20.8, and the left edges are 0, 20, 41, 62 and 83 instead of multiples of 20. A
    // right edge is computed from the rounded left one, so column 1 ends at 40, a pixel before
    // column 2.
    const double w = static_cast<double>(rect.width()) / columns;
    const double h = static_cast<double>(rect.height()) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            CTableCell& cell = *At(r, c);
            cell.row = r;
            cell.column = c;
            ResetCell(cell);
            // Replaces the table's text colour that ResetCell has just set: a cell filled through
            // SetText alone is drawn in black, while SetCell brings in the table's colour.
            cell.textColour = QColor(0, 0, 0);
            cell.rect.left = static_cast<int>(std::floor(c * w));
            cell.rect.top = static_cast<int>(std::floor(r * h));
            cell.rect.right = static_cast<int>(std::floor(w + cell.rect.left));
            cell.rect.bottom = static_cast<int>(std::floor(h + cell.rect.top));
        }
    show();
    return true;
}

// Row, column and rectangle are kept, so a merged cell keeps its enlarged area. Everything else
// goes back to the table's defaults, including the callbacks, the edit limit and the covered mark;
// a cell hidden by a merge is therefore drawn again after SetCell.
void CTable::ResetCell(CTableCell& cell) const {
    const CTableCell fresh;
    cell.text = fresh.text;
    cell.background = background_;
    cell.frame = frame_;
    cell.textColour = text_;
    cell.font.reset();
    cell.flags = 0;
    cell.covered = false;
    cell.format = kCellCentre;
    cell.items.clear();
    cell.selected = -1;
    cell.editLimit = kDefaultEditLimit;
    cell.callback = nullptr;
    cell.callback2 = nullptr;
    cell.userData = 0;
    cell.tag.clear();
}

CTableCell* CTable::At(int row, int column) {
    // The setters rely on this null to ignore positions outside the table.
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
    return &cells_[static_cast<std::size_t>(row) * columns_ + column];
}

const CTableCell* CTable::Cell(int row, int column) const {
    // The cast lets both versions share one bounds check; At itself changes nothing.
    return const_cast<CTable*>(this)->At(row, column);
}

CTableCell* CTable::FindCell(QPoint p) {
    for (CTableCell& cell : cells_)
        if (!cell.covered && cell.rect.Contains(p)) return &cell;
    return nullptr;
}

const CTableCell* CTable::CellAt(QPoint p) const {
    return const_cast<CTable*>(this)->FindCell(p);
}

void CTable::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= columns_) return;
    for (int r = 0; r < rows_; ++r) {
        CTableCell& cell = *At(r, column);
        // The next column gives or takes the difference and the columns after it stay put: two
        // columns at 0 to 100 and 100 to 200 become 0 to 150 and 150 to 200 for a width of 150.
        // Set widths before merging, because this also replaces the right edge of a merged cell
        // that starts in the column.
        cell.rect.right = cell.rect.left + width;
        if (CTableCell* next = At(r, column + 1)) next->rect.left = cell.rect.right;
    }
    update();
}

void CTable::MergeCells(int topRow, int leftColumn, int bottomRow, int rightColumn) {
    CTableCell* first = At(topRow, leftColumn);
    const CTableCell* last = At(bottomRow, rightColumn);
    if (first == nullptr || last == nullptr || bottomRow < topRow || rightColumn < leftColumn) return;
    // The first cell grows to the far edges of the last one and stands for the whole block. The
    // others keep their text and rectangle but are neither painted nor found by FindCell.
    first->rect.right = last->rect.right;
    first->rect.bottom = last->rect.bottom;
    for (int r = topRow; r <= bottomRow; ++r)
        for (int c = leftColumn; c <= rightColumn; ++c)
            if (r != topRow || c != leftColumn) At(r, c)->covered = true;
    update();
}

void CTable::SetText(int row, int column, const std::wstring& text) {
    CTableCell* cell = At(row, column);
    if (cell == nullptr) return;
    // Done first, so that anything closing the editor puts into the cell is overwritten by the new
    // text.
    CloseEditorsOn(*cell);
    cell->text = text.substr(0, kMostCellChars);
    update();
}

void CTable::SetText(int row, int column, const char* text) {
    SetText(row, column, ToWide(text));
}

void CTable::SetCell(int row, int column, const std::wstring& text, const std::optional<QFont>& font,
                     int flags, const QColor& background, const QColor& frame, const QColor& textColour,
                     int format) {
    CTableCell* cell = At(row, column);
    if (cell == nullptr) return;
    CloseEditorsOn(*cell);
    // Clears items, callbacks and edit limit as well, so those have to be set after SetCell.
    ResetCell(*cell);
    cell->text = text.substr(0, kMostCellChars);
    cell->font = font;
    // Flags are kept in one byte; higher bits are lost.
    cell->flags = static_cast<std::uint8_t>(flags);
    cell->background = OrDefault(background, background_);
    cell->frame = OrDefault(frame, frame_);
    cell->textColour = OrDefault(textColour, text_);
    cell->format = format;
    update();
}

void CTable::SetCell(int row, int column, const char* text, const std::optional<QFont>& font, int flags,
                     const QColor& background, const QColor& frame, const QColor& textColour, int format) {
    SetCell(row, column, ToWide(text), font, flags, background, frame, textColour, format);
}

void CTable::AssignItems(CTableCell& cell, std::vector<std::wstring> items, int index) {
    CloseEditorsOn(cell);
    cell.items = std::move(items);
    // A negative index selects the first item. An index past the end is stored as it is and the
    // cell shows no text: with 3 items, index 5 leaves selected at 5 and the text empty.
    cell.selected = std::max(index, 0);
    cell.text =
        cell.selected < static_cast<int>(cell.items.size()) ? cell.items[cell.selected] : std::wstring();
    update();
}

void CTable::SetComboItems(int row, int column, const std::vector<std::wstring>& items, int index) {
    CTableCell* cell = At(row, column);
    if (cell == nullptr) return;
    // Read before AssignItems, whose CloseEditorsOn may end the list on this cell. A list that was
    // open is opened again with the new items.
    const bool open = listCell_ == cell;
    AssignItems(*cell, items, index);
    if (open) OpenList(*cell);
}

void CTable::SetComboItems(int row, int column, const std::vector<std::string>& items, int index) {
    SetComboItems(row, column, Widen(items), index);
}

void CTable::SetComboItemsByText(int row, int column, const std::vector<std::wstring>& items,
                                 const std::wstring& text) {
    const auto match =
        std::find_if(items.begin(), items.end(), [&](const auto& i) { return EqualNoCase(i, text); });
    // The first match wins, ignoring case. Without a match nothing changes, and the cell keeps its
    // former items as well as its text.
    if (match != items.end()) SetComboItems(row, column, items, static_cast<int>(match - items.begin()));
}

void CTable::SetComboItemsByText(int row, int column, const std::vector<std::string>& items,
                                 const char* text) {
    SetComboItemsByText(row, column, Widen(items), ToWide(text));
}

std::wstring CTable::GetText(int row, int column) const {
    const CTableCell* cell = Cell(row, column);
    if (cell == nullptr) return {};
    // While a cell is being edited, the caller gets what has been typed so far, not the text
    // stored in the cell.
    if (cell == editing_) return edit_->text().toStdWString();
    if (cell == listCell_)
        return list_->currentIndex() < 0 ? std::wstring() : list_->currentText().toStdWString();
    return cell->text;
}

QStringList CTable::cellItems(int row, int column) const {
    QStringList items;
    if (const CTableCell* cell = Cell(row, column))
        for (const std::wstring& item : cell->items)
            items << QString::fromStdWString(item);
    return items;
}

QRect CTable::cellRect(int row, int column) const {
    const CTableCell* cell = Cell(row, column);
    if (cell == nullptr) return {};
    // QRect built from two points includes both corners, while the cell's right and bottom lie one
    // past the end: left 0 and right 33 give a width of 33.
    return QRect(QPoint(cell->rect.left, cell->rect.top),
                 QPoint(cell->rect.right - 1, cell->rect.bottom - 1));
}

std::string CTable::GetTextA(int row, int column) const {
    return ToNarrow(GetText(row, column));
}

void CTable::SetComboCallback(int row, int column, ComboCallback callback, std::uint32_t userData,
                              const std::wstring& tag) {
    if (CTableCell* cell = At(row, column)) {
        cell->callback = std::move(callback);
        // The two kinds of callback share this one field, so whichever setter runs last decides
        // the value for both.
        cell->userData = userData;
        cell->tag = tag;
    }
}

void CTable::SetComboCallback2(int row, int column, ComboCallback2 callback, std::uint32_t userData) {
    if (CTableCell* cell = At(row, column)) {
        cell->callback2 = std::move(callback);
        cell->userData = userData;
    }
}

void CTable::SetEditLimit(int row, int column, int characters) {
    if (CTableCell* cell = At(row, column)) cell->editLimit = characters;
}

int CTable::GetFlags(int row, int column) const {
    const CTableCell* cell = Cell(row, column);
    return cell == nullptr ? 0 : cell->flags;
}

void CTable::SetFlags(int row, int column, int flags, int format) {
    CTableCell* cell = At(row, column);
    if (cell == nullptr) return;
    cell->flags = static_cast<std::uint8_t>(flags);
    cell->format = format;
    // A cell that becomes read-only must not stay open for editing.
    if ((flags & kCellReadOnly) != 0) CloseEditorsOn(*cell);
    update();
}

// Empties the content but keeps the colours, font, flags and callbacks.
void CTable::ClearCell(int row, int column) {
    CTableCell* cell = At(row, column);
    if (cell == nullptr) return;
    cell->text.clear();
    cell->items.clear();
    cell->selected = -1;
    cell->editLimit = kDefaultEditLimit;
    // GetText reads the edit while it is on this cell, so the typed text has to go too.
    if (cell == editing_) edit_->clear();
    update();
}

void CTable::ClearComboSelection(int row, int column) {
    CTableCell* cell = At(row, column);
    if (cell == nullptr) return;
    CloseEditorsOn(*cell);
    // Unlike ClearCell, this keeps the items, so the user can choose again.
    cell->selected = -1;
    cell->text.clear();
    update();
}

void CTable::ClearAlternateColumns(bool odd, int firstRow) {
    for (int r = std::max(firstRow, 0); r < rows_; ++r)
        for (int c = odd ? 1 : 0; c < columns_; c += 2)
            ClearCell(r, c);
}

void CTable::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills what no cell covers, such as the pixels lost to rounding at the edges.
    painter.fillRect(rect(), background_);
    for (const CTableCell& cell : cells_) {
        if (cell.covered) continue;
        const QRect box(cell.rect.left, cell.rect.top, cell.rect.right - cell.rect.left,
                        cell.rect.bottom - cell.rect.top);
        painter.fillRect(box, cell.background);
        painter.setPen(cell.frame);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline from drawRect reaches one pixel beyond the rectangle's size, hence
        // the smaller box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        const QRect room = TextRoom(box);
        const std::wstring text = ShownText(cell, room);
        painter.setPen(cell.textColour);
        // When PaintWrapped declines, it has drawn nothing and the text goes onto a single line
        // below.
        if ((cell.flags & kCellWrap) != 0 && PaintWrapped(painter, cell, text, room)) continue;
        DrawFittedText(painter, cell.font.value_or(font()), room, HorizontalAlignment(cell.format), text);
    }
}

// A text wider than its line drawn on the lines the cell holds, in the cell's font made smaller while
// still read and then narrower (as FitFontToWidth does for one line); false where one line holds it or
// no such font fits (it is then drawn on one line).
bool CTable::PaintWrapped(QPainter& painter, const CTableCell& cell, const std::wstring& text,
                          const QRect& room) const {
    QFont font = cell.font.value_or(this->font());
    if (MeasureText(font, text).width() <= room.width()) return false;
    const QString shown = QString::fromStdWString(text);
    const int flags = HorizontalAlignment(cell.format) | Qt::AlignVCenter | Qt::TextWordWrap;
    for (;;) {
        // Measured with the same flags as the drawing, so the line breaks tested are the ones
        // painted.
        const QRect need = QFontMetrics(font).boundingRect(room, flags, shown);
        if (need.width() <= room.width() && need.height() <= room.height()) break;
        QFont next = font;
        // A font set in pixels reports no point size, so it is converted at 96 dpi: 16 pixels
        // count as 12 points, and the next try is 11.5.
        next.setPointSizeF((font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75) - 0.5);
        if (!IsReadableFont(next)) {
            // Goes back to the last readable size and narrows the letters instead, in steps of 5
            // from 100. A stretch of 60 is still tried; 55 gives up, which also ends the loop.
            next = font;
            next.setStretch((font.stretch() > 0 ? font.stretch() : 100) - 5);
        }
        if (next.stretch() > 0 && next.stretch() < kTableNarrowestStretch) return false;
        font = next;
    }
    painter.setFont(font);
    painter.drawText(room, flags, shown);
    return true;
}

std::wstring CTable::ShownText(const CTableCell& cell, const QRect& room) {
    // No more than the cell's lines can show (a line is at least a readable capital high).
    const int lines = (cell.flags & kCellWrap) != 0 ? std::max(room.height() / kReadableCapHeight, 1) : 1;
    const std::wstring text = ShownPart(cell.text, room.width() * lines);
    // The mask replaces the part that is shown, one star per character, and leaves the cell's text
    // alone.
    return (cell.flags & kCellPassword) != 0 ? std::wstring(text.size(), L'*') : text;
}

QRect CTable::TextRoom(const QRect& box) {
    // The margin is on the left only: a box 100 wide leaves 90, right-aligned text still reaches
    // the edge, and centred text sits 5 pixels right of the middle.
    return box.adjusted(10, 0, 0, 0);
}

}  // namespace nvr
