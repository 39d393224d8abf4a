// The user page against the simulated device: the list, and "ADD", "EDIT"
// and "DEL" with what the device received and kept.

#include "plugin/dravent/user_page.h"
#include "onvif/onvif_manage.h"
#include "plugin/dravent/user_edit_dialog.h"
#include "tests/plugin_dravent/dravent_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace user_page_test {

using dravent::OnvifUserSetup;
using dravent::UserEditDlg;
using draventtest::DraventDialogTest;

// Opens the page and drives its modal user dialog in two ways: RunDialog fills one dialog and
// presses OK, while AnswerDialogs handles a chain, as when a conflict opens the dialog again. The
// handlers must be in place before the button is clicked, because they act on a dialog that opens
// during the click.
class UserPage : public DraventDialogTest {
protected:
    // A failed ASSERT here only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test too.
    void OpenUsers(const std::vector<std::string>& options = {}) {
        ASSERT_NE(Open("", options), nullptr);
        Click("User");
        ASSERT_NE(Shown<OnvifUserSetup>(), nullptr);
    }
    ui::ReportList* List() { return Control<ui::ReportList>(OnvifUserSetup::kIdList); }
    // Name and level text of each row, in list order, so comparing the result also checks the
    // order.
    std::vector<std::pair<QString, QString>> Rows() {
        std::vector<std::pair<QString, QString>> rows;
        for (int i = 0; i < List()->GetItemCount(); ++i)
            rows.emplace_back(List()->GetItemText(i, 0), List()->GetItemText(i, 1));
        return rows;
    }
    // The name must match exactly, spaces included. A missing row is a non-fatal failure: the test
    // runs on with whatever was selected before.
    void Select(const QString& name) {
        for (int i = 0; i < List()->GetItemCount(); ++i)
            if (List()->GetItemText(i, 0) == name) return List()->SelectRow(i);
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    // Fills the user dialog that button opens (level row -1: left as it is) and presses OK.
    void RunDialog(int button, const QString& name, const QString& password, int levelRow,
                   const std::function<void(QWidget*)>& check = {}) {
        // The first function handles the dialog, the second is the click that opens it.
        WithModal(
            [&](QWidget* modal) {
                // Runs before anything is typed, so it sees the dialog as the page opened it.
                if (check) check(modal);
                auto* nameEdit = ui::FindControlAs<QLineEdit>(modal, UserEditDlg::kIdName);
                // The name is read-only when an account is edited; the name argument is then
                // ignored and the tests pass "".
                if (!nameEdit->isReadOnly()) SetupWindowTest::TypeInto(nameEdit, name);
                SetupWindowTest::TypeInto(ui::FindControlAs<QLineEdit>(modal, UserEditDlg::kIdPassword),
                                          password);
                if (levelRow >= 0)
                    ui::FindControlAs<QComboBox>(modal, UserEditDlg::kIdLevel)->setCurrentIndex(levelRow);
                // Has to come last, since OK hands the entries over to the page.
                ui::FindControlAs<QAbstractButton>(modal, ui::kIdOk)->click();
            },
            [&] { ClickControl(button); });
    }
    // Answers the user dialogs that open one after another while click runs, one step each (a step
    // presses OK or Cancel); fails when fewer open.
    void AnswerDialogs(std::vector<std::function<void(QWidget*)>> steps, const std::function<void()>& click) {
        // Kept in a member because the handlers run later, through this object. Steps and counter
        // are set before the first handler is armed, and that happens before the click, which
        // opens the first dialog.
        steps_ = std::move(steps);
        answered_ = 0;
        AnswerNext();
        click();
        // The counter rises once per dialog answered, so a chain that ends early leaves it below
        // the number of steps.
        EXPECT_EQ(answered_, steps_.size());
    }
    static void Ok(QWidget* modal) { ui::FindControlAs<QAbstractButton>(modal, ui::kIdOk)->click(); }
    static QLineEdit* Edit(QWidget* modal, int id) { return ui::FindControlAs<QLineEdit>(modal, id); }
    static QComboBox* Level(QWidget* modal) {
        return ui::FindControlAs<QComboBox>(modal, UserEditDlg::kIdLevel);
    }

private:
    // Arms a handler for one dialog, and that handler arms the next before running its own step,
    // because the OK in a step can open the following dialog before it returns. With two steps,
    // the first handler takes step 0, raises the counter to 1 and arms again; the second takes
    // step 1, raises it to 2 and arms nothing.
    void AnswerNext() {
        guitest::WhenModal(
            [this](QWidget* modal) {
                // The dialog is still open when the next handler is armed; without this mark that
                // handler could pick the same dialog again.
                modal->setProperty("answered", true);
                // Copied before the counter moves on, so that a dialog answered inside this step
                // cannot change which step runs here.
                const size_t step = answered_++;
                if (answered_ < steps_.size()) AnswerNext();
                steps_[step](modal);
            },
            nullptr, [](QWidget* modal) { return !modal->property("answered").toBool(); });
    }
    std::vector<std::function<void(QWidget*)>> steps_;
    size_t answered_ = 0;
};

using RowList = std::vector<std::pair<QString, QString>>;

TEST_F(UserPage, ListsTheUsersWithTheirLevels) {
    // The device's own names differ from the shown ones: "Administrator" is listed as "Admin".
    ASSERT_NO_FATAL_FAILURE(OpenUsers());
    // "Guest" is no level of the list: no text.
    EXPECT_EQ(Rows(), (RowList{{"admin", "Admin"}, {"visitor", ""}}));
    EXPECT_EQ(List()->headerItem()->text(0), "Name");
    EXPECT_EQ(List()->headerItem()->text(1), "Level");
    // Its save changes nothing.
    const size_t mark = Mark();
    PressButton(setup::CMainDialog::kIdSave);
    // Not even a read goes out, since every action after the mark would be in this list.
    EXPECT_TRUE(ActionsSince(mark).empty());
    EXPECT_TRUE(draventtest::reports.empty());
    EXPECT_TRUE(prompts.empty());
}

TEST_F(UserPage, AddsAUserWithItsPasswordAndLevel) {
    ASSERT_NO_FATAL_FAILURE(OpenUsers());
    // A new user starts with the first level, "Admin", preselected; row 1 then changes it to
    // "Operator".
    RunDialog(OnvifUserSetup::kIdAdd, "op1", "pw1", 1, [](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "User");
        auto* levels = ui::FindControlAs<QComboBox>(modal, UserEditDlg::kIdLevel);
        EXPECT_EQ(levels->count(), 5);
        EXPECT_EQ(levels->currentText(), "Admin");
        EXPECT_EQ(ui::FindControlAs<QLineEdit>(modal, UserEditDlg::kIdPassword)->echoMode(),
                  QLineEdit::Password);
    });
    EXPECT_TRUE(prompts.empty());
    // The device keeps passwords under "users" and levels under "user_levels", so both are
    // checked. Dump returns JSON, hence the quotes inside the expected text.
    EXPECT_EQ(Device().Dump("users.op1"), R"("pw1")");
    EXPECT_EQ(Device().Dump("user_levels.op1"), R"("Operator")");
    EXPECT_EQ(Rows(), (RowList{{"admin", "Admin"}, {"visitor", ""}, {"op1", "Operator"}}));
}

