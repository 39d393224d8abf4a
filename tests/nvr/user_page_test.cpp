// The User page: the ten slots where the recorder's reply has them, added,
// edited and deleted through the user dialog, and all ten written back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QUrl>

#include <optional>

#include "nvr/core/sub_setup.h"
#include "tests/nvr/user_page_helpers.h"

namespace user_page_test {

using nvrtest::NvrPageTest;
using nvrtest::NvrRecorder;
using namespace nvrtest::users;

// One slot as the recorder holds it: id, password, level (1..3) and the three rights.
struct UserSlot {
    // A free slot is an empty id, but its other fields are not all empty: {} stands for level 1
    // and three rights of 0. Short initialisers rely on these defaults, and a deleted slot is
    // expected back from the page in this same form.
    std::string id, pw, level = "1", playback = "0", ptz = "0", backup = "0";
};
using Slots = std::vector<UserSlot>;

// The order matters twice: SlotValues returns its values by the same index, and UserBody compares
// the written body as one string, so the page has to send the fields in this order too.
const char* const kUserFields[] = {"id", "pw", "level", "playback_enable", "ptz_enable", "backup_enable"};

// The position of each value must match its key in kUserFields; a field moved here alone would
// put, say, the level under "pw".
std::vector<std::string> SlotValues(const UserSlot& s) {
    return {s.id, s.pw, s.level, s.playback, s.ptz, s.backup};
}

// The 60 keys of ten slots (missing ones free).
nvrtest::Pairs UserTable(Slots userSlots) {
    // Pads a short list with default slots, so a case names just the slots up to its last
    // interesting one. {kAdmin, {}, kOperator} becomes those three and seven free slots.
    userSlots.resize(10);
    nvrtest::Pairs pairs;
    // Slots count from 0 here and from 1 in the keys: d = 1 with f = 0 gives "user2_id".
    for (int d = 0; d < 10; ++d) {
        const std::vector<std::string> values = SlotValues(userSlots[d]);
        for (int f = 0; f < 6; ++f)
            pairs.emplace_back("user" + std::to_string(d + 1) + "_" + kUserFields[f], values[f]);
    }
    return pairs;
}

// The write of those userSlots, values percent-encoded.
std::string UserBody(const Slots& userSlots) {
    // The write code is the read code 1050200 plus 1000000. Values are percent-encoded while keys
    // are not, so the password "a b" appears as "user1_pw=a%20b".
    std::string body = "setup_code=2050200";
    for (const auto& [key, value] : UserTable(userSlots))
        body += "&" + key + "=" + QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
    return body;
}

// One run of the page: load the slots, run the script, press Apply, then compare the written body
// and the prompts. Both slot lists may be shorter than ten, as UserTable fills them up.
struct UserCase {
    const char* name;
    Slots loaded;
    // Null means Apply is pressed on the page as loaded.
    UserScript script;
    Slots written;
    // The whole list is compared, so a prompt that is missing, extra or out of order fails the
    // case.
    std::vector<int> told;  // language strings, in order
};

// After id and password come level, playback, PTZ and backup. Level 3 is the one the list shows as
// "Administrator".
const UserSlot kAdmin{"admin", "1234", "3", "1", "1", "1"};
// Level 2 with playback and backup but no PTZ, so a script that ticks PTZ makes a visible change
// of exactly one field.
const UserSlot kOperator{"op1", "op", "2", "1", "0", "1"};

class NvrUserPage : public NvrPageTest {};

TEST_F(NvrUserPage, SlotsKeepTheirPlacesAndAllTenAreWritten) {
    const UserCase cases[] = {
        {"gaps stay", {kAdmin, {}, kOperator}, nullptr, {kAdmin, {}, kOperator}, {}},
        {"a new user fills the first gap",
         {kAdmin, {}, kOperator},
         [](QWidget* window, QWidget* page) {
             // The dialog's script is registered before the click that opens the dialog, so the
             // check after it sees the page with the dialog already done.
             WithDialog(window, page, 1, [](QWidget* d) { TypeUser(d, "op2", "pw", "pw"); });
             // Row 1 is slot 2, the gap between the two users; column 1 holds the id.
             EXPECT_EQ(UserRow(page, 1)[1], "op2");
         },
         {kAdmin, {"op2", "pw", "1", "0", "0", "0"}, kOperator},
         {}},
        {"a password is decoded and sent encoded again",
         {{"admin", "a%20b", "3", "1", "1", "1"}},
         nullptr,
         {{"admin", "a b", "3", "1", "1", "1"}},
         {}},
        {"an id is trimmed; a new user is a guest without rights; Enter is OK",
         {kAdmin, kOperator},
         [](QWidget* window, QWidget* page) {
             WithDialog(window, page, 1, [](QWidget* d) {
                 // A new user starts as a guest, and a guest's rights cannot be ticked.
                 EXPECT_FALSE(nvrtest::FindCtrl(d, 1077)->isEnabled());
                 // The surrounding spaces must be gone in the write, which expects "guest_2". An
                 // underscore inside an id is accepted, while the next case has a leading one
                 // refused.
                 nvrtest::FindCtrl<QLineEdit>(d, 1012)->setText(" guest_2 ");
                 nvrtest::FindCtrl<QLineEdit>(d, 1013)->setText("pw");
                 nvrtest::FindCtrl<QLineEdit>(d, 1014)->setText("pw");
                 // Return in the last edit takes the place of the click on OK that TypeUser makes.
                 QTest::keyClick(nvrtest::FindCtrl<QLineEdit>(d, 1014), Qt::Key_Return);
             });
         },
         {kAdmin, kOperator, {"guest_2", "pw", "1", "0", "0", "0"}},
         {}},
        {"ids that break the pattern, a taken id, passwords that differ",
         {kAdmin},
         [](QWidget* window, QWidget* page) {
             // Each refusal leaves the dialog open, so one script can try the inputs one after
             // another; the strings in told follow the order of the attempts.
             WithDialog(window, page, 1, [](QWidget* d) {
                 TypeUser(d, "_guest", "pw", "pw");
                 TypeUser(d, "guest-2", "pw", "pw");
                 // Ids are compared without regard to letter case: "ADMIN" counts as the loaded
                 // "admin" and gives 105.
                 TypeUser(d, "ADMIN", "pw", "pw");
                 TypeUser(d, "op2", "", "");
                 // Passwords, unlike ids, are compared with their case, so "pw" and "PW" differ
                 // and give 104.
                 TypeUser(d, "op2", "pw", "PW");
                 // An empty string is not a null one, so TypeUser does clear the id edit. This
                 // sixth attempt adds no sixth prompt: told has five entries, and the empty id is
                 // refused silently.
                 TypeUser(d, "", "pw", "pw");
                 // Still open with what was typed.
                 Press(d, 2);
             });
         },
         {kAdmin},
         {106, 106, 105, 103, 104}},
        {"the rights of an operator",
         {kAdmin},
         [](QWidget* window, QWidget* page) {
             WithDialog(window, page, 1, [](QWidget* d) {
                 // The list index is the level minus one, so index 1 is level 2. The level is
                 // raised first because a guest's rights are disabled.
                 nvrtest::FindCtrl<QComboBox>(d, 1078)->setCurrentIndex(1);
                 EXPECT_TRUE(nvrtest::FindCtrl(d, 1072)->isEnabled());
                 // Control 1072 is the PTZ right, as the expected slot with a 1 in its fifth field
                 // shows.
                 nvrtest::FindCtrl<QAbstractButton>(d, 1072)->setChecked(true);
                 TypeUser(d, "op2", "pw", "pw");
             });
         },
         {kAdmin, {"op2", "pw", "2", "0", "1", "0"}},
         {}},
        {"admin keeps its level; an edit needs the password again",
         {kAdmin, kOperator},
         [](QWidget* window, QWidget* page) {
             // Edit works on the selected row, so the selection has to come before button 2;
             // without one the page answers with 137.
             SelectUserRow(page, 0);
             WithDialog(window, page, 2, [](QWidget* d) {
                 EXPECT_FALSE(nvrtest::FindCtrl(d, 1078)->isEnabled());
                 // The id cannot be typed over in an edit, which is why the calls below pass a
                 // null id that makes TypeUser skip that edit.
                 EXPECT_TRUE(nvrtest::FindCtrl<QLineEdit>(d, 1012)->isReadOnly());
                 EXPECT_EQ(nvrtest::FindCtrl<QLineEdit>(d, 1013)->echoMode(), QLineEdit::Password);
                 // The loaded password is not taken over silently: empty edits give 103 and leave
                 // the dialog open for the second try.
                 TypeUser(d, QString(), "", "");
                 TypeUser(d, QString(), "new", "new");
             });
         },
         {{"admin", "new", "3", "1", "1", "1"}, kOperator},
         {103}},
        {"a guest has no rights",
         {kAdmin, kOperator},
         [](QWidget* window, QWidget* page) {
             SelectUserRow(page, 1);
             WithDialog(window, page, 2, [](QWidget* d) {
                 // The dialog first shows the operator's rights as loaded, so the later zeros come
                 // from the change of level and not from a dialog that opened empty.
                 EXPECT_TRUE(nvrtest::FindCtrl<QAbstractButton>(d, 1077)->isChecked());
                 // Going down to guest drops rights the account had: op1 was loaded with playback
                 // and backup at 1 and is written with all three at 0.
                 nvrtest::FindCtrl<QComboBox>(d, 1078)->setCurrentIndex(0);
                 EXPECT_FALSE(nvrtest::FindCtrl(d, 1077)->isEnabled());
                 TypeUser(d, QString(), "op", "op");
             });
         },
         {kAdmin, {"op1", "op", "1", "0", "0", "0"}},
         {}},
        {"a right of 5 goes back as 5",
         {{"op5", "x", "2", "5", "0", "0"}},
         nullptr,
         {{"op5", "x", "2", "5", "0", "0"}},
         {}},
        {"deleting the first of three frees its slot alone",
         {kAdmin, kOperator, {"op2", "x", "2", "0", "0", "0"}},
         [](QWidget*, QWidget* page) {
             SelectUserRow(page, 0);
             // The freed slot must be written as a default slot: the admin's password is gone,
             // level 3 becomes 1 and the rights become 0.
             Press(page, 3);
             EXPECT_EQ(UserRow(page, 0), (QStringList{"1", "", "", ""}));
             // The users behind the deleted one do not move up, since a slot's number is part of
             // its keys.
             EXPECT_EQ(UserRow(page, 1)[1], "op1");
             EXPECT_EQ(UserRow(page, 2)[1], "op2");
         },
         {{}, kOperator, {"op2", "x", "2", "0", "0", "0"}},
         {141}},
        {"edit and delete without a user",
         {kAdmin},
         [](QWidget*, QWidget* page) {
             Press(page, 2);
             // Row 5 is a free slot. Selecting it counts as having no user, so delete gives 137
             // again and the question 141 is not asked.
             SelectUserRow(page, 5);
             Press(page, 3);
         },
         {kAdmin},
         {137, 137}},
    };
    for (const UserCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompts belong to the fixture and the cases share it; without the reset each case
        // would also see those of the cases before it.
        prompts.clear();
        // A recorder for each case keeps LastWrite from finding the write of an earlier one.
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetTable(1050200, UserTable(c.loaded));
        device.Start();
        RunSetupOn(device, [&c](QWidget* window) {
            Choose(window, "User");
            if (c.script) c.script(window, ShownPage(window));
            PressDialogButton(window, 3);
        });
        QStringList want;
        for (int id : c.told)
            want << Text(id);
        EXPECT_EQ(PromptTexts(), want);
        const std::optional<nvrtest::RecordedRequest> write = device.LastWrite(2050200);
        // Stops here when nothing was written, because the next line dereferences the result.
        ASSERT_TRUE(write.has_value());
        EXPECT_EQ(write->body, UserBody(c.written));
    }
}

// Another client changes the accounts after the page loaded them: op1's slot
// now holds op9 and free slot 4 guest2. Each slot the user left goes as the
// recorder holds it at the save; an account the user added into slot 4 moves
// to a slot free now; a deletion of the account op9 replaced writes nothing.
TEST_F(NvrUserPage, SlotsAnotherClientChangedMeanwhileStayTheirs) {
    const UserSlot op2{"op2", "x", "2", "0", "0", "0"};
    // This is op9 with its password decoded, for the expected write; the table in meanwhile holds
    // the same password encoded as "p%209". UserBody turns "p 9" back into that spelling.
    const UserSlot op9{"op9", "p 9", "2", "0", "1", "0"};
    const UserSlot guest2{"guest2", "g", "1", "0", "0", "0"};
    const Slots loaded = {kAdmin, kOperator, op2};
    const Slots meanwhile = {kAdmin, {"op9", "p%209", "2", "0", "1", "0"}, op2, guest2};
    const struct {
        const char* name;
        UserScript script;
        std::optional<Slots> written;  // nullopt: nothing written
        // The value -2 is no language string but a mark for the conflict text built below.
        std::vector<int> told;
    } cases[] = {
        {"untouched", nullptr, Slots{kAdmin, op9, op2, guest2}, {}},
        {"one slot deleted",
         [](QWidget*, QWidget* page) {
             // The deletion touches slot 3 alone. Slot 2 is still op1 on the page, yet op9 is
             // expected in the write, so slots the user left come from the recorder and not from
             // the page.
             SelectUserRow(page, 2);
             Press(page, 3);
         },
         Slots{kAdmin, op9, {}, guest2},
         {141}},
        {"an account added into the slot filled meanwhile moves to a free one",
         [](QWidget* window, QWidget* page) {
             WithDialog(window, page, 1, [](QWidget* d) { TypeUser(d, "op3", "pw", "pw"); });
             // The page does not know of guest2 yet, so slot 4 looks free to it. At the save that
             // slot is taken and op3 goes to slot 5.
             EXPECT_EQ(UserRow(page, 3)[1], "op3");
         },
         Slots{kAdmin, op9, op2, guest2, {"op3", "pw", "1", "0", "0", "0"}},
         {}},
        {"deleting the account another client replaced writes nothing",
         [](QWidget*, QWidget* page) {
             // The user deletes op1 in slot 2, but the recorder has op9 there by now, so carrying
             // out the deletion would remove an account the user never saw.
             SelectUserRow(page, 1);
             Press(page, 3);
         },
         std::nullopt,
         {141, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetTable(1050200, UserTable(loaded));
        device.Start();
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, "User");
            // The table is swapped after Choose has shown the page, so the page holds the old
            // accounts and the recorder the new ones when the script runs. Swapped earlier, there
            // would be no difference to test.
            device.SetTable(1050200, UserTable(meanwhile));
            device.Update();
            if (c.script) c.script(window, ShownPage(window));
            PressDialogButton(window, 3);
            // With nothing written the row checks below do not apply. Button 2 ends the window
            // here, and no further prompt is expected from it.
            if (!c.written) return PressDialogButton(window, 2);
            // The page shows what the recorder holds now.
            EXPECT_EQ(UserRow(ShownPage(window), 1)[1], "op9");
            // Slot 4 shows guest2 even in the case that had put op3 in this row.
            EXPECT_EQ(UserRow(ShownPage(window), 3)[1], "guest2");
        });
        QStringList want;
        // Slot 2 now holds op9, whose one right is PTZ. String 78 stands in the text of each
        // account, even a guest without rights.
        for (int id : c.told)
            want << (id == -2 ? Text(495) + "\n" + Text(56) + " 2: op9 (Operator; " + Text(78) + ", PTZ)"
                              : Text(id));
        EXPECT_EQ(PromptTexts(), want);
        const std::optional<nvrtest::RecordedRequest> write = device.LastWrite(2050200);
        // Comparing the two has_value results covers both outcomes and makes the dereference below
        // valid.
        ASSERT_EQ(write.has_value(), c.written.has_value());
        if (c.written) {
            EXPECT_EQ(write->body, UserBody(*c.written));
        }
    }
}

