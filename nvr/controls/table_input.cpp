// The table's mouse and keys: pressing a cell commits what is open and then
// edits it, opens its list or posts its click; Enter and Tab walk the edit
// cells in row-major order.

#include <QKeyEvent>
#include <QMouseEvent>

#include "nvr/controls/combo_box2.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/table.h"
#include "platform/ui/controls.h"

namespace nvr {

namespace {

// The rectangle of an in-place editor, 2 pixels inside the cell on each side so the cell's frame
// stays visible. CellRect's right and bottom lie one past the cell, so right - left is already the
// width: a cell from 10 to 110 gives x 12 and width 96.
QRect Shrunk(const CellRect& r) {
    return QRect(r.left + 2, r.top + 2, r.right - r.left - 4, r.bottom - r.top - 4);
}

}  // namespace

void CTable::HideEdit() {
    editing_ = nullptr;  // first, so the focus loss of hiding commits nothing
    edit_->hide();
}

// With no edit open this only hides the widget and repaints, so callers need not check first. The
// text must be read before HideEdit, which clears editing_.
void CTable::CommitEdit() {
    if (editing_ != nullptr) editing_->text = edit_->text().toStdWString();
    HideEdit();
    update();
}

void CTable::CommitList() {
    // The cell is remembered and listCell_ cleared first, so a selection signal raised while the
    // list closes finds no cell in OnListSelection.
    CTableCell* cell = listCell_;
    listCell_ = nullptr;
    if (cell != nullptr) {
        cell->selected = list_->currentIndex();
        // With no current item, index -1, the cell is left empty instead of keeping its former
        // text.
        cell->text = cell->selected < 0 ? std::wstring() : list_->currentText().toStdWString();
        update();
    }
    list_->hidePopup();
    list_->hide();
}

// Closes an editor without saving its contents, unlike CommitEdit and CommitList. The match is by
// address, so the cell must be the table's own element and not a copy.
void CTable::CloseEditorsOn(const CTableCell& cell) {
    if (editing_ == &cell) HideEdit();
    if (listCell_ == &cell) {
        listCell_ = nullptr;
        list_->hidePopup();
        list_->hide();
    }
}

// One edit widget serves the whole table, so each property is set anew here, including the plain
// echo mode and the null filter; otherwise a password or digits cell would leave its mode to the
// next one.
void CTable::StartEdit(CTableCell& cell) {
    edit_->setGeometry(Shrunk(cell.rect));
    edit_->setText(QString::fromStdWString(cell.text));
    edit_->setFont(cell.font.value_or(font()));
    edit_->setEchoMode((cell.flags & kCellPassword) != 0 ? QLineEdit::Password : QLineEdit::Normal);
    edit_->setReadOnly((cell.flags & kCellReadOnly) != 0);
    if ((cell.flags & kCellDigits) != 0)
        edit_->SetFilter([](char32_t c) { return c < U'0' || c > U'9'; });
    else
        edit_->SetFilter(nullptr);
    edit_->setMaxLength(cell.editLimit > 0 ? cell.editLimit : 32767);
    editing_ = &cell;
    edit_->show();
    edit_->setFocus(Qt::MouseFocusReason);
}

void CTable::OpenList(CTableCell& cell) {
    // Clearing and refilling the list changes its current index; the flag makes OnListSelection
    // ignore those changes, so callbacks run only for later selections.
    filling_ = true;
    list_->clear();
    for (const std::wstring& item : cell.items)
        list_->addItem(QString::fromStdWString(item));
    list_->setCurrentIndex(cell.selected);
    filling_ = false;
    list_->setGeometry(Shrunk(cell.rect));
    // About 200 pixels of rows, and at least one: a font height of 18 gives 200 / 20 = 10 visible
    // items.
    list_->setMaxVisibleItems(std::max(1, 200 / std::max(1, list_->fontMetrics().height() + 2)));
    list_->setFont(cell.font.value_or(font()));
    listCell_ = &cell;
    list_->show();
    list_->setFocus(Qt::MouseFocusReason);
    list_->showPopup();
}

void CTable::PostClick(const CTableCell& cell) {
    PostToParent(this, kWmCommand, MakeWParam(cell.row, cell.column), tableId_);
}

// A cell with a non-empty tag and a callback uses that one; otherwise callback2 runs if set, so
// one selection never calls both.
void CTable::OnListSelection() {
    if (filling_ || listCell_ == nullptr) return;
    const CTableCell& cell = *listCell_;
    if (!cell.tag.empty() && cell.callback)
        cell.callback(cell.row, cell.column, list_, cell.userData, cell.tag);
    else if (cell.callback2)
        cell.callback2(cell.row, cell.column, list_, cell.userData);
}

void CTable::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    CTableCell* cell = FindCell(event->position().toPoint());
    if (cell == nullptr) {
        if (editorActive_) CommitEdit();
        editorActive_ = false;
        return;
    }
    // Both editors are closed before a new one opens, because StartEdit and OpenList reuse the
    // same widgets and would overwrite contents not yet stored in the old cell.
    CommitEdit();
    CommitList();
    // The first matching flag wins: a cell with both the edit and the click bit is edited and
    // posts nothing.
    if ((cell->flags & kCellEdit) != 0)
        StartEdit(*cell);
    else if ((cell->flags & kCellList) != 0)
        OpenList(*cell);
    else if ((cell->flags & kCellClick) != 0)
        PostClick(*cell);
    editorActive_ = true;
}

void CTable::EditNextCell() {
    // The index comes from the cell's place in cells_ and must be taken before CommitEdit clears
    // editing_. With cell 5 open the search starts at 6; with none open it starts past the end and
    // finds nothing. It does not wrap round, so after the last edit cell editing just ends.
    const std::size_t from =
        editing_ == nullptr ? cells_.size() : static_cast<std::size_t>(editing_ - cells_.data());
    CommitEdit();
    for (std::size_t i = from + 1; i < cells_.size(); ++i)
        if ((cells_[i].flags & kCellEdit) != 0 && !cells_[i].covered) {
            StartEdit(cells_[i]);
            return;
        }
}

bool CTable::OnEditorKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            EditNextCell();
            return true;
        case Qt::Key_Escape:
            // The cell's text is untouched while typing, so hiding the edit without a commit
            // brings the old text back.
            HideEdit();
            update();
            return true;
        default:
            return false;
    }
}

bool CTable::eventFilter(QObject* watched, QEvent* event) {
    // Losing the focus counts as accepting the text. The check of editing_ skips the focus loss
    // caused by HideEdit itself, and returning false lets the edit handle the event too.
    if (watched == edit_ && event->type() == QEvent::FocusOut && editing_ != nullptr) {
        CommitEdit();
        return false;
    }
    if (watched == edit_ && event->type() == QEvent::KeyPress)
        return OnEditorKey(static_cast<QKeyEvent*>(event)->key());
    return ui::Wnd::eventFilter(watched, event);
}

}  // namespace nvr
