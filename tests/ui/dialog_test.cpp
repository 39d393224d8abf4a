// Dialogs from control tables: ids, kinds and positions, modal results,
// Enter and Escape per window, modeless self-deleting windows, layouts, and
// the controls' notifications and row data.

#include "platform/ui/dialog.h"

#include "platform/ui/controls.h"
#include "tests/ui/gui_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace dialog_test {

using ui::Ctl;
using Note = std::pair<int, int>;  // (control id, notification code)

// A dialog that writes down what reaches it and lets a test set the answers of its hooks. The
// recording is done in the overridden virtual methods, so a test reads the vectors afterwards
// instead of installing handlers of its own.
class TestDialog : public ui::Dialog {
public:
    using ui::Dialog::Dialog;
    // Kept in order of arrival and not cleared by the class, so a test that compares the whole
    // vector clears it before the step it measures.
    std::vector<Note> notes;
    // Runs inside OnInitDialog with the dialog itself. Left empty, initialisation simply succeeds.
    std::function<bool(TestDialog&)> init;
    // When set, PreTranslateKey claims Escape, so the key does not cancel the dialog.
    bool swallowEscape = false;
    // When set, OnOK does nothing: the OK command is still recorded in notes but does not end the
    // dialog.
    bool ignoreOk = false;
    // Mouse buttons seen before the controls: the target's id (0: the dialog, -2: no id) and the event type.
    std::vector<std::pair<int, QEvent::Type>> mice;
    // The answer PreTranslateMouse gives for mouse events. True keeps them from the control, yet
    // they are still recorded in mice.
    bool swallowMouse = false;

    // Counts exact pairs, so the same code from another control, or another code from the same
    // control, does not add to the result.
    int Count(int id, int code) const {
        return static_cast<int>(std::count(notes.begin(), notes.end(), Note{id, code}));
    }

protected:
    bool OnInitDialog() override { return init ? init(*this) : true; }
    // Records before handing on to the base class, so the note is there even when the base
    // handling ends the dialog. The base's answer is passed back unchanged.
    bool OnCommand(int id, int code) override {
        notes.emplace_back(id, code);
        return ui::Dialog::OnCommand(id, code);
    }
    bool PreTranslateKey(QKeyEvent* event) override {
        return swallowEscape && event->key() == Qt::Key_Escape;
    }
    void OnOK() override {
        if (!ignoreOk) ui::Dialog::OnOK();
    }
    // Maps the target to an id a test can name. For a click in list 2000 the target is the
    // viewport, whose own id is -1, so the loop climbs to the list and stops at 2000. It also
    // stops at the dialog, so a widget with no numbered ancestor below it ends as -2 and is not
    // confused with the dialog's own 0.
    bool PreTranslateMouse(QWidget* target, QMouseEvent* event) override {
        int id = target == this ? 0 : ui::ControlId(target);
        for (QWidget* w = target; id == -1 && w && w != this; w = w->parentWidget())
            id = ui::ControlId(w);  // a control's inner window (a list's viewport) counts as the control
        mice.emplace_back(id == -1 ? -2 : id, event->type());
        return swallowMouse;
    }
};

// The log-in dialog's shape: statics, two edits, OK and Cancel, in dialog units.
// Its texts fit their rects in any font, so every control keeps the template's place.
ui::DialogTemplate Account() {
    // Other tests lean on this shape: 1002 must be an edit that can take the focus, OK must carry
    // kDefault for the Enter cases, and the mouse test adds its own controls from y 70 down, just
    // below this table's height.
    return {139,
            QStringLiteral("Account"),
            121,
            70,
            {
                {1025, Ctl::Static, QStringLiteral("ID"), {7, 9, 30, 8}},
                {1002, Ctl::Edit, QString(), {40, 7, 74, 12}},
                {1026, Ctl::Static, QStringLiteral("PIN"), {7, 25, 30, 8}},
                {1003, Ctl::Edit, QString(), {40, 23, 74, 12}, ui::kPassword},
                {ui::kIdOk, Ctl::Button, QStringLiteral("OK"), {10, 49, 50, 14}, ui::kDefault},
                {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {64, 49, 50, 14}},
            }};
}

class DialogTest : public ::testing::Test {
protected:
    // Qt widgets cannot be built before the application object exists, so it is asked for ahead of
    // each test body.
    void SetUp() override { guitest::App(); }
};

TEST_F(DialogTest, TemplateControlsAreReachableByIdWithTheirKindAndPlace) {
    TestDialog dlg(Account());
    dlg.Create();
    // Showing a window is asynchronous on some platforms, so the size and geometry checks wait
    // until it is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    EXPECT_EQ(dlg.windowTitle(), "Account");
    // The template's 121 by 70 are dialog units. Both sides go through the same mapping, so the
    // check holds for whatever font the dialog uses.
    EXPECT_EQ(dlg.size(), dlg.MapDialogRect({0, 0, 121, 70}).size());
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize())
        << "a template dialog without kResizable has a fixed size";
    // An assertion rather than an expectation, because the next line dereferences the result.
    ASSERT_NE(dlg.Item<QLabel>(1025), nullptr);
    EXPECT_EQ(dlg.Item<QLabel>(1025)->text(), "ID");
    ASSERT_NE(dlg.Item<ui::FilterEdit>(1002), nullptr);
    EXPECT_EQ(dlg.Item<QLineEdit>(1003)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.GetDlgItem(1002)->geometry(), dlg.MapDialogRect({40, 7, 74, 12}));
    EXPECT_EQ(dlg.Item<QPushButton>(ui::kIdCancel)->text(), "Cancel");
    EXPECT_EQ(dlg.DefaultId(), ui::kIdOk);
    // Tests reach the same controls without the dialog object.
    EXPECT_EQ(ui::FindControl(dlg.window(), 1003), dlg.GetDlgItem(1003));

    // One horizontal dialog unit is a quarter of the average character width.
    const QRect unit = dlg.MapDialogRect({0, 0, 4, 8});
    EXPECT_GT(unit.width(), 3);
    // Eight vertical units make one line height of the dialog's font, which is why the probe
    // rectangle above is 4 by 8.
    EXPECT_EQ(unit.height(), QFontMetrics(dlg.font()).height());
}