// An account is one unit, judged against what another client did meanwhile,
// on what the recorder holds afterwards. A conflict (both changed it unless
// alike, an edit of an account deleted meanwhile, a delete of one changed
// meanwhile) writes nothing, says what the user can do and what the recorder
// holds now, keeps the user's account whole (marked) over it, and a second
// Apply writes that account, never a mix of both writers' fields.
TEST_F(NvrUserPage, AnAccountIsOneUnitAndAConflictIsToldAndKept) {
    // Six empty strings, unlike {}, which has level 1 and rights of 0. It stands for a recorder
    // that leaves a free slot's fields blank, and a user added there must still be written with
    // numbers.
    const UserSlot freeSlot{"", "", "", "", "", ""};
    // Differs from kOperator in two fields: the level goes from 2 to 3 and backup from 1 to 0. PTZ
    // stays 0, so it overlaps with nothing editOp1 changes, and a merge by fields would go
    // unnoticed without the conflict.
    const UserSlot op1Admin{"op1", "op", "3", "1", "0", "0"};
    const UserSlot dup9{"dup9", "x", "2", "0", "0", "0"};
    Slots nine;
    // Nine users leave slot 10 as the only free one; nineAndOther then fills it with another
    // client's account.
    for (int i = 0; i < 9; ++i)
        nine.push_back({"u" + std::to_string(i), "x", "1", "0", "0", "0"});
    Slots nineAndOther = nine;
    nineAndOther.push_back({"other", "o", "1", "0", "0", "0"});
    const auto editOp1 = [](QWidget* window, QWidget* page) {
        SelectUserRow(page, 1);
        WithDialog(window, page, 2, [](QWidget* d) {
            // Ticks PTZ and types the password op1 already has, so the account changes from rights
            // 1, 0, 1 to 1, 1, 1, which is op1Ptz.
            nvrtest::FindCtrl<QAbstractButton>(d, 1072)->setChecked(true);
            TypeUser(d, QString(), "op", "op");
        });
    };
    const auto editSlot = [](int row, const char* password) {
        return [row, password](QWidget* window, QWidget* page) {
            SelectUserRow(page, row);
            WithDialog(window, page, 2, [password](QWidget* d) {
                nvrtest::FindCtrl<QAbstractButton>(d, 1072)->setChecked(true);
                TypeUser(d, QString(), password, password);
            });
        };
    };
    // A real function instead of null, because the loop of this test calls the script without
    // checking it.
    const auto untouched = [](QWidget*, QWidget*) {};
    const UserSlot op2{"op2", "x2", "2", "0", "0", "0"};
    const UserSlot op1Ptz{"op1", "op", "2", "1", "1", "1"};
    const auto add = [](const char* id) {
        return [id](QWidget* window, QWidget* page) {
            WithDialog(window, page, 1, [id](QWidget* d) { TypeUser(d, id, "pw", "pw"); });
        };
    };
    // A conflict's text: what the user can do, then what the recorder holds.
    const auto told = [this](const QString& line, int lead = nvr::kConflictString) {
        return Text(lead) + "\n" + line;
    };
    // Each row describes two presses of Apply, with the recorder's table expected after each.
    // Where both tables are equal the second Apply changed nothing.
    const struct {
        const char* name;
        Slots loaded, meanwhile;
        UserScript script;
        QString told;                                 // the conflict's text, "" for none
        // Zero-based, while the texts name slots from 1. It is the row of the user's account,
        // which may differ from the slot the text names: DUP9 is marked in row 1 and the text
        // speaks of slot 4.
        int markedRow;                                // -1: none
        Slots held;                                   // after the first Apply
        Slots heldAfter;                              // after a second Apply
        std::optional<Slots> between = std::nullopt;  // another client's change before the second Apply
        std::vector<std::string> gone = {};           // keys the recorder no longer sends after the load
        QStringList markedShown = {};  // the marked row after the first Apply: the user's account whole
    } cases[] = {
        {"the user alone: a second untouched Apply keeps another client's later change",
         {kAdmin, kOperator},
         {kAdmin, kOperator},
         editOp1,
         "",
         -1,
         {kAdmin, op1Ptz},
         {kAdmin, op1Admin},
         Slots{kAdmin, op1Admin}},
        {"the recorder alone",
         {kAdmin, kOperator},
         {kAdmin, op1Admin},
         untouched,
         "",
         -1,
         {kAdmin, op1Admin},
         {kAdmin, op1Admin}},
        {"the account before the user's freed meanwhile",
         {kAdmin, kOperator, op2},
         {kAdmin, {}, op2},
         editSlot(2, "x2"),
         "",
         -1,
         {kAdmin, {}, {"op2", "x2", "2", "0", "1", "0"}},
         {kAdmin, {}, {"op2", "x2", "2", "0", "1", "0"}}},
        {"the user's edited account deleted meanwhile: told, made again by the second Apply",
         {kAdmin, kOperator},
         {kAdmin, {}},
         editOp1,
         told(Text(56) + " 2: " + Text(496)),
         1,
         {kAdmin, {}},
         {kAdmin, op1Ptz}},
        {"an account the user deleted that another client changed: told, deleted by the second Apply",
         {kAdmin, kOperator},
         {kAdmin, op1Admin},
         [](QWidget*, QWidget* page) {
             // The user deletes op1 as an operator while it has become an administrator. The first
             // Apply must leave it there, and the second, made after the text was shown, removes
             // it.
             SelectUserRow(page, 1);
             Press(page, 3);
         },
         told(Text(56) + " 2: op1 (Administrator; " + Text(78) + ", " + Text(359) + ", " + Text(272) + ", " +
              Text(360) + ")"),
         1,
         {kAdmin, op1Admin},
         {kAdmin, {}}},
        {"a right of the user's account gone from the read: not sent",
         {kAdmin, kOperator},
         {kAdmin, kOperator},
         editOp1,
         "",
         -1,
         {kAdmin, op1Ptz},
         {kAdmin, op1Ptz},
         std::nullopt,
         {"user2_backup_enable"}},
        {"another client raised the level and took backup from the account the user gave PTZ",
         {kAdmin, kOperator},
         {kAdmin, op1Admin},
         editOp1,
         told(Text(56) + " 2: op1 (Administrator; " + Text(78) + ", " + Text(359) + ", " + Text(272) + ", " +
              Text(360) + ")"),
         1,
         {kAdmin, op1Admin},
         {kAdmin, {"op1", "op", "2", "1", "1", "1"}},
         std::nullopt,
         {},
         {"2 *", "op1", "Operator", Text(78) + ", " + Text(360) + ", PTZ, " + Text(50)}},
        {"another client changed only what the user changed too: the user's",
         {kAdmin, kOperator},
         {kAdmin, {"op1", "op", "2", "1", "1", "1"}},
         editOp1,
         "",
         -1,
         {kAdmin, {"op1", "op", "2", "1", "1", "1"}},
         {kAdmin, {"op1", "op", "2", "1", "1", "1"}}},
        {"an added id another client took meanwhile, in another letter case",
         {kAdmin},
         {kAdmin, {}, {}, dup9},
         add("DUP9"),
         told(Text(56) + " 4: dup9 (Operator; " + Text(78) + ")", nvr::kIdTakenString),
         1,
         {kAdmin, {}, {}, dup9},
         {kAdmin, {}, {}, dup9}},
        // The added account stays an addition: never written over another client's.
        {"an added account that finds no free slot, again at the second Apply", nine, nineAndOther,
         add("new1"), told(Text(56) + " 10: other (Guest; " + Text(78) + ")", nvr::kNoFreeSlotString), 9,
         nineAndOther, nineAndOther},
        {"an added account that found no free slot takes one freed before the second Apply", nine,
         nineAndOther, add("new1"),
         told(Text(56) + " 10: other (Guest; " + Text(78) + ")", nvr::kNoFreeSlotString), 9, nineAndOther,
         [&nineAndOther] {
             Slots s = nineAndOther;
             // Index 4 is slot 5, the one that the change between the two presses frees; the added
             // account lands there and not over "other" in slot 10.
             s[4] = {"new1", "pw", "1", "0", "0", "0"};
             return s;
         }(),
         [&nineAndOther] {
             Slots s = nineAndOther;
             s[4] = {};
             return s;
         }()},
        {"a new account's rights go as numbers",
         {kAdmin, freeSlot},
         {kAdmin, freeSlot},
         add("new2"),
         "",
         -1,
         {kAdmin, {"new2", "pw", "1", "0", "0", "0"}},
         {kAdmin, {"new2", "pw", "1", "0", "0", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetTable(1050200, UserTable(c.loaded));
        device.Start();
        // Takes the gone keys out of both the recorder's table and the expected ones. With
        // "user2_backup_enable" gone, the recorder must still lack that key after the save.
        const auto without = [&c](nvrtest::Pairs pairs) {
            std::erase_if(pairs, [&c](const auto& pair) {
                return std::find(c.gone.begin(), c.gone.end(), pair.first) != c.gone.end();
            });
            return pairs;
        };
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, "User");
            device.SetTable(1050200, without(UserTable(c.meanwhile)));
            device.Update();
            c.script(window, ShownPage(window));
            PressDialogButton(window, 3);
            // Compares what the recorder holds and not a write, so the same check serves cases
            // that save and cases where the conflict stops the save.
            EXPECT_EQ(device.Held(1050200), without(UserTable(c.held)));
            if (c.markedRow >= 0) {
                // The mark is part of the number column: row 1 reads "2 *".
                EXPECT_EQ(UserRow(ShownPage(window), c.markedRow)[0],
                          QString::number(c.markedRow + 1) + " *");
            }
            if (!c.markedShown.isEmpty()) {
                EXPECT_EQ(UserRow(ShownPage(window), c.markedRow), c.markedShown);
            }
            // Runs after the first Apply is finished. In the first case op1Ptz has been saved and
            // becomes op1Admin here; the second Apply has no edit left and must not bring op1Ptz
            // back.
            if (c.between) {
                device.SetTable(1050200, UserTable(*c.between));
                device.Update();
            }
            // The user does nothing between the presses, so what this one writes is the account
            // the page kept after the conflict.
            PressDialogButton(window, 3);
            EXPECT_EQ(device.Held(1050200), without(UserTable(c.heldAfter)));
        });
        QStringList want;
        // One text is expected for a conflict that the second Apply settles. If the tables after
        // both presses are equal, as for DUP9 or the added user without a free slot, the conflict
        // still stands and its text comes twice.
        if (!c.told.isEmpty()) want << c.told;
        // An id still another's is told again at the second Apply.
        if (!c.told.isEmpty() && UserTable(c.heldAfter) == UserTable(c.held)) want << want.front();
        // A delete's question is another test's.
        QStringList shown = PromptTexts();
        shown.removeAll(Text(141));
        EXPECT_EQ(shown, want);
    }
}

