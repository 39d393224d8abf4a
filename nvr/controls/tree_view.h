#pragma once
// CTreeView: the page tree of the setup dialog and the wizard. With custom
// drawing on, every item is drawn again over the standard one, in the font of
// its level, on a flat background, and the selected item in a framed box;
// with it off the tree draws itself in the colours given to the control.
// Custom drawn, a label longer than the room to the tree's edge ends in an
// ellipsis. Either way a label the tree cuts off shows whole in a tooltip.

#include <QColor>
#include <QString>
#include <QTreeWidget>

namespace nvr {

// The font of one level; off: the control's own font.
struct TreeFontSpec {
    bool inUse = false;
    int width = 0;
    int height = 0;
    int weight = 0;
    QString face = QStringLiteral("Arial");
    int charset = 0;
};

class CTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeView(QWidget* parent = nullptr);

    void SetCustomDraw(bool on);
    bool CustomDraw() const { return customDraw_; }

    void SetSelectedTextColor(const QColor& colour) { selectedText_ = colour, viewport()->update(); }
    void SetSelectedBkColor(const QColor& colour) { selectedBk_ = colour, viewport()->update(); }
    void SetSelectionFrameColor(const QColor& colour) { selectionFrame_ = colour, viewport()->update(); }
    void SetNormalTextColor(const QColor& colour) { normalText_ = colour, viewport()->update(); }
    void SetNormalBkColor(const QColor& colour);
    void SetTopLevelFont(const TreeFontSpec& spec) { topFont_ = spec, viewport()->update(); }
    void SetChildFont(const TreeFontSpec& spec) { childFont_ = spec, viewport()->update(); }

    // The control's own text and background colours, used by the standard drawing.
    void SetTextColor(const QColor& colour);
    void SetBkColor(const QColor& colour);

    // The font an item is drawn in: its level's spec when in use, else the control's.
    QFont ItemFont(const QModelIndex& index) const;
    // The label as drawn in rect: elided where it would reach past the tree's edge.
    QString ShownLabel(const QModelIndex& index, const QRect& rect) const;
    // The item drawn over what the standard drawing left in rect.
    void DrawItem(QPainter& painter, const QRect& rect, const QModelIndex& index, bool selected) const;

protected:
    // A label cut off by the tree's right edge shows whole in a tooltip, which
    // Qt keeps above every other window.
    bool viewportEvent(QEvent* event) override;

private:
    // Custom drawn, the row's own selection highlight disappears into the background.
    void ApplyHighlight();

    bool customDraw_ = false;
    QColor styleHighlight_;
    QColor styleInactiveHighlight_;
    QColor selectedText_{Qt::white};
    QColor selectedBk_{10, 36, 106};
    QColor selectionFrame_{Qt::black};
    QColor normalText_{Qt::black};
    QColor normalBk_{Qt::white};
    TreeFontSpec topFont_;
    TreeFontSpec childFont_;
};

}  // namespace nvr
