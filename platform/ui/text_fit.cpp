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

int ComboFitWidth(const QComboBox* combo) {
    if (combo->isEditable() || combo->count() == 0) return 0;
    const QFontMetrics metrics = combo->fontMetrics();
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
        int width = metrics.horizontalAdvance(combo->itemText(i));
        if (!combo->itemIcon(i).isNull()) width += combo->iconSize().width() + 4;
        widest = std::max(widest, width);
    }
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
