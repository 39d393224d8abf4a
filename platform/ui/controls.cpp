/*
 * Provides Qt input widgets, a tab strip, a report list and helpers that give combo boxes, list
 * boxes and labels one common behaviour. The edits keep text written by the program apart from
 * text the user entered, so that values from a device are not corrected behind the user's back.
 * Tab changes that leave a page are led through SelectTab, where the leave check and the
 * notifications happen in a fixed order. The free functions have no objects of their own and keep
 * their state as dynamic properties on the widgets.
 */
#include "platform/ui/controls.h"

#include "platform/ui/text_fit.h"
#include "platform/ui/window.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace ui {

namespace {

constexpr char kSortedProperty[] = "corvexaSorted";
// A label's text as its window wrote it.
constexpr char kWrittenProperty[] = "corvexaWrittenText";

// "A && B" becomes "A & B"; a single mark is left as it is.
QString WithoutMnemonicMarks(const QString& text) {
    return QString(text).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

bool IsSorted(const QWidget* w) {
    return w->property(kSortedProperty).toBool();
}

// Leading decimal integer after blanks, with an optional sign; 0 when there is none.
long long LeadingInteger(const QString& text) {
    // "  -12ab" gives -12, while "ab12" gives 0.
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    // A plus sign is consumed as well but leaves negative false.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // Once another digit could overflow, further digits are skipped. The value is then still
        // far beyond the range of int, so NumberEdit::Correct clamps it to the right end.
        if (value < LLONG_MAX / 10) value = value * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    return negative ? -value : value;
}

// Goes past equal rows, so a new row lands behind its equals: "b" added to "a", "B", "c" gets
// position 2. The rows must already be in order, as the search stops at the first greater one.
template <class Rows>
int SortedPosition(const Rows& rows, int count, const QString& text) {
    int pos = 0;
    while (pos < count && QString::compare(rows(pos), text, Qt::CaseInsensitive) <= 0)
        ++pos;
    return pos;
}

}  // namespace

// ---- FilterEdit ----

FilterEdit::FilterEdit(QWidget* parent) : QLineEdit(parent) {}

QString FilterEdit::Accepted(const QString& typed) const {
    if (!refuse_) return typed;
    QString kept;
    // Works on whole code points, so a character stored as a surrogate pair is judged once and not
    // torn apart.
    for (char32_t code : typed.toUcs4())
        if (!refuse_(code)) kept += QString::fromUcs4(&code, 1);
    return kept;
}

void FilterEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Editing and command keys (Backspace, Return, Tab) carry control characters: never filtered.
    const bool control = !typed.isEmpty() && typed.at(0).category() == QChar::Other_Control;
    if (typed.isEmpty() || control || !refuse_) return QLineEdit::keyPressEvent(event);
    const QString kept = Accepted(typed);
    // Text that passes unchanged takes QLineEdit's normal path; the code below handles just the
    // case where something was refused.
    if (kept == typed) return QLineEdit::keyPressEvent(event);
    // insert replaces the selection, so it is skipped when nothing is left: a refused key must not
    // delete selected text.
    if (!kept.isEmpty()) insert(kept);
    // Accepted although refused, or the key would travel on to the parent widget.
    event->accept();
}

void FilterEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Text still being composed is not filtered; the filter applies when the input method commits
    // it.
    if (!refuse_ || event->commitString().isEmpty()) return QLineEdit::inputMethodEvent(event);
    // The event is rebuilt with its preedit text, attributes and replacement range, so that just
    // the committed text differs.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(Accepted(event->commitString()), event->replacementStart(),
                             event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

// ---- NumberEdit ----

namespace {

constexpr const char* kProgramText = "corvexaProgramText";
constexpr const char* kUserRewrite = "corvexaUserRewrite";

}  // namespace

