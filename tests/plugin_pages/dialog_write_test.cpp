// Dialogs write through a read made just before: another client changes the simulated device between a
// dialog's open and its OK; the fields the user left go as the device holds them then, a field both
// changed or a row the other client deleted is told and writes nothing, and the dialog stays open with
// the user's entries. Judged on what the device received and holds.

#include "plugin/pages/setup_ein_motion.h"
#include "plugin/pages/setup_event_map.h"
#include "plugin/pages/setup_event_map_pop.h"
#include "plugin/pages/setup_system_sec_https.h"
#include "plugin/pages/setup_system_sec_user.h"
#include "plugin/pages/setup_system_sec_user_add.h"
#include "plugin/pages/setup_video_privacy_mask.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/pages_fixture.h"
#include "tests/plugin_video/editor_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace dialog_write_test {

using UserPage = setup::CSetupSystemSecUser;
using UserDialog = setup::CSetupSystemSecUserAdd;
using MotionPage = setup::CSetupEINMotion;
using RegionDialog = setup::CSetupEINMotionInfo;
using MaskPage = setup::CSetupVideoPrivacyMask;
using MapPage = setup::CSetupEventMap;
using RuleDialog = setup::CSetupEventMapPop;
using setuptest::DeviceSpec;
using setuptest::Values;

// The list of rules is read here, while one rule's fields are read under kHallRule, which adds the
// input's id. Changes to rules are looked for under kRulePath, without that id.
constexpr const char* kMapPath = "/event/map.php";
constexpr const char* kRulePath = "/event/event_pop.php";
constexpr const char* kHallRule = "/event/event_pop.php?event_in_id=0500";

// The rule of the Motion input as the device holds it: mail off, FTP and recording on.
Values Hall(const Values& changes = {}) {
    // The base the tests vary. The dialog opens on these fields, and a case passes as changes what
    // the other client altered; fields not named keep the values below.
    return setuptest::With({{"event_in_id", "0500"},
                            {"event_in_name", "Motion"},
                            {"event_name", "Hall"},
                            {"event_out_smtp", "0"},
                            {"event_out_ftp", "1"},
                            {"event_out_http", "0"},
                            {"event_out_record", "1"}},
                           changes);
}

constexpr const char* kUserPath = "/system/user.php";
// One account a line: name, level, PTZ right. The tests tie level 1 to Guest, 2 to Operator and 3
// to Administrator, so operator starts as an administrator with the right, in row 1 counted from
// 0.
constexpr const char* kAccounts = "admin|3|1\noperator|3|1\nguest|1|0";
const QString kChangedMeanwhile =
    QStringLiteral("Another client changed the account operator on the device meanwhile. Nothing was saved.");
const QString kDeletedMeanwhile =
    QStringLiteral("Another client deleted the account operator on the device meanwhile. Nothing was saved.");

constexpr const char* kMotionPath = "/event/motion.php";

// One region, id 9, as the device holds it; changes replace some of its fields.
Values Yard(const Values& changes = {}) {
    // The device's fields carry the region's place in the list (md_rgn1_), whereas a modify
    // request names the region by its id (md_rgn_id=9). Threshold 90, sensitivity 1 and time 5 are
    // the values the dialog opens with.
    return setuptest::With({{"md_enable", "1"},
                            {"md_rgn_count", "1"},
                            {"md_rgn1_id", "9"},
                            {"md_rgn1_name", "Yard"},
                            {"md_rgn1_type", "1"},
                            {"md_rgn1_thre", "90"},
                            {"md_rgn1_sen", "1"},
                            {"md_rgn1_time", "5"},
                            {"md_rgn1_rgntype", "grid"},
                            {"md_rgn1_left", "1"},
                            {"md_rgn1_top", "1"},
                            {"md_rgn1_right", "4"},
                            {"md_rgn1_bottom", "3"}},
                           changes);
}

constexpr const char* kMaskPath = "/video/masking.php";

// Two masks, Desk (3) and Door (7), on a 704 x 480 picture shown at 352 x 240.
Values TwoMasks(const Values& changes = {}) {
    // The preview is half the picture's size, so one step of the mouse is two in these
    // coordinates. As with the regions, the number in a field's name is the place and the id is
    // separate: Door is masking2 with id 7.
    return setuptest::With({{"masking_enable", "1"},
                            {"masking_max_width", "704"},
                            {"masking_max_height", "480"},
                            {"masking_count", "2"},
                            {"masking1_id", "3"},
                            {"masking1_name", "Desk"},
                            {"masking1_left", "100"},
                            {"masking1_top", "60"},
                            {"masking1_right", "300"},
                            {"masking1_bottom", "200"},
                            {"masking2_id", "7"},
                            {"masking2_name", "Door"},
                            {"masking2_left", "400"},
                            {"masking2_top", "240"},
                            {"masking2_right", "600"},
                            {"masking2_bottom", "400"}},
                           changes);
}

