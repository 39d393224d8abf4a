/*
 * Turns a dialog template into a window with live controls and runs it, either modally or as a
 * modeless window or child page. DoModal and Create both call Build first, which discards what an
 * earlier Build made, then OnInitDialog, then fit the texts, and place and show the window unless
 * it is a child page or has already ended. Build sends each control spec through MakeControl, at
 * its mapped rectangle or in rows from BuildLayout. EndDialog and DestroyWindow finish the dialog
 * through the shared ended_, result_ and loop_, and a running DoModal returns once its loop exits.
 * Mouse presses and keys pass the dialog's PreTranslate hooks before the usual handling.
 */
#include "platform/ui/dialog.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/popup_place.h"

#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "platform/ui/text_fit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

namespace {

// A child page is a plain widget inside its parent. Other dialogs get a title bar with system menu
// and close button, and no minimize or maximize button is asked for.
Qt::WindowFlags FlagsFor(const DialogTemplate& tpl) {
    if (tpl.style & kChildDialog) return Qt::Widget;
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

// Controls that a static in front of them labels, in a laid-out dialog.
bool IsField(Ctl kind) {
    switch (kind) {
        case Ctl::Edit:
        case Ctl::FilterEdit:
        case Ctl::NumberEdit:
        case Ctl::Combo:
        case Ctl::IpAddress:
        case Ctl::Progress:
        case Ctl::Slider:
        case Ctl::Custom:
            return true;
        default:
            return false;
    }
}

// True means the character is dropped: 'a' and '-' give true, '7' gives false. Codes below 0x20
// pass, so control characters are not refused.
bool OnlyDigitsRefused(char32_t code) {
    return code >= 0x20 && (code < U'0' || code > U'9');
}

}  // namespace

// Watches the dialog and every window inside it, and hands their mouse button
// presses and releases to PreTranslateMouse first. A window is watched once it
// is polished (before it is first shown, so before any click can reach it),
// when the filters its own class installs are in place: the one installed last
// runs first, so a scroll area's viewport filter cannot take a press unseen.
class DialogMouseWatch : public QObject {
public:
    explicit DialogMouseWatch(Dialog* dialog) : dialog_(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        TakeOverEvent(event);
        switch (event->type()) {
            // Qt sends this to the parent when a child is polished, so controls made long after
            // the dialog are picked up too.
            case QEvent::ChildPolished:
                Watch(static_cast<QChildEvent*>(event)->child());
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease: {
                auto* target = static_cast<QWidget*>(watched);
                auto* mouse = static_cast<QMouseEvent*>(event);
                // isAncestorOf stops at window borders, so a press in a separate popup window,
                // such as a combo box's open list, is not handed on either.
                if (target != dialog_ && !dialog_->isAncestorOf(target)) return false;  // moved elsewhere
                // Passed on by a child that ignored it: the child's turn was the one that counted.
                if (target->childAt(mouse->position().toPoint())) return false;
                return dialog_->PreTranslateMouse(target, mouse);
            }
            default:
                return false;
        }
    }

private:
    // Takes in the child's whole subtree, as its inner widgets may have been polished before the
    // child came into the dialog. Installing the filter again is harmless: Qt keeps one entry and
    // moves it to the front.
    void Watch(QObject* child) {
        if (!child->isWidgetType()) return;
        child->installEventFilter(this);
        for (QWidget* inside : child->findChildren<QWidget*>())
            inside->installEventFilter(this);
    }

