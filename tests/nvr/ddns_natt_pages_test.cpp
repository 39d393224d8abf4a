// The DDNS and NAT Traversal pages against the simulated recorder: what each
// load shows, what Apply refuses, the exact body each save sends and when
// leaving the page asks about changes.

#include <gtest/gtest.h>

#include "nvr/core/sub_setup.h"
#include "tests/nvr/network_page_helpers.h"

namespace ddns_natt_pages_test {

using nvrtest::EditText;
using nvrtest::Enabled;
using nvrtest::ListChoice;
using nvrtest::PageCase;
using nvrtest::Pairs;
using nvrtest::With;

// The save tests go through RunCase with rows of PageCase. AskedOnLeaving serves the tests that
// check what counts as a change, because there the page is left without Apply and the messages
// shown are the result.
class NvrDdnsNattPages : public nvrtest::NvrNetworkPageTest {
protected:
    // Loads the page under row, runs script and leaves for the Information
    // page: the messages that asked (the first button answers them).
    QStringList AskedOnLeaving(int readCode, const Pairs& table, const QString& row,
                               const std::function<void(QWidget*)>& script) {
        // The messages are collected in the fixture, so one test calling this three times would
        // otherwise compare the earlier calls' messages as well.
        prompts.clear();
        // Each call has its own recorder, so an edit in one call cannot show up in the table the
        // next one loads.
        nvrtest::NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetTable(readCode, table);
        device.SetTable(1050100, {{"model", "QV"}, {"firmware", "1"}});
        device.Start();
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, row);
            script(ShownPage(window));
            // Apply is not pressed before this. An edit that counts as a change raises string 93
            // here, and one that does not lets the page go without a message.
            Choose(window, "Information");
        });
        return PromptTexts();
    }
};

// The code the DDNS table is set under on the recorder; the row name passed beside it in each call
// must be the page that reads this code.
constexpr int kDdnsRead = 1040700;
// The interval is in seconds: 3600 is the row for 1 hour and 86400 the row for 24. The cases state
// their expected bodies as changes to this table, so a new value here alters what they all
// compare.
const Pairs kDdnsTable = {
    {"ddns_enable", "1"},   {"ddns_server", "2"},          {"ddns_host", "nvr.example.net"},
    {"ddns_user", "owner"}, {"ddns_pwd", "Secret"},        {"ddns_interval", "3600"},
    {"ddns_local", "0"},    {"ddns_publicip", "192.0.2.7"}};

