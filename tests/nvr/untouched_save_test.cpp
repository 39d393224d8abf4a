// Every page of the recorder's setup window on a recorder holding unusual but
// valid values (matching no list row, at a range's ends, empty, lists with
// entries or an order the page cannot show, spellings of a switch other than
// "0" / "1"; values a page's own check refuses stop the save, so none is
// here; the recorder's reply is "&"-separated "key=value", so no value
// holds "&" or "="): Apply
// without an edit writes every key exactly as the recorder held it (or
// nothing), and one edit changes its keys alone. The 32-channel recorder
// gets the rows of the pages sized by the channel count. The camera edit
// window (the same in both builds) writes nothing untouched and, for one
// edit, one record with only that key changed.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

#include "platform/text/helpers.h"
#include "tests/nvr/cam_edit_fixture.h"
#include "tests/nvr/event_page_helpers.h"

namespace untouched_save_test {

using nvrtest::Pairs;
using nvrtest::RecordedRequest;
using nvrtest::RowKeys;
using nvrtest::With;

constexpr char kAllChannelsShuffled[] =
    "32|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23|24|25|26|27|28|29|30|31|";
constexpr char kThirtyTwoChannels[] = "total_ch=32\r\n";

struct UntouchedNvrRow {
    const char* row;  // the tree row's label
    int readCode;     // 0: the page reads nothing
    Pairs held;
    std::function<void(QWidget* page)> edit;  // null: no edit is tried
    Pairs changed;
    const char* config = nullptr;  // the recorder's "/config.txt"
    bool unchangedSendsNothing = false;
    int nth = 0;                          // which row with that label
    std::pair<int, int> pageUnder{0, 0};  // a page no row offers, under another kind's rows
};

// A 168-cell plan with the cells from..to set to digit.
std::string Plan(size_t from, size_t to, char digit) {
    std::string plan(168, '0');
    for (size_t i = from; i <= to && i < plan.size(); ++i)
        plan[i] = digit;
    return plan;
}

// Channels 1..count of the record page: a short plan, one the legend does
// not hold and longer than 168, times at their ends and written otherwise.
Pairs RecordKeys(int count) {
    Pairs pairs =
        RowKeys(count, "ch", "_",
                {{"schedule", Plan(0, 23, '1')}, {"pre_time", "10"}, {"post_time", "0"}, {"audio", "1"}});
    return With(pairs, {{"ch1_schedule", ""},
                        {"ch1_pre_time", "05"},
                        {"ch1_post_time", "60"},
                        {"ch1_audio", "2"},
                        {"ch2_schedule", Plan(100, 167, '9') + "12"},
                        {"ch2_pre_time", ""},
                        {"ch2_audio", "on"}});
}

// Camera input rows: switches spelt otherwise, actions the picker lacks or
// orders otherwise, channels beyond 32, written with zeros, repeated.
Pairs InputKeys(int count, const char* kind) {
    const std::string tail = std::string("_") + kind + "_";
    Pairs pairs =
        RowKeys(count, "ch", tail, {{"enable", "1"}, {"dwell", "3"}, {"act", "11|"}, {"rec", "1|"}});
    const auto key = [&tail](int row, const char* suffix) {
        return "ch" + std::to_string(row) + tail + suffix;
    };
    return With(pairs, {{key(1, "enable"), "2"},
                        {key(1, "dwell"), "999"},
                        {key(1, "act"), "11|12|99|"},
                        {key(1, "rec"), "05|33|"},
                        {key(2, "dwell"), "180"},
                        {key(2, "act"), "11|2|1|"},
                        {key(2, "rec"), kAllChannelsShuffled},
                        {key(3, "act"), "0|"},
                        {key(3, "rec"), "1|1|"},
                        {key(4, "enable"), "01"},
                        {key(4, "act"), "|"},
                        {key(4, "rec"), ""}});
}

Pairs TextInKeys(int count) {
    Pairs pairs = RowKeys(
        count, "textin", "_",
        {{"enable", "1"}, {"dwell", "10"}, {"type", "1"}, {"index", "0"}, {"act", "11|"}, {"rec", "1|"}});
    return With(pairs, {{"textin1_type", "3"},
                        {"textin1_index", "05"},
                        {"textin1_act", "1|2|11|11|"},
                        {"textin2_type", "2"},
                        {"textin2_index", "3"},
                        {"textin2_rec", "33|2|"},
                        {"textin3_index", "7"},
                        {"textin4_enable", "0"},
                        {"textin4_type", "9"},
                        {"textin4_act", "99|"}});
}

Pairs OsdKeys(int count) {
    return With(RowKeys(count, "textinosd", "_", {{"live_enable", "1"}, {"playback_enable", "0"}}),
                {{"textinosd1_live_enable", "2"}, {"textinosd2_playback_enable", "ON"}});
}

// Channel 1 registered with a name the recorder keeps encoded, channel 2 a
// camera without a name, the others free.
Pairs RegistrationKeys() {
    Pairs pairs;
    for (int n = 1; n <= 32; ++n) {
        const bool used = n <= 2;
        const std::string ch = "ch" + std::to_string(n) + "_";
        const Pairs keys = {{"name", used ? "Gate%20A%3d1" : ""},  {"model", used ? "G 1" : ""},
                            {"address", used ? "127.0.0.43" : ""}, {"port", used ? "65535" : "0"},
                            {"user", used ? "cam" : ""},           {"password", used ? "p w" : ""},
                            {"profile_token", used ? "P1" : ""},   {"profile_name", used ? "Main" : ""},
                            {"protocol", used ? "HTTP" : ""},      {"vendor", used ? "Acme" : ""},
                            {"accessible", used ? "1" : "0"},      {"eth_number", used ? "2" : "-1"}};
        for (const auto& [key, value] : keys)
            pairs.emplace_back(ch + key, n == 2 && key == "name" ? "" : value);
    }
    return pairs;
}

// An edit: text typed into the edit id.
std::function<void(QWidget*)> TypeInto(int id, const char* text) {
    return [id, text](QWidget* page) {
        auto* edit = nvrtest::FindCtrl<QLineEdit>(page, id);
        ASSERT_NE(edit, nullptr) << "no edit " << id;
        edit->setText(text);
    };
}

std::vector<UntouchedNvrRow> Rows() {
    using nvrtest::EventTable;
    using nvrtest::Pick;
    using nvrtest::PickInCell;
    using nvrtest::TypeAddress;
    using nvrtest::TypeInCell;
    const auto press = [](int id) { return [id](QWidget* page) { nvrtest::ClickCtrl(page, id); }; };
    const auto dwell = [](int row) {
        return [row](QWidget* page) { TypeInCell(EventTable(page), row, 2, "30"); };
    };

    Pairs smtp = {{"smtp_enable", "0"},
                  {"smtp_sender", "nvr@example.com"},
                  {"smtp_interval", "86400"},
                  {"smtp_limit", "100"},
                  {"smtp_use_server", "2"},
                  {"smtp_server", ""},
                  {"smtp_server_port", "65535"},
                  {"smtp_server_security", "7"},
                  {"smtp_user", ""},
                  {"smtp_pass", " p q "},
                  {"smtp_auth_type", "9"}};
    for (int n = 1; n <= 8; ++n)
        smtp.push_back({"smtp_receiver_list" + std::to_string(n), "r" + std::to_string(n) + "@example.com"});
    Pairs filter = {{"ipfilter_enable", "1"}, {"ipfilter_policy", "0"}};
    for (int n = 1; n <= 10; ++n)
        filter.push_back({"ipfilter_ip" + std::to_string(n), n == 1   ? "223.255.255.254"
                                                             : n == 2 ? "10.0.0.1"
                                                                      : ""});
    // Slots 4 and 7 free between users, with the other fields of a free slot as a recorder may leave them.
    Pairs users;
    for (int n = 1; n <= 10; ++n) {
        const std::string u = "user" + std::to_string(n) + "_";
        const bool free = n == 4 || n == 7;
        users.insert(users.end(), {{u + "id", free     ? ""
                                              : n == 1 ? "admin"
                                                       : "op" + std::to_string(n)},
                                   {u + "pw", n == 2 ? "a b%c"
                                              : free ? ""
                                                     : "pw"},
                                   {u + "level", n == 1   ? "3"
                                                 : n == 4 ? ""
                                                 : n == 7 ? "0"
                                                          : "1"},
                                   {u + "playback_enable", n == 3   ? "5"
                                                           : n == 5 ? "05"
                                                                    : "0"},
                                   {u + "ptz_enable", "0"},
                                   {u + "backup_enable", "1"}});
    }

    return {
        {"Information", 1050100, {{"model", "QV-7101"}, {"firmware", ""}}, nullptr, {}, nullptr, true},
        {"User", 1050200, users, nullptr, {}},
        {"Date / Time",
         1050300,
         {{"dt", "1970-01-01"},
          {"tm", "23:59:59"},
          {"tzone", "80"},
          {"dst_enable", "2"},
          {"dst_user_enable", "1"},
          {"dst_smonth", "0"},
          {"dst_sweek", "6"},
          {"dst_sdayofweek", "8"},
          {"dst_stm", ""},
          {"dst_emonth", "13"},
          {"dst_eweek", "1"},
          {"dst_edayofweek", "2"},
          {"dst_etm", "25:00"},
          {"dst_tm", "-60"},
          {"tsyncmode", "7"},
          {"ntp_server", ""},
          {"ntp_interval", "300"},
          {"date_format", "4"},
          {"time_format", "0"}},
         [](QWidget* page) { Pick(page, 1052, 0); },
         {{"time_format", "1"}}},
        {"Internet",
         1040100,
         {{"net_dhcp", "2"},
          {"net_ip", "0.0.0.0"},
          {"net_mask", "255.255.255.255"},
          {"model", ""},
          {"net_gateway", ""},
          {"dns_dhcp", "0"},
          {"net_dns", "1.2.3"},
          {"net_dns2", "256.1.1.1"}},
         [](QWidget* page) { TypeAddress(page, 1022, "10.1.2.3"); },
         {{"net_ip", "10.1.2.3"}}},
        {"Intranet",
         1040200,
         {{"net_dhcp", "DHCP"}, {"net_ip", ""}, {"net_mask", "255.255.255.254"}},
         press(1017),
         {{"net_dhcp", "1"}}},
        {"Wireless",
         1040201,
         {{"wireless_enable", "0"},
          {"wireless_ip", "10.10.0.1"},
          {"wireless_mask", ""},
          {"wireless_ssid", "a b%"},
          {"wireless_band", "3"},
          {"wireless_channel", "14"},
          {"wireless_auth_type", "7"},
          {"wireless_enc_type", "9"},
          {"wireless_key", ""},
          {"wireless_dhcp_server", "2"}},
         TypeInto(1012, "corvexa"),
         {{"wireless_ssid", "corvexa"}},
         "network_port=2\r\noptions=WIRELESS\r\n"},
        // Unchanged, the page sends nothing: a write of the HTTP port moves the recorder's web server.
        {"Service",
         1040300,
         {{"hostname", ""},
          {"http_port", "65535"},
          {"rtp_start_port", "1"},
          {"rtp_end_port", "0"},
          {"web_start_port", "59984"},
          {"web_end_port", ""},
          {"arp_enable", "2"}},
         TypeInto(1089, "nvr9"),
         {{"hostname", "nvr9"}},
         nullptr,
         true},
        {"IP Filtering",
         1040400,
         filter,
         [](QWidget* page) {
             QWidget* table = nvrtest::TableOf(page);
             ASSERT_NE(table, nullptr);
             const int rowHeight = table->height() / 11;
             nvrtest::TypeCell(table, QPoint(table->width() / 2, 3 * rowHeight + rowHeight / 2), "10.0.0.3");
         },
         {{"ipfilter_ip3", "10.0.0.3"}}},
        {"SMTP", 1040500, smtp, TypeInto(1092, "cam@example.com"), {{"smtp_sender", "cam@example.com"}}},
        {"Notification Server",
         1040600,
         {{"noti_server_enable", "2"},
          {"noti_server_type", "SCTP"},
          {"noti_server_url", ""},
          {"noti_server_port", "0"},
          {"noti_server_user", ""},
          {"noti_server_pass", "p"}},
         TypeInto(1098, "events.example.com"),
         {{"noti_server_url", "events.example.com"}}},
        {"DDNS",
         1040700,
         {{"ddns_enable", "1"},
          {"ddns_server", "7"},
          {"ddns_host", ""},
          {"ddns_user", "o"},
          {"ddns_pwd", ""},
          {"ddns_interval", "0"},
          {"ddns_local", "2"},
          {"ddns_publicip", ""}},
         [](QWidget* page) { Pick(page, 1052, 4); },
         {{"ddns_interval", "86400"}}},
        {"UPnP",
         1040800,
         {{"upnp_enable", "2"}, {"upnp_friendly_name", ""}},
         TypeInto(1075, "desk"),
         {{"upnp_friendly_name", "desk"}}},
        {"QoS",
         1040900,
         {{"dscp_stream", "0"}, {"dscp_event", "63"}, {"dscp_management", ""}},
         TypeInto(1085, "7"),
         {{"dscp_stream", "7"}}},
        {"NAT Traversal",
         1041000,
         {{"natt_enable", "0"}, {"natt_auto", "2"}, {"natt_auto_port", "1024"}, {"natt_port", "65535"}},
         press(1074),
         {{"natt_enable", "1"}}},
        {"Zeroconf",
         1041100,
         {{"zeroconf_enable", "2"}, {"zeroconf_ip", "169.254.0.1"}},
         press(1074),
         {{"zeroconf_enable", "1"}}},
        {"Bonjour",
         1041200,
         {{"bonjour_enable", "01"}, {"bonjour_friendly_name", "a b"}},
         TypeInto(1075, "desk"),
         {{"bonjour_friendly_name", "desk"}}},
        {"Easy Install",
         1010100,
         {{"enable", "TRUE"}, {"user", ""}, {"password", "p q"}, {"location_enable", "1"}, {"location", ""}},
         TypeInto(1072, "cam"),
         {{"user", "cam"}}},
        {"Camera Registration", 1010200, RegistrationKeys(), nullptr, {}},
        {"Camera Status", 1010300, {{"total_bps", "0"}}, nullptr, {}, nullptr, true},
        // The save sends the shares alone, numbered among the shares: here both storages are shares,
        // the second one unnamed.
        {"Storage",
         1020100,
         {{"storage_count", "2"},
          {"storage2_name", ""},
          {"storage2_model", "m"},
          {"storage2_capacity", "10485760"},
          {"storage2_type", "2"},
          {"storage2_use", "0"},
          {"storage2_status", "4"},
          {"storage2_nas_type", "2"},
          {"storage2_address", "10.0.0.6"},
          {"storage2_path", "e/f"},
          {"storage2_id", "u"},
          {"storage2_pw", ""},
          {"storage1_name", "x y"},
          {"storage1_model", ""},
          {"storage1_capacity", "10485760"},
          {"storage1_type", "2"},
          {"storage1_use", "0"},
          {"storage1_status", "4"},
          {"storage1_nas_type", "7"},
          {"storage1_address", "10.0.0.5"},
          {"storage1_path", "a\\\\b"},
          {"storage1_id", ""},
          {"storage1_pw", "p%q"}},
         nullptr,
         {}},
        {"Record", 1020200, RecordKeys(16), TypeInto(1096, "7"), {{"ch1_pre_time", "7"}}, nullptr, false, 1},
        {"Record",
         1020200,
         RecordKeys(32),
         TypeInto(1097, "0"),
         {{"ch1_post_time", "0"}},
         kThirtyTwoChannels,
         false,
         1},
        {"Storage",
         1020300,
         With(RowKeys(16, "ch", "_", {{"schedule", Plan(24, 47, '2')}}),
              {{"ch1_schedule", "0"}, {"ch2_schedule", Plan(0, 167, '7')}}),
         nullptr,
         {},
         nullptr,
         false,
         0,
         {10, 12}},
        {"Alarm", 1030100, InputKeys(16, "alarm"), dwell(3), {{"ch3_alarm_dwell", "30"}}},
        {"Alarm",
         1030100,
         InputKeys(32, "alarm"),
         dwell(32),
         {{"ch32_alarm_dwell", "30"}},
         kThirtyTwoChannels},
        {"NVR Alarm",
         1030100,
         With(RowKeys(4, "nvr_alarm", "_",
                      {{"enable", "1"}, {"dwell", "3"}, {"type", "1"}, {"act", "11|"}, {"rec", ""}}),
              {{"nvr_alarm1_type", "0"},
               {"nvr_alarm2_type", "nc"},
               {"nvr_alarm3_enable", "true"},
               {"nvr_alarm3_act", "3|4|5|6|7|8|9|10|"},
               {"nvr_alarm4_rec", "16|8|"}}),
         [](QWidget* page) { PickInCell(EventTable(page), 1, 3, "NC"); },
         {{"nvr_alarm1_type", "1"}},
         "total_ch=16\r\nalarm_in=4\r\n"},
        {"Motion", 1030200, InputKeys(16, "motion"), dwell(2), {{"ch2_motion_dwell", "30"}}},
        {"Video Loss", 1030300, InputKeys(16, "videoloss"), dwell(4), {{"ch4_videoloss_dwell", "30"}}},
        {"System",
         1030400,
         {{"disk_temperature_enable", "2"},
          {"disk_temperature_dwell", "3"},
          {"disk_temperature_type", "9"},
          {"disk_temperature_limit", "7"},
          {"disk_temperature_action", "11|12|99|"},
          {"disk_smart_enable", "0"},
          {"disk_smart_dwell", "180"},
          {"disk_smart_action", "|"}},
         [](QWidget* page) { PickInCell(EventTable(page, 0), 1, 3, "45"); },
         {{"disk_temperature_limit", "2"}}},
        {"Text-In", 1030500, TextInKeys(16), dwell(2), {{"textin2_dwell", "30"}}},
        {"Text-In(OSD)",
         1030501,
         OsdKeys(16),
         [](QWidget* page) { PickInCell(EventTable(page), 1, 2, "Text-in overlay On"); },
         {{"textinosd1_playback_enable", "1"}}},
        {"Text-In(OSD)",
         1030501,
         OsdKeys(32),
         [](QWidget* page) { PickInCell(EventTable(page), 16, 1, "Text-in overlay Off"); },
         {{"textinosd16_live_enable", "0"}},
         kThirtyTwoChannels},
        {"NVR Upgrade", 0, {}, nullptr, {}, nullptr, true},
        {"Backup / Restore", 0, {}, nullptr, {}, nullptr, true},
        {"Maintenance", 0, {}, nullptr, {}, nullptr, true},
        {"Log", 0, {}, nullptr, {}, nullptr, true},
    };
}

// One test per row, each with the time a test has of its own.
class UntouchedSave : public nvrtest::NvrNetworkPageTest, public ::testing::WithParamInterface<size_t> {
protected:
    // Loads the row's page, runs script, presses Apply; the setup writes the recorder received.
    // readAnswer: the recorder's answer to the page's read instead of its table.
    std::vector<RecordedRequest> ApplyOn(const UntouchedNvrRow& r,
                                         const std::function<void(QWidget*)>& script,
                                         const QJsonObject& readAnswer = {}) {
        prompts.clear();
        nvrtest::NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        if (r.config != nullptr) device.state["config"] = QString::fromLatin1(r.config);
        if (r.readCode != 0) device.SetTable(r.readCode, r.held);
        if (!readAnswer.isEmpty()) device.SetAnswer(r.readCode, readAnswer);
        device.Start();
        showPageUnder(r.pageUnder.first, r.pageUnder.second);
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, r.row, r.nth);
            QWidget* page = ShownPage(window);
            ASSERT_NE(page, nullptr);
            script(page);
            PressDialogButton(window, 3);
        });
        showPageUnder(0, 0);
        // A failed read is told when the page shows and again at Apply.
        const QString unread = Text(116);
        const QStringList told = readAnswer.isEmpty() ? QStringList() : QStringList({unread, unread});
        EXPECT_EQ(PromptTexts(), told);
        // Writes are POSTs; the storage list is saved by a GET of its write code (its query as the body).
        std::vector<RecordedRequest> writes;
        for (RecordedRequest request : device.Requests()) {
            if (request.path != "/setup.php") continue;
            const bool getWrite = !request.query.empty() && request.query[0].second.size() == 7 &&
                                  request.query[0].second[0] == '2';
            if (getWrite) {
                const size_t from = request.requestLine.find('?') + 1;
                request.body = request.requestLine.substr(from, request.requestLine.rfind(' ') - from);
            }
            if (getWrite || !request.form.empty()) writes.push_back(request);
        }
        return writes;
    }
    // One write with the page's code, each key in it once and with its value
    // in expected (percent-encoded as the page sends it); the keys of must
    // are among them. A key the page never writes may be left out.
    void ExpectOneWrite(const std::vector<RecordedRequest>& writes, const UntouchedNvrRow& r,
                        const Pairs& expected, const Pairs& must) {
        ASSERT_EQ(writes.size(), 1u);
        const std::string& body = writes[0].body;
        const std::string head = "setup_code=" + std::to_string(r.readCode + 1000000);
        ASSERT_EQ(body.substr(0, head.size()), head) << body;
        const std::map<std::string, std::string> values(expected.begin(), expected.end());
        std::set<std::string> sent;
        for (const QString& piece :
             QString::fromStdString(body.substr(head.size())).split(u'&', Qt::SkipEmptyParts)) {
            const std::string key = piece.section(u'=', 0, 0).toStdString();
            const std::string value = piece.section(u'=', 1).toStdString();
            EXPECT_TRUE(sent.insert(key).second) << "sent twice: " << key;
            const auto held = values.find(key);
            if (held == values.end()) {
                ADD_FAILURE() << "a key the recorder never held: " << key;
                continue;
            }
            EXPECT_EQ(value, platform::text::PercentEncode(held->second.c_str())) << key;
        }
        for (const auto& [key, value] : must)
            EXPECT_TRUE(sent.count(key) != 0) << "not sent: " << key;
    }
};

