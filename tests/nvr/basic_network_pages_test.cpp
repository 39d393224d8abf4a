// The Internet, Intranet and Wireless pages against the simulated recorder:
// what each load shows, what Apply refuses and the exact body each save
// sends (keys the page does not write go back in reply order).

#include <gtest/gtest.h>

#include <QScopeGuard>

#include "nvr/core/sub_setup.h"
#include "tests/nvr/network_page_helpers.h"

namespace basic_network_pages_test {

using nvrtest::kNvrPassword;
using nvrtest::kNvrUser;
using nvrtest::NvrRecorder;
using nvrtest::Pairs;
using nvrtest::With;

// A page loads its table under its read code and saves under that code plus 1000000, so the
// Internet table read with 1040100 is written with 2040100. The 401 test at the end builds both
// the refused answer and the expected body from that sum.
constexpr int kInternetRead = 1040100;
constexpr int kIntranetRead = 1040200;
constexpr int kWirelessRead = 1040201;
// Handed to the Wireless cases alone; the Internet and Intranet cases run without a configuration
// of their own. The 401 test puts it into the recorder's state before Start.
constexpr char kWirelessConfig[] = "network_port=2\r\noptions=WIRELESS\r\n";

using nvrtest::PageCase;

// Deriving gives these tests their own suite name, while RunCase, Press, Type, the recorded
// prompts and the host calls come from the base. The case lambdas call Press, Type and
// PressDialogButton without capturing anything, so these helpers have to stay static.
class NvrBasicNetworkPages : public nvrtest::NvrNetworkPageTest {};

// The address group is on DHCP and the DNS group is fixed, so one table covers both settings. No
// case types or changes "model"; it stands between the mask and the router so that each expected
// body also proves an unrelated key is carried through.
const Pairs kInternetTable = {
    {"net_dhcp", "1"},      {"net_ip", "192.168.0.20"},     {"net_mask", "255.255.255.0"},
    {"model", "QV"},        {"net_gateway", "192.168.0.1"}, {"dns_dhcp", "0"},
    {"net_dns", "8.8.8.8"}, {"net_dns2", "8.8.4.4"}};

// The checks tie control ids to keys: 1013 and 1014 are the DHCP and fixed choices, 1022, 1023 and
// 1025 show net_ip, net_mask and net_gateway, 1016 is the fixed choice for DNS, and 1033 and 1036
// show net_dns and net_dns2.
TEST_F(NvrBasicNetworkPages, InternetWritesTheAddressesOnlyWhenFixed) {
    using nvrtest::AddressText;
    using nvrtest::Enabled;
    using nvrtest::TypeAddress;
    // The fields in order are the case's name, the table the recorder holds at load, what is done
    // on the page before Apply, the messages expected, and the table expected in the save. An
    // empty message list means that Apply must raise no prompt.
    const PageCase cases[] = {
        {"by DHCP: the loaded addresses shown disabled and sent back with the flag",
         kInternetTable,
         [](QWidget* page) {
             EXPECT_TRUE(nvrtest::Checked(page, 1013));
             EXPECT_FALSE(nvrtest::Checked(page, 1014));
             // net_dhcp is 1, so the address fields are greyed but still have to show the loaded
             // values, which the next checks read.
             for (int id : {1022, 1023, 1025})
                 EXPECT_FALSE(Enabled(page, id)) << id;
             EXPECT_EQ(AddressText(page, 1022), "192.168.0.20");
             EXPECT_EQ(AddressText(page, 1025), "192.168.0.1");
             EXPECT_TRUE(nvrtest::Checked(page, 1016));
             // The two groups are switched separately: dns_dhcp is 0 in the same table, so the DNS
             // fields are open although the address fields are greyed.
             EXPECT_TRUE(Enabled(page, 1033) && Enabled(page, 1036));
         },
         {},
         kInternetTable},
        {"fixed: the typed addresses go out",
         With(kInternetTable, {{"net_dhcp", "0"}}),
         [](QWidget* page) {
             EXPECT_TRUE(Enabled(page, 1022));
             // One field of each group is typed. The mask, the router and the first DNS server
             // stay untouched and must go out exactly as loaded.
             TypeAddress(page, 1022, "10.1.2.3");
             TypeAddress(page, 1036, "1.1.1.1");
         },
         {},
         With(kInternetTable, {{"net_dhcp", "0"}, {"net_ip", "10.1.2.3"}, {"net_dns2", "1.1.1.1"}})},
        {"switched to DHCP: an address typed before is not written",
         With(kInternetTable, {{"net_dhcp", "0"}, {"dns_dhcp", "1"}}),
         [](QWidget* page) {
             TypeAddress(page, 1022, "10.1.2.3");
             Press(page, 1013);
             EXPECT_FALSE(Enabled(page, 1022));
             Press(page, 1016);
             EXPECT_TRUE(Enabled(page, 1033));
             TypeAddress(page, 1033, "9.9.9.9");
         },
         {},
         With(kInternetTable, {{"net_dhcp", "1"}, {"dns_dhcp", "0"}, {"net_dns", "9.9.9.9"}})},
        {"an address the control cannot show goes back as the recorder wrote it",
         With(kInternetTable, {{"net_dhcp", "0"}, {"net_gateway", ""}, {"net_dns", "010.0.0.1"}}),
         [](QWidget* page) {
             EXPECT_EQ(AddressText(page, 1025), "...");
             EXPECT_EQ(AddressText(page, 1033), "10.0.0.1");
         },
         {},
         With(kInternetTable, {{"net_dhcp", "0"}, {"net_gateway", ""}, {"net_dns", "010.0.0.1"}})},
        {"an emptied address is sent empty",
         With(kInternetTable, {{"net_dhcp", "0"}}),
         [](QWidget* page) { TypeAddress(page, 1025, "..."); },
         {},
         With(kInternetTable, {{"net_dhcp", "0"}, {"net_gateway", ""}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kInternetRead, "Internet");
}

// An address with its mask, router and DHCP switch is one unit: the user's mask over another client's
// re-planned subnet is a conflict, told with what the recorder holds, nothing written, and the next
// Apply writes what the page shows; another unit changed meanwhile merges.
TEST_F(NvrBasicNetworkPages, AnAddressWithItsMaskAndRouterIsOneUnit) {
    // All the address values are spelled out, including the unchanged mask, so the conflict below
    // can be followed without looking back at the base table.
    const Pairs fixed = With(kInternetTable, {{"net_dhcp", "0"},
                                              {"net_ip", "10.233.1.2"},
                                              {"net_mask", "255.255.255.0"},
                                              {"net_gateway", "10.233.1.1"}});
    // net_ip is the same in both tables; just the mask and the router move. That decides which
    // values the conflict message names.
    const Pairs replanned = With(fixed, {{"net_mask", "255.255.0.0"}, {"net_gateway", "10.233.3.254"}});
    const auto mask = [](QWidget* page) { nvrtest::TypeAddress(page, 1023, "255.255.255.192"); };
    // The expected message is the conflict string, then a second line with label 162 and the
    // recorder's mask and label 163 and its router. The address is not listed, since both sides
    // hold 10.233.1.2.
    const QStringList told = {Text(nvr::kConflictString) + "\n" + Text(162) + " 255.255.0.0, " + Text(163) +
                              " 10.233.3.254"};
    // These cases use more fields: std::nullopt as the expected table means nothing may be
    // written, the sixth field is an action run after the first Apply, and the last is the table
    // another client leaves on the recorder between the load and that Apply.
    const PageCase cases[] = {
        {"the user's mask over another client's re-planned subnet",
         fixed,
         mask,
         told,
         std::nullopt,
         nullptr,
         {},
         replanned},
        {"the Apply after the conflict writes what the page shows",
         fixed,
         mask,
         told,
         With(replanned, {{"net_mask", "255.255.255.192"}}),
         [](QWidget* page) {
             EXPECT_EQ(nvrtest::AddressText(page, 1025), "10.233.3.254");
             EXPECT_EQ(nvrtest::AddressText(page, 1023), "255.255.255.192");
             PressDialogButton(page->window(), 3);
         },
         {},
         replanned},
        {"another client's DNS server beside the user's mask",
         fixed,
         mask,
         {},
         With(fixed, {{"net_mask", "255.255.255.192"}, {"net_dns", "9.9.9.9"}}),
         nullptr,
         {},
         With(fixed, {{"net_dns", "9.9.9.9"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kInternetRead, "Internet");
}

// Here 1017 is the DHCP choice and 1018 the fixed one, and 1027 shows net_ip. The table has
// neither router nor DNS keys, so the expected bodies also show that the page adds none of its
// own.
TEST_F(NvrBasicNetworkPages, IntranetHasOneAddressGroupAndNoGateway) {
    const Pairs table = {{"net_dhcp", "0"}, {"net_ip", "172.16.0.2"}, {"net_mask", "255.255.0.0"}};
    const PageCase cases[] = {
        {"fixed address typed",
         table,
         [](QWidget* page) {
             // The control exists but must stay hidden, so the check looks at visibility and needs
             // FindCtrl to return it.
             EXPECT_FALSE(nvrtest::FindCtrl(page, 1031)->isVisible());
             EXPECT_TRUE(nvrtest::Checked(page, 1018));
             nvrtest::TypeAddress(page, 1027, "172.16.0.9");
         },
         {},
         With(table, {{"net_ip", "172.16.0.9"}})},
        {"DHCP chosen",
         table,
         [](QWidget* page) {
             Press(page, 1017);
             EXPECT_FALSE(nvrtest::Enabled(page, 1027) || nvrtest::Enabled(page, 1029));
         },
         {},
         With(table, {{"net_dhcp", "1"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kIntranetRead, "Intranet");
}

// The cases tie the numbers to list rows. Authentication 1 is OPEN, 2 is WPAPSK and 3 is WPA2PSK;
// encryption 1 is None, 3 is AES and 4 is TKIP/AES. Each authentication value picked below is its
// row number plus one, as row 0 is OPEN.
const Pairs kWirelessTable = {
    {"wireless_enable", "1"},      {"wireless_ip", "10.10.0.1"}, {"wireless_mask", "255.255.255.0"},
    {"wireless_ssid", "corvexa"},  {"wireless_band", "1"},       {"wireless_channel", "6"},
    {"wireless_auth_type", "3"},   {"wireless_enc_type", "4"},   {"wireless_key", "secret123"},
    {"wireless_dhcp_server", "1"},
};

// The rows expected for band 1 and also for band 0; a channel outside them, such as 13, is left
// unselected instead of gaining a row.
const QStringList kBand1Channels = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
// The rows expected while the recorder reports band 2, even though the band list has no row for
// that band.
const QStringList kBand2Channels = {"36", "40", "44", "48"};

// The rule under test is that a loaded value without a row shows as an empty choice and is sent
// back unchanged until the user picks a row. Writing the selection blindly would lose channel 13
// or band 2 on a save that never touched them.
TEST_F(NvrBasicNetworkPages, WirelessBandAndChannelRowsKeepWhatTheyLack) {
    using nvrtest::ListChoice;
    using nvrtest::ListRows;
    const PageCase cases[] = {
        {"WPA2PSK with TKIP/AES loaded and sent back unchanged",
         kWirelessTable,
         [](QWidget* page) {
             // The band list offers a single row, which is why bands 0 and 2 in the later cases
             // have nothing to select.
             EXPECT_EQ(ListRows(page, 1106), QStringList{"2.4GHz"});
             EXPECT_EQ(ListChoice(page, 1106), "2.4GHz");
             EXPECT_EQ(ListRows(page, 1107), kBand1Channels);
             EXPECT_EQ(ListChoice(page, 1107), "6");
             EXPECT_EQ(ListChoice(page, 1108), "WPA2PSK");
             EXPECT_EQ(ListRows(page, 1109), (QStringList{"AES", "TKIP/AES"}));
             EXPECT_EQ(ListChoice(page, 1109), "TKIP/AES");
             EXPECT_TRUE(nvrtest::Enabled(page, 1013));
             // The key field must mask its text, yet the body still carries the real key from the
             // table.
             EXPECT_EQ(nvrtest::FindCtrl<QLineEdit>(page, 1013)->echoMode(), QLineEdit::Password);
             EXPECT_TRUE(nvrtest::Checked(page, 1102) && nvrtest::Checked(page, 1105));
         },
         {},
         kWirelessTable},
        {"channel 13 in band 1: the band-1 channels, none selected, 13 sent back",
         With(kWirelessTable, {{"wireless_channel", "13"}}),
         [](QWidget* page) {
             EXPECT_EQ(ListRows(page, 1107), kBand1Channels);
             EXPECT_EQ(ListChoice(page, 1107), "");
         },
         {},
         With(kWirelessTable, {{"wireless_channel", "13"}})},
        {"band 2 channel 149: no band row, the 5 GHz channels, none selected",
         With(kWirelessTable, {{"wireless_band", "2"}, {"wireless_channel", "149"}}),
         [](QWidget* page) {
             EXPECT_EQ(ListChoice(page, 1106), "");
             EXPECT_EQ(ListRows(page, 1107), kBand2Channels);
             EXPECT_EQ(ListChoice(page, 1107), "");
         },
         {},
         With(kWirelessTable, {{"wireless_band", "2"}, {"wireless_channel", "149"}})},
        {"band 2 channel 40 selected; picking 44 sends it with band 2 kept",
         With(kWirelessTable, {{"wireless_band", "2"}, {"wireless_channel", "40"}}),
         [](QWidget* page) {
             // Row 2 of 36, 40, 44, 48 is 44. Picking a channel must not touch the band, which has
             // no row and goes back as 2.
             EXPECT_EQ(ListChoice(page, 1107), "40");
             nvrtest::Pick(page, 1107, 2);
         },
         {},
         With(kWirelessTable, {{"wireless_band", "2"}, {"wireless_channel", "44"}})},
        {"band 0: band-1 channels, band sent back as 0",
         With(kWirelessTable, {{"wireless_band", "0"}, {"wireless_channel", "3"}}),
         [](QWidget* page) {
             // Band 0 has no row of its own but is given the band-1 channels, so channel 3 can be
             // found and selected.
             EXPECT_EQ(ListChoice(page, 1106), "");
             EXPECT_EQ(ListChoice(page, 1107), "3");
         },
         {},
         With(kWirelessTable, {{"wireless_band", "0"}, {"wireless_channel", "3"}})},
        {"choosing the band refills the channels and selects 1",
         With(kWirelessTable, {{"wireless_band", "2"}, {"wireless_channel", "149"}}),
         [](QWidget* page) {
             // Choosing 2.4GHz replaces the 5 GHz rows, so the kept 149 no longer applies and the
             // first channel is taken: the body has band 1 and channel 1.
             nvrtest::Pick(page, 1106, 0);
             EXPECT_EQ(ListRows(page, 1107), kBand1Channels);
             EXPECT_EQ(ListChoice(page, 1107), "1");
         },
         {},
         With(kWirelessTable, {{"wireless_band", "1"}, {"wireless_channel", "1"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kWirelessRead, "Wireless", kWirelessConfig);
}

TEST_F(NvrBasicNetworkPages, WirelessAuthenticationChoosesTheEncryptionRowsAndTheKey) {
    using nvrtest::ListChoice;
    using nvrtest::ListRows;
    // Authentication decides both the encryption rows and whether the key field is open. Loading a
    // table keeps unknown or unused values, while picking a row rewrites them; the two OPEN cases
    // below show that difference.
    const PageCase cases[] = {
        {"authentication 0: no row, encryption None, key disabled, all sent back",
         With(kWirelessTable, {{"wireless_auth_type", "0"}, {"wireless_enc_type", "1"}}),
         [](QWidget* page) {
             EXPECT_EQ(ListChoice(page, 1108), "");
             EXPECT_EQ(ListRows(page, 1109), QStringList{"None"});
             EXPECT_EQ(ListChoice(page, 1109), "None");
             EXPECT_FALSE(nvrtest::Enabled(page, 1013));
         },
         {},
         With(kWirelessTable, {{"wireless_auth_type", "0"}, {"wireless_enc_type", "1"}})},
        {"encryption 2 under WPA2PSK: no row, sent back as 2",
         With(kWirelessTable, {{"wireless_enc_type", "2"}}),
         [](QWidget* page) { EXPECT_EQ(ListChoice(page, 1109), ""); },
         {},
         With(kWirelessTable, {{"wireless_enc_type", "2"}})},
        // Greyed and left as loaded, the recorder's key goes back as it holds it.
        {"OPEN as loaded keeps the recorder's key, whatever reached the greyed field",
         With(kWirelessTable, {{"wireless_auth_type", "1"}, {"wireless_enc_type", "1"}}),
         [](QWidget* page) {
             EXPECT_FALSE(nvrtest::Enabled(page, 1013));
             // Five characters would be too short for an open key field. Because the field is
             // greyed, no message is expected and the loaded secret123 goes back instead of the
             // text put there.
             Type(page, 1013, "short");
         },
         {},
         With(kWirelessTable, {{"wireless_auth_type", "1"}, {"wireless_enc_type", "1"}})},
        {"choosing OPEN: encryption None (1) and an empty key",
         kWirelessTable,
         [](QWidget* page) {
             // Unlike an OPEN that was loaded, an OPEN the user picks clears the stored key, so
             // wireless_key goes out empty.
             nvrtest::Pick(page, 1108, 0);
             EXPECT_EQ(ListRows(page, 1109), QStringList{"None"});
             EXPECT_EQ(ListChoice(page, 1109), "None");
             EXPECT_FALSE(nvrtest::Enabled(page, 1013));
         },
         {},
         With(kWirelessTable,
              {{"wireless_auth_type", "1"}, {"wireless_enc_type", "1"}, {"wireless_key", ""}})},
        {"choosing WPAPSK: AES selected",
         kWirelessTable,
         [](QWidget* page) { nvrtest::Pick(page, 1108, 1); },
         {},
         With(kWirelessTable, {{"wireless_auth_type", "2"}, {"wireless_enc_type", "3"}})},
        {"a 63-character key is taken",
         kWirelessTable,
         [](QWidget* page) { Type(page, 1013, QString(63, u'k')); },
         {},
         With(kWirelessTable, {{"wireless_key", std::string(63, 'k')}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kWirelessRead, "Wireless", kWirelessConfig);
}

TEST_F(NvrBasicNetworkPages, WirelessSwitchAndTypedValues) {
    using nvrtest::ListChoice;
    using nvrtest::ListRows;
    const PageCase cases[] = {
        {"switched off: every control but the check box disabled at load",
         With(kWirelessTable, {{"wireless_enable", "0"}}),
         [](QWidget* page) {
             // 1102 is the switch itself and is left out of the list. Pressing it must open all
             // nine controls, the key included, because the loaded authentication is WPA2PSK.
             for (int id : {1103, 1104, 1012, 1106, 1107, 1108, 1109, 1013, 1105})
                 EXPECT_FALSE(nvrtest::Enabled(page, id)) << id;
             Press(page, 1102);
             for (int id : {1103, 1104, 1012, 1106, 1107, 1108, 1109, 1013, 1105})
                 EXPECT_TRUE(nvrtest::Enabled(page, id)) << id;
         },
         {},
         kWirelessTable},
        {"typed SSID and address",
         kWirelessTable,
         [](QWidget* page) {
             Type(page, 1012, "lab");
             nvrtest::TypeAddress(page, 1103, "10.10.0.2");
             // One press turns the loaded wireless_dhcp_server from 1 to 0.
             Press(page, 1105);
         },
         {},
         With(kWirelessTable,
              {{"wireless_ssid", "lab"}, {"wireless_ip", "10.10.0.2"}, {"wireless_dhcp_server", "0"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kWirelessRead, "Wireless", kWirelessConfig);
}

// In the window's language, like the page's other messages.
TEST_F(NvrBasicNetworkPages, WirelessRefusesAKeyOutsideEightToSixtyThree) {
    // The function is looked up by name at run time, so a missing symbol gives a null pointer; the
    // assertion stops the test before it is called.
    auto* useLanguage = reinterpret_cast<void (*)(int)>(ProbeSymbol("NvrTest_UseLanguage"));
    ASSERT_NE(useLanguage, nullptr);
    // Language 0 is put back on every way out, including a failed assertion, so the tests that
    // follow do not run in another language.
    const auto english = qScopeGuard([&] { useLanguage(0); });
    struct KeyCase {
        const char* name;
        QString key;
        int auth;  // row of the authentication list
        bool emptyKeyString;
    };
    // Seven and 64 lie just outside the allowed range, and the 63-character case above covers its
    // upper end. OPEN, row 0, is left out because it greys the key field. An empty key has its own
    // message, string 436, in place of 526.
    const KeyCase cases[] = {
        {"seven characters under WPA2PSK", "1234567", 2, false},
        {"64 characters under WPAPSK", QString(64, u'x'), 1, false},
        {"empty under WPAPSK / WPA2PSK", "", 3, true},
    };
    for (const int language : {nvr::kEnglish, 4, 9}) {
        SCOPED_TRACE(nvr::GetLanguageCode(language));
        nvr::CMultiLang lang;
        // The expected texts come from a table loaded here, apart from the window's own, so the
        // messages can be compared in each language without copying translations into the test.
        ASSERT_EQ(lang.LoadLanguage(platform::text::DecodeUtf8(nvrtest::ProgramFolderUtf8()), language), 1);
        const auto text = [&lang](int id) { return QString::fromStdWString(lang.GetString(id)); };
        if (language == nvr::kEnglish) {
            // Pins the wording once in English; otherwise a wrong string in the language files
            // would match itself and pass.
            EXPECT_EQ(text(526), "The length of password 8 to 63.");
        }
        useLanguage(language);
        for (const KeyCase& k : cases) {
            const PageCase c{k.name,
                             kWirelessTable,
                             [&k](QWidget* page) {
                                 nvrtest::Pick(page, 1108, k.auth);
                                 Type(page, 1013, k.key);
                             },
                             {text(k.emptyKeyString ? 436 : 526)},
                             std::nullopt,
                             [](QWidget* page) {
                                 // After the refusal the window stays open with the focus in the
                                 // key field, ready for a correction.
                                 EXPECT_EQ(page->window()->focusWidget(), nvrtest::FindCtrl(page, 1013));
                                 EXPECT_EQ(page->window()->isVisible(), true);
                             }};
            // The page is chosen by its title, which is translated too, so string 426 is used in
            // place of the fixed "Wireless".
            RunCase(c, kWirelessRead, text(426), kWirelessConfig);
        }
    }
}

// A write refused with 401 was not stored, whether or not the page judges
// the reply: the log-in popup comes, and the same change goes again under the
// account typed, or the user hears that it was not saved.
TEST_F(NvrBasicNetworkPages, AWriteRefusedWith401GoesAgainAfterTheLogInOrSaysSo) {
    // sent is the whole table expected in the body, not just the changed key; config is null for
    // the pages that need none.
    struct RefusedCase {
        const char* page;
        int readCode;
        const char* config;
        Pairs table;
        std::function<void(QWidget*)> change;
        Pairs sent;
    };
    const RefusedCase cases[] = {
        {"Internet", kInternetRead, nullptr, With(kInternetTable, {{"net_dns2", "1.1.1.1"}}),
         [](QWidget* page) { nvrtest::TypeAddress(page, 1036, "9.9.9.9"); },
         With(kInternetTable, {{"net_dns2", "9.9.9.9"}})},
        {"Intranet",
         kIntranetRead,
         nullptr,
         {{"net_dhcp", "0"}, {"net_ip", "172.16.0.2"}},
         [](QWidget* page) { nvrtest::TypeAddress(page, 1027, "172.16.0.9"); },
         {{"net_dhcp", "0"}, {"net_ip", "172.16.0.9"}}},
        {"Wireless", kWirelessRead, kWirelessConfig, kWirelessTable,
         [](QWidget* page) { Type(page, 1012, "lab"); }, With(kWirelessTable, {{"wireless_ssid", "lab"}})},
    };
    for (const RefusedCase& c : cases) {
        for (const bool logIn : {true, false}) {
            SCOPED_TRACE(std::string(c.page) + (logIn ? ": logged in again" : ": log-in cancelled"));
            // Prompts and host calls are collected in the fixture, which lives through all the
            // rounds; without clearing, one round's entries would count in the next.
            prompts.clear();
            hostCalls().clear();
            NvrRecorder device;
            device.SetAccount(kNvrUser, kNvrPassword);
            if (c.config != nullptr) device.state["config"] = QString::fromLatin1(c.config);
            device.SetTable(c.readCode, c.table);
            // The refusal covers the first write alone, so the repeated write after the log-in can
            // succeed.
            device.SetAnswer(c.readCode + 1000000,
                             QJsonObject{{"status", 401}, {"body", "res=401"}, {"until_request", 1}});
            device.Start();
            RunSetupOn(device, [&](QWidget* window) {
                Choose(window, c.page);
                c.change(ShownPage(window));
                // Set up before Apply is pressed, because the popup appears while the save is
                // under way. 3001 cancels it; 2000 and 2001 take the account and 3000 confirms.
                nvrtest::WhenModalOtherThan(window, [logIn](QWidget* popup) {
                    if (!logIn) return Press(popup, 3001);
                    Type(popup, 2000, kNvrUser);
                    Type(popup, 2001, kNvrPassword);
                    Press(popup, 3000);
                });
                PressDialogButton(window, 3);
            });
            std::vector<std::string> writes;
            // Comparing at position 0 tests for a prefix, so page loads and other requests that
            // are not POST are left out of the count.
            for (const auto& request : device.Requests())
                if (request.requestLine.rfind("POST ", 0) == 0) writes.push_back(request.body);
            const std::string body = nvrtest::Body(c.readCode + 1000000, c.sent);
            if (logIn) {
                EXPECT_TRUE(prompts.empty()) << PromptTexts().join("|").toStdString();
                // The repeat has to be the same body, byte for byte. After a cancelled log-in a
                // single write is expected, with no second try.
                EXPECT_EQ(writes, (std::vector<std::string>{body, body}));
                // Stops here unless there are exactly two calls, since the next lines index both.
                // Their order matters: code 1 first, then code 2.
                ASSERT_EQ(hostCalls().size(), 2u);
                EXPECT_EQ(hostCalls()[0].code, 1);
                EXPECT_EQ(hostCalls()[1].code, 2);
            } else {
                // Cancelling gives exactly one message, string 94, and the host must not be called
                // for a change that was not stored.
                EXPECT_EQ(PromptTexts(), QStringList{Text(94)});
                EXPECT_EQ(writes, std::vector<std::string>{body});
                EXPECT_TRUE(hostCalls().empty());
            }
        }
    }
}

}  // namespace basic_network_pages_test