TEST_F(UserPage, AnAddWithoutPasswordIsRefusedUnlessTheUserIsAnonymous) {
    ASSERT_NO_FATAL_FAILURE(OpenUsers());
    size_t mark = Mark();
    // With -1 the preselected "Admin" stays, a level that needs a password.
    RunDialog(OnvifUserSetup::kIdAdd, "open", "", -1);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].mainInstruction, "A password is needed");
    EXPECT_EQ(CountSince(mark, "CreateUsers"), 0u);

    prompts.clear();
    mark = Mark();
    // The constant serves as the row to pick in the level list, and the same empty password is now
    // accepted.
    RunDialog(OnvifUserSetup::kIdAdd, "guest2", "", OnvifUserSetup::kAnonymous);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(CountSince(mark, "CreateUsers"), 1u);
    EXPECT_EQ(Device().Dump("user_levels.guest2"), R"("Anonymous")");

    // An empty name adds nothing.
    mark = Mark();
    RunDialog(OnvifUserSetup::kIdAdd, "", "pw", 0);
    EXPECT_EQ(CountSince(mark, "CreateUsers"), 0u);
}

TEST_F(UserPage, AnEditWithoutPasswordKeepsThePasswordAndAnUnlistedLevelGoesBackUnchanged) {
    ASSERT_NO_FATAL_FAILURE(OpenUsers());
    Select("admin");
    // Only the level changes, from "Admin" to row 1, "Operator"; the empty name and password stand
    // for fields the user left alone.
    RunDialog(OnvifUserSetup::kIdEdit, "", "", 1, [](QWidget* modal) {
        auto* name = ui::FindControlAs<QLineEdit>(modal, UserEditDlg::kIdName);
        EXPECT_EQ(name->text(), "admin");
        EXPECT_TRUE(name->isReadOnly());
        EXPECT_EQ(ui::FindControlAs<QLineEdit>(modal, UserEditDlg::kIdPassword)->text(), "");
        EXPECT_EQ(ui::FindControlAs<QComboBox>(modal, UserEditDlg::kIdLevel)->currentText(), "Admin");
    });
    EXPECT_TRUE(prompts.empty());
    // The element must be missing altogether, not sent empty, as the request should say nothing
    // about the password.
    EXPECT_FALSE(onvifla::Contains(Device().Last("SetUser").body, "Password"))
        << Device().Last("SetUser").body;
    EXPECT_EQ(Device().Dump("users.admin"), R"("secret")");
    // Shows that the edit did reach the device, so the unchanged password above is not just the
    // result of a request that was never sent.
    EXPECT_EQ(Device().Dump("user_levels.admin"), R"("Operator")");

    // "Guest" shows no row; untouched it is sent back as the device named it.
    Select("visitor");
    // Here the password changes and the level does not: with no row selected and -1 passed, the
    // dialog has no level text to send, yet "Guest" must survive.
    RunDialog(OnvifUserSetup::kIdEdit, "", "newpw", -1, [](QWidget* modal) {
        EXPECT_EQ(ui::FindControlAs<QComboBox>(modal, UserEditDlg::kIdLevel)->currentIndex(), -1);
    });
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Device().Dump("users.visitor"), R"("newpw")");
    EXPECT_EQ(Device().Dump("user_levels.visitor"), R"("Guest")");
}