    // The dialog owns this object through mouseWatch_, so the plain pointer needs no null check.
    Dialog* dialog_;
};

// The base class is initialized first, so FlagsFor reads tpl before it is moved into tpl_. No
// control exists until Build runs.
Dialog::Dialog(DialogTemplate tpl, QWidget* parent)
    : Wnd(parent, FlagsFor(tpl)),
      tpl_(std::move(tpl)),
      mouseWatch_(std::make_unique<DialogMouseWatch>(this)) {
    // With several kDefault buttons the last one wins; with none, defaultId_ keeps its initial
    // value.
    for (const ControlSpec& spec : tpl_.controls)
        if (spec.kind == Ctl::Button && (spec.style & kDefault)) defaultId_ = spec.id;
}

// A dialog deleted while DoModal is running must end that loop, or DoModal would never return.
// DoModal then sees its guard cleared and touches no member.
Dialog::~Dialog() {
    if (loop_) loop_->exit();
}

namespace {

// The font's average letter width and its height. Shaping the alphabet costs
// more than making a control, and a window maps every control with one font:
// the last font's units are kept (only the GUI thread makes windows).
std::pair<double, double> DialogBaseUnits(const QFont& font) {
    static QString lastFont;  // a key, as a QFont kept past the application's end would outlive its fonts
    static std::pair<double, double> lastUnits{0, 0};
    const QString key = font.key();
    // A height of 0 marks the cache as not yet filled.
    if (lastUnits.second > 0 && key == lastFont) return lastUnits;
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    lastFont = key;
    // The 52 letters' width over 26 is twice the average, so adding 1 and halving rounds it: a
    // width of 390 gives 15, then 16 / 2 = 8, for an average of 7.5.
    lastUnits = {static_cast<double>((letters / 26 + 1) / 2), static_cast<double>(metrics.height())};
    return lastUnits;
}

}  // namespace

// Converts template units to pixels: a horizontal unit is a quarter of the average letter width, a
// vertical one an eighth of the font height. With base units 7 and 16, the rectangle (10, 10, 50,
// 14) becomes (18, 20, 88, 28). The result follows the dialog's current font, so a font set after
// Build does not move controls already made.
QRect Dialog::MapDialogRect(const DlgRect& rect) const {
    // Plain variables, not a structured binding: clang 14 does not let the lambdas below capture one.
    const auto units = DialogBaseUnits(font());
    const double baseX = units.first;
    const double baseY = units.second;
    auto x = [&](int v) { return static_cast<int>(std::lround(v * baseX / 4)); };
    auto y = [&](int v) { return static_cast<int>(std::lround(v * baseY / 8)); };
    return QRect(x(rect.x), y(rect.y), x(rect.cx), y(rect.cy));
}

// Makes one control, applies its styles and registers it in made_ and under its id. A null
// rectangle means a layout will place it. Returns null only when a Custom spec yields no widget.
QWidget* Dialog::MakeControl(const ControlSpec& spec, QWidget* parent) {
    const bool positioned = !spec.rect.IsNull();
    QWidget* w = nullptr;
    switch (spec.kind) {
        case Ctl::Static: {
            auto* label = new QLabel(parent);
            label->setTextFormat(Qt::PlainText);
            SetStaticText(label, spec.text);
            // A positioned label wraps within its rectangle from the top; one in a row stays on a
            // single line, centred in height. If both kCenter and kRight are set, kRight wins.
            label->setWordWrap(positioned);
            Qt::Alignment align = Qt::AlignLeft;
            if (spec.style & kCenter) align = Qt::AlignHCenter;
            if (spec.style & kRight) align = Qt::AlignRight;
            label->setAlignment(align | (positioned ? Qt::AlignTop : Qt::AlignVCenter));
            w = label;
            break;
        }
        case Ctl::Picture: {
            auto* picture = new QLabel(parent);
            // Text starting with ":/" is a resource path. Without it the picture is a frame: a
            // rectangle at most one unit high gives a horizontal line, one at most one unit wide a
            // vertical line, anything else a sunken panel.
            if (spec.text.startsWith(QLatin1String(":/"))) {
                const QRect r = MapDialogRect(spec.rect);
                picture->setPixmap(LoadPixmap(spec.text, positioned && !r.isEmpty() ? r.size() : QSize()));
            } else if (positioned && spec.rect.cy <= 1) {
                picture->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            } else if (positioned && spec.rect.cx <= 1) {
                picture->setFrameStyle(QFrame::VLine | QFrame::Sunken);
            } else {
                picture->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            }
            w = picture;
            break;
        }
        case Ctl::Edit:
        case Ctl::FilterEdit:
            // A multiline edit is a QPlainTextEdit and leaves the switch here, so kPassword and
            // kNumber have no effect on it.
            if (spec.style & kMultiline) {
                auto* text = new QPlainTextEdit(spec.text, parent);
                text->setReadOnly(spec.style & kReadOnly);
                w = text;
                break;
            }
            [[fallthrough]];
        case Ctl::NumberEdit: {
            FilterEdit* edit = spec.kind == Ctl::NumberEdit ? new NumberEdit(parent) : new FilterEdit(parent);
            edit->setText(spec.text);
            if (spec.style & kPassword) edit->setEchoMode(QLineEdit::Password);
            edit->setReadOnly(spec.style & kReadOnly);
            if (spec.style & kNumber) edit->SetFilter(OnlyDigitsRefused);
            w = edit;
            break;
        }
        case Ctl::Button: {
            auto* button = new QPushButton(spec.text, parent);
            // A focused button that is not the default one then passes Enter on, and keyPressEvent
            // below decides what it does.
            button->setAutoDefault(false);
            button->setDefault(spec.style & kDefault);
            w = button;
            break;
        }
        case Ctl::Check:
            w = new QCheckBox(spec.text, parent);
            break;
        case Ctl::Radio: {
            auto* radio = new QRadioButton(spec.text, parent);
            // A run of consecutive radios shares one group; any other control between them, or
            // kGroup, starts a new one. For radios A and B, an edit, then radio C, choosing C
            // leaves the choice between A and B alone.
            if (!radioGroup_ || !lastWasRadio_ || (spec.style & kGroup)) {
                radioGroup_ = new QButtonGroup(this);
                radioGroups_.push_back(radioGroup_);
            }
            radioGroup_->addButton(radio);
            w = radio;
            break;
        }
        case Ctl::Combo: {
            auto* combo = new QComboBox(parent);
            combo->setEditable(spec.style & kEditable);
            combo->setInsertPolicy(QComboBox::NoInsert);
            SetSorted(combo, spec.style & kSorted);
            if (combo->isEditable()) combo->setEditText(spec.text);
            w = combo;
            break;
        }
        case Ctl::List: {
            auto* list = new QListWidget(parent);
            SetSorted(list, spec.style & kSorted);
            w = list;
            break;
        }
        case Ctl::Report: {
            auto* report = new ReportList(parent);
            if (spec.style & kNoHeader) report->header()->hide();
            w = report;
            break;
        }
        case Ctl::Tree: {
            auto* tree = new QTreeWidget(parent);
            tree->setHeaderHidden(true);
            w = tree;
            break;
        }
        case Ctl::Tab:
            w = new TabCtrl(parent);
            break;
        case Ctl::Group: {
            auto* group = new QGroupBox(spec.text, parent);
            // Positioned controls are siblings lying over the frame, so it must let clicks
            // through. In a layout the controls are children of the box, and this attribute would
            // cut them off from the mouse as well.
            if (positioned) group->setAttribute(Qt::WA_TransparentForMouseEvents);
            w = group;
            break;
        }
        case Ctl::IpAddress:
            w = new IpAddressCtrl(parent);
            break;
        case Ctl::Progress: {
            auto* progress = new QProgressBar(parent);
            progress->setRange(0, 100);
            progress->setValue(0);
            progress->setTextVisible(false);
            w = progress;
            break;
        }
        case Ctl::Slider:
            w = new QSlider(spec.style & kVertical ? Qt::Vertical : Qt::Horizontal, parent);
            break;
        case Ctl::Custom:
            if (spec.make) w = spec.make(parent);
            break;
    }
    // Set before the null return, so a Custom spec that makes nothing still ends a run of radios.
    lastWasRadio_ = spec.kind == Ctl::Radio;
    if (!w) return nullptr;
    // Build deletes everything in this list the next time it runs, and FitTexts walks it.
    made_.push_back(w);

    if (positioned) {
        QRect r = MapDialogRect(spec.rect);
        // A drop-down list's template height includes its open list.
        if (spec.kind == Ctl::Combo) r.setHeight(w->sizeHint().height());
        // A field too low for its font grows about its middle, so it stays in line with its label.
        if (const int need = FieldHeight(w); need > r.height() && !(spec.style & kMultiline)) {
            // For a field at top 20, 20 high and needing 28, the middle is 29, so it moves to top
            // 15 and ends at 42. Near the upper edge the top stops at 0 and the field grows
            // downward only. setTop also changes the height, so setHeight has to follow.
            r.setTop(std::max(0, r.center().y() - need / 2));
            r.setHeight(need);
        }
        w->setGeometry(r);
        MarkHandPlaced(w);
        // Group frames sit behind the controls drawn over them.
        if (spec.kind == Ctl::Group) w->lower();
    }
    if (spec.style & kDisabled) w->setEnabled(false);
    // Qt keeps a child added to a visible parent hidden until it is shown. Under a parent not yet
    // shown, the parent's own show brings the child up, unless it was hidden here explicitly.
    if (spec.style & kHidden)
        w->setVisible(false);
    else if (parent->isVisible())
        w->show();
    if (spec.id != -1) AttachControl(w, spec.id);
    return w;
}

// For controls added outside the template. The control joins made_, so the next Build deletes it,
// and a radio made right after another radio joins that one's group unless it has kGroup.
QWidget* Dialog::CreateControl(const ControlSpec& spec) {
    return MakeControl(spec, this);
}

// Arranges a template without rectangles: rows of two columns, group boxes below one another, and
// a right-aligned row of buttons at the bottom.
void Dialog::BuildLayout() {
    QWidget* body = this;
    if (tpl_.style & kChildDialog) {
        // A page may be given less room than its rows need: it scrolls rather than squeezing its fields.
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* scroller = new QScrollArea(this);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        // Made without a parent because setWidget hands it to the scroll area, which then deletes
        // it.
        body = new QWidget;
        scroller->setWidget(body);
        outer->addWidget(scroller);
        scroller_ = scroller;
    }
    auto* root = new QVBoxLayout(body);
    rows_ = root;
    madeLayout_ = true;
    const auto& controls = tpl_.controls;
    // Only the unbroken run of buttons at the end of the template forms the bottom row. For a
    // static, an edit and two buttons, end is 2; a button before any other control stays in the
    // grid.
    size_t end = controls.size();
    while (end > 0 && controls[end - 1].kind == Ctl::Button)
        --end;

    auto* grid = new QGridLayout;
    root->addLayout(grid);
    // Controls are made on the dialog itself even in a scrolling page; adding them to the layout
    // moves them to the body widget.
    QWidget* container = this;
    int row = 0;
    for (size_t i = 0; i < end; ++i) {
        const ControlSpec& spec = controls[i];
        if (spec.kind == Ctl::Group) {
            QWidget* box = MakeControl(spec, this);
            root->addWidget(box);
            // Everything after a group goes into its box, until the next group or the closing
            // buttons; there is no way back to the outer grid.
            grid = new QGridLayout(box);
            container = box;
            row = 0;
            continue;
        }
        QWidget* w = MakeControl(spec, container);
        if (!w) continue;
        // A static directly before a field becomes its label in column 0, and the field is
        // consumed here with it. Anything else spans both columns.
        if (spec.kind == Ctl::Static && i + 1 < end && IsField(controls[i + 1].kind)) {
            QWidget* field = MakeControl(controls[++i], container);
            auto* label = static_cast<QLabel*>(w);
            label->setBuddy(field);
            SetStaticText(label, spec.text);  // its "&" marks are mnemonics now
            grid->addWidget(w, row, 0);
            if (field) grid->addWidget(field, row, 1);
        } else {
            grid->addWidget(w, row, 0, 1, 2);
        }
        ++row;
    }
    if (end < controls.size()) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        for (size_t i = end; i < controls.size(); ++i)
            if (QWidget* w = MakeControl(controls[i], this)) buttons->addWidget(w);
        root->addLayout(buttons);
    }
}

