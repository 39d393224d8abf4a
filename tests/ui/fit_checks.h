#pragma once
// What a user would find unreadable or out of reach in a window: a button's,
// label's, tab's, group's, drop-down's or column title's text wider than its
// control, a text drawn too small to read or under another control, a field lower than its font, a
// control lying outside its parent, a pop-up of the window over its title bar
// or off the screen.
// Offscreen; and a picture of the window for people to look at
// (build*/screenshots/, never compared).

#include "platform/ui/controls.h"
#include "platform/ui/popup_place.h"
#include "platform/ui/text_fit.h"
#include "tests/ui/xvfb_screen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace guitest {

// Frames and rounding.
constexpr int kFitAllowance = 2;
// Capitals drawn lower than this are no longer read.
constexpr int kReadableCapHeight = 8;

inline std::string DescribeCut(const QWidget* w, const QString& text, int need, int room) {
    return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\" needs " +
           std::to_string(need) + " px, has " + std::to_string(room);
}

// The width a text takes as controls draw it (mnemonic marks hidden).
inline int MnemonicTextWidth(const QWidget* w, const QString& text) {
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

inline void CheckLabelFits(const QLabel* label, std::vector<std::string>& cut) {
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text)) return;
    const int m = label->margin();
    const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    const int flags =
        (label->wordWrap() ? Qt::TextWordWrap : 0) | (label->buddy() ? Qt::TextShowMnemonic : 0);
    const QRect need = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), flags, text);
    if (need.width() > room.width() + kFitAllowance)
        cut.push_back(DescribeCut(label, text, need.width(), room.width()));
    // Wrapped onto more lines than the label has room for (one line of a taller fall-back font is
    // no wrapping fault).
    const int oneLine = label->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, text).height();
    if (label->wordWrap() && need.height() > std::max(room.height(), oneLine) + kFitAllowance)
        cut.push_back(DescribeCut(label, text, need.height(), room.height()) + " in height");
    // A doubled "&" shows as written where no control reads mnemonics.
    if (!label->buddy() && text.contains(QStringLiteral("&&")))
        cut.push_back(DescribeCut(label, text, 0, 0) + ": shows \"&&\"");
}

inline void CheckButtonFits(const QAbstractButton* button, std::vector<std::string>& cut) {
    const QString text = button->text();
    if (text.isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(button);
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
    int room = button->width();
    if (!qobject_cast<const QToolButton*>(button))
        room = button->style()->subElementRect(contents, &option, button).width();
    const int need = MnemonicTextWidth(button, text);
    if (need > room + kFitAllowance) cut.push_back(DescribeCut(button, text, need, room));
}

// A check box or radio button lower than its mark or a line of its text: the
// bottom of the circle and the descenders are cut.
inline void CheckButtonHeight(const QAbstractButton* button, std::vector<std::string>& cut) {
    const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
    if (button->text().isEmpty() || (!radio && !qobject_cast<const QCheckBox*>(button))) return;
    const int mark = button->style()->pixelMetric(
        radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, nullptr, button);
    const int need = std::max(mark, button->fontMetrics().height());
    if (button->height() + kFitAllowance < need)
        cut.push_back(DescribeCut(button, button->text(), need, button->height()) + " in height");
}

// The text a spin box or date-and-time picker shows, wider than its field.
inline void CheckSpinBoxFits(const QAbstractSpinBox* spin, std::vector<std::string>& cut) {
    const QString text = spin->text();
    if (text.isEmpty()) return;
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.frame = spin->hasFrame();
    option.buttonSymbols = spin->buttonSymbols();
    option.subControls =
        QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const QRect field =
        spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, spin);
    // The edit inside keeps a small margin of its own on each side.
    const int need = spin->fontMetrics().horizontalAdvance(text) + 4;
    if (need > field.width() + kFitAllowance) cut.push_back(DescribeCut(spin, text, need, field.width()));
}

inline void CheckGroupFits(const QGroupBox* group, std::vector<std::string>& cut) {
    if (group->title().isEmpty()) return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const int need = MnemonicTextWidth(group, group->title());
    const int room = std::min(label.width(), group->width() - label.x());
    if (need > room + kFitAllowance) cut.push_back(DescribeCut(group, group->title(), need, room));
}

inline void CheckComboFits(const QComboBox* combo, std::vector<std::string>& cut) {
    if (combo->isEditable() || combo->currentText().isEmpty()) return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.currentText = combo->currentText();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const int need = MnemonicTextWidth(combo, combo->currentText());
    if (need > field.width() + kFitAllowance)
        cut.push_back(DescribeCut(combo, combo->currentText(), need, field.width()));
}

inline void CheckHeaderFits(const QHeaderView* header, std::vector<std::string>& cut) {
    const QAbstractItemModel* model = header->model();
    if (!model || header->orientation() != Qt::Horizontal) return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        const QString text = model->headerData(i, header->orientation()).toString();
        if (text.isEmpty()) continue;
        const int need = header->fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (need > header->sectionSize(i) + kFitAllowance)
            cut.push_back(DescribeCut(header, text, need, header->sectionSize(i)));
    }
}