// The tests share one sequence: open a page, let the user's change begin, put other values on the
// device without the page being told, then confirm and compare requests, device contents and
// prompts. The account helpers pack that sequence up for reuse; the other tests spell it out.
class DialogWrites : public setuptest::PardeenPageTest {
protected:
    // Has to be filled before Open. Tests that open a window for each case assign a fresh
    // DeviceSpec first, so that pages of the previous case do not linger.
    DeviceSpec spec;
    doubles::LiveCallsRecorder live_;
    // Null until the mask test opens its page. It has to be set again for each window, since the
    // previous one is destroyed at the end of a case.
    MaskPage* maskPage_ = nullptr;
    // Looks maskPage_ up at the time of the call, so the mouse follows the page of the current
    // case. Using it before maskPage_ is set would go through a null pointer.
    previewtest::PreviewMouse mouse_{[this] { return maskPage_->Preview()->Window(); }};

    // Returns null when the window does not open. The account tests call this once and then use
    // Reset between cases instead of opening another window.
    UserPage* ShowUsers() {
        spec.Page(kUserPath, {{"anonymous", "0"}, {"list", kAccounts}});
        if (!Open(spec)) return nullptr;
        Click("Security");
        return Shown<UserPage>();
    }
    // The list as the device holds it, which shows the effect of a write; AccountRequests shows
    // the write itself.
    std::string HeldList() { return setuptest::ValueOf(Device().Held(kUserPath), "list"); }
    // Covers modify and remove alike. The record grows over the cases of a test, so a caller that
    // expects requests in several cases has to remember the count from before.
    std::vector<std::string> AccountRequests() { return Device().Bodies(kUserPath, "app=set&method="); }
    // The device holds list, the page shows it and the operator's row is selected.
    void Reset(const std::string& list) {
        // The order matters: the device gets its list first, Cancel makes the page load it, and
        // the row is selected in the list just loaded. Prompts are cleared last, so that a case
        // sees its own alone.
        Device().HoldPage(kUserPath, {{"anonymous", "0"}, {"list", list}});
        Cancel();
        SelectReportRow(UserPage::kIdList, 1);
        prompts.clear();
    }
    // Opens the operator's dialog, lets edit fill it, then another client leaves theirs on the device
    // (none: nothing changes) before OK; a dialog OK left open is cancelled. Whether OK left it open.
    bool ModifyWhileChanged(const std::function<void(UserDialog&)>& edit,
                            const std::optional<std::string>& theirs) {
        // Tells a refused OK, which leaves the dialog open, from an accepted one.
        bool stayed = false;
        // The first function opens the dialog and the second runs while it is open; the
        // expectation fails if no such dialog came up.
        EXPECT_TRUE(WithModal<UserDialog>(
            [this] { ClickControl(UserPage::kIdModify); },
            [&](UserDialog& d) {
                // The user's entries come before the other client's change, so both start from the
                // values the dialog opened with.
                edit(d);
                // Replaces the page on the device without a request from the plugin; the dialog
                // can learn of it through nothing but its own read at OK.
                if (theirs) Device().HoldPage(kUserPath, {{"anonymous", "0"}, {"list", *theirs}});
                d.Item<QAbstractButton>(ui::kIdOk)->click();
                // Taken before Cancel is pressed, because Cancel sets a result of its own.
                stayed = d.Result() != ui::kIdOk;
                // A refused dialog is still modal and has to be closed for the helper to return.
                if (d.Result() != ui::kIdOk) d.Item<QAbstractButton>(ui::kIdCancel)->click();
            }));
        return stayed;
    }
    static void TypePassword(UserDialog& d, const QString& password) {
        TypeInto(d.Item<QLineEdit>(UserDialog::kIdPassword), password);
        TypeInto(d.Item<QLineEdit>(UserDialog::kIdConfirm), password);
    }
};