// One way to end a modal dialog: act receives the open window while DoModal is still running, and
// expected is what DoModal must then return.
struct ModalCase {
    const char* name;
    std::function<void(QWidget*)> act;
    int expected;
};

TEST_F(DialogTest, ModalRunReturnsTheIdOfWhatEndedIt) {
    // Both helpers return closures that run later, from inside DoModal, so they capture their
    // arguments by value.
    auto click = [](int id) { return [id](QWidget* w) { ui::FindControlAs<QPushButton>(w, id)->click(); }; };
    // Id 0 aims the key at the window itself. The focus is set first because what Enter does
    // depends on it: in the edit it presses OK, on the Cancel button it presses Cancel.
    auto key = [](int id, Qt::Key k) {
        return [id, k](QWidget* w) {
            QWidget* target = id ? ui::FindControl(w, id) : w;
            target->setFocus();
            QTest::keyClick(target, k);
        };
    };
    const ModalCase cases[] = {
        {"OK button", click(ui::kIdOk), ui::kIdOk},
        {"Cancel button", click(ui::kIdCancel), ui::kIdCancel},
        {"Escape", key(1002, Qt::Key_Escape), ui::kIdCancel},
        {"Enter in an edit presses the default", key(1002, Qt::Key_Return), ui::kIdOk},
        {"Enter on a focused button presses it", key(ui::kIdCancel, Qt::Key_Return), ui::kIdCancel},
        {"close button", [](QWidget* w) { w->close(); }, ui::kIdCancel},
    };
    for (const ModalCase& c : cases) {
        TestDialog dlg(Account());
        // The action has to be arranged before DoModal, which does not return until something ends
        // the dialog. Each case gets a fresh dialog, so no result or focus carries over from the
        // one before.
        guitest::WhenModal(c.act);
        EXPECT_EQ(dlg.DoModal(), c.expected) << c.name;
        EXPECT_FALSE(dlg.isVisible()) << c.name;
    }
}

// With Escape swallowed and OnOK silenced, neither key can close the window, and the bound Cancel
// handler is left as the way out. DoModal returning 5 shows that this handler's EndDialog decided
// the result, not a key pressed earlier.
TEST_F(DialogTest, PageLikeWindowKeepsOpenOnEnterAndEscape) {
    TestDialog dlg(Account());
    dlg.swallowEscape = true;
    dlg.ignoreOk = true;
    dlg.Bind(ui::kIdCancel, ui::kClicked, [&] { dlg.EndDialog(5); });
    bool stillOpen = false;
    guitest::WhenModal([&](QWidget* w) {
        QWidget* edit = ui::FindControl(w, 1002);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClick(edit, Qt::Key_Return);
        // Read while the dialog is still running. After DoModal has returned the window is hidden
        // in any case, so the question could no longer be answered.
        stillOpen = w->isVisible();
        ui::FindControlAs<QPushButton>(w, ui::kIdCancel)->click();
    });
    EXPECT_EQ(dlg.DoModal(), 5);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dlg.Count(ui::kIdOk, ui::kClicked), 1) << "Enter still sends the default id";
}

TEST_F(DialogTest, EndDialogDuringInitialisationReturnsWithoutShowing) {
    TestDialog dlg(Account());
    // Initialisation reports success, so the 7 can come only from EndDialog and not from a failed
    // start.
    dlg.init = [](TestDialog& d) {
        d.EndDialog(7);
        return true;
    };
    // No action is arranged for the modal loop here, so nothing would close the dialog if DoModal
    // went on to show it and wait.
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(DialogTest, ModelessWindowsLiveOnTheirOwnAndDeleteThemselves) {
    // QPointer turns null when its object is destroyed, which lets the test observe the deletion
    // without touching freed memory. The dialogs are on the heap because they delete themselves.
    QPointer<TestDialog> first = new TestDialog(Account());
    QPointer<TestDialog> second = new TestDialog(Account());
    for (TestDialog* d : {first.data(), second.data()}) {
        d->SetAutoDelete(true);
        d->Create();
    }
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    first->DestroyWindow();
    // A deferred deletion waits for the event loop, which this test is not running, so the pending
    // deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // Must hold before the next lines use the pointer.
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible()) << "each window lives on its own";
    second->close();  // the close button
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());

    // Without auto-delete, ending a modeless window only hides it.
    TestDialog kept(Account());
    // This dialog lives on the stack, so it must not delete itself. Leaving auto-delete off also
    // keeps the object alive for Result() to be read after it was hidden.
    kept.Create();
    ui::FindControlAs<QPushButton>(&kept, ui::kIdOk)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(kept.isVisible());
    EXPECT_EQ(kept.Result(), ui::kIdOk);
}