// Column titles the list's right edge cuts: a list that holds its columns
// shows every title whole without scrolling.
inline void CheckHeaderInView(const QHeaderView* header, std::vector<std::string>& cut) {
    const QAbstractItemModel* model = header->model();
    if (!model || header->orientation() != Qt::Horizontal) return;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        const QString text = model->headerData(i, header->orientation()).toString();
        const int end = header->sectionViewportPosition(i) + header->sectionSize(i);
        if (!text.isEmpty() && end > header->width() + kFitAllowance)
            cut.push_back(DescribeCut(header, text, end, header->width()) + " (the list's edge)");
    }
}

// Tabs elided or scrolled out of sight are reached by the scroll arrows, so
// only a tab drawn in full must hold its whole title.
inline void CheckTabsFit(const QTabBar* tabs, std::vector<std::string>& cut) {
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i)) continue;
        const int need = MnemonicTextWidth(tabs, tabs->tabText(i));
        if (need > tabs->tabRect(i).width())
            cut.push_back(DescribeCut(tabs, tabs->tabText(i), need, tabs->tabRect(i).width()));
    }
}

inline void CheckFieldHeight(const QWidget* w, std::vector<std::string>& cut) {
    const int need = w->fontMetrics().height();
    const int room = w->contentsRect().height();
    if (ui::FieldHeight(w) > 0 && room + kFitAllowance < need)
        cut.push_back(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() +
                      " is " + std::to_string(w->height()) + " px high, its font " + std::to_string(need));
}

// A shown control that reaches past its parent's edge more than the allowance.
inline void CheckInsideParent(const QWidget* w, std::vector<std::string>& cut) {
    const QWidget* parent = w->parentWidget();
    if (!parent || w->isWindow() || qobject_cast<const QToolButton*>(w)) return;
    const QRect room = parent->rect().adjusted(-kFitAllowance, -kFitAllowance, kFitAllowance, kFitAllowance);
    if (room.contains(w->geometry())) return;
    // Scrolled content moves beyond its viewport on purpose.
    if (parent->inherits("QAbstractScrollArea") ||
        parent->objectName() == QLatin1String("qt_scrollarea_viewport"))
        return;
    const QRect g = w->geometry();
    cut.push_back(std::string(w->metaObject()->className()) + " at " + std::to_string(g.x()) + "," +
                  std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" + std::to_string(g.height()) +
                  " lies outside its " + parent->metaObject()->className() + " of " +
                  std::to_string(parent->width()) + "x" + std::to_string(parent->height()));
}

// Where a label, check box or radio button draws its text, in its parent's
// coordinates (empty where it draws none).
inline QRect DrawnTextRect(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        const QString text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text)) return {};
        const int m = label->margin();
        const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0) |
                          (label->buddy() ? Qt::TextShowMnemonic : 0);
        return label->fontMetrics().boundingRect(room, flags, text).intersected(room).translated(w->pos());
    }
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button || button->text().isEmpty() ||
        (!qobject_cast<const QCheckBox*>(w) && !qobject_cast<const QRadioButton*>(w)))
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect contents = button->style()->subElementRect(
        qobject_cast<const QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
        &option, button);
    QRect text = contents;
    text.setWidth(std::min(contents.width(), MnemonicTextWidth(button, button->text())));
    return text.translated(w->pos());
}

// A text another control of the same parent lies over (or under): a field or
// list placed where a longer translation runs is the usual case. Only
// controls a user works (those that take focus) count; frames and group boxes
// are drawn around texts on purpose.
inline void CheckTextUncovered(const QWidget* w, std::vector<std::string>& cut) {
    const QWidget* parent = w->parentWidget();
    if (!parent || w->isWindow()) return;
    const QRect text =
        DrawnTextRect(w).adjusted(kFitAllowance, kFitAllowance, -kFitAllowance, -kFitAllowance);
    if (text.isEmpty()) return;
    for (const QObject* object : parent->children()) {
        const auto* other = qobject_cast<const QWidget*>(object);
        if (!other || other == w || other->isWindow() || !other->isVisibleTo(parent) ||
            other->focusPolicy() == Qt::NoFocus || !other->geometry().intersects(text))
            continue;
        const QString shown = qobject_cast<const QLabel*>(w)
                                  ? qobject_cast<const QLabel*>(w)->text()
                                  : qobject_cast<const QAbstractButton*>(w)->text();
        const QRect over = other->geometry().intersected(text);
        cut.push_back(DescribeCut(w, shown, text.width(), text.width() - over.width()) + ": " +
                      other->metaObject()->className() + " " + other->objectName().toStdString() +
                      " lies over its text");
    }
}