// The read just before the save must be whole: a body shorter than announced
// or a chunked body without its end writes nothing and is told.
TEST_F(NvrUserPage, AReadBeforeTheSaveThatIsNotWholeWritesNothing) {
    // Builds the complete reply, "res=200" followed by the 60 keys, so that the missing end is all
    // that is wrong with the answer.
    const std::string table = [] {
        std::string body = "res=200";
        for (const auto& [key, value] : UserTable({kAdmin, kOperator}))
            body += "&" + key + "=" + value;
        return body;
    }();
    for (const char* how : {"cut", "chunked_cut"}) {
        SCOPED_TRACE(how);
        prompts.clear();
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetTable(1050200, UserTable({kAdmin, kOperator}));
        // The bad answer starts with the second request: the page loads normally from the table
        // set above, and the read made at Apply is the one cut off.
        device.SetAnswer(
            1050200, QJsonObject{{how, true}, {"body", QString::fromStdString(table)}, {"from_request", 2}});
        device.Start();
        RunSetupOn(device, [](QWidget* window) {
            Choose(window, "User");
            // Deleting op1 gives Apply a change to save. Written on the strength of a partial
            // read, it could damage the other slots.
            SelectUserRow(ShownPage(window), 1);
            Press(ShownPage(window), 3);
            PressDialogButton(window, 3);
            PressDialogButton(window, 2);
        });
        // The question of the deletion comes first, then 94 for the failed read; leaving by button
        // 2 adds nothing.
        EXPECT_EQ(PromptTexts(), (QStringList{Text(141), Text(94)}));
        EXPECT_FALSE(device.LastWrite(2050200).has_value());
        EXPECT_EQ(device.Held(1050200), UserTable({kAdmin, kOperator}));
    }
}