TEST_F(DialogTest, ChildDialogSitsHiddenInsideItsParentUntilShown) {
    ui::Wnd parent;
    ui::DialogTemplate page = Account();
    // The same table as a page: only the style differs from the top-level dialog, so the controls
    // and their ids are unchanged.
    page.style = ui::kChildDialog;
    // The parent owns the page and destroys it with itself, so there is no delete here.
    auto* child = new TestDialog(page, &parent);
    child->Create();
    // Showing a Qt parent also shows those children that were not explicitly hidden. The page
    // staying invisible therefore means that it was created hidden on purpose.
    parent.show();
    EXPECT_FALSE(child->isWindow());
    EXPECT_FALSE(child->isVisible());
    EXPECT_NE(child->GetDlgItem(1002), nullptr);
    EXPECT_EQ(parent.GetDlgItem(1002), nullptr) << "a page's controls belong to the page";
    child->show();
    EXPECT_TRUE(child->GetDlgItem(1002)->isVisible());
}

TEST_F(DialogTest, MouseButtonsAreSeenOnceBeforeTheControlTakesThem) {
    using Type = QEvent::Type;
    const Type press = QEvent::MouseButtonPress, release = QEvent::MouseButtonRelease;
    ui::DialogTemplate tpl = Account();
    tpl.controls.push_back({2000, Ctl::List, QString(), {7, 70, 100, 40}});
    // The added list reaches down to 70 + 40 = 110 units, past the table's 70, so the dialog is
    // made taller. The 5 units left below it also give the background case a free spot to click.
    tpl.cy = 115;
    // Each row states the full expected recording, so an event seen a second time on its way from
    // control to dialog fails the comparison just as a missed one does.
    const struct {
        const char* where;
        int id;  // the control clicked; 0 the dialog's own background; 3000 one added later
        bool swallow;
        std::vector<std::pair<int, Type>> seen;
        bool okClicked;
    } cases[] = {
        {"push button", ui::kIdOk, false, {{ui::kIdOk, press}, {ui::kIdOk, release}}, true},
        {"swallowed by the dialog", ui::kIdOk, true, {{ui::kIdOk, press}, {ui::kIdOk, release}}, false},
        // The label ignores the press, which goes on to the dialog: still seen once.
        {"label", 1025, false, {{1025, press}, {1025, release}}, false},
        {"list (its viewport)", 2000, false, {{2000, press}, {2000, release}}, false},
        {"dialog background", 0, false, {{0, press}, {0, release}}, false},
        {"control added after creation", 3000, false, {{3000, press}, {3000, release}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TestDialog dlg(tpl);
        dlg.Create();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Made after Create, so this button was not in the table. It starts at x 110, to the right
        // of the list, which ends at 107, so the two do not overlap.
        dlg.CreateControl({3000, Ctl::Button, QString(), {110, 70, 10, 10}});
        dlg.swallowMouse = c.swallow;
        QWidget* target = c.id == 0 ? &dlg : dlg.GetDlgItem(c.id);
        // A list takes its mouse events on the viewport, so the click must go there. The recorder
        // climbs back from it to id 2000.
        if (auto* list = qobject_cast<QListWidget*>(target)) target = list->viewport();
        // The background is hit 3 pixels in from the lower right corner, beyond the last control
        // in both directions.
        const QPoint at = c.id == 0 ? QPoint(dlg.width() - 3, dlg.height() - 3) : target->rect().center();
        // Makes sure before the click that the point really belongs to the intended widget. For
        // the background childAt must find nothing, or the case would test some control instead.
        ASSERT_EQ(dlg.childAt(target->mapTo(&dlg, at)), c.id == 0 ? nullptr : target);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        EXPECT_EQ(dlg.mice, c.seen);
        // When the dialog swallows the press and release, the button gets neither and so sends no
        // click, although both events are in the recording.
        EXPECT_EQ(dlg.Count(ui::kIdOk, ui::kClicked), c.okClicked ? 1 : 0);
    }
}

TEST_F(DialogTest, SystemMenuRemovedAtRunTimeTakesTheCloseButtonAlong) {
    TestDialog dlg(Account());
    dlg.Create();
    // Establishes that the button hint is there to begin with, so its absence below is the work of
    // RemoveSystemMenu.
    ASSERT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    dlg.RemoveSystemMenu();
    // Qt hides a widget when its window flags are changed through setWindowFlags, so a flag change
    // at run time has to bring the window back by itself.
    EXPECT_TRUE(dlg.isVisible()) << "a shown window stays shown";
    EXPECT_TRUE(dlg.isWindow());
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowTitleHint);
    EXPECT_EQ(dlg.windowTitle(), "Account");
}

TEST_F(DialogTest, TableWithoutPositionsIsLaidOutInRowsGroupsAndAButtonRow) {
    // No control has a rectangle, so their order in the table decides the layout. Name pairs with
    // the edit after it, Shared gets a row below, Address takes in the IP label and its field, and
    // the two buttons at the end form the last row.
    TestDialog dlg({141,
                    QStringLiteral("Input Group Name"),
                    122,
                    0,
                    {
                        {1020, Ctl::Static, QStringLiteral("Name")},
                        {1006, Ctl::Edit},
                        {1030, Ctl::Check, QStringLiteral("Shared")},
                        {1040, Ctl::Group, QStringLiteral("Address")},
                        {1041, Ctl::Static, QStringLiteral("IP")},
                        {1004, Ctl::IpAddress},
                        {ui::kIdOk, Ctl::Button, QStringLiteral("OK")},
                        {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel")},
                    }});
    dlg.Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QWidget* label = dlg.GetDlgItem(1020);
    QWidget* edit = dlg.GetDlgItem(1006);
    EXPECT_EQ(label->geometry().center().y(), edit->geometry().center().y()) << "label and field share a row";
    EXPECT_GT(edit->x(), label->x());
    // The buddy link ties the label to its field, so a mnemonic in the label would move the focus
    // there.
    EXPECT_EQ(static_cast<QLabel*>(label)->buddy(), edit);
    EXPECT_GT(dlg.GetDlgItem(1030)->y(), edit->y());
    // Positions inside the group box are relative to the box, so belonging is checked through the
    // parent and not by comparing coordinates.
    EXPECT_EQ(dlg.GetDlgItem(1004)->parentWidget(), dlg.GetDlgItem(1040))
        << "group box holds what follows it";
    QWidget* ok = dlg.GetDlgItem(ui::kIdOk);
    QWidget* cancel = dlg.GetDlgItem(ui::kIdCancel);
    EXPECT_EQ(ok->y(), cancel->y());
    EXPECT_LT(ok->x(), cancel->x());
    // The button row lies below the group box and so is not swallowed by it, although the buttons
    // follow the group in the table.
    EXPECT_GT(ok->y(), dlg.GetDlgItem(1040)->geometry().bottom());
    // The 122 units act as a minimum width: the layout may need more for its contents but must not
    // give less.
    EXPECT_GE(dlg.width(), dlg.MapDialogRect({0, 0, 122, 0}).width());
}

TEST_F(DialogTest, RadioGroupsAndCheckBoxesById) {
    // The kGroup flag on 1030 starts a second set, so 1028 and 1029 exclude each other, and 1030
    // and 1031 do so separately. Without it a choice in one pair would clear the other.
    TestDialog dlg({0,
                    QStringLiteral("Choices"),
                    200,
                    100,
                    {
                        {1028, Ctl::Radio, QStringLiteral("Network"), {5, 5, 60, 10}},
                        {1029, Ctl::Radio, QStringLiteral("File"), {5, 17, 60, 10}},
                        {1030, Ctl::Radio, QStringLiteral("On"), {80, 5, 60, 10}, ui::kGroup},
                        {1031, Ctl::Radio, QStringLiteral("Off"), {80, 17, 60, 10}},
                        {2018, Ctl::Check, QStringLiteral("Enable"), {5, 40, 60, 10}},
                    }});
    dlg.Create();
    // The arguments are the first and last id of the group, then the one to check.
    dlg.CheckRadioButton(1028, 1029, 1028);
    dlg.CheckRadioButton(1030, 1031, 1030);
    EXPECT_TRUE(dlg.notes.empty()) << "changes by code send no notification";

    QWidget* file = dlg.GetDlgItem(1029);
    // Clicks 4 pixels from the left edge, on the indicator, so the hit does not depend on how far
    // the text reaches across the control.
    QTest::mouseClick(file, Qt::LeftButton, {}, QPoint(4, file->height() / 2));
    EXPECT_EQ(dlg.GetCheckedRadioButton(1028, 1029), 1029);
    EXPECT_EQ(dlg.GetCheckedRadioButton(1030, 1031), 1030) << "the other group is untouched";
    EXPECT_EQ(dlg.Count(1029, ui::kClicked), 1);

    dlg.CheckRadioButton(1030, 1031, 1031);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1030), 0);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1031), 1);
    // An id outside the range clears the whole group, and the getter answers 0 when nothing in the
    // range is checked.
    dlg.CheckRadioButton(1028, 1029, 0);
    EXPECT_EQ(dlg.GetCheckedRadioButton(1028, 1029), 0);

    dlg.CheckDlgButton(2018, 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(2018), 1);
    EXPECT_EQ(dlg.Count(2018, ui::kClicked), 0);
    QWidget* enable = dlg.GetDlgItem(2018);
    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(4, enable->height() / 2));
    EXPECT_EQ(dlg.IsDlgButtonChecked(2018), 0);
    EXPECT_EQ(dlg.Count(2018, ui::kClicked), 1);
    // The state is a number and not a yes or no: a 2 has to come back as 2, distinct from the 1 of
    // a checked box.
    dlg.CheckDlgButton(2018, 2);
    EXPECT_EQ(dlg.IsDlgButtonChecked(2018), 2);
}

