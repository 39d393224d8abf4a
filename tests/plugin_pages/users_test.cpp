// The "Users" tab of the security group: "/system/user.php", the account list
// read from `list`, the account dialog's checks and the add, modify and remove
// requests as the device received them, and the anonymous switch.

#include "plugin/pages/setup_system_sec_user.h"
#include "plugin/pages/setup_system_sec_user_add.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace users_test {

using Page = setup::CSetupSystemSecUser;
using UserDialog = setup::CSetupSystemSecUserAdd;
using setup::UserEntry;
using setuptest::DeviceSpec;
using setuptest::PageState;

// Each test shapes a simulated device in `spec`, opens the setup dialog on it with Show(), works
// the page by clicks, then checks the rows on screen or the exact request bodies the device
// recorded. Changes to `spec` have to come before Show(), because the page fills its list from the
// device when it loads. The account dialog is modal, so whatever happens in it runs in a callback
// handed to WithUserDialog() while the click that opened it is still in progress. Account requests
// are told from reads and plain saves by their common "app=set&method=" start.
constexpr const char* kPath = "/system/user.php";

class UsersPage : public setuptest::PardeenPageTest {
protected:
    // Filled by SetUp() and adjusted by a test before Show() hands it to Open(); a test that shows
    // the page more than once keeps using the same object.
    DeviceSpec spec;

    // In `list`, accounts are parted by newlines and fields by bars: name, level, PTZ flag.
    // "admin|3|1" is thus an Administrator with PTZ, and "guest|1|0" a Guest without it.
    void SetUp() override {
        PardeenPageTest::SetUp();
        spec.Page(kPath, {{"anonymous", "0"}, {"list", "admin|3|1\nguest|1|0"}});
    }
    // Takes the last page added to `spec`, which is the one from SetUp(). A test that adds another
    // page first would change that one instead.
    PageState& Users() { return spec.pages.back(); }
    // Returns null when the dialog does not open, so callers assert on the result before touching
    // any control.
    Page* Show() {
        if (!Open(spec)) return nullptr;
        Click("Security");
        return Shown<Page>();
    }
    ui::ReportList* List() { return Control<ui::ReportList>(Page::kIdList); }
    std::vector<std::vector<QString>> Rows() { return ReportRows(Page::kIdList, 3); }
    void SelectRow(int row) { SelectReportRow(Page::kIdList, row); }
    // Clicks button; act runs on the account dialog inside its modal loop and
    // must end it. True when the dialog showed.
    bool WithUserDialog(int button, const std::function<void(UserDialog&)>& act) {
        // The click is passed as a function because it does not return until the dialog has ended;
        // the helper has to arrange for `act` before it runs the click.
        return WithModal<UserDialog>([this, button] { ClickControl(button); }, act);
    }
    // The name is skipped while its field is disabled, as it is when modifying an account, so one
    // helper serves both the add and the modify dialog.
    static void Fill(UserDialog& d, const QString& name, const QString& password, const QString& confirm) {
        if (d.Item<QLineEdit>(UserDialog::kIdName)->isEnabled())
            TypeInto(d.Item<QLineEdit>(UserDialog::kIdName), name);
        TypeInto(d.Item<QLineEdit>(UserDialog::kIdPassword), password);
        TypeInto(d.Item<QLineEdit>(UserDialog::kIdConfirm), confirm);
    }
    static void Press(UserDialog& d, int id) { d.Item<QAbstractButton>(id)->click(); }
    // The prefix leaves out "app=get" reads and the page's own save, such as
    // "app=set&anonymous=0", so a test can compare the whole vector.
    std::vector<std::string> AccountRequests() { return Device().Bodies(kPath, "app=set&method="); }
};