TEST_F(NvrUserPage, TheListShowsNumberIdLevelAndRights) {
    recorder.SetTable(
        1050200,
        UserTable(
            {kAdmin, {}, kOperator, {"g1", "x", "1", "0", "0", "0"}, {"odd", "x", "7", "1", "0", "0"}}));
    recorder.Start();
    RunSetup([this](QWidget* window) {
        Choose(window, "User");
        QWidget* page = ShownPage(window);
        ASSERT_EQ(UserList(page)->topLevelItemCount(), 10);
        // The texts in their order in the list. The rows below show which depend on what: 78
        // stands for each account with a valid level, 360 comes with playback, PTZ and 50 with
        // their rights, and 359 and 272 appear for the administrator but not for the operator.
        const QString all =
            Text(78) + ", " + Text(359) + ", " + Text(272) + ", " + Text(360) + ", PTZ, " + Text(50);
        EXPECT_EQ(UserRow(page, 0), (QStringList{"1", "admin", "Administrator", all}));
        // A free slot keeps its row.
        EXPECT_EQ(UserRow(page, 1), (QStringList{"2", "", "", ""}));
        // Playback and backup are set and PTZ is not, so the list skips PTZ but keeps the order.
        EXPECT_EQ(UserRow(page, 2),
                  (QStringList{"3", "op1", "Operator", Text(78) + ", " + Text(360) + ", " + Text(50)}));
        EXPECT_EQ(UserRow(page, 3), (QStringList{"4", "g1", "Guest", Text(78)}));
        // A level outside 1..3 shows only the number.
        EXPECT_EQ(UserRow(page, 4), (QStringList{"5", "", "", ""}));
        EXPECT_EQ(UserRow(page, 9), (QStringList{"10", "", "", ""}));
        EXPECT_EQ(nvrtest::FindCtrl(page, 1)->pos(), QPoint(318, 295));
        EXPECT_EQ(nvrtest::FindCtrl(page, 2)->pos(), QPoint(448, 295));
        EXPECT_EQ(nvrtest::FindCtrl(page, 3)->pos(), QPoint(578, 295));
    });
    EXPECT_TRUE(PromptTexts().isEmpty());
}