// One sorted and one unsorted combo, so both insertion rules can be compared, and a sorted list.
// The first combo's height of 80 units would reach over the second one at y 25 if it were taken as
// the closed height.
ui::DialogTemplate Lists() {
    return {0,
            QStringLiteral("Lists"),
            200,
            150,
            {
                {2125, Ctl::Combo, QString(), {5, 5, 100, 80}, ui::kSorted},
                {2096, Ctl::Combo, QString(), {5, 25, 100, 80}},
                {2572, Ctl::List, QString(), {5, 45, 100, 60}, ui::kSorted},
            }};
}

TEST_F(DialogTest, ComboRowsKeepTheirDataAndSortedCombosInsertInOrder) {
    TestDialog dlg(Lists());
    dlg.Create();
    auto* servers = dlg.Item<QComboBox>(2125);
    EXPECT_EQ(servers->height(), servers->sizeHint().height()) << "template height includes the open list";
    // Each row's data is its rank in the sorted order, and the rows are added out of order. Alpha,
    // beta and zeta must end with 1, 2 and 3, which shows that the data moves with its text.
    ui::AddString(servers, "zeta.example", 3);
    ui::AddString(servers, "Alpha.example", 1);
    ui::AddString(servers, "beta.example", 2);
    ASSERT_EQ(servers->count(), 3);
    EXPECT_EQ(servers->itemText(0), "Alpha.example");
    EXPECT_EQ(servers->itemText(2), "zeta.example");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ui::GetItemData(servers, i), i + 1);
    EXPECT_EQ(ui::GetCurSel(servers), -1) << "a new list has no selection";
    // The second argument is the row after which the search starts, so -1 means from the top. Case
    // is ignored. The next search starts after row 1, passes row 2 and row 0, and finds the match
    // in row 1 itself.
    EXPECT_EQ(ui::FindStringExact(servers, -1, "BETA.EXAMPLE"), 1);
    EXPECT_EQ(ui::FindStringExact(servers, 1, "beta.example"), 1) << "the search wraps round";
    // The whole text must match: a prefix finds nothing.
    EXPECT_EQ(ui::FindStringExact(servers, -1, "beta"), -1);
    // A row that does not exist answers -1, so a stored value of -1 could not be told apart from
    // it.
    EXPECT_EQ(ui::GetItemData(servers, 5), -1);

    auto* interval = dlg.Item<QComboBox>(2096);
    const std::pair<const char*, int> rows[] = {{"10 min", 600}, {"30 min", 1800}, {"1 hour", 3600}};
    for (const auto& [label, seconds] : rows)
        ui::AddString(interval, label, seconds);
    EXPECT_EQ(interval->itemText(2), "1 hour") << "unsorted lists keep the order given";
    // Selecting by code is silent. The Down key that follows is the user's change from row 0 to
    // row 1, which gives one notification and the data 1800.
    ui::SetCurSel(interval, 0);
    EXPECT_EQ(dlg.Count(2096, ui::kSelChange), 0);
    interval->setFocus();
    QTest::keyClick(interval, Qt::Key_Down);
    EXPECT_EQ(dlg.Count(2096, ui::kSelChange), 1);
    EXPECT_EQ(ui::GetItemData(interval, ui::GetCurSel(interval)), 1800);
    ui::SetCurSel(interval, -1);
    EXPECT_EQ(ui::GetCurSel(interval), -1);
}