TEST_F(UserPage, DeletesTheSelectedUserWithoutAsking) {
    ASSERT_NO_FATAL_FAILURE(OpenUsers());
    Select("visitor");
    ClickControl(OnvifUserSetup::kIdDelete);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Rows(), (RowList{{"admin", "Admin"}}));
    // The whole user table is compared, so removing another account as well would fail.
    EXPECT_EQ(Device().Dump("users"), R"({"admin": "secret"})");
}

// DEL on a device that takes the delete and never answers, given up with Escape: the window stays and the
// user hears that the delete went out and that its outcome is not known.
TEST_F(UserPage, ADeleteGivenUpWhileTheDeviceIsSilentIsToldAsUnknown) {
    ASSERT_NO_FATAL_FAILURE(OpenUsers());
    // Set after the page has loaded, so that only the delete meets the silence.
    ASSERT_TRUE(Device().FailWrites("silent"));
    Select("visitor");
    prompts.clear();
    bool gaveUp = false;
    QTimer watch;
    // The timer fires while the click below is still waiting for the device. Escape is held back
    // until the device has received DeleteUsers, because the message under test is about a delete
    // that already went out.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (CountSince(0, "DeleteUsers") == 0) return;
        // Stopped before the key press, so Escape is sent once.
        watch.stop();
        gaveUp = true;
        QTest::keyClick(List(), Qt::Key_Escape);
    });
    watch.start(10);
    ClickControl(OnvifUserSetup::kIdDelete);
    // Also covers a delete that ended by itself: no later tick may press Escape, and the assertion
    // below then reports it.
    watch.stop();
    ASSERT_TRUE(gaveUp) << "the delete ended before the user gave it up";
    // The box may come only after the click has returned, so events are processed until it does.
    ASSERT_TRUE(guitest::PumpUntil([&] { return !prompts.empty(); })) << "the user heard nothing";
    EXPECT_TRUE(Dialog().isVisible()) << "Escape closed the window";
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(
        prompts[0].content,
        "User \"visitor\": the delete was stopped while waiting for the device. It may have reached the "
        "device: whether it was carried out is not known.");
}