TEST_P(UntouchedSave, ThePageWritesWhatTheRecorderHeldAndAnEditChangesOnlyItsKeys) {
    const UntouchedNvrRow r = Rows().at(GetParam());
    SCOPED_TRACE(std::string(r.row) + (r.config != nullptr ? std::string(" / ") + r.config : ""));
    const auto untouched = ApplyOn(r, [](QWidget*) {});
    if (r.unchangedSendsNothing)
        EXPECT_TRUE(untouched.empty()) << untouched.front().body;
    else
        ExpectOneWrite(untouched, r, r.held, {});
    if (r.edit) {
        SCOPED_TRACE("one edit");
        ExpectOneWrite(ApplyOn(r, r.edit), r, With(r.held, r.changed), r.changed);
    }
}

// "3_Date_Time": the row's place and its label.
// A page whose read the recorder refused or left unanswered holds no values
// of the recorder's: Apply writes nothing.
TEST_P(UntouchedSave, APageWhoseReadFailedWritesNothing) {
    const UntouchedNvrRow r = Rows().at(GetParam());
    if (r.readCode == 0) GTEST_SKIP() << "the page reads nothing";
    SCOPED_TRACE(std::string(r.row) + (r.config != nullptr ? std::string(" / ") + r.config : ""));
    const QJsonObject refused{{"body", "res=500"}};
    const QJsonObject dropped{{"drop", true}};
    for (const QJsonObject& answer : {refused, dropped}) {
        SCOPED_TRACE(answer == refused ? "refused" : "unanswered");
        const auto writes = ApplyOn(
            r, r.edit ? r.edit : [](QWidget*) {}, answer);
        EXPECT_TRUE(writes.empty()) << writes.front().body;
    }
}