TEST_F(DialogTest, ListRowsKeepTheirDataAndReportUserSelection) {
    TestDialog dlg(Lists());
    dlg.Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* list = dlg.Item<QListWidget>(2572);
    // The list sorts too: 001, P01, T02 end up in rows 0, 1 and 2 with the data 1, 3 and 2.
    ui::AddString(list, "T02", 2);
    ui::AddString(list, "001", 1);
    ui::AddString(list, "P01", 3);
    EXPECT_EQ(list->item(0)->text(), "001");
    EXPECT_EQ(ui::GetItemData(list, 0), 1);
    EXPECT_EQ(ui::GetItemData(list, 2), 2);
    ui::SetCurSel(list, 1);
    EXPECT_EQ(ui::GetCurSel(list), 1);
    EXPECT_EQ(dlg.Count(2572, ui::kSelChange), 0);
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the list widget.
    const QRect row = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(ui::GetCurSel(list), 2);
    // Row 1 was selected by code, so clicking row 2 is a real change and brings a selection
    // notification as well as the click.
    EXPECT_EQ(dlg.Count(2572, ui::kSelChange), 1);
    EXPECT_EQ(dlg.Count(2572, ui::kItemClick), 1);
    EXPECT_EQ(ui::FindStringExact(list, -1, "p01"), 1);
}

// Shared by the edit, number, address and tab tests. The other controls matter too: moving the
// focus to a neighbour is how a test leaves a field.
ui::DialogTemplate Edits() {
    return {0,
            QStringLiteral("Edits"),
            200,
            120,
            {
                {2030, Ctl::FilterEdit, QString(), {5, 5, 100, 12}},
                {2031, Ctl::NumberEdit, QString(), {5, 20, 100, 12}},
                {2032, Ctl::Edit, QString(), {5, 35, 100, 12}, ui::kNumber},
                {1004, Ctl::IpAddress, QString(), {5, 50, 100, 12}},
                {2573, Ctl::Tab, QString(), {5, 65, 150, 14}},
                {1, Ctl::Button, QStringLiteral("OK"), {5, 90, 50, 14}},
            }};
}

TEST_F(DialogTest, EditsReportChangesAndLostFocus) {
    TestDialog dlg(Edits());
    dlg.Create();
    // Keyboard focus moves between controls only in an active window, so the focus notifications
    // need more than an exposed one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QWidget* edit = dlg.GetDlgItem(2030);
    edit->setFocus();
    QTest::keyClicks(edit, "ab");
    // Each typed character is one change, so two keys give two notifications.
    EXPECT_EQ(dlg.Count(2030, ui::kChange), 2);
    dlg.SetDlgItemText(2030, "set by code");
    EXPECT_EQ(dlg.Count(2030, ui::kChange), 3) << "a text set by code is a change too";
    dlg.GetDlgItem(2032)->setFocus();
    EXPECT_EQ(dlg.Count(2030, ui::kKillFocus), 1);

    // Leading blanks are skipped and reading stops at the first character that is not part of the
    // number: 12abc gives 12. A text with no number at its start gives 0.
    const std::pair<const char*, long long> ints[] = {
        {"  42", 42}, {"-7", -7}, {"12abc", 12}, {"", 0}, {"x1", 0}};
    for (const auto& [text, value] : ints) {
        dlg.SetDlgItemText(2030, text);
        bool ok = false;
        EXPECT_EQ(dlg.GetDlgItemInt(2030, &ok), value) << text;
        // Success is derived from the value, which works because no row holds a real zero. A row
        // with the text 0 would need its own expected flag.
        EXPECT_EQ(ok, value != 0) << text;
    }
}