// Can run again for the same dialog, so it starts by removing all that the last run made. Pointers
// held from GetDlgItem across a Build are no longer valid.
void Dialog::Build() {
    // Deleting a group box deletes the controls inside it; the QPointers to those are then null,
    // and deleting null does nothing.
    for (const QPointer<QWidget>& w : made_)
        delete w.data();
    made_.clear();
    // Only a layout made by BuildLayout is removed; one set by a derived class stays.
    if (madeLayout_) delete layout();
    delete scroller_.data();
    rows_ = nullptr;
    madeLayout_ = false;
    // The groups are children of the dialog, not of the radios, so they would otherwise pile up
    // with each Build.
    for (QButtonGroup* group : radioGroups_)
        delete group;
    radioGroups_.clear();
    radioGroup_ = nullptr;
    lastWasRadio_ = false;

    if (!(tpl_.style & kChildDialog)) setWindowTitle(tpl_.caption);
    created_ = true;
    // Without a table the window's own code made its contents.
    if (tpl_.controls.empty()) return;
    // One control with a rectangle is enough to treat the whole template as positioned; the layout
    // path is taken only when none has one.
    bool positioned = false;
    for (const ControlSpec& spec : tpl_.controls)
        positioned |= !spec.rect.IsNull();

    const QSize size = MapDialogRect({0, 0, tpl_.cx, tpl_.cy}).size();
    if (positioned) {
        for (const ControlSpec& spec : tpl_.controls)
            MakeControl(spec, this);
        if (!size.isEmpty()) {
            const bool fixed = !(tpl_.style & (kResizable | kChildDialog));
            if (fixed)
                setFixedSize(size);
            else
                resize(size);
        }
    } else {
        BuildLayout();
        if (size.width() > 0) setMinimumWidth(size.width());
        // Keeps the window at its layout's size hint, so it cannot be dragged larger and follows
        // its contents when they change.
        if (!(tpl_.style & (kResizable | kChildDialog))) layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
}

// Centres the window on its visible owner, otherwise on the primary screen's free area.
void Dialog::Place() {
    if (tpl_.style & kChildDialog) return;
    if (layout()) adjustSize();
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty()) return;
    QPoint at = area.center() - rect().center();
    // Whole on the owner's screen where it fits, its title bar first.
    if (const QScreen* screen = QGuiApplication::screenAt(area.center())) {
        const QRect free = screen->availableGeometry();
        // The outer max wins when the window is wider than the screen, so its left edge stays
        // visible. On a screen from 0 to 1919, a window 400 wide goes no further right than 1520.
        at.setX(std::max(free.left(), std::min(at.x(), free.right() + 1 - width())));
        at.setY(
            std::max(free.top(), std::min(at.y(), free.bottom() + 1 - height() - kAssumedTitleBarHeight)));
    }
    move(at);
}