// A server with its account and password is one unit: a password typed for the account shown while
// another client put in another account is a conflict, nothing written; another unit changed
// meanwhile merges.
TEST_F(NvrDdnsNattPages, AServerWithItsAccountAndPasswordIsOneUnit) {
    // Both edits get the same text because the page compares password and confirmation before
    // saving; with only one typed, string 104 would refuse the save before any merge took place.
    const auto password = [](QWidget* page) {
        Type(page, 1013, "alicepw");
        Type(page, 1014, "alicepw");
    };
    // The last field is the table another client leaves on the recorder while the page is open.
    // With bob there, the password was meant for owner, so the message names bob and std::nullopt
    // says no body is sent. With the interval 86400 there, the body carries both that and the
    // typed password.
    const PageCase cases[] = {
        {"another client's account under the user's password",
         kDdnsTable,
         password,
         {Text(nvr::kConflictString) + "\n" + Text(56) + " bob"},
         std::nullopt,
         nullptr,
         {},
         With(kDdnsTable, {{"ddns_user", "bob"}})},
        {"another client's interval beside the user's password",
         kDdnsTable,
         password,
         {},
         With(kDdnsTable, {{"ddns_pwd", "alicepw"}, {"ddns_interval", "86400"}}),
         nullptr,
         {},
         With(kDdnsTable, {{"ddns_interval", "86400"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kDdnsRead, "DDNS");
}

// Each row loads a table, edits the page, applies, and compares the messages and the body sent. An
// empty script or one with checks only still saves, which shows that loaded values return
// unaltered.
TEST_F(NvrDdnsNattPages, DdnsLoadsAndSaves) {
    const PageCase cases[] = {
        {"unchanged: every value back as loaded",
         kDdnsTable,
         [this](QWidget* page) {
             // The loaded ddns_server is 2.
             EXPECT_EQ(ListChoice(page, 1086), "DDNS service 2");
             EXPECT_EQ(nvrtest::ListRows(page, 1052),
                       (QStringList{"10 " + Text(219), "30 " + Text(219), "1 " + Text(220), "6 " + Text(220),
                                    "24 " + Text(220)}));
             EXPECT_EQ(ListChoice(page, 1052), "1 " + Text(220));
             // The loaded password fills the confirmation too, so an unchanged page passes the
             // comparison and sends Secret back.
             EXPECT_EQ(EditText(page, 1013), "Secret");
             EXPECT_EQ(EditText(page, 1014), "Secret");
             EXPECT_EQ(nvrtest::FindCtrl<QLineEdit>(page, 1014)->echoMode(), QLineEdit::Password);
             EXPECT_EQ(EditText(page, 1073), "192.0.2.7");
         },
         {},
         kDdnsTable},
        {"interval 900 and server 0: no rows, both sent back",
         With(kDdnsTable, {{"ddns_interval", "900"}, {"ddns_server", "0"}}),
         [](QWidget* page) {
             // 900 seconds falls between the rows for 10 and 30 minutes and matches neither, so
             // the list has no choice. The body still holds 900 and server 0: a missing row must
             // not turn into a default.
             EXPECT_EQ(ListChoice(page, 1052), "");
             EXPECT_EQ(ListChoice(page, 1086), "");
         },
         {},
         With(kDdnsTable, {{"ddns_interval", "900"}, {"ddns_server", "0"}})},
        {"server 3 kept, interval chosen",
         With(kDdnsTable, {{"ddns_server", "3"}}),
         [](QWidget* page) { nvrtest::Pick(page, 1052, 4); },
         {},
         With(kDdnsTable, {{"ddns_server", "3"}, {"ddns_interval", "86400"}})},
        {"the first service chosen, a new password confirmed",
         kDdnsTable,
         [](QWidget* page) {
             // Rows count from 0 and servers from 1, so row 0 is sent as ddns_server 1.
             nvrtest::Pick(page, 1086, 0);
             // The ampersand must arrive as %26, since a bare one would end the value in the body
             // and start another pair.
             Type(page, 1013, "n3w&pw");
             Type(page, 1014, "n3w&pw");
             Press(page, 1088);
         },
         {},
         With(kDdnsTable, {{"ddns_server", "1"}, {"ddns_pwd", "n3w%26pw"}, {"ddns_local", "1"}})},
        {"a confirmation differing in case only is refused",
         kDdnsTable,
         [](QWidget* page) { Type(page, 1014, "secret"); },
         {Text(104)},
         std::nullopt},
        {"switched off: the eight controls disabled, switched on: enabled",
         With(kDdnsTable, {{"ddns_enable", "0"}}),
         [](QWidget* page) {
             // With DDNS off on load, all the controls below the switch are disabled, the
             // confirmation 1014 and the address 1073 included.
             for (int id : {1086, 1087, 1076, 1013, 1014, 1052, 1088, 1073})
                 EXPECT_FALSE(Enabled(page, id)) << id;
             // Pressing the switch changes ddns_enable from 0 to 1, the one value in which the
             // loaded table differs from kDdnsTable, so the expected body is kDdnsTable itself.
             Press(page, 1074);
             for (int id : {1086, 1087, 1076, 1013, 1014, 1052, 1088, 1073})
                 EXPECT_TRUE(Enabled(page, id)) << id;
         },
         {},
         kDdnsTable},
    };
    for (const PageCase& c : cases)
        RunCase(c, kDdnsRead, "DDNS");
}

// The same host edit is tried with DDNS off and on, and asks only when it is on. Between the two,
// turning the switch itself is shown to count even though it starts from off.
TEST_F(NvrDdnsNattPages, DdnsChangesBelowASwitchedOffDdnsDoNotCount) {
    const Pairs off = With(kDdnsTable, {{"ddns_enable", "0"}});
    EXPECT_EQ(
        AskedOnLeaving(kDdnsRead, off, "DDNS", [](QWidget* page) { Type(page, 1087, "other.example.net"); }),
        QStringList{});
    EXPECT_EQ(AskedOnLeaving(kDdnsRead, off, "DDNS", [](QWidget* page) { Press(page, 1074); }),
              QStringList{Text(93)});
    EXPECT_EQ(AskedOnLeaving(kDdnsRead, kDdnsTable, "DDNS",
                             [](QWidget* page) { Type(page, 1087, "other.example.net"); }),
              QStringList{Text(93)});
}

// The code the NAT Traversal table is set under, paired with that row name in the calls below.
constexpr int kNattRead = 1041000;
// The two ports are kept apart on purpose of the checks: 20001 is the port shown in automatic
// mode, 30000 the one the user sets in manual mode.
const Pairs kNattTable = {
    {"natt_enable", "1"}, {"natt_auto", "1"}, {"natt_auto_port", "20001"}, {"natt_port", "30000"}};

// The rows sit on both sides of each limit: 1023 and 65536 are refused, 1024 and 65535 pass. The
// empty text and 99999 come with natt_enable 0, which shows that the port is checked while the
// feature is off too.
TEST_F(NvrDdnsNattPages, NattRefusesPortsOutside1024To65535WhateverTheSwitches) {
    struct PortCase {
        const char* port;
        bool accepted;
        const char* enable;
    };
    const PortCase ports[] = {{"1023", false, "1"},  {"1024", true, "1"}, {"65535", true, "1"},
                              {"65536", false, "1"}, {"", false, "0"},    {"99999", false, "0"}};
    for (const PortCase& p : ports) {
        // natt_auto is 0 in each row, so manual mode is loaded and the switch is the one setting
        // that varies.
        const Pairs table = With(kNattTable, {{"natt_enable", p.enable}, {"natt_auto", "0"}});
        // An accepted port appears in the body in place of 30000; a refused one gives string 109
        // and no body at all.
        const PageCase c{
            p.port, table, [&p](QWidget* page) { Type(page, 1013, p.port); },
            p.accepted ? QStringList{} : QStringList{Text(109)},
            p.accepted ? std::optional<Pairs>(With(table, {{"natt_port", p.port}})) : std::nullopt};
        RunCase(c, kNattRead, "NAT Traversal");
    }
}

TEST_F(NvrDdnsNattPages, NattModesAndTheReloadAfterASave) {
    // The script after the save tells whether the page was read again. The answer's "then" puts
    // 20777 into the recorder's table, so seeing it in 1014 proves a reload, while after the
    // refused write (res=500) the edit must still show 20001.
    const PageCase cases[] = {
        {"automatic: the chosen port shown, the manual port disabled; reloaded after the save",
         kNattTable,
         [](QWidget* page) {
             // natt_auto 1 checks 1084, the automatic radio; 1046 is the manual one.
             EXPECT_TRUE(nvrtest::Checked(page, 1084));
             EXPECT_FALSE(nvrtest::Checked(page, 1046));
             EXPECT_TRUE(Enabled(page, 1084) && Enabled(page, 1046));
             // The manual port belongs to manual mode, so it is disabled here although NAT
             // traversal is on.
             EXPECT_FALSE(Enabled(page, 1013));
             EXPECT_TRUE(nvrtest::FindCtrl(page, 1014)->isVisible());
             EXPECT_EQ(EditText(page, 1014), "20001");
         },
         {},
         kNattTable,
         [](QWidget* page) { EXPECT_EQ(EditText(page, 1014), "20777"); },
         QJsonObject{{"then", QJsonArray{QJsonArray{"natt_auto_port", "20777"}}}}},
        {"manual: the chosen port hidden, the port typed",
         With(kNattTable, {{"natt_auto", "0"}}),
         [](QWidget* page) {
             EXPECT_TRUE(nvrtest::Checked(page, 1046));
             EXPECT_FALSE(nvrtest::FindCtrl(page, 1014)->isVisible());
             EXPECT_TRUE(Enabled(page, 1013));
             Type(page, 1013, "40000");
         },
         {},
         With(kNattTable, {{"natt_auto", "0"}, {"natt_port", "40000"}})},
        {"switched to manual",
         kNattTable,
         [](QWidget* page) {
             // The radios exclude each other: pressing manual unchecks automatic and opens the
             // port edit at once, before any save.
             Press(page, 1046);
             EXPECT_TRUE(Enabled(page, 1013));
             EXPECT_FALSE(nvrtest::Checked(page, 1084));
         },
         {},
         With(kNattTable, {{"natt_auto", "0"}})},
        {"off: radios and port disabled, the loaded mode kept",
         With(kNattTable, {{"natt_enable", "0"}, {"natt_auto", "0"}}),
         [](QWidget* page) {
             // The switch overrides the mode: manual is loaded, which would enable the port, yet
             // the port stays disabled while the feature is off.
             EXPECT_FALSE(Enabled(page, 1084) || Enabled(page, 1046) || Enabled(page, 1013));
             EXPECT_TRUE(nvrtest::Checked(page, 1046));
             // Turning it on enables the port as well, because the manual mode was kept. The body
             // then differs from kNattTable in natt_auto alone.
             Press(page, 1074);
             EXPECT_TRUE(Enabled(page, 1084) && Enabled(page, 1013));
         },
         {},
         With(kNattTable, {{"natt_auto", "0"}})},
        {"a mode neither radio stands for: none checked, sent back",
         With(kNattTable, {{"natt_auto", "2"}}),
         [](QWidget* page) {
             // The value 2 leaves both radios unchecked, and with manual unchecked the port is
             // disabled. It must go back as 2, not as the 0 or 1 of a radio.
             EXPECT_FALSE(nvrtest::Checked(page, 1084) || nvrtest::Checked(page, 1046));
             EXPECT_FALSE(Enabled(page, 1013));
         },
         {},
         With(kNattTable, {{"natt_auto", "2"}})},
        {"refused: not reloaded",
         kNattTable,
         [](QWidget* page) { Press(page, 1046); },
         {Text(94)},
         With(kNattTable, {{"natt_auto", "0"}}),
         [](QWidget* page) { EXPECT_EQ(EditText(page, 1014), "20001"); },
         QJsonObject{{"body", "res=500"}, {"then", QJsonArray{QJsonArray{"natt_auto_port", "20777"}}}}},
    };
    for (const PageCase& c : cases)
        RunCase(c, kNattRead, "NAT Traversal");
}

TEST_F(NvrDdnsNattPages, NattCountsAPortChangeInManualModeOnly) {
    // The text is set even where the edit is disabled, so the same script can run in all three
    // states below.
    const auto typePort = [](QWidget* page) { Type(page, 1013, "40000"); };
    EXPECT_EQ(AskedOnLeaving(kNattRead, With(kNattTable, {{"natt_auto", "0"}}), "NAT Traversal", typePort),
              QStringList{Text(93)});
    // Automatic mode: the port edit is greyed, and a port set anyway does not count.
    EXPECT_EQ(AskedOnLeaving(kNattRead, kNattTable, "NAT Traversal", typePort), QStringList{});
    // Manual mode alone is not enough: with the switch off the typed port is no change and leaving
    // asks nothing.
    EXPECT_EQ(AskedOnLeaving(kNattRead, With(kNattTable, {{"natt_enable", "0"}, {"natt_auto", "0"}}),
                             "NAT Traversal", typePort),
              QStringList{});
}

}  // namespace ddns_natt_pages_test