// Remembers the last text set by code in a property of the edit. A valid property means the edit
// is already watched, so a second call does not connect twice.
void WatchProgramText(QLineEdit* edit) {
    if (edit->property(kProgramText).isValid()) return;
    edit->setProperty(kProgramText, edit->text());
    // A text set by code leaves the edit unmodified; what the user typed, pasted or dropped does not.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        // setText clears the modified flag, so the rewrite in SetUserText would look like a
        // program write; the second property rules that out.
        if (!edit->isModified() && !edit->property(kUserRewrite).toBool())
            edit->setProperty(kProgramText, edit->text());
    });
}

// Also true when the user edited the text and came back to what the program wrote. A modified edit
// that is not watched counts as the user's.
bool ShowsProgramText(const QLineEdit* edit) {
    if (!edit->isModified()) return true;
    const QVariant set = edit->property(kProgramText);
    return set.isValid() && edit->text() == set.toString();
}

// Writes text on the user's behalf. The flag must be up during setText, because textChanged fires
// inside it, and setModified must follow, because setText clears the modified state.
void SetUserText(QLineEdit* edit, const QString& text) {
    edit->setProperty(kUserRewrite, true);
    edit->setText(text);
    edit->setProperty(kUserRewrite, false);
    edit->setModified(true);
}

NumberEdit::NumberEdit(QWidget* parent) : FilterEdit(parent) {
    WatchProgramText(this);
}

void NumberEdit::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // A new range applies to the present text at once. The corrected number is set by code and so
    // counts as program text.
    Correct();
}

// With a range of 1 to 100, an empty text reads as 0 and becomes "1", and "250" becomes "100". A
// value inside the range leaves the text untouched, spelling included.
void NumberEdit::Correct() {
    const long long value = LeadingInteger(text());
    if (value < minimum_) setText(QString::number(minimum_));
    if (value > maximum_) setText(QString::number(maximum_));
}

void NumberEdit::focusOutEvent(QFocusEvent* event) {
    // Only a text the user left other than the program's is corrected: a device's "05000" or "99999"
    // with a digit typed and deleted stays as the device wrote it.
    if (isModified() && !ShowsProgramText(this)) Correct();
    FilterEdit::focusOutEvent(event);
    // Sent after the correction, so a receiver that reads the text sees the final value.
    emit Notified(kKillFocus);
}

// ---- IpAddressCtrl ----

IpAddressCtrl::IpAddressCtrl(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Limits a field to three digits but not to 255; FieldEdited does that.
    const QRegularExpression digits(QStringLiteral("[0-9]{0,3}"));
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            row->addWidget(dot);
        }
        auto* field = new QLineEdit(this);
        field->setValidator(new QRegularExpressionValidator(digits, field));
        field->setAlignment(Qt::AlignCenter);
        field->setFrame(false);
        field->installEventFilter(this);
        // textEdited fires for the user's edits alone, so setting an address by code does not move
        // the focus. textChanged fires for both, which is why silent_ is needed.
        connect(field, &QLineEdit::textEdited, this, [this, i] { FieldEdited(i); });
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!silent_) emit Notified(kChange);
        });
        row->addWidget(field, 1);
        fields_[i] = field;
    }
    // Focus given to the control as a whole lands in the first field.
    setFocusProxy(fields_[0]);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void IpAddressCtrl::FieldEdited(int index) {
    QLineEdit* field = fields_[index];
    // "300" becomes "255". setText does not emit textEdited, so this does not call itself again.
    if (field->text().toInt() > 255) field->setText(QStringLiteral("255"));
    // Three digits fill a field, so typing goes on in the next one, whose old content is selected
    // to be overwritten.
    if (field->text().size() == 3 && index < 3) {
        fields_[index + 1]->setFocus();
        fields_[index + 1]->selectAll();
    }
}

bool IpAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    for (int i = 0; i < 4; ++i) {
        if (watched != fields_[i]) continue;
        const bool next = key->key() == Qt::Key_Period || key->key() == Qt::Key_Space;
        if (next && i < 3) {
            // The key is swallowed even when the field is empty. After "192" the focus has already
            // moved on, so a period typed out of habit finds an empty field and must not skip it.
            if (!fields_[i]->text().isEmpty()) {
                fields_[i + 1]->setFocus();
                fields_[i + 1]->selectAll();
            }
            return true;
        }
        // Backspace with nothing left to delete moves to the end of the previous field without
        // deleting there.
        if (key->key() == Qt::Key_Backspace && i > 0 && fields_[i]->cursorPosition() == 0 &&
            !fields_[i]->hasSelectedText()) {
            fields_[i - 1]->setFocus();
            fields_[i - 1]->end(false);
            return true;
        }
    }
    return false;
}