int Dialog::DoModal() {
    Build();
    ended_ = false;
    // The answer unless EndDialog sets another, so a dialog ended by DestroyWindow counts as
    // cancelled.
    result_ = kIdCancel;
    const bool focusFirst = OnInitDialog();
    // The user gave up the device it asked before showing: nothing shows.
    if (TakeOpeningGivenUp(this)) return kIdCancel;
    // OnInitDialog may call EndDialog; its result is returned without the window ever showing.
    if (ended_) return result_;
    FitTexts();
    setWindowModality(Qt::ApplicationModal);
    Place();
    show();
    raise();
    activateWindow();
    if (focusFirst) focusNextChild();

    QPointer<Dialog> alive(this);
    QEventLoop loop;
    loop_ = &loop;
    // The dialog may have ended while it was being shown, before the loop ran. exit has no effect
    // on a loop not yet running, so exec would then wait for an end that has already happened.
    if (!ended_) loop.exec(QEventLoop::DialogExec);
    // A handler may have deleted the dialog during the loop, so no member may be used before this
    // check.
    if (!alive) return kIdCancel;
    loop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    TakeOpeningGivenUp(this);
    return result_;
}

void Dialog::Create() {
    Build();
    ended_ = false;
    const bool child = tpl_.style & kChildDialog;
    // An explicit hide keeps the page hidden when its parent is shown; its owner has to show it.
    if (child) setVisible(false);
    OnInitDialog();
    // The call comes first in the condition, so it is made for child pages too, though only a
    // top-level dialog ends by it.
    if (TakeOpeningGivenUp(this) && !child) ended_ = true;
    FitTexts();
    if (child || ended_) return;
    Place();
    show();
}