// Three states meet at OK: the values at opening, the user's and the device's. A field the user
// left takes the device's value. A field the user changed goes through if the device still has the
// opening value or already has the user's; otherwise it is a conflict and nothing is sent.
TEST_F(DialogWrites, AccountModifyMergesOntoTheAccountAsTheDeviceHoldsItAtOk) {
    // Leaves group and PTZ right untouched, so both must come from the device: with operator|1|0
    // there, the request says level=1 and ptz_enable=0, not the 3 and 1 the dialog opened with.
    const auto passwordOnly = [](UserDialog& d) { TypePassword(d, "newpw1"); };
    // Changes the level from 3 to 2. The device's 3 or 2 at OK is no conflict, its 1 is.
    const auto toOperator = [](UserDialog& d) {
        PickIn(d.Item<QComboBox>(UserDialog::kIdGroup), "Operator");
        TypePassword(d, "pw");
    };
    // Each case begins with kAccounts and differs in the user's edit and the list left by the
    // other client. Where nothing is sent, held equals theirs: a refusal must not undo the other
    // client's work.
    const struct {
        const char* what;
        std::function<void(UserDialog&)> edit;
        std::string theirs;  // the list another client left between the open and OK
        std::string sent;    // empty: nothing sent
        std::string held;    // the list afterwards
        QString told;        // the main instruction told; empty: nothing
    } cases[] = {
        {"password only, another client made the account a guest without PTZ",
         passwordOnly,
         "admin|3|1\noperator|1|0\nguest|1|0",
         "app=set&method=modify&user=operator&pass=newpw1&level=1&ptz_enable=0",
         "admin|3|1\noperator|1|0\nguest|1|0",
         {}},
        {"the group, another client took the PTZ right",
         toOperator,
         "admin|3|1\noperator|3|0\nguest|1|0",
         "app=set&method=modify&user=operator&pass=pw&level=2&ptz_enable=0",
         "admin|3|1\noperator|2|0\nguest|1|0",
         {}},
        {"the group, another client chose the same",
         toOperator,
         "admin|3|1\noperator|2|1\nguest|1|0",
         "app=set&method=modify&user=operator&pass=pw&level=2&ptz_enable=1",
         "admin|3|1\noperator|2|1\nguest|1|0",
         {}},
        {"the group, another client chose another", toOperator, "admin|3|1\noperator|1|1\nguest|1|0", "",
         "admin|3|1\noperator|1|1\nguest|1|0", kChangedMeanwhile},
        {"another client deleted the account", passwordOnly, "admin|3|1\nguest|1|0", "",
         "admin|3|1\nguest|1|0", kDeletedMeanwhile},
    };
    ASSERT_NE(ShowUsers(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(kAccounts);
        // Requests of earlier cases remain in the record, so the comparison below looks at what
        // lies beyond this count.
        const size_t before = AccountRequests().size();
        // The dialog must stay open exactly when the user is told something; a silent refusal or a
        // prompt after a successful save fails.
        EXPECT_EQ(ModifyWhileChanged(c.edit, c.theirs), !c.told.isEmpty());
        const std::vector<std::string> requests = AccountRequests();
        // Compares the whole remainder, so a second request fails as well as a missing one.
        EXPECT_EQ(
            std::vector<std::string>(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end()),
            c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent});
        EXPECT_EQ(HeldList(), c.held);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(prompts.empty());
        } else {
            // front() on an empty vector is undefined, so an absent prompt has to end the test
            // here.
            ASSERT_FALSE(prompts.empty());
            EXPECT_EQ(prompts.front().mainInstruction, c.told);
        }
    }
}

// Presses OK three times in one dialog. The first two meet a changed account and are refused; the
// third finds the account as the second refusal showed it and writes. Each refusal thus makes the
// values it read the new starting point.
TEST_F(DialogWrites, AnAccountConflictIsToldWholeAndTheNextOkWritesThroughANewRead) {
    ASSERT_NE(ShowUsers(), nullptr);
    Reset(kAccounts);
    // Each flag starts as the opposite of what is expected below, so a step that never ran cannot
    // pass.
    bool groupKept = false, ptzShown = false, groupMarked = false, ptzMarked = true;
    ASSERT_TRUE(WithModal<UserDialog>(
        [this] { ClickControl(UserPage::kIdModify); },
        [&](UserDialog& d) {
            PickIn(d.Item<QComboBox>(UserDialog::kIdGroup), "Operator");
            TypePassword(d, "pw");
            // The level goes from 3 to 1 while the user chose 2, which is the conflict. The right
            // goes from 1 to 0 and the user left it, which alone would merge.
            Device().HoldPage(kUserPath,
                              {{"anonymous", "0"}, {"list", "admin|3|1\noperator|1|0\nguest|1|0"}});
            d.Item<QAbstractButton>(ui::kIdOk)->click();
            // The user's group stays; the PTZ right the user left shows the device's.
            groupKept = SelectedOf(d.Item<QComboBox>(UserDialog::kIdGroup)) == "Operator";
            // The user's group, which the device holds otherwise, is marked; the right the user left is not.
            groupMarked = d.GetDlgItem(UserDialog::kIdGroup)->property("corvexaConflict").toBool();
            ptzMarked = d.GetDlgItem(UserDialog::kIdPtz)->property("corvexaConflict").toBool();
            // True when the box is now cleared: it was checked at opening, with operator|3|1.
            ptzShown = !d.Item<QCheckBox>(UserDialog::kIdPtz)->isChecked();
            // Changed again meanwhile: told again.
            Device().HoldPage(kUserPath,
                              {{"anonymous", "0"}, {"list", "admin|3|1\noperator|3|0\nguest|1|0"}});
            // The last refusal showed level 1 and the device now has 3. That it equals the level
            // at the dialog's opening does not help: the comparison is with the last values shown.
            d.Item<QAbstractButton>(ui::kIdOk)->click();
            // Nothing changed since: the user's group goes with the device's right.
            d.Item<QAbstractButton>(ui::kIdOk)->click();
        }));
    // Checked after the dialog has closed, because the controls no longer need to exist then.
    EXPECT_TRUE(groupKept);
    EXPECT_TRUE(ptzShown);
    EXPECT_TRUE(groupMarked);
    EXPECT_FALSE(ptzMarked);
    // Two prompts for three presses: the last OK goes through without one.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].mainInstruction, kChangedMeanwhile);
    // Lists every field the other client changed, including the right that was no conflict, since
    // its control has just changed under the user's eyes.
    EXPECT_EQ(prompts[0].content,
              "User group: now Guest\nEnable PTZ control: now off\n\nYour entries stay in the dialog; the "
              "other fields show the device's values now. Press OK again to write your entries over the "
              "device's.");
    EXPECT_EQ(prompts[1].content.section(u'\n', 0, 0), "User group: now Administrator");
    // A single write for the three presses, made of the user's level 2 and the device's right 0.
    EXPECT_EQ(AccountRequests(),
              std::vector<std::string>{"app=set&method=modify&user=operator&pass=pw&level=2&ptz_enable=0"});
    EXPECT_EQ(HeldList(), "admin|3|1\noperator|2|0\nguest|1|0");
}