TEST_F(UserPage, ARefusedChangeShowsTheDevicesReasonAndKeepsTheList) {
    // Only the create is refused, so the page still loads its list.
    ASSERT_NO_FATAL_FAILURE(OpenUsers({"--refuse", "CreateUsers"}));
    RunDialog(OnvifUserSetup::kIdAdd, "op1", "pw1", 1);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Error");
    EXPECT_EQ(prompts[0].type, 0x10u);
    // The main line is the general text for a device fault; the device's own reason goes into the
    // content.
    EXPECT_EQ(prompts[0].mainInstruction, QString::fromLatin1(COnvifManage::ErrorText(kOnvifFault)));
    EXPECT_TRUE(prompts[0].content.contains("refused CreateUsers")) << prompts[0].content.toStdString();
    EXPECT_EQ(Rows(), (RowList{{"admin", "Admin"}, {"visitor", ""}}));
}

// An account is one unit: an edit never writes the level it listed over another client's change.
TEST_F(UserPage, AnEditOverAnotherClientsChangeToTheAccountIsAConflictThatASecondOkWritesOver) {
    // "users" is replaced as a whole, which is why "visitor" is not listed later, while the dotted
    // key sets the level of cam1 alone.
    ASSERT_NE(Open(R"({"users": {"admin": "secret", "cam1": "oldpw"}, "user_levels.cam1": "User"})"),
              nullptr);
    Click("User");
    // Changed after the page was read, so the page still believes cam1 is a "User" while the
    // device holds "Operator".
    ASSERT_TRUE(Device().Replace(R"({"user_levels.cam1": "Operator"})"));
    Select("cam1");
    // The first step types only a password. The level counts as untouched, yet the other client's
    // change to it is a conflict, and the second dialog's OK resolves it.
    AnswerDialogs({[](QWidget* modal) {
                       SetupWindowTest::TypeInto(Edit(modal, UserEditDlg::kIdPassword), "newpw1");
                       Ok(modal);
                   },
                   [this](QWidget* modal) {
                       // Told, nothing written, the user's entry kept and the level the device holds now;
                       // the account's row marked in the list read again.
                       EXPECT_EQ(Shown()->MarkedRows(), (std::vector<std::pair<QWidget*, int>>{
                                                            {Control<QWidget>(OnvifUserSetup::kIdList), 1}}));
                       // Counted from the start of the record, so this proves that the first OK
                       // sent no write.
                       EXPECT_EQ(CountSince(0, "SetUser"), 0u);
                       EXPECT_EQ(Device().Dump("users.cam1"), R"("oldpw")");
                       EXPECT_EQ(Edit(modal, UserEditDlg::kIdPassword)->text(), "newpw1");
                       // The user never picked a level, so the dialog takes over the device's. The
                       // second OK therefore writes the new password together with "Operator" and
                       // not the old "User".
                       EXPECT_EQ(Level(modal)->currentText(), "Operator");
                       Ok(modal);
                   }},
                  [&] { ClickControl(OnvifUserSetup::kIdEdit); });
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].mainInstruction, "Not saved: another client changed these meanwhile.");
    EXPECT_TRUE(prompts[0].content.contains("User \"cam1\": level now Operator"))
        << prompts[0].content.toStdString();
    EXPECT_EQ(Device().Dump("users.cam1"), R"("newpw1")");
    EXPECT_EQ(Device().Dump("user_levels.cam1"), R"("Operator")");
    EXPECT_EQ(Rows(), (RowList{{"admin", "Admin"}, {"cam1", "Operator"}}));
    EXPECT_TRUE(Shown()->MarkedRows().empty());
    // The page's own reload after the edit is a load: leaving asks nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(LeaveQuestion(), "");

    // The level both changed, to different values: a conflict too; the window opens again with the user's
    // pick, and its OK writes it.
    prompts.clear();
    // The page was read again after the first edit and now holds "Operator", so setting "User"
    // here makes it outdated once more.
    ASSERT_TRUE(Device().Replace(R"({"user_levels.cam1": "User"})"));
    Select("cam1");
    AnswerDialogs({[](QWidget* modal) {
                       // Row 4 is "Extended", which makes three different levels: "Operator" as
                       // loaded, "User" on the device and the user's pick.
                       Level(modal)->setCurrentIndex(4);
                       Ok(modal);
                   },
                   [this](QWidget* modal) {
                       EXPECT_EQ(Device().Dump("user_levels.cam1"), R"("User")");
                       // Unlike the untouched level of the first round, a level the user picked is
                       // kept when the dialog opens again.
                       EXPECT_EQ(Level(modal)->currentIndex(), 4);
                       Ok(modal);
                   }},
                  [&] { ClickControl(OnvifUserSetup::kIdEdit); });
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(prompts[0].content.contains("User \"cam1\": level now User"))
        << prompts[0].content.toStdString();
    EXPECT_EQ(Device().Dump("user_levels.cam1"), R"("Extended")");
    // No password was typed in this round, so the one from the first round must remain.
    EXPECT_EQ(Device().Dump("users.cam1"), R"("newpw1")");
}