void IpAddressCtrl::SetAddress(std::uint32_t address) {
    // Holds back the notification of the single fields, so that listeners get one, sent when the
    // whole address is in place.
    silent_ = true;
    // The highest byte goes first: 0xC0A80101 shows as 192.168.1.1.
    for (int i = 0; i < 4; ++i)
        fields_[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
    silent_ = false;
    emit Notified(kChange);
}

// Returns the number of filled fields, which tells a blank control from 0.0.0.0. Empty fields
// count as zero: 10, two blanks and 1 give 0x0A000001 and a result of 2.
int IpAddressCtrl::GetAddress(std::uint32_t* address) const {
    std::uint32_t value = 0;
    int filled = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<std::uint32_t>(fields_[i]->text().toInt() & 0xFF);
        if (!fields_[i]->text().isEmpty()) ++filled;
    }
    if (address) *address = value;
    return filled;
}

void IpAddressCtrl::ClearAddress() {
    silent_ = true;
    for (QLineEdit* field : fields_)
        field->clear();
    silent_ = false;
    emit Notified(kChange);
}

bool IpAddressCtrl::IsBlank() const {
    return GetAddress(nullptr) == 0;
}

QString IpAddressCtrl::Text() const {
    std::uint32_t value = 0;
    GetAddress(&value);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg(value & 0xFF);
}

bool IpAddressCtrl::ParseDotted(const QString& dotted, std::uint32_t* address) {
    const QStringList parts = dotted.split(u'.');
    if (parts.size() != 4) return false;
    std::uint32_t value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const int field = part.toInt(&ok);
        if (!ok || part.size() > 3 || field < 0 || field > 255) return false;
        value = (value << 8) | static_cast<std::uint32_t>(field);
    }
    if (address) *address = value;
    return true;
}

bool IpAddressCtrl::SetText(const QString& dotted) {
    std::uint32_t value = 0;
    // A text that does not parse leaves the fields as they were.
    if (!ParseDotted(dotted, &value)) return false;
    SetAddress(value);
    return true;
}

// ---- TabCtrl ----

TabCtrl::TabCtrl(QWidget* parent) : QTabBar(parent) {
    // A click on a tab puts the focus on the row, so that the arrow keys then move along it (through
    // CurrentChanged, as every change does); by default only the Tab key would.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QTabBar::currentChanged, this, &TabCtrl::CurrentChanged);
    AddSwitchKeys();
}

namespace {

// Ctrl+Tab, Ctrl+PageDown and back switch the tabs of the window the key is
// pressed in, wherever its focus is (the tree, Save, the tab row, a page): the
// strip that holds the focus in its pages, else the window's outermost one.
class TabSwitchKeys final : public QObject {
public:
    using QObject::QObject;

