/*
 * Draws the two report lists. CGridList lets the base list draw a row and puts lines over it,
 * while CXListCtrl paints the whole row itself and shares only DrawGridLines. A left press stores
 * its point and drops the last match; the following paints look for the cell that holds the point,
 * row by row, and mark it if its row is selected. The row height comes from the font and is
 * measured again when the font changes.
 */
#include "plugin/framework/cell_list.h"

#include "plugin/framework/colorref.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace setup {

namespace {

// Every row gets the list's row height.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    explicit FixedRowDelegate(CXListCtrl* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The height is read from the list at each call, so a new font's height holds as soon as
        // the items are laid out again.
        return {QStyledItemDelegate::sizeHint(option, index).width(), list_->RowHeight()};
    }

private:
    CXListCtrl* list_;
};

// A list made by a template entry, its header hidden when the style says so.
template <class List>
ui::ControlSpec CellListSpec(int id, unsigned style) {
    ui::ControlSpec spec{id, ui::Ctl::Custom};
    spec.style = style;
    // The factory runs after this function has returned, so it holds its own copy of style.
    spec.make = [style](QWidget* parent) {
        auto* list = new List(parent);
        if (style & ui::kNoHeader) list->header()->hide();
        return list;
    };
    return spec;
}

}  // namespace

void CGridList::SetGridLines(bool on) {
    gridLines_ = on;
    viewport()->update();
}

void CGridList::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    // The lines go over the finished row, where the base's background cannot cover them.
    ui::ReportList::drawRow(painter, option, index);
    if (!gridLines_) return;
    painter->save();
    DrawGridLines(painter, option.rect.top(), option.rect.height());
    painter->restore();
}

void CGridList::DrawGridLines(QPainter* painter, int top, int height) const {
    painter->setPen(palette().color(QPalette::Mid));
    // The lines lie on the last pixels inside a row and a cell: top 40 and height 18 give bottom
    // 57, a column at 100 with width 50 gives right 149.
    const int bottom = top + height - 1;
    for (int column = 0; column < columnCount(); ++column) {
        const int right = columnViewportPosition(column) + columnWidth(column) - 1;
        painter->drawLine(right, top, right, bottom);
    }
    const int left = columnViewportPosition(0);
    painter->drawLine(left, bottom, left + header()->length() - 1, bottom);
}

CXListCtrl::CXListCtrl(QWidget* parent) : CGridList(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new FixedRowDelegate(this));
    MeasureRows();
}

void CXListCtrl::SetListFont(int tenthsOfPoint, unsigned extraStyles) {
    QFont listFont(QStringLiteral("Microsoft Sans Serif"));
    listFont.setPointSizeF(tenthsOfPoint / 10.0);
    setFont(listFont);
    // Styles are only added: a later call with 0 keeps the grid lines on.
    extendedStyle_ |= extraStyles;
    SetGridLines(extendedStyle_ & kGridLines);
}

QString CXListCtrl::IndentedText(const QString& cellText) {
    const QString text = QString(12, QLatin1Char(' ')) + cellText.left(kMaxCellText);
    // The limits count the 12 blanks: a text of 9 characters makes 21 and loses two blanks, one of
    // 13 makes 25 and keeps them all.
    return text.size() >= 21 && text.size() <= 24 ? text.mid(2) : text;
}

void CXListCtrl::MeasureRows() {
    const QFontMetrics metrics(font());
    rowHeight_ = metrics.height() + metrics.leading() + 1;
}

void CXListCtrl::changeEvent(QEvent* event) {
    CGridList::changeEvent(event);
    if (event->type() != QEvent::FontChange) return;
    MeasureRows();
    // The rows take the new height only through a new layout, which asks the delegate for its
    // sizes again.
    doItemsLayout();
}

void CXListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The point is in viewport coordinates, like the cell rectangles it is compared with.
        // Without the reset of hit_, drawRow would go on using the cell of the previous click.
        click_ = event->position().toPoint();
        hit_ = false;
        viewport()->update();
    }
    CGridList::mousePressEvent(event);
}

QRect CXListCtrl::CellRect(int column, int top, int height) const {
    return {columnViewportPosition(column), top, columnWidth(column), height};
}

// Each column tried overwrites cell_, so it means something only while hit_ is true; after a miss
// it holds the last column's rectangle.
void CXListCtrl::MatchClick(int top, int height) const {
    for (int column = 0; column < columnCount(); ++column) {
        cell_ = CellRect(column, top, height);
        hit_ = cell_.contains(click_);
        if (hit_) return;
    }
}

void CXListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const int top = option.rect.top();
    const int height = option.rect.height();
    const int left = columnViewportPosition(0);
    // The background reaches at least the viewport's right edge: scrolled to left = -30 in a
    // viewport 200 wide, a header of 150 gives a width of 230, which ends at 200.
    const QRect row(left, top, std::max(header()->length(), viewport()->width() - left), height);
    if (!hit_) MatchClick(top, height);
    painter->save();
    if (hit_ && selectionModel()->isSelected(index)) {
        // Only the column's left and width come from the match; top is this row's, so the mark
        // follows the selection to another row.
        painter->fillRect(QRect(cell_.left(), top, cell_.width(), height), ColorFromRef(kMarkColor));
        // Not from inside the paint: the focus change repaints.
        auto* self = const_cast<CXListCtrl*>(this);
        if (!hasFocus()) QTimer::singleShot(0, self, [self] { self->setFocus(); });
    } else {
        painter->fillRect(row, palette().color(QPalette::Base));
    }
    painter->setPen(palette().color(QPalette::Text));
    painter->setFont(font());
    for (int column = 0; column < columnCount(); ++column) {
        const QRect cell = CellRect(column, top, height);
        painter->setClipRect(cell);
        const QString text = model()->index(index.row(), column, index.parent()).data().toString();
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, IndentedText(text));
    }
    // The last cell's clip has to go first, or the grid lines would show in that column only.
    painter->setClipping(false);
    if (HasGridLines()) DrawGridLines(painter, top, height);
    painter->restore();
}

ui::ControlSpec GridListSpec(int id, unsigned style) {
    return CellListSpec<CGridList>(id, style);
}

ui::ControlSpec XListCtrlSpec(int id, unsigned style) {
    return CellListSpec<CXListCtrl>(id, style);
}

}  // namespace setup