// A control that draws its text in a font too small to read.
inline void CheckReadableSize(const QWidget* w, std::vector<std::string>& cut) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (const auto* combo = qobject_cast<const QComboBox*>(w))
        text = combo->currentText();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        text = edit->text();
    else if (const auto* tabs = qobject_cast<const QTabBar*>(w))
        text = tabs->count() > 0 ? tabs->tabText(0) : QString();
    else if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QHeaderView*>(w))
        text = QStringLiteral("cells");
    if (text.isEmpty() || (qobject_cast<const QLabel*>(w) && Qt::mightBeRichText(text))) return;
    const int drawn = QFontMetrics(w->font()).capHeight();
    if (drawn < kReadableCapHeight)
        cut.push_back(std::string(w->metaObject()->className()) + " \"" + text.toStdString() +
                      "\" is drawn " + std::to_string(drawn) + " px high");
}

// popup, shown for window: a fault when it covers window's title bar or leaves
// the screen's free area (where it fits there).
inline void CheckPopupPlace(const QWidget* popup, const QWidget* window, std::vector<std::string>& cut) {
    const QRect frame = popup->frameGeometry();
    const std::string name = std::string(popup->metaObject()->className()) + " \"" +
                             popup->windowTitle().toStdString() + "\" at " + std::to_string(frame.x()) + "," +
                             std::to_string(frame.y()) + " " + std::to_string(frame.width()) + "x" +
                             std::to_string(frame.height());
    if (frame.intersects(ui::TitleBarBand(window->frameGeometry(), window->geometry())))
        cut.push_back(name + " covers the title bar of its window");
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    if (frame.width() <= free.width() && frame.height() <= free.height() && !free.contains(frame))
        cut.push_back(name + " leaves the screen");
}

// popup placed as a pop-up of window should be (CheckPopupPlace), and over
// none of window where the screen has room for it beside the window.
inline void CheckPopupBeside(const QWidget* popup, const QWidget* window, std::vector<std::string>& cut) {
    CheckPopupPlace(popup, window, cut);
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QSize size = popup->frameGeometry().size();
    const bool room =
        free.right() - frame.right() >= size.width() || frame.left() - free.left() >= size.width() ||
        free.bottom() - frame.bottom() >= size.height() || frame.top() - free.top() >= size.height();
    if (room && popup->frameGeometry().intersects(frame))
        cut.push_back(std::string(popup->metaObject()->className()) +
                      " covers its window where the screen has room beside it");
}

// The windows shown now that belong to window (made by a control inside it) and are not modal.
inline std::vector<const QWidget*> ShownPopups(const QWidget* window) {
    std::vector<const QWidget*> popups;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || top->isModal() || !top->parentWidget()) continue;
        if (top->parentWidget()->window() == window) popups.push_back(top);
    }
    return popups;
}

// Every fault under root (and of root itself, as a window wide enough for its caption).
inline std::vector<std::string> UnreadableParts(const QWidget* root) {
    std::vector<std::string> cut;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->isWindow()) continue;
        // Qt's own parts of a control (a spin box's edit, a scroll bar's arrows) are the control's business.
        if (w->objectName().startsWith(QLatin1String("qt_"))) continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) CheckLabelFits(label, cut);
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) CheckButtonFits(button, cut);
        if (const auto* group = qobject_cast<const QGroupBox*>(w)) CheckGroupFits(group, cut);
        if (const auto* combo = qobject_cast<const QComboBox*>(w)) CheckComboFits(combo, cut);
        if (const auto* header = qobject_cast<const QHeaderView*>(w)) CheckHeaderFits(header, cut);
        if (const auto* tabs = qobject_cast<const QTabBar*>(w)) CheckTabsFit(tabs, cut);
        CheckFieldHeight(w, cut);
        CheckInsideParent(w, cut);
        CheckReadableSize(w, cut);
        CheckTextUncovered(w, cut);
    }
    if (root->isWindow() && !root->windowTitle().isEmpty()) {
        QFont bold = root->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // The title bar also holds an icon and a close button.
        const QString shown = ui::ShownCaption(root->windowTitle());
        const int need = metrics.horizontalAdvance(shown) + 4 * metrics.height();
        if (need > root->width()) cut.push_back(DescribeCut(root, shown, need, root->width()));
        for (const QWidget* popup : ShownPopups(root))
            CheckPopupPlace(popup, root, cut);
    }
    return cut;
}

inline std::string FaultLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += "\n  " + line;
    return out;
}

// Saves what the window draws as build*/screenshots/<name>.png; the file, empty on failure.
inline std::string SaveWindowPicture(QWidget* window, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path out = TestBinDir().parent_path() / "screenshots";
    std::error_code ec;
    fs::create_directories(out, ec);
    const fs::path png = out / (name + ".png");
    return window->grab().save(QString::fromStdString(png.string()), "PNG") ? png.string() : std::string();
}

}  // namespace guitest