// A name another client took meanwhile is not written over; the add's entries come back.
TEST_F(UserPage, AnAddOfANameTakenMeanwhileWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenUsers());
    // Created on the device after the list was read, so the page does not list op1 when ADD is
    // pressed.
    ASSERT_TRUE(Device().Replace(R"({"users.op1": "theirs", "user_levels.op1": "Operator"})"));
    AnswerDialogs({[](QWidget* modal) {
                       SetupWindowTest::TypeInto(Edit(modal, UserEditDlg::kIdName), "op1");
                       SetupWindowTest::TypeInto(Edit(modal, UserEditDlg::kIdPassword), "mine");
                       Ok(modal);
                   },
                   [](QWidget* modal) {
                       EXPECT_EQ(Edit(modal, UserEditDlg::kIdName)->text(), "op1");
                       // The name stays editable because this is still an add: another name is a
                       // way out of the conflict.
                       EXPECT_FALSE(Edit(modal, UserEditDlg::kIdName)->isReadOnly());
                       ui::FindControlAs<QAbstractButton>(modal, ui::kIdCancel)->click();
                   }},
                  [&] { ClickControl(OnvifUserSetup::kIdAdd); });
    // No request at all: the taken name is found before the create is sent, not by the device
    // refusing it.
    EXPECT_EQ(CountSince(0, "CreateUsers"), 0u);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(prompts[0].content.contains("User \"op1\": now on the device as Operator"))
        << prompts[0].content.toStdString();
    // The account the other client made is marked in the list read again, until the next load.
    auto* list = Control<ui::ReportList>(OnvifUserSetup::kIdList);
    const std::vector<std::pair<QWidget*, int>> marked = Shown()->MarkedRows();
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0].first, list);
    EXPECT_EQ(list->GetItemText(marked[0].second, 0), "op1");
    // The mark has to be painted in the row, not only reported by MarkedRows.
    EXPECT_NE(list->topLevelItem(marked[0].second)->background(1).style(), Qt::NoBrush);
    ASSERT_TRUE(Shown()->Load());
    EXPECT_TRUE(Shown()->MarkedRows().empty());
    EXPECT_EQ(Device().Dump("users.op1"), R"("theirs")");
}