// Without a trustworthy read there is nothing to merge onto, so no write may follow. The message
// must also be the general failure: a damaged list in which operator is not found must not be
// reported as a deleted account.
TEST_F(DialogWrites, AReadThatFailsBeforeTheWriteWritesNothingAndIsTold) {
    const struct {
        const char* what;
        // Ways in which the app=get can fail. In the garbled one the key is split, so there is no
        // list field; the one with an error status has a well-formed body and must be rejected for
        // its status 500.
        setuptest::DeviceReply read;
    } cases[] = {
        {"cut", {"app=get", 200, std::string("res=200&anonymous=0&list=") + kAccounts, {}, false, {}, 20}},
        {"closed", {"app=get", 200, "", {}, true}},
        {"garbled", {"app=get", 200, "res=200&anonymous=0&li st=operator|1|0"}},
        {"refused", {"app=get", 200, "res=500"}},
        {"an error status", {"app=get", 500, std::string("res=200&list=") + kAccounts}},
    };
    ASSERT_NE(ShowUsers(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(kAccounts);
        // Comes after Reset, whose Cancel reads the page too and would otherwise meet the failing
        // reply in place of the dialog.
        Device().SetReplies(kUserPath, {c.read});
        // No list is passed, so the device's account is unchanged and the refusal can come from
        // the read alone.
        EXPECT_TRUE(ModifyWhileChanged([](UserDialog& d) { TypePassword(d, "pw"); }, std::nullopt));
        // No count from before is needed: none of the cases may write, so the record stays empty
        // throughout.
        EXPECT_TRUE(AccountRequests().empty());
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].mainInstruction, "Saving failed. Try again please.");
    }
}

// Removing has no fields to merge, so any difference between the row on the page and the device's
// account stops it. The second attempt then works on the row as refreshed.
TEST_F(DialogWrites, AnAccountRemovedGoesOnlyAsTheUserSawIt) {
    ASSERT_NE(ShowUsers(), nullptr);
    Reset(kAccounts);
    // The page is not reloaded: its row still shows level 3 with the PTZ right while the device
    // has 1 for both.
    Device().HoldPage(kUserPath, {{"anonymous", "0"}, {"list", "admin|3|1\noperator|1|1\nguest|1|0"}});
    ClickControl(UserPage::kIdRemove);
    EXPECT_TRUE(AccountRequests().empty());
    // The refusal is the sole prompt, so removing an account asks no question beforehand, unlike
    // deleting the certificate below.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].mainInstruction,
              "Another client changed the account operator on the device meanwhile. Nothing was deleted.");
    EXPECT_EQ(prompts[0].content.section(u'\n', 0, 0), "User Group: now Guest");
    // The list shows the device's account; removing it again removes it.
    SelectReportRow(UserPage::kIdList, 1);
    ClickControl(UserPage::kIdRemove);
    // The whole record holds one remove, which also shows that the refused attempt sent none.
    EXPECT_EQ(AccountRequests(),
              std::vector<std::string>{"app=set&method=remove&user=operator&remove_user=operator"});
    EXPECT_EQ(HeldList(), "admin|3|1\nguest|1|0");
}

