// The SMTP and Notification Server pages against the simulated recorder:
// what each load shows, what Apply refuses and the exact body each save
// sends (unchanged keys in reply order).

#include <gtest/gtest.h>

#include "tests/nvr/network_page_helpers.h"

namespace mail_pages_test {

using nvrtest::EditText;
using nvrtest::Enabled;
using nvrtest::ListChoice;
using nvrtest::PageCase;
using nvrtest::Pairs;
using nvrtest::With;

// Drives the SMTP and Notification Server pages through lists of PageCase records, which RunCase
// plays one at a time. A record gives the settings the page loads, the step done on it, the
// messages expected and the body expected from the save, with nullopt where nothing may be sent.
// Expected bodies are built with With from the same base table the page loaded, so a field the
// step leaves alone must come back with its loaded value. Some records add a second table that
// stands for the settings at save time.
class NvrMailPages : public nvrtest::NvrNetworkPageTest {};

constexpr int kSmtpRead = 1040500;

// Eleven fixed keys followed by eight receivers. The order matters because expected bodies are
// built from this table and unchanged keys go out in that order.
Pairs SmtpTable() {
    Pairs table = {{"smtp_enable", "1"},       {"smtp_sender", "nvr@example.com"},
                   {"smtp_interval", "60"},    {"smtp_limit", "10"},
                   {"smtp_use_server", "1"},   {"smtp_server", "mail.example.com"},
                   {"smtp_server_port", "25"}, {"smtp_server_security", "2"},
                   {"smtp_user", "nvr"},       {"smtp_pass", "pw"},
                   {"smtp_auth_type", "2"}};
    // Only receiver 1 is filled, so a case that types into another slot shows up as exactly one
    // changed key.
    for (int n = 1; n <= 8; ++n)
        table.push_back({"smtp_receiver_list" + std::to_string(n), n == 1 ? "a@example.com" : ""});
    return table;
}

// Receiver n (1..8) sits in row (n - 1) / 2 of the table, column 1 (odd n) or 3.
void TypeReceiver(QWidget* page, int n, const QString& text) {
    QWidget* table = nvrtest::TableOf(page);
    // ASSERT_NE leaves only this helper; the step that called it carries on, with the failure
    // recorded.
    ASSERT_NE(table, nullptr);
    const int rowHeight = table->height() / 4;
    const int x = n % 2 == 1 ? 210 : 530;
    // Clicks the middle of the cell's height. Receiver 5 gives row (5 - 1) / 2 = 2 and x = 210;
    // receiver 2 gives row 0 and x = 530.
    nvrtest::TypeCell(table, QPoint(x, (n - 1) / 2 * rowHeight + rowHeight / 2), text);
}

// The controls that follow the mail server switch 1075 as well as the SMTP switch. The sender 1092
// is left out because it stays enabled without the server.
const int kServerFields[] = {1079, 1013, 1107, 1081, 1082, 1093};

TEST_F(NvrMailPages, SmtpSendsEveryField) {
    const Pairs table = SmtpTable();
    const PageCase cases[] = {
        {"unchanged: AUTH PLAIN and SSL shown, sent back as 2 and 2",
         table,
         [](QWidget* page) {
             // The stored value is not the row number in this list: 2 shows AUTH PLAIN, and
             // picking row 0 in a later case sends 1. In the security list row 0 sends 0.
             EXPECT_EQ(ListChoice(page, 1093), "AUTH PLAIN");
             EXPECT_EQ(ListChoice(page, 1107), "SSL");
             EXPECT_EQ(nvrtest::FindCtrl<QLineEdit>(page, 1082)->echoMode(), QLineEdit::Password);
         },
         {},
         table},
        {"interval 86400 accepted",
         table,
         [](QWidget* page) { Type(page, 1076, "86400"); },
         {},
         With(table, {{"smtp_interval", "86400"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kSmtpRead, "SMTP");
}

// Another client changes the settings after the page loaded them: what the
// user left goes as the recorder holds it at the save, a receiver added or
// renamed meanwhile too.
TEST_F(NvrMailPages, SmtpKeepsWhatAnotherClientChangedMeanwhile) {
    const Pairs table = SmtpTable();
    // Differs from the loaded table in three keys: receiver 1 renamed, receiver 3 added, interval
    // 120. A page that sent back its own loaded copy would undo all three.
    const Pairs meanwhile = With(table, {{"smtp_receiver_list1", "a2@example.com"},
                                         {"smtp_receiver_list3", "r3@example.net"},
                                         {"smtp_interval", "120"}});
    // The last member is the table in force at the save. With no edit the body must equal it, not
    // the one loaded; with one edit only the sender may differ from it.
    const PageCase cases[] = {
        {"untouched", table, [](QWidget*) {}, {}, meanwhile, nullptr, {}, meanwhile},
        {"one edit: the sender alone is the user's",
         table,
         [](QWidget* page) { Type(page, 1092, "new@example.com"); },
         {},
         With(meanwhile, {{"smtp_sender", "new@example.com"}}),
         nullptr,
         {},
         meanwhile},
    };
    for (const PageCase& c : cases)
        RunCase(c, kSmtpRead, "SMTP");
}

// These values sit just outside the accepted range: the interval fails at 0 and 86401, while 86400
// passes in SmtpSendsEveryField. The limit fails at 101 and when empty. Each field has its own
// message, 114 or 115.
TEST_F(NvrMailPages, SmtpRefusesOutOfRangeRates) {
    const Pairs table = SmtpTable();
    const PageCase cases[] = {
        {"interval 0 refused",
         table,
         [](QWidget* page) { Type(page, 1076, "0"); },
         {Text(114)},
         std::nullopt},
        {"interval 86401 refused",
         table,
         [](QWidget* page) { Type(page, 1076, "86401"); },
         {Text(114)},
         std::nullopt},
        {"limit 101 refused",
         table,
         [](QWidget* page) { Type(page, 1077, "101"); },
         {Text(115)},
         std::nullopt},
        {"limit empty refused",
         table,
         [](QWidget* page) { Type(page, 1077, ""); },
         {Text(115)},
         std::nullopt},
    };
    for (const PageCase& c : cases)
        RunCase(c, kSmtpRead, "SMTP");
}

TEST_F(NvrMailPages, SmtpChecksAddressesInOrder) {
    const Pairs table = SmtpTable();
    const PageCase cases[] = {
        {"an empty sender is accepted",
         table,
         [](QWidget* page) { Type(page, 1092, ""); },
         {},
         With(table, {{"smtp_sender", ""}})},
        {"a sender without @ is refused while SMTP is off",
         With(table, {{"smtp_enable", "0"}}),
         [](QWidget* page) { Type(page, 1092, "nvr"); },
         {Text(113)},
         std::nullopt},
        {"receiver 5 without @ stops the save before the sender is looked at",
         table,
         [](QWidget* page) {
             // Receiver 2 is valid, so the check has to go on to receiver 5 to fail. The sender
             // lacks its @ as well and would give message 113; expecting 112 alone proves that the
             // receivers come first and the first failure ends the save.
             TypeReceiver(page, 2, "b@example.com");
             TypeReceiver(page, 5, "nobody");
             Type(page, 1092, "nvr");
         },
         {Text(112)},
         std::nullopt},
        {"receivers 2 and 7 typed",
         table,
         [](QWidget* page) {
             // Covers both columns and the first and last rows: receiver 2 is row 0 on the right,
             // receiver 7 is row 3 on the left.
             TypeReceiver(page, 2, "b@example.com");
             TypeReceiver(page, 7, "g@example.com");
         },
         {},
         With(table, {{"smtp_receiver_list2", "b@example.com"}, {"smtp_receiver_list7", "g@example.com"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kSmtpRead, "SMTP");
}

TEST_F(NvrMailPages, SmtpSwitchesAndListRows) {
    const Pairs table = SmtpTable();
    const PageCase cases[] = {
        {"without the mail server its fields are greyed and still sent as loaded",
         With(table, {{"smtp_use_server", "0"}}),
         [](QWidget* page) {
             for (int id : kServerFields)
                 EXPECT_FALSE(Enabled(page, id)) << id;
             // The sender depends on the SMTP switch alone.
             EXPECT_TRUE(Enabled(page, 1092));
         },
         {},
         With(table, {{"smtp_use_server", "0"}})},
        {"SMTP off: everything but the switch greyed; on again: the server rule",
         With(table, {{"smtp_enable", "0"}}),
         [](QWidget* page) {
             for (int id : {1092, 1076, 1077, 1075, 1079, 1013, 1107, 1081, 1082, 1093})
                 EXPECT_FALSE(Enabled(page, id)) << id;
             EXPECT_FALSE(nvrtest::TableOf(page)->isEnabled());
             // Turning SMTP on frees all ten controls, since the loaded table has the mail server
             // in use. It also puts smtp_enable back to 1, which is why the expected body starts
             // from the plain table.
             Press(page, 1074);
             for (int id : {1092, 1076, 1077, 1075, 1079, 1013, 1107, 1081, 1082, 1093})
                 EXPECT_TRUE(Enabled(page, id)) << id;
             // Switches the mail server off, so only its own fields grey again and smtp_use_server
             // goes out as 0.
             Press(page, 1075);
             for (int id : kServerFields)
                 EXPECT_FALSE(Enabled(page, id)) << id;
         },
         {},
         With(table, {{"smtp_use_server", "0"}})},
        {"authentication 0 and security 5: no rows, sent back",
         With(table, {{"smtp_auth_type", "0"}, {"smtp_server_security", "5"}}),
         [](QWidget* page) {
             // Neither value has a row, so nothing is selected; the save must still return the
             // loaded 0 and 5 rather than a default row's value.
             EXPECT_EQ(ListChoice(page, 1093), "");
             EXPECT_EQ(ListChoice(page, 1107), "");
         },
         {},
         With(table, {{"smtp_auth_type", "0"}, {"smtp_server_security", "5"}})},
        {"AUTH LOGIN and None chosen",
         table,
         [](QWidget* page) {
             nvrtest::Pick(page, 1093, 0);
             nvrtest::Pick(page, 1107, 0);
         },
         {},
         With(table, {{"smtp_auth_type", "1"}, {"smtp_server_security", "0"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kSmtpRead, "SMTP");
}

constexpr int kNotificationRead = 1040600;
// Base settings for the notification cases, in the order the body is expected to keep.
const Pairs kNotificationTable = {
    {"noti_server_enable", "1"},  {"noti_server_type", "TCP"}, {"noti_server_url", "events.example.com"},
    {"noti_server_port", "9000"}, {"noti_server_user", "u"},   {"noti_server_pass", "p"}};

// The type is stored as row text, not as a number. Matching ignores case and takes the first row
// that begins with the value: "http" begins both HTTP rows and selects HTTP POST, yet is sent back
// as "http".
TEST_F(NvrMailPages, NotificationServerTypeByItsText) {
    const PageCase cases[] = {
        {"TCP: the third row, sent back",
         kNotificationTable,
         [](QWidget* page) {
             EXPECT_EQ(nvrtest::ListRows(page, 1091), (QStringList{"HTTP POST", "HTTP GET", "TCP", "UDP"}));
             EXPECT_EQ(ListChoice(page, 1091), "TCP");
             EXPECT_EQ(EditText(page, 1098), "events.example.com");
         },
         {},
         kNotificationTable},
        {"a value that begins a row selects it and goes back as it came",
         With(kNotificationTable, {{"noti_server_type", "http"}}),
         [](QWidget* page) { EXPECT_EQ(ListChoice(page, 1091), "HTTP POST"); },
         {},
         With(kNotificationTable, {{"noti_server_type", "http"}})},
        {"a value that begins no row: none selected, sent back",
         With(kNotificationTable, {{"noti_server_type", "2"}}),
         [](QWidget* page) { EXPECT_EQ(ListChoice(page, 1091), ""); },
         {},
         With(kNotificationTable, {{"noti_server_type", "2"}})},
        {"a chosen type goes out as its text",
         kNotificationTable,
         [](QWidget* page) {
             // Row 1 is HTTP GET, and its space must be sent as %20. Control ids are reused
             // between pages: 1013 is the port here.
             nvrtest::Pick(page, 1091, 1);
             Type(page, 1013, "8080");
         },
         {},
         With(kNotificationTable, {{"noti_server_type", "HTTP%20GET"}, {"noti_server_port", "8080"}})},
        {"off: list and edits greyed until switched on",
         With(kNotificationTable, {{"noti_server_enable", "0"}}),
         [](QWidget* page) {
             for (int id : {1091, 1098, 1013, 1076, 1082})
                 EXPECT_FALSE(Enabled(page, id)) << id;
             // The switch also changes noti_server_enable from 0 to 1, so the expected body is the
             // unmodified base table.
             Press(page, 1074);
             for (int id : {1091, 1098, 1013, 1076, 1082})
                 EXPECT_TRUE(Enabled(page, id)) << id;
         },
         {},
         kNotificationTable},
    };
    for (const PageCase& c : cases)
        RunCase(c, kNotificationRead, "Notification Server");
}

}  // namespace mail_pages_test