TEST_F(DialogTest, NumberEditCorrectsItsTextIntoRangeWhenLeft) {
    struct Case {
        int min, max;
        const char* typed;
        const char* shown;
    };
    // The expected texts follow from the number at the start of the text, with an empty one
    // counting as 0. Empty becomes 1 in 1..180 but stays empty in 0..65535, 45abc becomes 30 in
    // 1..30, and -9 becomes -5. A value already in range keeps its text as typed, blanks and
    // letters included.
    const Case cases[] = {
        {1, 180, "0", "1"}, {1, 180, "999", "180"},    {1, 180, "", "1"},      {1, 180, " 42 ", " 42 "},
        {0, 65535, "", ""}, {1, 30, "12abc", "12abc"}, {1, 30, "45abc", "30"}, {-5, 5, "-9", "-5"},
    };
    TestDialog dlg(Edits());
    dlg.Create();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* number = dlg.Item<ui::NumberEdit>(2031);
    for (const Case& c : cases) {
        // Set before the text, because SetRange itself corrects a text that is out of range, as
        // the end of this test shows. The other way round, the typed text would be changed before
        // the focus ever moved.
        number->SetRange(c.min, c.max);
        number->setText(c.typed);
        number->setFocus();
        dlg.GetDlgItem(2030)->setFocus();
        // Passing through is not an edit: the text the program set stays.
        EXPECT_EQ(number->text(), c.typed) << c.min << ".." << c.max << " '" << c.typed << "'";
        // As the user leaves it after typing it over another text the program set.
        number->setText(QStringLiteral("77"));
        // The 77 set just before differs from every typed text in the table, so this entry is a
        // change in every case.
        ui::SetUserText(number, c.typed);
        number->setFocus();
        dlg.GetDlgItem(2030)->setFocus();
        EXPECT_EQ(number->text(), c.shown) << c.min << ".." << c.max << " '" << c.typed << "'";
    }
    // Each case leaves the field twice, once untouched and once after the user's text, so the
    // eight cases give 16.
    EXPECT_EQ(dlg.Count(2031, ui::kKillFocus), 2 * static_cast<int>(std::size(cases)));
    // A new range takes effect at once, without a change of focus: 500 lies within 30..102400 and
    // stays, while 10 is raised to 30.
    number->setText("500");
    number->SetRange(30, 102400);
    EXPECT_EQ(number->text(), "500");
    number->setText("10");
    number->SetRange(30, 102400);
    EXPECT_EQ(number->text(), "30");
}

TEST_F(DialogTest, FilterEditDropsRefusedTypedCharactersOnly) {
    TestDialog dlg(Edits());
    dlg.Create();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* edit = dlg.Item<ui::FilterEdit>(2030);
    // The filter answers true for a character to refuse, so the four listed ones are dropped and
    // the others pass.
    edit->SetFilter([](char32_t c) { return c == U'<' || c == U'>' || c == U'&' || c == U'|'; });
    edit->setFocus();
    QTest::keyClicks(edit, "a<b>c&d|e");
    EXPECT_EQ(edit->text(), "abcde");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "abcd") << "editing keys still work";
    edit->setText("a<b");
    EXPECT_EQ(edit->text(), "a<b") << "text set by code is not filtered";

    // An edit with kNumber is a FilterEdit as well, here one that refuses all but digits: 1a2-3
    // leaves 123.
    auto* digits = dlg.Item<ui::FilterEdit>(2032);
    digits->setFocus();
    QTest::keyClicks(digits, "1a2-3");
    EXPECT_EQ(digits->text(), "123");
    // Backspace and Return can arrive with a control character as their text, which is no digit.
    // The spy shows that Return still gets through to the line edit.
    QSignalSpy entered(digits, &QLineEdit::returnPressed);
    QTest::keyClick(digits, Qt::Key_Backspace);
    QTest::keyClick(digits, Qt::Key_Return);
    EXPECT_EQ(digits->text(), "12") << "editing keys pass a filter that refuses all but digits";
    EXPECT_EQ(entered.count(), 1);
}

TEST_F(DialogTest, AddressFieldTakesTypedAndDottedAddresses) {
    TestDialog dlg(Edits());
    dlg.Create();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* ip = dlg.Item<ui::IpAddressCtrl>(1004);
    EXPECT_TRUE(ip->IsBlank());
    // Blank fields read as 0 in the text, so IsBlank is what tells an empty address from a typed
    // 0.0.0.0.
    EXPECT_EQ(dlg.GetDlgItemText(1004), "0.0.0.0");

    // Each key goes to whichever field has the focus by then.
    ip->Field(0)->setFocus();
    // Three digits fill a field and move the focus on, so 192 and 168 need no dot between them.
    // The dot after 168 arrives in the third field, still empty, and must not skip it. The 0 and
    // its dot then lead to the last field, where 300 becomes 255.
    for (char c : std::string("192168.0.300"))
        QTest::keyClick(QApplication::focusWidget(), c);
    std::uint32_t address = 0;
    // The return value is the number of fields that are filled in.
    EXPECT_EQ(ip->GetAddress(&address), 4);
    EXPECT_EQ(ip->Text(), "192.168.0.255") << "a field above 255 becomes 255";
    // The first field is the highest byte: 192, 168, 0 and 255 are C0, A8, 00 and FF.
    EXPECT_EQ(address, 0xC0A800FFu);
    EXPECT_GT(dlg.Count(1004, ui::kChange), 0);

    ip->ClearAddress();
    ip->Field(1)->setText("5");
    // One field is filled, so the count is 1. The blank ones add 0 to the address, and 5 in the
    // second field lands in bits 16 to 23.
    EXPECT_EQ(ip->GetAddress(&address), 1);
    EXPECT_EQ(address, 0x00050000u);

    dlg.SetDlgItemText(1004, "10.0.0.51");
    EXPECT_EQ(dlg.GetDlgItemText(1004), "10.0.0.51");
    // SetText takes a complete address or nothing, so a refused text leaves the earlier address in
    // place. Here 256 is refused, whereas a typed field above 255 is corrected.
    for (const char* bad : {"10.0.0", "10.0.0.256", "a.b.c.d", "1.2.3.4.5", ""}) {
        EXPECT_FALSE(ip->SetText(bad)) << bad;
        EXPECT_EQ(ip->Text(), "10.0.0.51") << bad;
    }
}

