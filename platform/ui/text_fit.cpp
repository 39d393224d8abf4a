#include "platform/ui/text_fit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace ui {

namespace {

// Widths a control or window had before any fitting changed them.
constexpr char kFirstWidth[] = "corvexaFirstWidth";
// The room a parent first had right of its rightmost control.
constexpr char kFirstMargin[] = "corvexaFirstMargin";
// Set on the controls that dialogs place by hand.
constexpr char kHandPlaced[] = "corvexaHandPlaced";
// Set on a header once it follows its titles.
constexpr char kFitsTitles[] = "corvexaFitsTitles";
// A sibling that starts this close before a control's right edge still counts as right of it
// (dialog units round to whole pixels).
constexpr int kSlack = 2;
// The smallest gap kept between a grown control and the next one of its row.
constexpr int kGap = 4;

QRect LabelTextRect(const QLabel* label) {
    QRect r = label->contentsRect();
    const int m = label->margin();
    r.adjust(m, m, -m, -m);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0) indent = label->fontMetrics().horizontalAdvance(u'x') / 2;
    if (indent > 0) r.setWidth(r.width() - indent);
    return r;
}

int LabelFitWidth(const QLabel* label) {
    const QString text = label->text();
    if (text.isEmpty()) return 0;
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return 0;
    const QRect room = LabelTextRect(label);
    const int chrome = label->width() - room.width();
    const QFontMetrics metrics = label->fontMetrics();
    const int flags = label->buddy() ? Qt::TextShowMnemonic : 0;
    const int line = metrics.size(flags, text).width();
    if (!label->wordWrap()) return line + chrome;
    // Wrapped: the narrowest width whose lines fit the label's height.
    // A fall-back font with taller lines (Japanese, Korean) may make even one line higher than the
    // label; widening cannot help that, so it is not asked for.
    const int height =
        std::max(room.height(), metrics.boundingRect(QRect(0, 0, line, INT_MAX / 4), flags, text).height());
    auto fits = [&](int width) {
        const QRect need =
            metrics.boundingRect(QRect(0, 0, width, INT_MAX / 4), flags | Qt::TextWordWrap, text);
        return need.width() <= width && need.height() <= height;
    };
    if (!fits(line)) return line + chrome;
    int low = 1, high = line;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (fits(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return high + chrome;
}

int PushButtonFitWidth(const QPushButton* button) {
    if (button->text().isEmpty()) return 0;
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle* style = button->style();
    int width = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    if (!button->icon().isNull()) width += button->iconSize().width() + 4;
    width += style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    width += 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    if (button->isDefault() || button->autoDefault())
        width += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button);
    return width;
}

int RowWidth(const QComboBox* combo, const QFontMetrics& metrics, int row) {
    int width = metrics.horizontalAdvance(combo->itemText(row));
    if (!combo->itemIcon(row).isNull()) width += combo->iconSize().width() + 4;
    return width;
}

// The widest row of a drop-down list as last measured, so that a list filled row by row
// (InsertString) measures each new row once rather than every row at each insert. Any other
// change of the rows, the model or the font forgets it.
class WidestRow : public QObject {
public:
    explicit WidestRow(QComboBox* combo) : QObject(combo) { setObjectName(QLatin1String(kWidestRow)); }

    static WidestRow* Of(const QComboBox* combo) {
        // A plain QObject to Qt's casts: found by its name.
        return static_cast<WidestRow*>(
            combo->findChild<QObject*>(QLatin1String(kWidestRow), Qt::FindDirectChildrenOnly));
    }

    // Whether the widest row is known for the list as it is, or as it was with its first rows rows.
    bool Holds(const QComboBox* combo, int rows = -1) const {
        return model_ && model_ == combo->model() && column_ == combo->modelColumn() &&
               rows_ == (rows < 0 ? combo->count() : rows) && font_ == combo->font();
    }
    int Widest() const { return widest_; }

    void Keep(const QComboBox* combo, int widest) {
        if (model_ != combo->model()) {
            for (const QMetaObject::Connection& c : forget_)
                disconnect(c);
            const QAbstractItemModel* model = combo->model();
            const auto forget = [this] { model_ = nullptr; };
            forget_[0] = connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
            forget_[1] = connect(model, &QAbstractItemModel::dataChanged, this, forget);
            forget_[2] = connect(model, &QAbstractItemModel::modelReset, this, forget);
            forget_[3] = connect(model, &QAbstractItemModel::layoutChanged, this, forget);
        }
        model_ = combo->model();
        column_ = combo->modelColumn();
        rows_ = combo->count();
        font_ = combo->font();
        widest_ = widest;
    }

private:
    static constexpr char kWidestRow[] = "corvexaWidestRow";
    const QAbstractItemModel* model_ = nullptr;
    int column_ = 0;
    int rows_ = 0;
    QFont font_;
    int widest_ = 0;
    QMetaObject::Connection forget_[4];
};

int ComboFitWidth(const QComboBox* combo) {
    if (combo->isEditable() || combo->count() == 0) return 0;
    WidestRow* kept = WidestRow::Of(combo);
    if (!kept) kept = new WidestRow(const_cast<QComboBox*>(combo));
    if (!kept->Holds(combo)) {
        const QFontMetrics metrics = combo->fontMetrics();
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, RowWidth(combo, metrics, i));
        kept->Keep(combo, widest);
    }
    const int widest = kept->Widest();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // The row's text is drawn a pixel inside the field on each side.
    return widest + 2 + combo->width() - field.width();
}