// The same merge for a region's name, threshold, sensitivity and time. A rename with 77 and 40 set
// meanwhile sends Yard2, 77, 40 and the unchanged 5.
TEST_F(DialogWrites, RegionSettingsMergeOntoTheRegionAsTheDeviceHoldsItAtOk) {
    const auto rename = [](RegionDialog& d) { TypeInto(d.Item<QLineEdit>(RegionDialog::kIdName), "Yard2"); };
    const auto threshold = [](RegionDialog& d) { d.SetDlgItemText(RegionDialog::kIdThreshold, "50"); };
    const QString changed =
        QStringLiteral("Another client changed the region Yard on the device meanwhile. Nothing was saved.");
    // theirs is a complete page and not a list of differences, because HoldPage gets it as it
    // stands; that is why the cases build it with Yard.
    const struct {
        const char* what;
        std::function<void(RegionDialog&)> edit;
        Values theirs;     // the region another client left between the open and OK
        std::string sent;  // empty: nothing sent
        QString told;      // the main instruction told; empty: nothing
    } cases[] = {
        {"a rename, another client changed the numbers",
         rename,
         Yard({{"md_rgn1_thre", "77"}, {"md_rgn1_sen", "40"}}),
         "app=set&ch=1&method=modify&md_rgn_id=9&md_rgn_name=Yard2&md_rgn_thre=77&md_rgn_sen=40&md_rgn_time="
         "5",
         {}},
        {"the threshold, another client set the same",
         threshold,
         Yard({{"md_rgn1_thre", "50"}}),
         "app=set&ch=1&method=modify&md_rgn_id=9&md_rgn_name=Yard&md_rgn_thre=50&md_rgn_sen=1&md_rgn_time=5",
         {}},
        {"the threshold, another client set another", threshold, Yard({{"md_rgn1_thre", "77"}}), "", changed},
        {"a rename, another client deleted the region", rename,
         Values{{"md_enable", "1"}, {"md_rgn_count", "0"}}, "",
         "Another client deleted the region Yard on the device meanwhile. Nothing was saved."},
    };
    // Every case opens its own window and destroys it at the end, on the success path before the
    // continue and on the other at the bottom.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spec = DeviceSpec{};
        spec.Page(kMotionPath, Yard());
        ASSERT_TRUE(Open(spec));
        Click("Event In");
        SelectTab("Motion");
        ASSERT_NE(Shown<MotionPage>(), nullptr);
        prompts.clear();
        auto* list = Control<ui::ReportList>(MotionPage::kIdList);
        QString nameKept;
        ASSERT_TRUE(WithModal<RegionDialog>(
            [&] {
                SelectReportRow(MotionPage::kIdList, 0);
                // The dialog opens on a double click, which is raised here as the list's signal
                // for the region's row.
                emit list->itemDoubleClicked(list->topLevelItem(0), 0);
            },
            [&](RegionDialog& d) {
                c.edit(d);
                Device().HoldPage(kMotionPath, c.theirs);
                d.Item<QAbstractButton>(ui::kIdOk)->click();
                // Read before Cancel, while the dialog still has its controls, to show what a
                // refusal leaves in the name field.
                nameKept = d.GetDlgItemText(RegionDialog::kIdName);
                if (d.Result() != ui::kIdOk) d.Item<QAbstractButton>(ui::kIdCancel)->click();
            }));
        // The filter names the method, so other requests of the motion page would not count.
        const std::vector<std::string> modifies = Device().Bodies(kMotionPath, "app=set&ch=1&method=modify");
        EXPECT_EQ(modifies, c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent});
        if (c.told.isEmpty()) {
            EXPECT_TRUE(prompts.empty());
            // The device holds the user's change and the other client's.
            const Values held = Device().Held(kMotionPath);
            // Cuts each value out of the expected request and compares it with the device: for
            // thre in the first case the text after "md_rgn_thre=" up to the next "&" is 77. The
            // last field, time, has no "&" after it; the length is then huge and substr stops at
            // the end of the string.
            for (const char* field : {"name", "thre", "sen", "time"}) {
                const std::string sent = "md_rgn_" + std::string(field) + "=";
                const size_t at = c.sent.find(sent) + sent.size();
                EXPECT_EQ(setuptest::ValueOf(held, std::string("md_rgn1_") + field),
                          c.sent.substr(at, c.sent.find('&', at) - at));
            }
            Dialog().DestroySetupWindow();
            continue;
        }
        ASSERT_FALSE(prompts.empty());
        EXPECT_EQ(prompts.front().mainInstruction, c.told);
        // The dialog kept the user's entries; the device keeps the other client's region.
        EXPECT_TRUE(nameKept == "Yard2" || nameKept == "Yard");
        // Compares the whole page, so a partial write would show as well.
        EXPECT_EQ(Device().Held(kMotionPath), c.theirs);
        Dialog().DestroySetupWindow();
    }
}