TEST_F(DialogTest, TabStripReportsLeavingAndEnteringWhateverChangesTheTab) {
    TestDialog dlg(Edits());
    dlg.Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* tabs = dlg.Item<ui::TabCtrl>(2573);
    tabs->addTab("Tour List");
    tabs->addTab("Tour List Setup");
    tabs->addTab("Third");
    // The first tab added to a tab bar becomes current by itself, and that must not send a
    // notification.
    EXPECT_TRUE(dlg.notes.empty()) << "the first tab's page is its owner's to show";
    int currentWhenLeaving = -1;
    // Reads the index from within the leaving notification. It must still be the old tab, since
    // this is the owner's last chance to deal with the page being left.
    dlg.Bind(2573, ui::kSelChanging, [&] { currentWhenLeaving = tabs->currentIndex(); });
    const std::vector<Note> both{{2573, ui::kSelChanging}, {2573, ui::kSelChange}};
    // A click takes the focus to the strip: the edit it leaves says so before the first step, not in it.
    tabs->setFocus();
    // Builds one wheel notch over the current tab. A positive delta turns the wheel away from the
    // user and steps back to the previous tab.
    const auto wheel = [&](int delta) {
        const QPointF at = tabs->tabRect(tabs->currentIndex()).center();
        QWheelEvent event(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(tabs, &event);
    };
    // In each step, leaving is the index seen during kSelChanging and now is the index once the
    // step is done.
    struct Step {
        const char* how;
        std::function<void()> act;
        int leaving;
        int now;
    };
    // The steps form a chain through the tabs 0, 1, 2, 1, 0, 2. Each begins where the one before
    // ended, so they cannot be reordered or dropped without changing the numbers.
    const Step steps[] = {
        {"click", [&] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center()); }, 0, 1},
        {"key", [&] { QTest::keyClick(tabs, Qt::Key_Right); }, 1, 2},
        {"wheel", [&] { wheel(120); }, 2, 1},
        {"code", [&] { tabs->setCurrentIndex(0); }, 1, 0},
        {"SelectTab", [&] { EXPECT_TRUE(tabs->SelectTab(2)); }, 0, 2},
    };
    for (const Step& step : steps) {
        dlg.notes.clear();
        currentWhenLeaving = -1;
        step.act();
        EXPECT_EQ(tabs->currentIndex(), step.now) << step.how;
        EXPECT_EQ(currentWhenLeaving, step.leaving) << step.how;
        EXPECT_EQ(dlg.notes, both) << step.how;
    }
    dlg.notes.clear();
    // SelectTab answers false and sends nothing when no change follows: tab 2 is already current,
    // 7 does not exist, and 0 has just been disabled.
    EXPECT_FALSE(tabs->SelectTab(2));
    EXPECT_FALSE(tabs->SelectTab(7));
    tabs->setTabEnabled(0, false);
    EXPECT_FALSE(tabs->SelectTab(0));
    EXPECT_TRUE(dlg.notes.empty());
}