// Controls in a layout get their size from it, so only positioned ones are fitted one by one. Null
// entries are controls deleted since Build.
void Dialog::FitTexts() {
    if (!madeLayout_)
        for (const QPointer<QWidget>& w : made_)
            if (w) FitToText(w);
    if (!(tpl_.style & kChildDialog)) FitToCaption(this);
}

void Dialog::OnItemTextChanged(QWidget* control) {
    if (created_) FitToText(control);
}

void Dialog::changeEvent(QEvent* event) {
    Wnd::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange && created_ && !(tpl_.style & kChildDialog))
        FitToCaption(this);
}

// In a modal run this only stops the loop: DoModal then hides the window and returns the result,
// and the object is not deleted here even with autoDelete_ set.
void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (loop_)
        loop_->exit();
    else if (autoDelete_)
        DestroyWindow();
    else
        hide();
}

void Dialog::RemoveSystemMenu() {
    if (!isWindow()) return;
    // Read beforehand, because setWindowFlags hides a visible window.
    const bool shown = isVisible();
    // Without CustomizeWindowHint Qt puts a dialog's title bar buttons back.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
    if (shown) show();
}

void Dialog::DestroyWindow() {
    ended_ = true;
    hide();
    if (loop_) loop_->exit();
    // Deferred, since the call may come from a handler of the dialog or of one of its controls
    // that is still running.
    if (autoDelete_) deleteLater();
}