// Frames that may hold other controls widen with the columns inside them.
bool Holds(const QWidget* w) {
    if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabBar*>(w)) return true;
    const auto* frame = qobject_cast<const QFrame*>(w);
    return frame && frame->frameShape() != QFrame::NoFrame;
}

QList<QWidget*> Siblings(const QWidget* parent) {
    QList<QWidget*> out;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow()) out.push_back(w);
    return out;
}

int RightExtent(const QList<QWidget*>& siblings) {
    int extent = 0;
    for (const QWidget* w : siblings)
        extent = std::max(extent, w->x() + w->width());
    return extent;
}

int FirstWidth(QWidget* w) {
    const QVariant first = w->property(kFirstWidth);
    if (first.isValid()) return first.toInt();
    w->setProperty(kFirstWidth, w->width());
    return w->width();
}

void SetWidth(QWidget* w, int width) {
    if (w->width() == width) return;
    if (w->minimumWidth() == w->maximumWidth()) {
        w->setFixedWidth(width);
    } else {
        if (w->minimumWidth() > width) w->setMinimumWidth(width);
        w->resize(width, w->height());
    }
}

bool SameRow(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// Moves every sibling that starts at or right of x by shift; frames across x widen.
void ShiftColumns(const QList<QWidget*>& siblings, const QWidget* except, int x, int shift) {
    for (QWidget* w : siblings) {
        if (w == except) continue;
        const QRect g = w->geometry();
        if (g.x() >= x)
            w->move(g.x() + shift, g.y());
        else if (g.x() + g.width() > x && Holds(w))
            w->resize(g.width() + shift, g.height());
    }
}

void Widen(QWidget* control, int delta);

// Frames that held the control before it grew keep holding it, with the margin they had.
void KeepInsideFrames(const QList<QWidget*>& siblings, const QWidget* control, const QRect& before) {
    for (QWidget* frame : siblings) {
        if (frame == control || !Holds(frame) || !frame->geometry().contains(before)) continue;
        const int margin = std::min(frame->x() + frame->width() - (before.x() + before.width()), kGap);
        const int missing = control->x() + control->width() + margin - (frame->x() + frame->width());
        if (missing > 0) Widen(frame, missing);
    }
}

void Widen(QWidget* control, int delta) {
    QWidget* parent = control->parentWidget();
    const QList<QWidget*> siblings = Siblings(parent);
    const QRect before = control->geometry();
    const int edge = before.x() + before.width();
    const int firstWidth = FirstWidth(parent);
    if (!parent->property(kFirstMargin).isValid())
        parent->setProperty(kFirstMargin, parent->width() - RightExtent(siblings));
    control->resize(before.width() + delta, before.height());
    if (delta > 0) {
        int next = INT_MAX;
        for (const QWidget* w : siblings)
            if (w != control && w->x() >= edge - kSlack && SameRow(w->geometry(), before))
                next = std::min(next, w->x());
        if (next != INT_MAX) {
            const int gap = std::clamp(next - edge, 0, kGap);
            const int shift = edge + delta + gap - next;
            if (shift > 0) ShiftColumns(siblings, control, edge - kSlack, shift);
        }
        KeepInsideFrames(siblings, control, before);
    }
    const int margin = std::max(parent->property(kFirstMargin).toInt(), 0);
    SetWidth(parent, std::max(firstWidth, RightExtent(siblings) + margin));
}

void FitSections(QHeaderView* header) {
    const QAbstractItemModel* model = header->model();
    if (!model) return;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        if (model->headerData(i, header->orientation(), Qt::DisplayRole).toString().isEmpty()) continue;
        const int need = header->sectionSizeHint(i);
        if (header->sectionSize(i) < need) header->resizeSection(i, need);
    }
}

}  // namespace