TEST_F(NvrUserPage, TenUsersAreTheMostAndAChangeAsksBeforeLeaving) {
    Slots ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({"u" + std::to_string(i), "x", "2", "0", "0", "0"});
    recorder.SetTable(1050200, UserTable(ten));
    recorder.Start();
    // 136 is told, the deletion confirmed, and leaving refused.
    answers = {ui::kIdOk, ui::kIdOk, ui::kIdNo};
    RunSetup([](QWidget* window) {
        Choose(window, "User");
        QWidget* page = ShownPage(window);
        // With no slot free the page tells 136 instead of opening the dialog, so no dialog script
        // is registered here.
        Press(page, 1);
        SelectUserRow(page, 9);
        // The confirmed deletion is an unsaved change, and that is what makes the page ask 93 when
        // another row is chosen.
        Press(page, 3);
        Choose(window, "Information");
        // The answer No keeps the user on the page, so the tree must still have its row selected.
        EXPECT_EQ(SelectedRow(window), "User");
    });
    EXPECT_EQ(PromptTexts(), (QStringList{Text(136).replace("%d", "10"), Text(141), Text(93)}));
    // The deletion was made on the page alone; without Apply nothing reaches the recorder.
    EXPECT_FALSE(recorder.LastWrite(2050200).has_value());
}

}  // namespace user_page_test