std::string RowName(const ::testing::TestParamInfo<size_t>& info) {
    std::string name = std::to_string(info.param) + "_";
    for (const char c : std::string(Rows().at(info.param).row))
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, UntouchedSave, ::testing::Range<size_t>(0, Rows().size()), RowName);

// The camera behind the camera edit window (one window in both builds) with
// values its tabs show otherwise than the camera holds them: a codec, a
// resolution and a source token in another case, a fractional quality and
// frame rate, a bit rate written with a leading zero, audio rates no item
// stands for, a PTZ member no list holds, a host mask and no gateway.
nvrtest::FakeCamera UntouchedCamera() {
    nvrtest::FakeCamera camera;
    camera.network = {{"network_token", "eth0"},
                      {"network_dhcp", "0"},
                      {"network_ip", "127.0.0.21"},
                      {"network_mask", "255.255.255.255"},
                      {"network_gateway", ""}};
    camera.videoSources = {nvrtest::TokenEntry("VS1", "Lens")};
    camera.audioSources = {nvrtest::TokenEntry("AS1", "Mic")};
    camera.ptz = {nvrtest::TokenEntry("PTZ1", "Dome")};
    camera.videoEncoders = {With(nvrtest::VideoEncoderEntry("VE1", "", "4.5", "7.5"),
                                 {{"codec", "H264"}, {"bitrate", "0512"}, {"resolution", "1280X720"}}),
                            nvrtest::VideoEncoderEntry("VE2", "Sub", "3", "25")};
    camera.audioEncoders = {
        With(nvrtest::VoiceEncoderEntry(), {{"codec", "G711"}, {"bitrate", "064"}, {"samplerate", "8.0"}})};
    camera.profiles = {nvrtest::ProfileEntry("P1", "Main", "vs1", "", "VE1", "AE1", "PTZ9"),
                       nvrtest::ProfileEntry("P2", "Sub", "VS1", "AS1", "VE2", "", "")};
    return camera;
}