// The rule dialog follows the same merge, with the name and the four outputs as fields. A name
// changed by the other client is sent as theirs if the user left it, and is a conflict if the user
// changed it too.
TEST_F(DialogWrites, TheRuleDialogMergesOntoTheRuleAsTheDeviceHoldsItAtSave) {
    // A click toggles, and the rule opens with FTP on, so this switches it off.
    const auto ftpOff = [](RuleDialog& d) { d.Item<QAbstractButton>(RuleDialog::kIdFtp)->click(); };
    const struct {
        const char* what;
        std::function<void(RuleDialog&)> edit;
        std::optional<Values> theirs;  // the rule another client left; none: deleted
        std::string sent;              // empty: nothing sent
        QString told;
    } cases[] = {
        {"FTP off, another client switched recording off",
         ftpOff,
         Hall({{"event_out_record", "0"}}),
         "app=set&method=modify&event_name=Hall&event_in_id=0500&event_out_smtp=0&event_out_ftp=0"
         "&event_out_http=0&event_out_record=0",
         {}},
        {"FTP off, another client renamed the rule and switched the HTTP server on",
         ftpOff,
         Hall({{"event_name", "Lobby"}, {"event_out_http", "1"}}),
         "app=set&method=modify&event_name=Lobby&event_in_id=0500&event_out_smtp=0&event_out_ftp=0"
         "&event_out_http=1&event_out_record=1",
         {}},
        {"both changed the name",
         [](RuleDialog& d) { TypeInto(d.Item<QLineEdit>(RuleDialog::kIdName), "Porch"); },
         Hall({{"event_name", "Lobby"}}), "",
         "Another client changed the rule Hall on the device meanwhile. Nothing was saved."},
        {"another client deleted the rule", ftpOff, std::nullopt, "",
         "Another client deleted the rule Hall on the device meanwhile. Nothing was saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spec = DeviceSpec{};
        spec.Set("options", "");
        // A row holds the input's id, the rule's name, the input's name and the outputs as text.
        spec.Page(kMapPath, {{"event_list", "0500|Hall|Motion|FTP, Record"}});
        spec.Page(kHallRule, Hall());
        // Another rule, so that the device keeps rules when Hall is gone.
        spec.Page("/event/event_pop.php?event_in_id=0100", {{"event_in_id", "0100"}, {"event_name", "Door"}});
        ASSERT_TRUE(Open(spec));
        Click("Event Map");
        ASSERT_NE(Shown<MapPage>(), nullptr);
        prompts.clear();
        SelectReportRow(MapPage::kIdList, 0);
        bool stayed = false;
        ASSERT_TRUE(WithModal<RuleDialog>([this] { ClickControl(MapPage::kIdModify); },
                                          [&](RuleDialog& d) {
                                              c.edit(d);
                                              // A changed rule keeps its page with new values. A
                                              // deleted one needs two changes at once: its own
                                              // page goes, and the list no longer has its row.
                                              if (c.theirs) {
                                                  Device().HoldPage(kHallRule, *c.theirs);
                                              } else {
                                                  setuptest::PageState gone, list;
                                                  gone.path = kHallRule;
                                                  list.path = kMapPath;
                                                  list.values = {{"event_list", ""}};
                                                  Device().SetPages({gone, list});
                                              }
                                              // The button has its own id, but a successful save
                                              // ends the dialog with the result kIdOk, which the
                                              // next line relies on.
                                              d.Item<QAbstractButton>(RuleDialog::kIdSave)->click();
                                              stayed = d.Result() != ui::kIdOk;
                                              if (stayed)
                                                  d.Item<QAbstractButton>(RuleDialog::kIdCancel)->click();
                                          }));
        EXPECT_EQ(stayed, !c.told.isEmpty());
        // Expects this case's request and no other, so the record has to begin empty with each
        // newly opened device.
        EXPECT_EQ(Device().Bodies(kRulePath, "app=set"),
                  c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent});
        if (c.told.isEmpty()) {
            EXPECT_TRUE(prompts.empty());
        } else {
            ASSERT_FALSE(prompts.empty());
            EXPECT_EQ(prompts.front().mainInstruction, c.told);
        }
        Dialog().DestroySetupWindow();
    }
}