    static int Delta(const QKeyEvent& key) {
        // Other modifier bits, such as the keypad's, are masked out so that they do not spoil the
        // comparison.
        const Qt::KeyboardModifiers mods =
            key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
        if (mods == Qt::ControlModifier && (key.key() == Qt::Key_Tab || key.key() == Qt::Key_PageDown))
            return 1;
        if (mods == Qt::ControlModifier && key.key() == Qt::Key_PageUp) return -1;
        // Qt normally reports Shift+Tab as Backtab; plain Tab with Shift held is accepted as well.
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier) &&
            (key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Tab))
            return -1;
        return 0;
    }

    static TabCtrl* StripFor(QWidget* focus) {
        TabCtrl* outermost = nullptr;
        int outermostDepth = INT_MAX;
        TabCtrl* holding = nullptr;
        int holdingDepth = -1;
        for (TabCtrl* tabs : focus->window()->findChildren<TabCtrl*>()) {
            // Passes over strips the user cannot switch, and those that belong to another window
            // nested under this one.
            if (!tabs->isVisible() || !tabs->isEnabled() || tabs->count() < 2 ||
                tabs->window() != focus->window())
                continue;
            // Depth counts the steps up to the window, so with nested strips the greatest depth is
            // the innermost one.
            int depth = 0;
            for (const QWidget* w = tabs; w && !w->isWindow(); w = w->parentWidget())
                ++depth;
            // The strip's parent stands for the area of its pages, since these are not children of
            // the strip itself.
            const QWidget* area = tabs->parentWidget() ? tabs->parentWidget() : tabs;
            if ((area == focus || area->isAncestorOf(focus)) && depth > holdingDepth) {
                holding = tabs;
                holdingDepth = depth;
            }
            if (depth < outermostDepth) {
                outermost = tabs;
                outermostDepth = depth;
            }
        }
        return holding ? holding : outermost;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        // A filter on the application sees the events of other objects too. Key presses sent to a
        // QWindow come by first and pass on here.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isVisible()) return false;
        const int delta = Delta(*static_cast<QKeyEvent*>(event));
        if (delta == 0) return false;
        TabCtrl* tabs = StripFor(widget);
        if (!tabs) return false;
        tabs->Step(delta);
        // The key is consumed once a strip is found, even if the leave check then keeps the old
        // tab.
        return true;
    }
};

}  // namespace

void TabCtrl::AddSwitchKeys() {
    // One filter for the whole module, made with the first strip. A plug-in carries its own copy of
    // this layer and may be unloaded while the application lives on: the filter goes with the module,
    // or the application would call into code that is no longer there.
    struct ModuleFilter {
        // The filter is also a child of the application. If the application goes first, the
        // QPointer becomes null and the delete below does nothing.
        QPointer<TabSwitchKeys> keys;
        ~ModuleFilter() { delete keys.data(); }
    };
    static ModuleFilter filter;
    if (!filter.keys && QCoreApplication::instance()) {
        filter.keys = new TabSwitchKeys(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter.keys);
    }
}

// The next enabled tab that way, round the end.
void TabCtrl::Step(int delta) {
    if (count() < 2) return;
    int index = currentIndex();
    for (int tries = 0; tries < count(); ++tries) {
        // Adding count() keeps the remainder from going negative: from tab 0 of 3, a step of -1
        // gives 2. With no other usable tab the loop comes back to the start, which SelectTab
        // refuses as the current one.
        index = (index + delta + count()) % count();
        if (isTabEnabled(index) && isTabVisible(index)) break;
    }
    SelectTab(index);
}

void TabCtrl::tabLayoutChange() {
    // Runs first, because the base class places the arrows that are then adjusted.
    QTabBar::tabLayoutChange();
    // The strip may also cover its pages' area, and Qt makes the scroll arrows as tall as the strip: they
    // belong at the right end of the tab row, above the page.
    const int row = count() > 0 ? tabRect(0).height() : 0;
    if (row <= 0) return;
    for (QToolButton* arrow : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        QRect g = arrow->geometry();
        // Arrows that already fit are left alone, which avoids needless geometry changes.
        if (g.y() == 0 && g.height() == row) continue;
        g.setTop(0);
        g.setHeight(row);
        arrow->setGeometry(g);
        arrow->raise();
    }
}

void TabCtrl::paintEvent(QPaintEvent* event) {
    QTabBar::paintEvent(event);
    // A tab that the scroll arrows or the strip's left edge cut would show part of its title ("Tampe"):
    // it is left out until the arrows bring it in whole.
    int arrows = width();
    for (const QToolButton* arrow : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (arrow->isVisible()) arrows = std::min(arrows, arrow->x());
    // No arrow is visible, so the tabs fit and nothing is cut.
    if (arrows == width()) return;
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        // With the first arrow at 200, a tab from 180 to 240 is painted over from 180 to 199.
        if (r.left() < arrows && r.right() >= arrows)
            painter.fillRect(QRect(r.left(), 0, arrows - r.left(), height()), palette().window());
        if (r.left() < 0 && r.right() >= 0)
            painter.fillRect(QRect(0, 0, std::min(r.right() + 1, arrows), height()), palette().window());
    }
}