struct CamEditRow {
    const char* tab;
    int button;
    std::function<void(QWidget* tab)> edit;
    int writeCode;
    Pairs written;  // the edit's write after the camera's pairs, in order
};

std::vector<CamEditRow> CamEditRows() {
    return {
        // The audio encoder set to none: the video source keeps the camera's spelling, the PTZ its token.
        {"Profile",
         nvrtest::kCamEditProfileTab,
         [](QWidget* tab) { nvrtest::Pick(tab, 1069, 0); },
         2010209,
         {{"profile_token", "P1"},
          {"profile_name", "Main"},
          {"profile_videosource_token", "vs1"},
          {"profile_videoencoder_token", "VE1"},
          {"profile_audiosource_token", ""},
          {"profile_audioencoder_token", ""},
          {"profile_ptz_token", "PTZ9"}}},
        {"Video",
         nvrtest::kCamEditVideoTab,
         TypeInto(1012, "Door"),
         2010205,
         {{"encoder_token", "VE1"},
          {"encoder_name", "Door"},
          {"encoder_codec", "H264"},
          {"encoder_resolution", "1280X720"},
          {"encoder_quality", "4.5"},
          {"encoder_bitrate", "0512"},
          {"encoder_framerate", "7.5"}}},
        {"Audio",
         nvrtest::kCamEditAudioTab,
         TypeInto(1061, "Talk"),
         2010208,
         {{"encoder_token", "AE1"},
          {"encoder_name", "Talk"},
          {"encoder_codec", "G711"},
          {"encoder_bitrate", "064"},
          {"encoder_samplerate", "8.0"}}},
        {"Network",
         nvrtest::kCamEditNetworkTab,
         [](QWidget* tab) { nvrtest::TypeAddress(tab, 1069, "127.0.0.1"); },
         2010211,
         {{"network_token", "eth0"},
          {"network_dhcp", "0"},
          {"network_ip", "127.0.0.21"},
          {"network_mask", "255.255.255.255"},
          {"network_gateway", "127.0.0.1"}}},
    };
}