TEST_F(DialogTest, TabRowsThatDoNotFitScrollAtTheRowAndSwitchByKeys) {
    TestDialog dlg(Edits());
    dlg.Create();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* tabs = dlg.Item<ui::TabCtrl>(2573);
    // The strip also covers its pages' area, as the setup windows place it.
    tabs->setGeometry(0, 0, 200, 300);
    // Ten long captions are far wider than the 200 pixels of the strip, which forces the scroll
    // arrows to appear.
    for (int i = 0; i < 10; ++i)
        tabs->addTab(QStringLiteral("Alarm OUT - FTP %1").arg(i));
    // Lets pending layout work finish before the tabs and arrows are measured.
    QCoreApplication::processEvents();
    const int row = tabs->tabRect(0).height();
    int arrows = 0;
    for (QToolButton* arrow : tabs->findChildren<QToolButton*>()) {
        // Tool buttons that are hidden are skipped, so just the arrows the user can see are
        // counted.
        if (!arrow->isVisible()) continue;
        ++arrows;
        // The strip is 300 pixels high, but the arrows must keep to the row of tabs at its top
        // instead of being stretched or centred over the whole height.
        EXPECT_EQ(arrow->y(), 0);
        EXPECT_EQ(arrow->height(), row);
        EXPECT_LE(arrow->x() + arrow->width(), tabs->width());
    }
    EXPECT_EQ(arrows, 2);

    // Ctrl+Tab and Ctrl+PageDown from a control beside the strip step on, round the end; the shifted keys
    // back.
    QWidget* edit = dlg.GetDlgItem(2030);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    dlg.notes.clear();
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(dlg.notes, (std::vector<Note>{{2573, ui::kSelChanging}, {2573, ui::kSelChange}}));
    QTest::keyClick(edit, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 2);
    // Three steps back from tab 2 pass 1 and 0 and wrap round to the last tab, 9.
    QTest::keyClick(edit, Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 9);
    // Qt reports Tab with Shift as the separate key Backtab, so the backward step needs this code.
    QTest::keyClick(edit, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 8);
    // From the strip itself, as after a click on a tab.
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 9);
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);

    // A strip inside a page: the keys switch the strip whose pages hold the focus; elsewhere the outer one.
    auto* inner = new ui::TabCtrl(tabs);
    inner->setGeometry(10, row + 10, 180, 200);
    auto* innerEdit = new QLineEdit(inner);
    innerEdit->setGeometry(5, row + 5, 60, 20);
    inner->addTab(QStringLiteral("One"));
    inner->addTab(QStringLiteral("Two"));
    inner->show();
    innerEdit->setFocus();
    // The focus is inside the inner strip, so that one moves from 0 to 1 and the outer stays at 0.
    // Once the focus is back in the edit beside both, the same key moves the outer strip and
    // leaves the inner alone.
    QTest::keyClick(innerEdit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(inner->currentIndex(), 1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(inner->currentIndex(), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Removed before the drawing check, because findChildren searches all levels and would also
    // return the tool buttons of the inner strip, whose x is relative to that strip.
    delete inner;

    // No tab is drawn cut next to the arrows: between the last whole tab and the arrows lies only the
    // strip's background.
    int arrowsLeft = tabs->width();
    // Finds the left edge of the leftmost visible arrow, which is where the space for tabs ends.
    for (QToolButton* arrow : tabs->findChildren<QToolButton*>())
        if (arrow->isVisible()) arrowsLeft = std::min(arrowsLeft, arrow->x());
    // The right edge of the last tab that ends before the arrows. Tabs reaching under them are
    // left out, since those are the ones that must not be drawn in part.
    int wholeRight = 0;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabRect(i).right() < arrowsLeft)
            wholeRight = std::max(wholeRight, tabs->tabRect(i).right());
    const QImage strip = tabs->grab().toImage();
    const QRgb background = tabs->palette().window().color().rgb();
    // Samples one line at half the row's height, keeping a small margin from the tab's edge and
    // from the arrows. The assertion stops at the first wrong pixel instead of reporting each one.
    for (int x = wholeRight + 2; x < arrowsLeft - 1; ++x)
        ASSERT_EQ(strip.pixel(x, row / 2), background) << "x " << x << ", arrows at " << arrowsLeft;
}

TEST_F(DialogTest, ReportListRowsColumnsDataAndClicks) {
    TestDialog dlg(
        {0, QStringLiteral("Report"), 300, 150, {{2572, Ctl::Report, QString(), {5, 5, 290, 140}}}});
    dlg.Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* report = dlg.Item<ui::ReportList>(2572);
    report->InsertColumn(0, "Model Name", 120);
    report->InsertColumn(1, "IP Address", 120);
    // Inserting at 1 pushes IP Address to column 2, which is where the row texts below are
    // written.
    report->InsertColumn(1, "Name", 80);  // lands between the two
    ASSERT_EQ(report->GetColumnCount(), 3);
    EXPECT_EQ(report->headerItem()->text(1), "Name");
    EXPECT_EQ(report->headerItem()->text(2), "IP Address");

    for (int i = 0; i < 3; ++i) {
        // InsertItem returns the row it used, and the following calls address the item through it.
        const int row = report->InsertItem(i, QStringLiteral("model %1").arg(i));
        report->SetItemText(row, 2, QStringLiteral("10.0.0.%1").arg(i));
        report->SetItemData(row, 100 + i);
    }
    report->InsertItem(0, "first");
    EXPECT_EQ(report->GetItemCount(), 4);
    EXPECT_EQ(report->GetItemData(0), 0);
    EXPECT_EQ(report->GetItemData(1), 100);
    EXPECT_EQ(report->GetItemText(3, 2), "10.0.0.2");
    // Row 9 does not exist: writing reports failure and reading gives an empty text.
    EXPECT_FALSE(report->SetItemText(9, 0, "x"));
    EXPECT_EQ(report->GetItemText(9, 0), "");

    const QRect cell = report->visualItemRect(report->topLevelItem(2));
    // Takes x from the header section and y from the row, so the click lands 5 pixels inside
    // column 2 of row 2, whatever the column widths are.
    const QPoint inThirdColumn(report->header()->sectionViewportPosition(2) + 5, cell.center().y());
    QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, inThirdColumn);
    EXPECT_EQ(report->LastHitRow(), 2);
    EXPECT_EQ(report->LastHitColumn(), 2);
    EXPECT_EQ(report->GetSelectedRows(), std::vector<int>{2});
    EXPECT_EQ(dlg.Count(2572, ui::kItemClick), 1);
    // A lower bound, because the test does not fix how many selection notifications one click
    // sends.
    EXPECT_GE(dlg.Count(2572, ui::kSelChange), 1);

    // Emits the signal directly in place of a right click. Its position is in viewport
    // coordinates, while the dialog must remember the point on the screen, ready for opening a
    // menu.
    emit report->customContextMenuRequested(inThirdColumn);
    EXPECT_EQ(dlg.Count(2572, ui::kItemRightClick), 1);
    EXPECT_EQ(dlg.LastContextPos(), report->viewport()->mapToGlobal(inThirdColumn));

    report->SetCheck(1, true);
    EXPECT_TRUE(report->GetCheck(1));
    EXPECT_FALSE(report->GetCheck(2));
    EXPECT_TRUE(report->DeleteItem(0));
    // Deleting row 0 moves model 0 back to the top, and its data comes along.
    EXPECT_EQ(report->GetItemData(0), 100);
    report->DeleteAllItems();
    EXPECT_EQ(report->GetItemCount(), 0);
}

}  // namespace dialog_test