int TextFitWidth(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) return LabelFitWidth(label);
    if (const auto* button = qobject_cast<const QPushButton*>(control)) return PushButtonFitWidth(button);
    if (const auto* check = qobject_cast<const QCheckBox*>(control))
        return check->text().isEmpty() ? 0 : check->sizeHint().width();
    if (const auto* radio = qobject_cast<const QRadioButton*>(control))
        return radio->text().isEmpty() ? 0 : radio->sizeHint().width();
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title().isEmpty() ? 0 : group->minimumSizeHint().width();
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) return ComboFitWidth(combo);
    return 0;
}

void MarkHandPlaced(QWidget* control) {
    control->setProperty(kHandPlaced, true);
}

int FitRowInserted(QComboBox* combo, int row) {
    if (WidestRow* kept = WidestRow::Of(combo)) {
        // Known for the rows before this one: only the new row is measured.
        const int before = combo->count() - 1;
        if (row >= 0 && row <= before && kept->Holds(combo, before))
            kept->Keep(combo, std::max(kept->Widest(), RowWidth(combo, combo->fontMetrics(), row)));
    }
    return FitToText(combo);
}

int FitToText(QWidget* control) {
    QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent || !control->property(kHandPlaced).toBool() || parent->layout()) return 0;
    // Hidden on purpose (not merely inside a window not shown yet): fitted when shown.
    if (control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide)) return 0;
    const int needed = TextFitWidth(control);
    if (!control->property(kFirstWidth).isValid() && needed <= control->width()) return 0;
    const int delta = std::max(FirstWidth(control), needed) - control->width();
    if (delta != 0) Widen(control, delta);
    return delta;
}

void FitSectionsToTitles(QHeaderView* header) {
    if (!header) return;
    if (!header->property(kFitsTitles).toBool() && header->model()) {
        header->setProperty(kFitsTitles, true);
        auto refit = [header] { FitSections(header); };
        QObject::connect(header->model(), &QAbstractItemModel::headerDataChanged, header, refit);
        QObject::connect(header, &QHeaderView::sectionCountChanged, header, refit);
        QObject::connect(header, &QHeaderView::sortIndicatorChanged, header, refit);
    }
    FitSections(header);
}

QString ShownCaption(const QString& caption) {
    const QString program = QGuiApplication::applicationDisplayName();
    // What Qt's X11 layer puts in the title bar once the program has a display name. Without
    // one, Qt answers the application's name here but adds nothing to the title.
    if (caption.isEmpty() || program.isEmpty() || program == QCoreApplication::applicationName() ||
        caption.endsWith(program))
        return caption;
    return caption + QStringLiteral(" \u2014 ") + program;
}

int CaptionFitWidth(const QWidget* window, const QString& caption) {
    if (caption.isEmpty()) return 0;
    QFont font = window->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Window managers such as Openbox centre the caption across the whole title bar, so
    // the room of its widest end (three buttons and their padding) is needed on both sides.
    return metrics.horizontalAdvance(ShownCaption(caption)) + 9 * metrics.height();
}

void FitToCaption(QWidget* window) {
    if (!window || !window->isWindow()) return;
    const int need = CaptionFitWidth(window, window->windowTitle());
    if (auto* box = qobject_cast<QBoxLayout*>(window->layout())) {
        if (window->minimumSizeHint().width() >= need) return;
        const QMargins margins = box->contentsMargins();
        box->addStrut(need - margins.left() - margins.right());
        return;
    }
    if (!window->layout() && window->width() < need) SetWidth(window, need);
}

}  // namespace ui
