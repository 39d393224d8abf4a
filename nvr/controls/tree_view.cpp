/*
 * Paints the page tree in one of two ways, chosen by the custom drawing switch. The delegate lets
 * Qt draw the item first and, when the switch is on, hands the same rectangle to DrawItem, which
 * covers the label with its own. ItemFont and ShownLabel supply the font and the text for that,
 * and the tooltip code measures with the same font, so drawing and cut-off test agree.
 * ApplyHighlight keeps the palette in step with the switch and the background colour, and has to
 * run after either changes.
 */
#include "nvr/controls/tree_view.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

#include "nvr/core/painting.h"

namespace nvr {

namespace {

// The selected label's text starts this far into its frame.
constexpr int kLabelInset = 3;
// The room kept between a label and the tree's edge.
constexpr int kLabelEdgeGap = 2;

class TreeItemDelegate : public QStyledItemDelegate {
public:
    explicit TreeItemDelegate(CTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!tree_->CustomDraw()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The standard item without its selection: the selected look is ours.
        QStyleOptionViewItem standard(option);
        // Cleared on a copy: option keeps the real state, which DrawItem is given below.
        standard.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, standard, index);
        tree_->DrawItem(*painter, option.rect, index, option.state & QStyle::State_Selected);
    }

private:
    CTreeView* tree_;
};

// A height or weight of zero or less counts as unset and becomes 13 or 400; the width is passed on
// as it is.
QFont FontOf(const TreeFontSpec& spec) {
    return CreateUiFont(spec.face, spec.width, spec.height > 0 ? spec.height : 13,
                        spec.weight > 0 ? spec.weight : 400);
}

}  // namespace

// The style's two highlight colours are saved here, before ApplyHighlight can replace them in the
// palette; switching custom drawing off restores them from these fields.
CTreeView::CTreeView(QWidget* parent)
    : QTreeWidget(parent),
      styleHighlight_(palette().color(QPalette::Active, QPalette::Highlight)),
      styleInactiveHighlight_(palette().color(QPalette::Inactive, QPalette::Highlight)) {
    setHeaderHidden(true);
    setItemDelegate(new TreeItemDelegate(this));
}

void CTreeView::SetCustomDraw(bool on) {
    customDraw_ = on;
    ApplyHighlight();
}

void CTreeView::SetNormalBkColor(const QColor& colour) {
    normalBk_ = colour;
    ApplyHighlight();
}

void CTreeView::ApplyHighlight() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, customDraw_ ? normalBk_ : styleHighlight_);
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     customDraw_ ? normalBk_ : styleInactiveHighlight_);
    setPalette(palette);
    viewport()->update();
}

void CTreeView::SetTextColor(const QColor& colour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, colour);
    setPalette(palette);
}

void CTreeView::SetBkColor(const QColor& colour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
}

QFont CTreeView::ItemFont(const QModelIndex& index) const {
    // Just two levels are told apart: an item with a parent, however deep, takes the child font.
    const bool child = index.parent().isValid();
    if (child && childFont_.inUse) return FontOf(childFont_);
    if (!child && topFont_.inUse) return FontOf(topFont_);
    return font();
}

QString CTreeView::ShownLabel(const QModelIndex& index, const QRect& rect) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    // The selected label starts a few pixels further in, inside its frame.
    const int room = viewport()->width() - rect.left() - kLabelInset - kLabelEdgeGap;
    // In a viewport 200 wide, a label starting at 40 has 200 - 40 - 3 - 2 = 155 pixels before it
    // is elided. An item that starts beyond the edge gives a negative room, raised to 0.
    return QFontMetrics(ItemFont(index)).elidedText(text, Qt::ElideRight, std::max(room, 0));
}

void CTreeView::DrawItem(QPainter& painter, const QRect& rect, const QModelIndex& index,
                         bool selected) const {
    const QFont font = ItemFont(index);
    const QString text = ShownLabel(index, rect);
    // Measured on the elided text, so the boxes below fit what is drawn and not the full label.
    const int textWidth = MeasureText(font, text.toStdWString()).width();
    const int left = rect.left();
    painter.save();
    painter.setFont(font);
    painter.setPen(normalBk_);
    painter.setBrush(normalBk_);
    // The outline of drawRect reaches one pixel past the rectangle's width and height, hence the
    // -1 adjustments.
    painter.drawRect(QRect(left, rect.top(), textWidth + 57, rect.height()).adjusted(0, 0, -1, -1));
    painter.setPen(normalText_);
    const QRect textRect(left, rect.top(), textWidth + 57, rect.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (selected) {
        painter.setPen(selectionFrame_);
        painter.setBrush(selectedBk_);
        // Painted over the normal label, which the box must cover, because the text is drawn again
        // 3 pixels further right. At a text width of 50 the box is 57 wide and the shifted text
        // ends at 53.
        painter.drawRect(QRect(left, rect.top(), textWidth + 7, rect.height()).adjusted(0, 0, -1, -1));
        painter.setPen(selectedText_);
        painter.drawText(textRect.adjusted(kLabelInset, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    // What reaches past the tree's edge is noted for the window's checks.
    NoteUnfitText(painter, font, viewport()->width() - left - kLabelInset, text.toStdWString());
    painter.restore();
}

bool CTreeView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect rect = visualRect(index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFont font = customDraw_ ? ItemFont(index) : this->font();
    // The label's text starts a few pixels into its rectangle; count them as cut off too.
    const int needed = MeasureText(font, text.toStdWString()).width() + kLabelInset + kLabelEdgeGap;
    // With a viewport of 200 and a label starting at 40, a text of 155 needs 160 and just fits;
    // one of 156 reaches 201 and gets the tooltip. The full text is measured here, not the elided
    // one.
    if (index.isValid() && rect.left() + needed > viewport()->width())
        QToolTip::showText(help->globalPos(), text, viewport(), rect);
    else
        QToolTip::hideText();
    // Handled in both cases, so the base class does not show a tooltip of its own.
    return true;
}

}  // namespace nvr
