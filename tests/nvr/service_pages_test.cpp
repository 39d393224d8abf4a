// The Service, IP Filtering, QoS, UPnP, Bonjour and Zeroconf pages against
// the simulated recorder: what each load shows, what Apply refuses and the
// exact body each save sends (unchanged keys in reply order).

#include <gtest/gtest.h>

#include "tests/nvr/network_page_helpers.h"

namespace service_pages_test {

using nvrtest::EditText;
using nvrtest::Enabled;
using nvrtest::PageCase;
using nvrtest::Pairs;
using nvrtest::With;

// RunFilterCase is public so that the free function RunFilterAddresses can run a case through the
// fixture. Its code must stay equal to kFilterRead, which is declared further down.
class NvrServicePages : public nvrtest::NvrNetworkPageTest {
public:
    void RunFilterCase(const PageCase& c) { RunCase(c, 1040400, "IP Filtering"); }
};

// The code the page is read with; its write goes under the same number plus 1000000, here 2040300.
constexpr int kServiceRead = 1040300;
// The keys stand in the order of the recorder's reply, which is also the order expected in a
// save's body.
const Pairs kServiceTable = {{"hostname", "nvr1"},        {"http_port", "80"},
                             {"rtp_start_port", "40000"}, {"rtp_end_port", "40100"},
                             {"web_start_port", "50000"}, {"web_end_port", "50010"},
                             {"arp_enable", "1"}};

TEST_F(NvrServicePages, ServiceChecksTheWebStartPortAndSendsTheRest) {
    struct PortCase {
        const char* port;
        int refusal;  // 0: accepted
    };
    // Even ports from 50000 to 59984 pass. The ports tried outside that range, and an empty text,
    // get string 109, while the odd port inside it gets 111.
    const PortCase ports[] = {{"50000", 0},   {"59984", 0},   {"49998", 109},
                              {"59986", 109}, {"50001", 111}, {"", 109}};
    for (const PortCase& p : ports) {
        // Only the host name and the start port differ in the expected body: web_end_port goes out
        // as loaded, 50010, even beside a start port of 59984.
        const PageCase c{p.port, kServiceTable,
                         [&p](QWidget* page) {
                             EXPECT_FALSE(nvrtest::FindCtrl(page, 1090)->isVisible());
                             EXPECT_TRUE(nvrtest::FindCtrl(page, 1081)->isVisible());
                             EXPECT_EQ(EditText(page, 1082), "50010");
                             // The host name changes too, because port 50000 is the loaded value
                             // and a Service page without a change sends nothing.
                             Type(page, 1089, "lab");
                             Type(page, 1081, p.port);
                         },
                         p.refusal ? QStringList{Text(p.refusal)} : QStringList{},
                         p.refusal ? std::nullopt
                                   : std::optional<Pairs>(With(
                                         kServiceTable, {{"hostname", "lab"}, {"web_start_port", p.port}}))};
        RunCase(c, kServiceRead, "Service");
    }
}

TEST_F(NvrServicePages, ServiceSavesAsItsChangesNeed) {
    // A case gives its name, the table served, the edit, the prompts expected and the body
    // expected, with nullopt for no write; then, where needed, a step to run after Apply and the
    // recorder's answer to the write.
    const PageCase cases[] = {
        {"unchanged: nothing is sent", kServiceTable, [](QWidget*) {}, {}, std::nullopt},
        {"host name refused by the recorder: said so",
         kServiceTable,
         [](QWidget* page) { Type(page, 1089, "lab"); },
         {Text(94)},
         With(kServiceTable, {{"hostname", "lab"}}),
         nullptr,
         QJsonObject{{"body", "res=500"}}},
        {"HTTP port 99999 is not checked",
         kServiceTable,
         [](QWidget* page) { Type(page, 1076, "99999"); },
         {},
         With(kServiceTable, {{"http_port", "99999"}})},
        // The connection dropped and no recorder answers at the new port: not saved, either time.
        {"a changed HTTP port unanswered, and nothing at the new port: not saved",
         kServiceTable,
         [](QWidget* page) { Type(page, 1076, "8080"); },
         {Text(94), Text(94)},
         With(kServiceTable, {{"http_port", "8080"}, {"hostname", "lab"}}),
         [](QWidget* page) {
             // The port is still a change of the user's, and goes again.
             Type(page, 1089, "lab");
             // Presses Apply a second time. The two presses account for the two 94 prompts, and
             // the expected body is that of the second write, with both the port and the host
             // name.
             PressDialogButton(page->window(), 3);
         },
         QJsonObject{{"drop", true}}},
    };
    for (const PageCase& c : cases)
        RunCase(c, kServiceRead, "Service");
}

// A new HTTP port moves the recorder's web server, so its write may go
// unanswered: it counts as saved once the recorder answers at the new port,
// and the window speaks to it there from then on.
TEST_F(NvrServicePages, AnUnansweredPortChangeCountsOnceTheRecorderAnswersAtTheNewPort) {
    // Plays the same device at its new port. It starts before the window opens, since the test
    // types its actual port. Its table still says http_port 80, so the save is judged by the
    // recorder answering there and not by the port it reports.
    nvrtest::NvrRecorder moved;
    moved.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
    moved.SetTable(kServiceRead, kServiceTable);
    moved.state["any_read"] = true;
    moved.Start();
    const std::string newPort = std::to_string(moved.Port());
    recorder.SetTable(kServiceRead, kServiceTable);
    recorder.SetAnswer(kServiceRead + 1000000, QJsonObject{{"drop", true}});
    recorder.Start();
    RunSetup([&](QWidget* window) {
        Choose(window, "Service");
        Type(ShownPage(window), 1076, QString::fromStdString(newPort));
        PressDialogButton(window, 3);
        // Going away and back makes the window read Service again, now from the moved recorder:
        // the second of the two reads counted below.
        Choose(window, "UPnP");
        Choose(window, "Service");
    });
    EXPECT_EQ(PromptTexts(), QStringList());
    ASSERT_TRUE(recorder.LastWrite(kServiceRead + 1000000).has_value());
    EXPECT_EQ(moved.Reads(kServiceRead).size(), 2u) << "judged there, then read there";
    ASSERT_FALSE(hostCalls().empty());
    // Code 2 is what the host is told after a saved page, so the unanswered write was taken as a
    // success.
    EXPECT_EQ(hostCalls().back().code, 2);
}

TEST_F(NvrServicePages, ServiceOfOneLanPortHidesTheWebRangeAndLeavesItAsLoaded) {
    // A start port of 0 lies outside the range Apply accepts. With one LAN port the field is
    // hidden, so the 0 must go back as loaded and without a prompt.
    const Pairs table = With(kServiceTable, {{"web_start_port", "0"}});
    const PageCase c{"one LAN port",
                     table,
                     [](QWidget* page) {
                         EXPECT_FALSE(nvrtest::FindCtrl(page, 1081)->isVisible());
                         EXPECT_FALSE(nvrtest::FindCtrl(page, 1082)->isVisible());
                         Type(page, 1089, "lab");
                     },
                     {},
                     With(table, {{"hostname", "lab"}})};
    RunCase(c, kServiceRead, "Service", "network_port=1\r\n");
}

constexpr int kFilterRead = 1040400;

Pairs FilterTable(const std::string& enable, const std::string& policy) {
    Pairs table = {{"ipfilter_enable", enable}, {"ipfilter_policy", policy}};
    // Keys count from 1. Rows 2 to 10 are empty, so each accepted case also shows that empty rows
    // pass Apply.
    for (int row = 1; row <= 10; ++row)
        table.push_back({"ipfilter_ip" + std::to_string(row), row == 1 ? "192.168.0.10" : ""});
    return table;
}

using nvrtest::TableOf;

// Types text into the address cell of row (1..10).
void TypeFilterRow(QWidget* page, int row, const QString& text) {
    QWidget* table = TableOf(page);
    ASSERT_NE(table, nullptr);
    // The table is eleven equal rows, the header and ten addresses. With the header as row 0, a
    // table 220 high would be clicked at 3 * 20 + 10 = 70 for row 3.
    const int rowHeight = table->height() / 11;
    nvrtest::TypeCell(table, QPoint(table->width() / 2, row * rowHeight + rowHeight / 2), text);
}

// Each address typed into row 3: accepted ones are sent, the others refused with string 108.
void RunFilterAddresses(NvrServicePages& test, const QStringList& addresses, bool accepted,
                        const QString& told) {
    // The filter has to be on, because the address table is disabled while it is off and could not
    // be typed into.
    const Pairs table = FilterTable("1", "2");
    for (const QString& address : addresses) {
        // Needs a variable of its own: text.c_str() points into it, so it has to outlive the case.
        const std::string text = address.toStdString();
        const PageCase c{
            text.c_str(), table, [&address](QWidget* page) { TypeFilterRow(page, 3, address); },
            accepted ? QStringList{} : QStringList{told},
            accepted ? std::optional<Pairs>(With(table, {{"ipfilter_ip3", text}})) : std::nullopt};
        test.RunFilterCase(c);
    }
}

TEST_F(NvrServicePages, IpFilteringTakesWholeAddresses) {
    // The first address already stands in row 1, so a duplicate is accepted too.
    RunFilterAddresses(*this, {"192.168.0.10", "1.2.3.254"}, true, QString());
}

TEST_F(NvrServicePages, IpFilteringRefusesOtherAddresses) {
    // In turn: a first number of 0, a last number of 0, a last number of 255, and a number above
    // 255.
    RunFilterAddresses(*this, {"0.1.2.3", "10.0.0.0", "10.0.0.255", "256.1.1.1"}, false, Text(108));
}

TEST_F(NvrServicePages, IpFilteringRefusesOtherTexts) {
    // In turn: too few parts, a trailing letter, an empty part, and too many parts.
    RunFilterAddresses(*this, {"1.2.3", "1.2.3.4x", "1..3.4", "1.2.3.4.5"}, false, Text(108));
}

TEST_F(NvrServicePages, IpFilteringPolicyAndSwitch) {
    using nvrtest::ListChoice;
    // The list runs against the policy numbers: row 0 (string 229) is policy 2, allow, and row 1
    // (string 230) is policy 1, deny. Policies 0 and 3 have no row, so the list shows no choice
    // and the loaded number must go back unaltered. Those two cases expect a write without any
    // edit, unlike an unchanged Service page.
    const PageCase cases[] = {
        {"policy 0: no row, sent back as 0",
         FilterTable("1", "0"),
         [this](QWidget* page) {
             EXPECT_EQ(nvrtest::ListRows(page, 1091), (QStringList{Text(229), Text(230)}));
             EXPECT_EQ(ListChoice(page, 1091), "");
         },
         {},
         FilterTable("1", "0")},
        {"policy 3: no row, sent back as 3",
         FilterTable("1", "3"),
         [](QWidget* page) { EXPECT_EQ(ListChoice(page, 1091), ""); },
         {},
         FilterTable("1", "3")},
        {"deny loaded, allow chosen",
         FilterTable("1", "1"),
         [this](QWidget* page) {
             EXPECT_EQ(ListChoice(page, 1091), Text(230));
             nvrtest::Pick(page, 1091, 0);
         },
         {},
         FilterTable("1", "2")},
        {"switched off: table and policy disabled until switched on",
         FilterTable("0", "2"),
         [](QWidget* page) {
             EXPECT_FALSE(Enabled(page, 1091));
             EXPECT_FALSE(TableOf(page)->isEnabled());
             // The press must enable the list and the table at once, before any Apply, and the
             // expected body then carries ipfilter_enable 1.
             Press(page, 1074);
             EXPECT_TRUE(Enabled(page, 1091) && TableOf(page)->isEnabled());
         },
         {},
         FilterTable("1", "2")},
        {"an emptied row is sent empty",
         FilterTable("1", "2"),
         [](QWidget* page) { TypeFilterRow(page, 1, ""); },
         {},
         With(FilterTable("1", "2"), {{"ipfilter_ip1", ""}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kFilterRead, "IP Filtering");
}

TEST_F(NvrServicePages, QosTakesZeroToSixtyThreeAsTyped) {
    const Pairs table = {{"dscp_stream", "10"}, {"dscp_event", "20"}, {"dscp_management", "30"}};
    struct QosCase {
        int id;
        const char* key;
        const char* typed;
        bool accepted;
    };
    // The text goes out as typed: "00" is not shortened to "0", and an empty value passes as well.
    // 63 is accepted, while 64 gets string 110 and no write.
    const QosCase values[] = {{1085, "dscp_stream", "63", true},
                              {1076, "dscp_event", "64", false},
                              {1077, "dscp_management", "00", true},
                              {1076, "dscp_event", "", true}};
    for (const QosCase& q : values) {
        const PageCase c{q.typed, table, [&q](QWidget* page) { Type(page, q.id, q.typed); },
                         q.accepted ? QStringList{} : QStringList{Text(110)},
                         q.accepted ? std::optional<Pairs>(With(table, {{q.key, q.typed}})) : std::nullopt};
        RunCase(c, 1040900, "QoS");
    }
}

TEST_F(NvrServicePages, UpnpAndBonjourSwitchTheirNames) {
    struct SwitchCase {
        const char* row;
        int readCode;
        const char* enableKey;
        const char* nameKey;
    };
    // Both pages use control 1074 for the switch and 1075 for the name, so one edit serves both.
    // The row text doubles as the case's name.
    const SwitchCase pages[] = {{"UPnP", 1040800, "upnp_enable", "upnp_friendly_name"},
                                {"Bonjour", 1041200, "bonjour_enable", "bonjour_friendly_name"}};
    for (const SwitchCase& s : pages) {
        const Pairs table = {{s.enableKey, "0"}, {s.nameKey, "Front desk"}};
        const PageCase c{s.row,
                         table,
                         [](QWidget* page) {
                             EXPECT_EQ(EditText(page, 1075), "Front desk");
                             EXPECT_FALSE(Enabled(page, 1075));
                             Press(page, 1074);
                             EXPECT_TRUE(Enabled(page, 1075));
                             // The space and the ampersand test the encoding: a bare & would end
                             // the value in the body, so they must go out as %20 and %26.
                             Type(page, 1075, "Lobby & hall");
                         },
                         {},
                         With(table, {{s.enableKey, "1"}, {s.nameKey, "Lobby%20%26%20hall"}})};
        RunCase(c, s.readCode, s.row);
    }
}

TEST_F(NvrServicePages, ZeroconfShowsTheAddressTheRecorderTookAfterASave) {
    const Pairs table = {{"zeroconf_enable", "0"}, {"zeroconf_ip", "0.0.0.0"}};
    const PageCase cases[] = {
        {"saved: reloaded",
         table,
         [](QWidget* page) { Press(page, 1074); },
         {},
         With(table, {{"zeroconf_enable", "1"}}),
         [](QWidget* page) { EXPECT_EQ(EditText(page, 1073), "169.254.7.7"); },
         QJsonObject{{"then", QJsonArray{QJsonArray{"zeroconf_ip", "169.254.7.7"}}}}},
        {"refused: not reloaded",
         table,
         [](QWidget* page) { Press(page, 1074); },
         {Text(94)},
         With(table, {{"zeroconf_enable", "1"}}),
         [](QWidget* page) { EXPECT_EQ(EditText(page, 1073), "0.0.0.0"); },
         QJsonObject{{"body", "res=500"}}},
    };
    for (const PageCase& c : cases)
        RunCase(c, 1041100, "Zeroconf");
}

}  // namespace service_pages_test