// An add has no earlier state to merge with; what can collide is the input. The list is read again
// before the add, and an input that has a rule by then stops it, as does a list that cannot be
// read.
TEST_F(DialogWrites, ANewRuleIsNotMappedOverAnInputAnotherClientMappedMeanwhile) {
    // theirs and read are independent: the first changes what the device holds, the second
    // replaces the answer to the read. With neither set, the add goes through and the list gains a
    // row for 0100.
    const struct {
        const char* what;
        std::optional<std::string> theirs;           // the device's event_list after another client
        std::optional<setuptest::DeviceReply> read;  // the list's read before the add answered so
        bool sent;
        QString told;
        QString content;   // the start of its text
        std::string list;  // the device's event_list after
    } cases[] = {
        {"the input still free",
         std::nullopt,
         std::nullopt,
         true,
         {},
         {},
         "0500|Hall|Motion|FTP\n0100|Door||"},
        {"another client mapped it", "0500|Hall|Motion|FTP\n0100|Gate|Alarm In 1|E-mail", std::nullopt, false,
         "Another client mapped the input Alarm In 1 on the device meanwhile. Nothing was saved.",
         "Event Name: now Gate\nEvent In: now Alarm In 1\nEvent Out: now E-mail\n\nYour entries stay in the "
         "dialog. Choose another input",
         "0500|Hall|Motion|FTP\n0100|Gate|Alarm In 1|E-mail"},
        {"the list's read refused",
         std::nullopt,
         setuptest::DeviceReply{"app=get", 200, "res=500"},
         false,
         "Saving failed. Try again please.",
         {},
         "0500|Hall|Motion|FTP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spec = DeviceSpec{};
        spec.Set("options", "");
        spec.Page(kMapPath, {{"event_list", "0500|Hall|Motion|FTP"}});
        spec.Page(kHallRule, Hall());
        // The inputs a new rule may map: Alarm In 1 (0100), not yet mapped.
        spec.Page(
            kRulePath,
            {{"event_in_cnt", "1"}, {"event_in_id_list1", "0100"}, {"event_in_name_list1", "Alarm In 1"}});
        ASSERT_TRUE(Open(spec));
        Click("Event Map");
        ASSERT_NE(Shown<MapPage>(), nullptr);
        prompts.clear();
        bool stayed = false;
        ASSERT_TRUE(WithModal<RuleDialog>([this] { ClickControl(MapPage::kIdAdd); },
                                          [&](RuleDialog& d) {
                                              // No input is picked: the dialog is offered a single
                                              // one, 0100, and the request must name it.
                                              TypeInto(d.Item<QLineEdit>(RuleDialog::kIdName), "Door");
                                              if (c.theirs)
                                                  Device().HoldPage(kMapPath, {{"event_list", *c.theirs}});
                                              // Set while the dialog is open, so that it meets the
                                              // read made at Save and not the one that loaded the
                                              // page.
                                              if (c.read) Device().SetReplies(kMapPath, {*c.read});
                                              d.Item<QAbstractButton>(RuleDialog::kIdSave)->click();
                                              stayed = d.Result() != ui::kIdOk;
                                              // The dialog keeps the user's entries.
                                              if (stayed) {
                                                  EXPECT_EQ(d.Item<QLineEdit>(RuleDialog::kIdName)->text(),
                                                            "Door");
                                                  d.Item<QAbstractButton>(RuleDialog::kIdCancel)->click();
                                              }
                                          }));
        EXPECT_EQ(stayed, !c.sent);
        const std::vector<std::string> adds = Device().Bodies(kRulePath, "app=set&method=add");
        EXPECT_EQ(adds.size(), c.sent ? 1u : 0u);
        if (!adds.empty()) {
            // Searching backwards from position 0 can match at the start alone, which makes this a
            // test for the prefix; the outputs that follow are left open.
            EXPECT_EQ(adds[0].rfind("app=set&method=add&event_name=Door&event_in_id=0100&", 0), 0u)
                << adds[0];
        }
        // Checked in the refused cases too, where the other client's row, or the untouched list,
        // must remain.
        EXPECT_EQ(setuptest::ValueOf(Device().Held(kMapPath), "event_list"), c.list);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(prompts.empty());
        } else {
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].mainInstruction, c.told);
            // Compares the beginning alone, so a case with no expected content accepts whatever
            // text came.
            EXPECT_TRUE(prompts[0].content.startsWith(c.content)) << prompts[0].content.toStdString();
        }
        Dialog().DestroySetupWindow();
    }
}

// As with accounts, the row must match the device's at the moment of removal. One output fewer is
// enough of a difference.
TEST_F(DialogWrites, ARuleRemovedGoesOnlyAsTheListShowedIt) {
    spec.Page(kMapPath, {{"event_list", "0500|Hall|Motion|FTP, Record"}});
    ASSERT_TRUE(Open(spec));
    Click("Event Map");
    ASSERT_NE(Shown<MapPage>(), nullptr);
    SelectReportRow(MapPage::kIdList, 0);
    // Recording is gone from the outputs on the device, while the page still shows "FTP, Record".
    Device().HoldPage(kMapPath, {{"event_list", "0500|Hall|Motion|FTP"}});
    ClickControl(MapPage::kIdRemove);
    EXPECT_TRUE(Device().Bodies(kRulePath, "app=set").empty());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].mainInstruction,
              "Another client changed the rule Hall on the device meanwhile. Nothing was deleted.");
    EXPECT_EQ(prompts[0].content.section(u'\n', 0, 0), "Event Out: now FTP");
    // The list shows the device's rule; removing it again removes it.
    SelectReportRow(MapPage::kIdList, 0);
    ClickControl(MapPage::kIdRemove);
    // The request carries the input's id and nothing about the rule's contents, so the device
    // could not notice a change itself; the comparison has to happen before it is sent.
    EXPECT_EQ(Device().Bodies(kRulePath, "app=set"),
              std::vector<std::string>{"app=set&method=remove&event_in_id=0500"});
}