// The one path for leaving a page: the check first, then kSelChanging with the old tab still
// current, then the change, then kSelChange. False means that the current tab was not changed
// here.
bool TabCtrl::SelectTab(int index) {
    if (index < 0 || index >= count() || index == currentIndex() || !isTabEnabled(index)) return false;
    if (leaveCheck_) {
        // The check may ask the user and wait on a device: the strip may have changed meanwhile.
        const QPointer<TabCtrl> self(this);
        if (!leaveCheck_() || !self || index >= count() || index == currentIndex() || !isTabEnabled(index))
            return false;
    }
    emit Notified(kSelChanging);
    // setCurrentIndex emits currentChanged, and this flag keeps CurrentChanged from treating the
    // change as a new request.
    selecting_ = true;
    setCurrentIndex(index);
    selecting_ = false;
    // Updated before the notification, so that a listener switching tabs again starts from the
    // right page.
    shown_ = currentIndex();
    emit Notified(kSelChange);
    return true;
}

void TabCtrl::CurrentChanged(int index) {
    if (selecting_) return;
    // Qt has already moved currentIndex by now; shown_ is the remaining record of the page being
    // left.
    const int from = shown_;
    shown_ = index;
    // A strip that gains its first tab or loses its last has no page to leave:
    // its owner shows the first page itself.
    if (from < 0 || index < 0 || from >= count()) return;
    // QTabBar changed the tab on its own (press, keys, wheel, setCurrentIndex):
    // put the leaving tab back for a moment so that the change takes the one
    // path and the leaving page still sees itself current.
    {
        // Without the blocker, putting the old tab back would emit currentChanged and enter this
        // method again.
        const QSignalBlocker quiet(this);
        setCurrentIndex(from);
    }
    shown_ = from;
    // If the leave check refuses, the old tab simply stays, since it has just been restored.
    SelectTab(index);
}

// ---- ReportList ----

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A QTreeWidget starts with one column; this list starts with none, and InsertColumn adds
    // them.
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

int ReportList::InsertColumn(int column, const QString& title, int width, Qt::Alignment align) {
    const int count = columnCount();
    if (column < 0 || column > count) column = count;
    // QTreeWidget has no column insert: shift the texts of the columns behind it.
    setColumnCount(count + 1);
    QTreeWidgetItem* head = headerItem();
    // Goes from right to left so that no column is overwritten before it is copied. Inserting at 1
    // into A, B moves B to 2 and then frees 1. Row data and check marks do not move: they stay in
    // column 0, where the accessors look for them.
    for (int c = count; c > column; --c) {
        head->setText(c, head->text(c - 1));
        head->setTextAlignment(c, Qt::Alignment(head->textAlignment(c - 1)));
        setColumnWidth(c, columnWidth(c - 1));
        for (int r = 0; r < topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = topLevelItem(r);
            item->setText(c, item->text(c - 1));
            item->setTextAlignment(c, Qt::Alignment(item->textAlignment(c - 1)));
        }
    }
    head->setText(column, title);
    head->setTextAlignment(column, align | Qt::AlignVCenter);
    for (int r = 0; r < topLevelItemCount(); ++r) {
        topLevelItem(r)->setText(column, QString());
        topLevelItem(r)->setTextAlignment(column, align | Qt::AlignVCenter);
    }
    setColumnWidth(column, width);
    FitSectionsToTitles(header());
    return column;
}

int ReportList::InsertItem(int row, const QString& text) {
    // A row out of range appends; the returned number tells where the item went.
    if (row < 0 || row > topLevelItemCount()) row = topLevelItemCount();
    auto* item = new QTreeWidgetItem;
    item->setData(0, Qt::UserRole, QVariant::fromValue<qint64>(0));
    // Cells do not take over the header's alignment by themselves, so it is copied to each new
    // row.
    for (int c = 0; c < columnCount(); ++c)
        item->setTextAlignment(c, Qt::Alignment(headerItem()->textAlignment(c)));
    item->setText(0, text);
    insertTopLevelItem(row, item);
    return row;
}