// Each conflict says what happened and what the user can do, and the dialog opens again only where its
// OK can still write: an added name taken, an edited account changed, an edited account deleted.
TEST_F(UserPage, EachConflictSaysWhatTheUserCanDo) {
    // One row per kind of conflict. The other client's change returns whether the device accepted
    // it, and the level is written with its JSON quotes because it is compared with a dump.
    const struct {
        const char* name;
        int button;
        const char* typedName;
        std::function<bool(onvifla::FakeDevice&)> meanwhile;
        const char* line;
        const char* way;
        size_t dialogs;     // opened, the last one given up with Cancel
        const char* level;  // cam1's level on the device afterwards ("" : no cam1)
    } cases[] = {
        {"a name taken", OnvifUserSetup::kIdAdd, "cam1",
         [](onvifla::FakeDevice& d) { return d.Replace(R"({"users.cam1": "theirs"})"); },
         "User \"cam1\": now on the device as User", "give the user another name, or Cancel", 2, "\"User\""},
        {"an account changed", OnvifUserSetup::kIdEdit, "",
         [](onvifla::FakeDevice& d) { return d.Replace(R"({"user_levels.cam1": "Operator"})"); },
         "User \"cam1\": level now Operator", "OK saves that over the device's account, Cancel leaves it", 2,
         "\"Operator\""},
        {"an account deleted", OnvifUserSetup::kIdEdit, "",
         [](onvifla::FakeDevice& d) { return d.Drop("users.cam1") && d.Drop("user_levels.cam1"); },
         "User \"cam1\": deleted on the device", "ADD makes it again", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Open(R"({"users": {"admin": "secret", "cam1": "oldpw"}, "user_levels.cam1": "User"})"),
                  nullptr);
        Click("User");
        // EDIT works on the selected row, ADD needs none.
        if (c.button == OnvifUserSetup::kIdEdit) Select("cam1");
        // Applied after the page was read and the row selected, so the dialog opens on outdated
        // data.
        ASSERT_TRUE(c.meanwhile(Device()));
        std::vector<std::function<void(QWidget*)>> steps = {[&c](QWidget* modal) {
            // Empty for the edits, whose name field is read-only.
            if (*c.typedName) SetupWindowTest::TypeInto(Edit(modal, UserEditDlg::kIdName), c.typedName);
            SetupWindowTest::TypeInto(Edit(modal, UserEditDlg::kIdPassword), "mine");
            Level(modal)->setCurrentIndex(2);
            Ok(modal);
        }};
        // The deleted account gets a single step, as no second dialog should open for it; the
        // other two get a Cancel, so no case ends in a write.
        if (c.dialogs > 1)
            steps.push_back(
                [](QWidget* modal) { ui::FindControlAs<QAbstractButton>(modal, ui::kIdCancel)->click(); });
        prompts.clear();
        AnswerDialogs(steps, [&] { ClickControl(c.button); });
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_TRUE(prompts[0].content.contains(c.line)) << prompts[0].content.toStdString();
        EXPECT_TRUE(prompts[0].content.contains(c.way)) << prompts[0].content.toStdString();
        // The way out differs by case (another name, OK, or ADD), so a general promise to write
        // over the changes must not appear.
        EXPECT_FALSE(prompts[0].content.contains("writes them over")) << prompts[0].content.toStdString();
        // A sum of zero means that neither request was sent, whichever button the case uses.
        EXPECT_EQ(CountSince(0, "SetUser") + CountSince(0, "CreateUsers"), 0u);
        if (*c.level) {
            EXPECT_EQ(Device().Dump("user_levels.cam1"), c.level);
        } else {
            // With the account gone there is no level to compare, so the user table is searched
            // for its name.
            EXPECT_EQ(Device().Dump("users").find("cam1"), std::string::npos) << "the account was made again";
        }
    }
}

// A name is the device's text exactly: " sp " is another account than "sp".
TEST_F(UserPage, NamesWithSpacesAreTheirOwnAccounts) {
    // The two accounts differ only in the spaces around the name, and the spaces are part of the
    // dotted key too.
    ASSERT_NE(Open(R"({"users": {"admin": "secret", " sp ": "a", "sp": "b"},
                       "user_levels. sp ": "User", "user_levels.sp": "Operator"})"),
              nullptr);
    Click("User");
    Select(" sp ");
    // Row 3 is "Anonymous", and the empty password leaves "a" in place.
    RunDialog(OnvifUserSetup::kIdEdit, "", "", 3);
    EXPECT_TRUE(prompts.empty());
    // Comparing the whole table shows that "sp" kept "Operator" when " sp " changed. "visitor"
    // still has a level here because the opening text replaced only the users, not the levels.
    EXPECT_EQ(Device().Dump("user_levels"),
              R"({" sp ": "Anonymous", "admin": "Administrator", "sp": "Operator", "visitor": "Guest"})");
    Select(" sp ");
    ClickControl(OnvifUserSetup::kIdDelete);
    EXPECT_TRUE(prompts.empty());
    // Trimming the name on the way to the device would have deleted "sp" instead.
    EXPECT_EQ(Device().Dump("users"), R"({"admin": "secret", "sp": "b"})");
    EXPECT_EQ(Rows(), (RowList{{"admin", "Admin"}, {"sp", "Operator"}}));
}

}  // namespace user_page_test