TEST_F(UsersPage, ListsTheAccountsAndSavesTheAnonymousSwitch) {
    // Far longer than the 100 pixel column could show, to prove that the name is kept whole in the
    // row.
    const QString longName(300, u'n');
    // Eight lines give seven accounts, since the blank one is skipped. The others cover levels
    // outside 1 to 3 (0 and 7), a missing third field, and surplus fields, which are ignored.
    Users().values = {{"anonymous", "1"},
                      {"list", "admin|3|1\nguest|1|0\n\nodd|0|1\nseven|7|0\npair|2\n" +
                                   longName.toStdString() + "|2|0|extra|more\nop|2|1"}};
    Page* page = Show();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 50);
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdAnonymous), 1);
    EXPECT_EQ(Control<QCheckBox>(Page::kIdAnonymous)->text(), "Enable anonymous viewer login");
    auto* header = List()->headerItem();
    EXPECT_EQ(header->text(0), "User Name");
    EXPECT_EQ(header->text(1), "User Group");
    EXPECT_EQ(header->text(2), "Authority");
    EXPECT_EQ(List()->columnWidth(0), 100);
    EXPECT_EQ(List()->columnWidth(1), 200);
    EXPECT_EQ(List()->columnWidth(2), 250);
    EXPECT_EQ(List()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(List()->selectionBehavior(), QAbstractItemView::SelectRows);
    // Other levels show no group and no rights; a line without a PTZ field has level 0.
    EXPECT_EQ(Rows(), (std::vector<std::vector<QString>>{
                          {"admin", "Administrator", "live, setup, system, ptz"},
                          {"guest", "Guest", "live"},
                          {"odd", "", ", ptz"},
                          {"seven", "", ""},
                          {"pair", "", ""},
                          {longName, "Operator", "live, setup"},
                          {"op", "Operator", "live, setup, ptz"},
                      }));
    // Must hold before the next check indexes the vector.
    ASSERT_EQ(page->Entries().size(), 7u);
    // The level is dropped along with the missing PTZ field: "pair|2" is stored as level 0, not as
    // an Operator.
    EXPECT_EQ(page->Entries()[4], (UserEntry{"pair", 0, 0}));
    // The item data is the account's position in Entries(), not its line in the reply: "op" stands
    // on the eighth line but has index 6, as the blank line takes no number.
    EXPECT_EQ(List()->GetItemData(6), 6);

    // The device starts with "1", so one click clears the box. The save then carries that key
    // alone; the account list is never part of it.
    ClickControl(Page::kIdAnonymous);
    Save();
    EXPECT_EQ(LastSet(kPath), "app=set&anonymous=0");
}

TEST_F(UsersPage, AListLongerThanAReplyPairLimitKeepsEveryAccount) {
    // Levels cycle through 1, 2, 3 and PTZ alternates. The last account, 299, gets 299 % 3 + 1 = 3
    // and 299 % 2 = 1, hence an Administrator with PTZ below.
    std::string list;
    for (int i = 0; i < 300; ++i)
        list += "account-" + std::to_string(i) + "|" + std::to_string(i % 3 + 1) + "|" +
                std::to_string(i % 2) + "\n";
    // Guards the test's own input: if the names were shortened, the list could fit within the
    // limit and the test would prove nothing.
    ASSERT_GT(list.size(), 4095u);
    Users().values = {{"list", list}};
    ASSERT_NE(Show(), nullptr);
    ASSERT_EQ(List()->GetItemCount(), 300);
    EXPECT_EQ(Rows().back(),
              (std::vector<QString>{"account-299", "Administrator", "live, setup, system, ptz"}));
}

TEST_F(UsersPage, TheDialogChecksWhatWasTypedBeforeAnythingIsSent) {
    // Blanks alone count as an empty name, which keeps the dialog open without a message. In the
    // last case the fields drop `<`, `>`, `&` and `|` as they are typed, so "x&y" becomes "xy",
    // equals the confirmation and passes.
    const struct {
        const char* what;
        QString name, password, confirm;
        QString box;  // the message shown; empty: none
        bool ends;    // OK ends the dialog
    } cases[] = {
        {"an empty name", "  ", "p", "p", "", false},
        {"a digit first", "1cam", "p", "p", "The first character in user name must be A-Z or a-z.", false},
        {"different passwords", "cam", "pass", "pas",
         "The 'Password' and 'Confirm password' do not match. Please enter again.", false},
        {"refused characters are never typed", "a<b>c&d|e", "x&y", "xy", "", true},
    };
    ASSERT_NE(Show(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one window, and messages would otherwise pile up from one case to the
        // next.
        prompts.clear();
        bool stayedOpen = false;
        bool askedByTheDialog = false;
        ASSERT_TRUE(WithUserDialog(Page::kIdAdd, [&](UserDialog& d) {
            Fill(d, c.name, c.password, c.confirm);
            Press(d, ui::kIdOk);
            // Result() equals the OK id only once the dialog has accepted the input, so any other
            // value after pressing OK means it is still open.
            stayedOpen = d.Result() != ui::kIdOk;
            // The owner is compared here because the dialog is at hand only inside the callback.
            askedByTheDialog = !prompts.empty() && prompts.back().owner == &d;
            // Without this a refused input would leave the modal loop running and the test would
            // hang.
            if (stayedOpen) Press(d, ui::kIdCancel);
        }));
        EXPECT_EQ(stayedOpen, !c.ends);
        if (c.box.isEmpty()) {
            EXPECT_TRUE(prompts.empty());
        } else {
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].title, "Message");
            EXPECT_EQ(prompts[0].mainInstruction, "");
            EXPECT_EQ(prompts[0].content, c.box);
            EXPECT_EQ(prompts[0].type, 16u);
            EXPECT_TRUE(askedByTheDialog);
        }
    }
    // Checked after the loop, so it also proves that the three refused cases sent nothing. Level 2
    // is the preselected Operator.
    EXPECT_EQ(AccountRequests(),
              std::vector<std::string>{"app=set&method=add&user=abcde&pass=xy&level=2&ptz_enable=0"});
}