bool ReportList::SetItemText(int row, int column, const QString& text) {
    QTreeWidgetItem* item = Row(row);
    if (!item || column < 0 || column >= columnCount()) return false;
    item->setText(column, text);
    return true;
}

QString ReportList::GetItemText(int row, int column) const {
    QTreeWidgetItem* item = Row(row);
    return item && column >= 0 && column < columnCount() ? item->text(column) : QString();
}

bool ReportList::SetItemData(int row, std::int64_t data) {
    QTreeWidgetItem* item = Row(row);
    if (!item) return false;
    item->setData(0, Qt::UserRole, QVariant::fromValue<qint64>(data));
    return true;
}

std::int64_t ReportList::GetItemData(int row) const {
    QTreeWidgetItem* item = Row(row);
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

bool ReportList::DeleteItem(int row) {
    QTreeWidgetItem* item = Row(row);
    // Deleting a QTreeWidgetItem also takes it out of its tree, and the rows below move up. For a
    // missing row the pointer is null and nothing happens.
    delete item;
    return item != nullptr;
}

// Rows come in ascending order, so a caller that deletes them should go from the last to the
// first.
std::vector<int> ReportList::GetSelectedRows() const {
    std::vector<int> rows;
    for (int r = 0; r < topLevelItemCount(); ++r)
        if (topLevelItem(r)->isSelected()) rows.push_back(r);
    return rows;
}

void ReportList::SelectRow(int row, bool select) {
    if (QTreeWidgetItem* item = Row(row)) item->setSelected(select);
}

bool ReportList::SetCheck(int row, bool checked) {
    QTreeWidgetItem* item = Row(row);
    if (!item) return false;
    // Setting a state is what makes the check box appear; a row that was not given one shows none
    // and reads as unchecked.
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

bool ReportList::GetCheck(int row) const {
    QTreeWidgetItem* item = Row(row);
    return item && item->checkState(0) == Qt::Checked;
}

void ReportList::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(pos);
    // Recorded before the base class handles the press, because its signals may run handlers that
    // ask for the hit cell. A press on empty space gives -1 for both.
    hitRow_ = item ? indexOfTopLevelItem(item) : -1;
    hitColumn_ = item ? columnAt(pos.x()) : -1;
    QTreeWidget::mousePressEvent(event);
}

// ---- row helpers ----

void SetSorted(QWidget* comboOrList, bool sorted) {
    // Marks the widget for AddString. Rows already present are not sorted, and InsertString
    // ignores the mark.
    comboOrList->setProperty(kSortedProperty, sorted);
}

int AddString(QComboBox* combo, const QString& text, std::int64_t data) {
    int pos = combo->count();
    if (IsSorted(combo))
        pos = SortedPosition([combo](int i) { return combo->itemText(i); }, combo->count(), text);
    return InsertString(combo, pos, text, data);
}

int InsertString(QComboBox* combo, int index, const QString& text, std::int64_t data) {
    if (index < 0 || index > combo->count()) index = combo->count();
    // Inserting a row can shift or set the current index, and listeners should not take that for a
    // choice by the user.
    const QSignalBlocker quiet(combo);
    const int current = combo->currentIndex();
    combo->insertItem(index, text, QVariant::fromValue<qint64>(data));
    // Qt selects the first row inserted into an empty drop-down list; a new list has no selection.
    if (current < 0 && !combo->isEditable()) combo->setCurrentIndex(-1);
    FitRowInserted(combo, index);
    return index;
}

bool SetItemData(QComboBox* combo, int index, std::int64_t data) {
    if (index < 0 || index >= combo->count()) return false;
    combo->setItemData(index, QVariant::fromValue<qint64>(data));
    return true;
}

std::int64_t GetItemData(const QComboBox* combo, int index) {
    // -1 stands for a missing row here, whereas ReportList::GetItemData answers 0.
    if (index < 0 || index >= combo->count()) return -1;
    return combo->itemData(index).toLongLong();
}

int FindStringExact(const QComboBox* combo, int start, const QString& text) {
    const int n = combo->count();
    for (int k = 1; k <= n; ++k) {
        // The search begins behind start, wraps round and ends with start itself: with three rows
        // and start 1 the order is 2, 0, 1. A negative start begins at row 0, and an empty list
        // never reaches the division.
        const int i = ((start < 0 ? -1 : start) + k) % n;
        if (QString::compare(combo->itemText(i), text, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

void SetCurSel(QComboBox* combo, int index) {
    // An index past the end clears the selection, as -1 does.
    if (index >= combo->count()) index = -1;
    combo->setCurrentIndex(index);
}

int GetCurSel(const QComboBox* combo) {
    return combo->currentIndex();
}

int AddString(QListWidget* list, const QString& text, std::int64_t data) {
    int pos = list->count();
    if (IsSorted(list))
        pos = SortedPosition([list](int i) { return list->item(i)->text(); }, list->count(), text);
    return InsertString(list, pos, text, data);
}

int InsertString(QListWidget* list, int index, const QString& text, std::int64_t data) {
    if (index < 0 || index > list->count()) index = list->count();
    // Created without a parent list, since passing the list would append the item at once.
    // insertItem then hands it over to the list.
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, QVariant::fromValue<qint64>(data));
    list->insertItem(index, item);
    return index;
}

bool SetItemData(QListWidget* list, int index, std::int64_t data) {
    // item() returns null for a row out of range, so no separate check is needed.
    QListWidgetItem* item = list->item(index);
    if (!item) return false;
    item->setData(Qt::UserRole, QVariant::fromValue<qint64>(data));
    return true;
}

std::int64_t GetItemData(const QListWidget* list, int index) {
    QListWidgetItem* item = list->item(index);
    return item ? item->data(Qt::UserRole).toLongLong() : -1;
}

int FindStringExact(const QListWidget* list, int start, const QString& text) {
    const int n = list->count();
    for (int k = 1; k <= n; ++k) {
        // Same order as for the combo box: from the row behind start, round the end, with start
        // last.
        const int i = ((start < 0 ? -1 : start) + k) % n;
        if (QString::compare(list->item(i)->text(), text, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

void SetCurSel(QListWidget* list, int index) {
    // Selecting by code is silent here, unlike in the combo box version, which lets the signals
    // through.
    const QSignalBlocker quiet(list);
    if (index < 0 || index >= list->count()) {
        list->setCurrentRow(-1);
        // Having no current row does not by itself deselect rows, so the selection is cleared
        // separately.
        list->clearSelection();
        return;
    }
    list->setCurrentRow(index);
}

int GetCurSel(const QListWidget* list) {
    return list->currentRow();
}

void SetStaticText(QLabel* label, const QString& text) {
    if (!label) return;
    // With a buddy, QLabel itself shows "&&" as one mark; without one it would show both. Just
    // that second case needs the text reduced and the original kept.
    if (label->buddy() || !text.contains(QStringLiteral("&&"))) {
        // Drops the original of an earlier text, which no longer belongs to this label.
        label->setProperty(kWrittenProperty, QVariant());
        label->setText(text);
        return;
    }
    label->setProperty(kWrittenProperty, text);
    label->setText(WithoutMnemonicMarks(text));
}

QString StaticText(const QLabel* label) {
    if (!label) return QString();
    // The stored original counts only while its reduced form still matches what the label shows.
    const QVariant written = label->property(kWrittenProperty);
    // Text set past SetStaticText is taken as it shows.
    if (written.isValid() && WithoutMnemonicMarks(written.toString()) == label->text())
        return written.toString();
    return label->text();
}

// For a font 16 pixels high the result is 20. Other kinds of control give 0, so the caller can
// tell that no field height applies.
int FieldHeight(const QWidget* control) {
    const bool field = qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control) ||
                       qobject_cast<const QAbstractSpinBox*>(control) ||
                       qobject_cast<const IpAddressCtrl*>(control);
    // A line of the font inside a two-pixel frame on each side.
    return field ? control->fontMetrics().height() + 4 : 0;
}

}  // namespace ui