// The base class goes first, and a command it handles never reaches OnOK or OnCancel. Only clicks
// count, so other notifications under the same ids end nothing.
bool Dialog::OnCommand(int id, int code) {
    if (Wnd::OnCommand(id, code)) return true;
    if (code != kClicked) return false;
    if (id == kIdOk) {
        OnOK();
        return true;
    }
    if (id == kIdCancel) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    if (PreTranslateKey(event)) return event->accept();
    // Enter on the numeric keypad carries KeypadModifier, which must not stop it from counting as
    // plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Escape) {
        event->accept();
        // A panel inside another window (a page's tab) is no window to end: Escape leaves it as it is.
        if (isWindow()) OnCancel();
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        // A focused, enabled push button takes Enter ahead of the default one.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        if (focused && focused->isEnabled() && isAncestorOf(focused)) {
            focused->click();
            return;
        }
        QWidget* target = GetDlgItem(defaultId_);
        // A disabled default button swallows Enter. With no control under defaultId_ the command
        // is still sent, so Enter works in a dialog without such a button.
        if (!target || target->isEnabled()) OnCommand(defaultId_, kClicked);
        return;
    }
    Wnd::keyPressEvent(event);
}

void Dialog::closeEvent(QCloseEvent* event) {
    // The window closes only through EndDialog or DestroyWindow.
    event->ignore();
    OnClose();
}

}  // namespace ui