TEST_F(UsersPage, AddSendsTheTrimmedNameAndTheEncodedPassword) {
    // Outer blanks are cut from the password as well as the name: " a b% " goes out as "a%20b%25".
    // Other characters are encoded per UTF-8 byte in lower-case hex, so "é" becomes "%c3%a9". A
    // leading `_` or `-` is accepted, unlike a digit.
    const struct {
        int modelId;
        const char* model;
        const char* group;  // picked; null: left as prepared
        bool tickPtz;
        QString name, password;
        std::string body;
    } cases[] = {
        {8, "QN-2200", nullptr, false, "  _cam  ", " a b% ",
         "app=set&method=add&user=_cam&pass=a%20b%25&level=2&ptz_enable=0"},
        {8, "QN-2200", "Administrator", true, "-eve", QString::fromUtf8("p\xc3\xa9=+"),
         "app=set&method=add&user=-eve&pass=p%c3%a9%3d%2b&level=3&ptz_enable=1"},
        {3, "QN-2100", "Guest", false, "viewer", "v",
         "app=set&method=add&user=viewer&pass=v&level=1&ptz_enable=0"},
        {6, "QN-2120", nullptr, false, "op", "o", "app=set&method=add&user=op&pass=o&level=2&ptz_enable=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // Replaces the model in the shared `spec`; the next Show() opens a new window on it, whose
        // request record starts empty. That is why each case can expect exactly one body.
        spec.Set("model", c.model);
        ASSERT_NE(Show(), nullptr);
        ASSERT_EQ(Dialog().Config().modelId, c.modelId);
        bool ptzShown = false;
        QString prepared;
        ASSERT_TRUE(WithUserDialog(Page::kIdAdd, [&](UserDialog& d) {
            // isVisibleTo() asks whether the box would show with its dialog, without depending on
            // the dialog being on screen at that moment.
            ptzShown = d.Item<QCheckBox>(UserDialog::kIdPtz)->isVisibleTo(&d);
            EXPECT_FALSE(d.Item<QCheckBox>(UserDialog::kIdPtz)->isChecked());
            EXPECT_TRUE(d.Item<QLineEdit>(UserDialog::kIdName)->isEnabled());
            EXPECT_EQ(d.Item<QLineEdit>(UserDialog::kIdPassword)->echoMode(), QLineEdit::Password);
            EXPECT_EQ(d.Item<QLineEdit>(UserDialog::kIdConfirm)->echoMode(), QLineEdit::Password);
            const auto* group = d.Item<QComboBox>(UserDialog::kIdGroup);
            EXPECT_EQ(RowsOf(group), (QStringList{"Administrator", "Operator", "Guest"}));
            prepared = SelectedOf(group);
            Fill(d, c.name, c.password, c.password);
            if (c.group) PickIn(d.Item<QComboBox>(UserDialog::kIdGroup), c.group);
            if (c.tickPtz) d.Item<QCheckBox>(UserDialog::kIdPtz)->click();
            Press(d, ui::kIdOk);
        }));
        // Of the ids used here, 3 and 6 hide the box and 8 shows it. A hidden box still sends
        // "ptz_enable=0".
        EXPECT_EQ(ptzShown, c.modelId < 3 || c.modelId > 6);
        EXPECT_EQ(prepared, "Operator");
        EXPECT_EQ(AccountRequests(), std::vector<std::string>{c.body});
        EXPECT_TRUE(prompts.empty());
    }
}

TEST_F(UsersPage, ModifyKeepsTheNameAndAdminKeepsItsGroup) {
    Users().values = {{"list", "admin|3|1\nguest|1|0\nodd|7|1"}};
    ASSERT_NE(Show(), nullptr);
    const struct {
        int row;
        const char* group;  // preselected
        bool groupEnabled;
        std::string body;  // after the new password "n 1" and a PTZ click
    } cases[] = {
        {0, "Administrator", false, "app=set&method=modify&user=admin&pass=n%201&level=3&ptz_enable=0"},
        {1, "Guest", true, "app=set&method=modify&user=guest&pass=n%201&level=1&ptz_enable=1"},
        // A level the dialog cannot show goes back as the device holds it while the user leaves the group.
        {2, "Guest", true, "app=set&method=modify&user=odd&pass=n%201&level=7&ptz_enable=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Selected afresh for each case, since an accepted change reloads the list.
        SelectRow(c.row);
        ASSERT_TRUE(WithUserDialog(Page::kIdModify, [&](UserDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(UserDialog::kIdName), List()->GetItemText(c.row, 0));
            EXPECT_FALSE(d.Item<QLineEdit>(UserDialog::kIdName)->isEnabled());
            EXPECT_EQ(SelectedOf(d.Item<QComboBox>(UserDialog::kIdGroup)), c.group);
            EXPECT_EQ(d.Item<QComboBox>(UserDialog::kIdGroup)->isEnabled(), c.groupEnabled);
            Fill(d, "ignored", "n 1", "n 1");
            // Toggles what the device held, so admin and odd go from 1 to 0 while guest goes from
            // 0 to 1.
            d.Item<QCheckBox>(UserDialog::kIdPtz)->click();
            Press(d, ui::kIdOk);
        }));
        // Only the newest request is compared, because the three cases share one window and its
        // record grows.
        EXPECT_EQ(AccountRequests().back(), c.body);
    }
}

TEST_F(UsersPage, RemoveNamesTheUserTwiceWithoutAskingAndAnAcceptedChangeReloads) {
    // The reply is set for the start of the body; the real request goes on with
    // "&remove_user=admin". Removing guest does not match and is accepted.
    Users().Reply("app=set&method=remove&user=admin", "res=500");
    ASSERT_NE(Show(), nullptr);

    // Nothing is selected: Modify and Remove do nothing.
    List()->clearSelection();
    EXPECT_FALSE(WithUserDialog(Page::kIdModify, [](UserDialog& d) { d.EndDialog(ui::kIdCancel); }));
    ClickControl(Page::kIdRemove);
    EXPECT_TRUE(AccountRequests().empty());

    // Row 1 is guest, the account whose removal the device accepts.
    SelectRow(1);
    ClickControl(Page::kIdRemove);
    EXPECT_EQ(AccountRequests(),
              std::vector<std::string>{"app=set&method=remove&user=guest&remove_user=guest"});
    EXPECT_TRUE(prompts.empty());
    // Read before the remove, and again after it.
    EXPECT_EQ(Count(kPath, "app=get"), 3u);
    EXPECT_EQ(Rows(),
              (std::vector<std::vector<QString>>{{"admin", "Administrator", "live, setup, system, ptz"}}));

    // A refused request is silent and reads nothing after it.
    SelectRow(0);
    ClickControl(Page::kIdRemove);
    EXPECT_EQ(AccountRequests().back(), "app=set&method=remove&user=admin&remove_user=admin");
    EXPECT_TRUE(prompts.empty());
    // One read at load, two around guest's removal and one before admin's make four; a fifth would
    // mean that the refused request had reloaded the list.
    EXPECT_EQ(Count(kPath, "app=get"), 4u);
    EXPECT_EQ(List()->GetItemCount(), 1);

    // A cancelled dialog sends nothing.
    ASSERT_TRUE(WithUserDialog(Page::kIdAdd, [](UserDialog& d) {
        Fill(d, "new", "p", "p");
        Press(d, ui::kIdCancel);
    }));
    // The two are the removals of guest and admin.
    EXPECT_EQ(AccountRequests().size(), 2u);
}

}  // namespace users_test