class UntouchedCamEdit : public nvrtest::CamEditFixture {
protected:
    // Opens the window on the camera, shows the row's tab, runs script there
    // and presses Apply; every camera write the recorder received.
    std::vector<RecordedRequest> ApplyOn(const CamEditRow& row, const std::function<void(QWidget*)>& script) {
        nvrtest::NvrRecorder device;
        StartOn(device, UntouchedCamera());
        prompts.clear();
        Run([&](QWidget* window) {
            ClickTab(window, row.button);
            script(Shown(window));
            ClickApply(window);
        });
        EXPECT_EQ(prompts, std::vector<QString>());
        std::vector<RecordedRequest> writes;
        for (const RecordedRequest& r : device.Requests())
            if (!r.form.empty()) writes.push_back(r);
        return writes;
    }
};

TEST_F(UntouchedCamEdit, EveryTabWritesNothingUntouchedAndAnEditChangesOnlyItsKey) {
    const nvrtest::FakeCamera camera = UntouchedCamera();
    const Pairs cameraPairs = {{"cam_address", camera.address},
                               {"cam_port", std::to_string(camera.port)},
                               {"cam_user", camera.user},
                               {"cam_password", camera.password}};
    for (const CamEditRow& row : CamEditRows()) {
        SCOPED_TRACE(row.tab);
        EXPECT_EQ(ApplyOn(row, [](QWidget*) {}).size(), 0u);
        EXPECT_EQ(changed, 0);

        const auto writes = ApplyOn(row, row.edit);
        ASSERT_EQ(writes.size(), 1u);
        Pairs expected = {{"setup_code", std::to_string(row.writeCode)}};
        expected.insert(expected.end(), cameraPairs.begin(), cameraPairs.end());
        expected.insert(expected.end(), row.written.begin(), row.written.end());
        EXPECT_EQ(writes[0].form, expected);
        EXPECT_EQ(changed, 1);
    }
}

}  // namespace untouched_save_test