// Here there is no dialog: a drag or a menu choice in the preview writes at once. A move changes
// the position alone, so a new name merges into it, while a delete concerns the whole mask and is
// stopped by that same rename.
TEST_F(DialogWrites, ThePreviewEditorsChangesGoThroughARead) {
    // Moves by 20 across and 10 down in the preview, which is 40 and 20 on the picture: left 400
    // becomes 440, top 240 becomes 260, right 600 becomes 640 and bottom 400 becomes 420.
    const auto move = [this] { mouse_.Drag({250, 160}, {{270, 170}}); };
    const auto remove = [this] { mouse_.RightClick({300, 220}, {"Delete"}); };
    // The page as it stands after Door was deleted: one mask, and Desk keeps id 3.
    const Values onlyDesk = {{"masking_enable", "1"},   {"masking_count", "1"},    {"masking1_id", "3"},
                             {"masking1_name", "Desk"}, {"masking1_left", "100"},  {"masking1_top", "60"},
                             {"masking1_right", "300"}, {"masking1_bottom", "200"}};
    const struct {
        const char* what;
        std::function<void()> act;
        Values theirs;     // the masks another client left before the user's change
        std::string sent;  // empty: nothing sent
        QString told;
    } cases[] = {
        {"a move, another client renamed the mask",
         move,
         TwoMasks({{"masking2_name", "Gate"}}),
         "app=set&ch=1&method=modify&masking_id=7&masking_name=Gate&masking_left=440&masking_top=260&"
         "masking_right=640&masking_bottom=420",
         {}},
        {"a move, another client moved the mask", move, TwoMasks({{"masking2_top", "250"}}), "",
         "Another client changed the mask Door on the device meanwhile. Nothing was saved."},
        {"a move, another client deleted the mask", move, onlyDesk, "",
         "Another client deleted the mask Door on the device meanwhile. Nothing was saved."},
        {"a delete, another client renamed the mask", remove, TwoMasks({{"masking2_name", "Gate"}}), "",
         "Another client changed the mask Door on the device meanwhile. Nothing was deleted."},
        {"a delete, nothing changed", remove, TwoMasks(), "app=set&ch=1&method=delete&masking_id=7", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spec = DeviceSpec{};
        spec.Set("options", "MASK");
        spec.Page(kMaskPath, TwoMasks());
        ASSERT_TRUE(Open(spec));
        Click("Privacy Masking");
        // Must precede c.act(), since the mouse finds the preview through this pointer.
        maskPage_ = Shown<MaskPage>();
        ASSERT_NE(maskPage_, nullptr);
        prompts.clear();
        // Changed after the page has loaded, so the user acts on masks that are out of date.
        Device().HoldPage(kMaskPath, c.theirs);
        c.act();
        EXPECT_EQ(Device().Bodies(kMaskPath, "app=set"),
                  c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent});
        if (c.told.isEmpty()) {
            EXPECT_TRUE(prompts.empty());
        } else {
            ASSERT_FALSE(prompts.empty());
            EXPECT_EQ(prompts.front().mainInstruction, c.told);
            // Nothing was written: the device keeps the other client's masks, and the page shows them.
            EXPECT_EQ(Device().Held(kMaskPath), c.theirs);
            // Waits for the page to catch up with the device, as the new masks need not be there
            // when the action returns. The count tells the two states apart in the deletion case;
            // in the others it is 2 before and after.
            EXPECT_TRUE(guitest::PumpUntil(
                [&] { return maskPage_->Masks().size() == (c.theirs == onlyDesk ? 1u : 2u); }));
        }
        Dialog().DestroySetupWindow();
    }
}

// Deleting the certificate asks first and reads afterwards, so a Yes given for one certificate
// must not delete another that took its place.
TEST_F(DialogWrites, TheCertificateGoesOnlyAsThePageShowedIt) {
    constexpr const char* kHttpsPath = "/system/https.php";
    spec.Page(kHttpsPath,
              {{"https_mode", "0"}, {"private_cert_name", "old.pem"}, {"private_cert_time", "t1"}});
    ASSERT_TRUE(Open(spec));
    Click("Security");
    SelectTab("HTTPS");
    ASSERT_NE(Shown<setup::CSetupSystemSecHTTPS>(), nullptr);
    // Another client uploaded another certificate.
    Device().HoldPage(kHttpsPath,
                      {{"https_mode", "0"}, {"private_cert_name", "new.pem"}, {"private_cert_time", "t2"}});
    // Supplies the reply to the question; without a conflict this Yes would be followed by the
    // removal.
    answers = {ui::kIdYes};
    ClickControl(setup::CSetupSystemSecHTTPS::kIdDelete);
    EXPECT_TRUE(Device().Bodies(kHttpsPath, "app=set").empty());
    // The first prompt is the question and the second the refusal, hence the index 1 below.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].mainInstruction,
              "Another client changed the private certificate on the device meanwhile. Nothing was deleted.");
    // Takes the first two lines, since both the name and the time have changed.
    EXPECT_EQ(prompts[1].content.section(u'\n', 0, 1), "File name: now new.pem\nUploaded time: now t2");
    // The page shows the device's certificate; deleting it again deletes it.
    answers = {ui::kIdYes};
    // The question comes again, so a second Yes had to be supplied above.
    ClickControl(setup::CSetupSystemSecHTTPS::kIdDelete);
    // The request does not name a certificate: the device removes the one it has. Comparing it
    // with the page beforehand is what ties the removal to the certificate the user saw.
    EXPECT_EQ(Device().Bodies(kHttpsPath, "app=set"), std::vector<std::string>{"app=set&method=remove"});
    EXPECT_EQ(setuptest::ValueOf(Device().Held(kHttpsPath), "private_cert_name"), "");
}

}  // namespace dialog_write_test
