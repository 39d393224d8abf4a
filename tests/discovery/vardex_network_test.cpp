// The maker's discovery protocol end to end: the library probes from a client
// namespace, the simulated devices answer from a device namespace.

#include <dlfcn.h>

#include <algorithm>
#include <set>

#include "tests/discovery/vardex_lab.h"

namespace vardex_network_test {

using namespace std::chrono_literals;
using testsupport::NetnsLab;
using vardexlab::Received;
using vardexlab::Reports;

// LobbyRecord and the record lambda further down build their text at run time from this prolog.
// kYardRecord has to spell it out again, because only adjacent literals can be joined into a const
// char array.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// Two plain devices with every reported field set.
const char kTwoDevices[] = R"([
 {"name": "Lobby", "mac": "00:1C:63:00:00:01", "ip": "10.77.0.1", "http_port": "80", "video_port": "554",
  "firmware": "2.4.1", "ssl": "0", "https_port": "443", "model": "VX-100", "customer_model": "CX-1",
  "cam_name": "Lobby East", "linklocal_ip": "169.254.0.1", "wireless_mac": "00:1C:63:10:00:01",
  "wireless_ip": "10.78.0.1", "customer": "Acme"},
 {"name": "Yard", "mac": "00:1C:63:00:00:02", "ip": "10.77.0.2", "http_port": "8080", "video_port": "7070",
  "firmware": "3.0.0", "ssl": "1", "https_port": "8443", "model": "VX-200"}
])";

std::string LobbyRecord(const std::string& ip = "10.77.0.1") {
    return std::string(kDeclaration) + "<discovery ver=\"1.0\"><info mf=\"Vardex\" ip=\"" + ip +
           "\" mac=\"00:1C:63:00:00:01\" name=\"Lobby\" model=\"VX-100\" customer_model=\"CX-1\" "
           "video_port=\"554\" http_port=\"80\" https_port=\"443\" ssl=\"0\" fw=\"2.4.1\" "
           "linklocal_ip=\"169.254.0.1\" cam_name=\"Lobby East\" wireless_mac=\"00:1C:63:10:00:01\" "
           "wireless_ip=\"10.78.0.1\" customer=\"Acme\" /></discovery>";
}

// Yard's entry in kTwoDevices leaves out customer_model, cam_name, linklocal_ip, the wireless
// fields and customer. Such fields appear in the record as empty attributes and are not dropped.
const char kYardRecord[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><discovery ver=\"1.0\"><info mf=\"Vardex\" ip=\"10.77.0.2\" "
    "mac=\"00:1C:63:00:00:02\" name=\"Yard\" model=\"VX-200\" customer_model=\"\" video_port=\"7070\" "
    "http_port=\"8080\" https_port=\"8443\" ssl=\"1\" fw=\"3.0.0\" linklocal_ip=\"\" cam_name=\"\" "
    "wireless_mac=\"\" wireless_ip=\"\" customer=\"\" /></discovery>";

// The probe as the devices expect it: 480 bytes, code 1000, the rest zero.
std::string VardexExpectedProbe() {
    std::string probe(480, '\0');
    // The code goes low byte first: 1000 is 0x03E8, so the datagram starts with E8 03. The upper
    // two bytes of the code stay zero from the fill.
    probe[0] = static_cast<char>(1000 & 0xFF);
    probe[1] = static_cast<char>(1000 >> 8);
    return probe;
}

// A command packet written from the device's side of the layout.
std::string ExpectedCommand(uint32_t code, const std::string& mac, const std::string& ip,
                            const std::string& newIp = "", const std::string& mask = "",
                            const std::string& gateway = "") {
    // Everything not written below stays zero, so comparing against this string also checks that
    // the library zeroes the unused fields and the padding behind each text.
    std::string p(740, '\0');
    // Little-endian again, over all four bytes: 1004 is 0x03EC and gives EC 03 00 00.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
    // Each replace swaps as many bytes as it inserts, which keeps the packet at 740. An empty
    // argument replaces nothing and leaves its field zero. A text must fit its field: a
    // 17-character MAC takes 132 to 148, and the IP starts at 152.
    p.replace(132, mac.size(), mac);
    p.replace(152, ip.size(), ip);
    p.replace(368, newIp.size(), newIp);
    p.replace(676, mask.size(), mask);
    p.replace(708, gateway.size(), gateway);
    return p;
}

// The order of Items() is kept, so a test that compares the whole vector checks the sequence of
// the reports and their number, not just their content.
std::vector<std::string> VardexTexts(Reports& reports) {
    std::vector<std::string> texts;
    for (const auto& item : reports.Items())
        texts.push_back(item.text);
    return texts;
}

// Lab(), StartResponder, PacketsWithCode, ReceivedPackets and WaitUntil are inherited. The tests
// share one order: build the links, start the responder if there is one, enter the client scope,
// and only then create the handle.
class VardexNetwork : public vardexlab::VardexLab {
protected:
    // One client adapter c0 (10.31.1.2/24) facing the devices' d0 (10.31.1.1/24).
    void OneAdapter() {
        // The ASSERT macros need a function returning void. A failure ends this helper, not the
        // test that called it, and the lab's error text is printed with it.
        ASSERT_TRUE(Lab().AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24")) << Lab().Error();
    }
};

TEST_F(VardexNetwork, ProbesEveryPeriodAndReportsEveryReplyAsItsRecord) {
    OneAdapter();
    StartResponder("d0", kTwoDevices);
    // The library gets a pointer from this object and calls back into it while it searches, so it
    // must outlive the handle.
    Reports reports;
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    // The handle is created inside the scope because on Linux a socket belongs to the network
    // namespace of the thread that opens it, and a new thread inherits the namespace of its
    // creator.
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryVardex, &Reports::Callback, 10000, reports.User()), 0);

    // One round is two reports, one for each device in kTwoDevices.
    ASSERT_TRUE(reports.WaitFor(2, testsupport::kWorkEnds));
    auto probes = PacketsWithCode(1000);
    ASSERT_GE(probes.size(), 1u);  // on a slow machine the next probe may already be out
    EXPECT_EQ(probes[0].bytes, VardexExpectedProbe());
    EXPECT_EQ(probes[0].interface, "d0");
    // Probes leave from the adapter's own address and the fixed port 20001, and go to the limited
    // broadcast address.
    EXPECT_EQ(probes[0].source, "10.31.1.2:20001");
    EXPECT_EQ(probes[0].destination, "255.255.255.255");
    auto items = reports.Items();
    for (const auto& item : items)
        EXPECT_EQ(item.type, DiscoveryVardex);
    EXPECT_EQ(VardexTexts(reports), (std::vector<std::string>{LobbyRecord(), kYardRecord}));

    // Unchanged devices are reported again after the next probe, 3000 ms on:
    // timed by the responder's clock between the probes, as a busy machine
    // delays the reports, not the timer.
    ASSERT_TRUE(reports.WaitFor(4, testsupport::kWorkEnds));
    items = reports.Items();
    probes = PacketsWithCode(1000);
    ASSERT_GE(probes.size(), 2u);
    // Nanoseconds become whole milliseconds. The window of 2500 to 4000 around the 3000 ms period
    // allows more for lateness than for an early probe.
    const int64_t gap = (probes[1].ns - probes[0].ns) / 1000000;
    EXPECT_GE(gap, 2500);
    EXPECT_LE(gap, 4000);
    // Items 0 and 1 were the first round, so 2 and 3 are the second, again in the order of the
    // device list.
    EXPECT_EQ(items[2].text, LobbyRecord());
    EXPECT_EQ(items[3].text, kYardRecord);

    EXPECT_EQ(Scoutline_Stop(handle), 0);
    // Both counts are taken after Stop has returned, so a report or probe that comes later breaks
    // the comparison below. The 3500 ms sleep is longer than one 3000 ms period: a timer still
    // running would show itself.
    size_t afterStop = reports.Count();
    size_t probesAtStop = PacketsWithCode(1000).size();
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(reports.Count(), afterStop);
    EXPECT_EQ(PacketsWithCode(1000).size(), probesAtStop);
    Scoutline_Destroy(handle);
}

TEST_F(VardexNetwork, RepliesSentByBroadcastAreReceived) {
    OneAdapter();
    StartResponder("d0", kTwoDevices, "broadcast");
    Reports reports;
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryVardex, &Reports::Callback, 0, reports.User()), 0);
    // EXPECT instead of ASSERT, so that Destroy still runs when no reply arrives. An early return
    // would leave the search running with a pointer to the local reports.
    EXPECT_TRUE(reports.WaitFor(2, testsupport::kWorkEnds));
    // The handle goes first, without a Stop, so that no further round is added before the exact
    // comparison.
    Scoutline_Destroy(handle);
    EXPECT_EQ(VardexTexts(reports), (std::vector<std::string>{LobbyRecord(), kYardRecord}));
}

TEST_F(VardexNetwork, EachActiveAdapterProbesFromItsOwnFirstAddress) {
    // c0: one address; c1: two addresses (one probe, from the first); c2: down;
    // c3: up but its peer is down (no carrier).
    ASSERT_TRUE(Lab().AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24"));
    ASSERT_TRUE(Lab().AddLink("c1", {"10.31.2.2/24", "192.168.77.2/24"}, "d1", "10.31.2.1/24"));
    ASSERT_TRUE(Lab().AddLink("c2", {"10.31.3.2/24"}, "d2", "10.31.3.1/24", false));
    ASSERT_TRUE(Lab().AddLink("c3", {"10.31.4.2/24"}, "d3", "10.31.4.1/24"));
    // Only the device end is taken down, after the link was made. c3 therefore stays enabled and
    // just loses its carrier, which is a different case from c2.
    ASSERT_TRUE(Lab().IpInDevice({"link", "set", "d3", "down"}));
    StartResponder("d0,d1,d2,d3", kTwoDevices);
    Reports reports;
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryVardex, &Reports::Callback, 10000, reports.User()), 0);
    // Two devices answering on the two usable adapters, c0 and c1, make four reports.
    ASSERT_TRUE(reports.WaitFor(4, testsupport::kWorkEnds));
    // Leaves time for a surplus probe to arrive, yet stays far below the 3000 ms period, so that
    // the second round does not mix into the counts.
    std::this_thread::sleep_for(200ms);
    Scoutline_Destroy(handle);

    // A multiset keeps duplicates: two probes from c1 with the same source would be two entries
    // here, where a plain set would hide the second.
    std::multiset<std::string> seen;
    for (const Received& r : PacketsWithCode(1000)) {
        EXPECT_EQ(r.bytes, VardexExpectedProbe());
        seen.insert(r.interface + " " + r.source);
    }
    EXPECT_EQ(seen, (std::multiset<std::string>{"d0 10.31.1.2:20001", "d1 10.31.2.2:20001"}));
    // Each device answered on both adapters and each reply was reported.
    auto texts = VardexTexts(reports);
    // Records are counted, not compared in sequence, because the replies on the two adapters may
    // arrive interleaved.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), LobbyRecord()), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(kYardRecord)), 2);
}

TEST_F(VardexNetwork, WithoutAdaptersNothingIsSentAndCommandsFail) {
    CScoutline* handle = nullptr;
    Reports reports;
    {
        NetnsLab::ClientScope scope(Lab());
        ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
        handle = Scoutline_Initialize();
        // Starting succeeds even with no adapter to probe from; only the commands below report
        // that nothing was sent.
        EXPECT_EQ(Scoutline_Start(handle, DiscoveryVardex, &Reports::Callback, 10000, reports.User()), 0);
        // Through a temporary set of no sockets nothing would leave the computer.
        EXPECT_EQ(Scoutline_SetMaintenanceCmd(handle, DiscoveryVardex, 1006, "001C63000001", "10.77.0.1"),
                  -1);
        EXPECT_EQ(Scoutline_Stop(handle), 0);
        // The same command once more, now with the search stopped: the result is -1 both with and
        // without a running search. It differs from the 50 for a wrong kind and the 6 for a null
        // handle.
        EXPECT_EQ(Scoutline_SetMaintenanceCmd(handle, DiscoveryVardex, 1006, "001C63000001", "10.77.0.1"),
                  -1);
        EXPECT_EQ(Scoutline_SetAssignIP(handle, DiscoveryVardex, "001C63000001", "10.77.0.1", "10.77.0.9",
                                        "255.255.255.0", "10.77.0.254"),
                  -1);
        Scoutline_Destroy(handle);
    }
    // Read after Destroy, so no callback can follow the check.
    EXPECT_EQ(reports.Count(), 0u);
}

TEST_F(VardexNetwork, MaintenanceCommandGoesOutTwiceWithoutASearcher) {
    OneAdapter();
    StartResponder("d0", kTwoDevices);
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    CScoutline* handle = Scoutline_Initialize();

    // Scoutline_Start is never called in this test, so the command has to find its own way out.
    // The bare MAC is sent with colons, as the expected packet below shows.
    EXPECT_EQ(Scoutline_SetMaintenanceCmd(handle, DiscoveryVardex, 1006, "001C63000001", "10.77.0.1"), 0);
    EXPECT_EQ(Scoutline_SetMaintenanceCmd(handle, DiscoveryVardex, 1010, "00-1C-63-00-00-02", "10.77.0.2"),
              0);
    // Wrong kinds and a null handle send nothing.
    EXPECT_EQ(Scoutline_SetMaintenanceCmd(handle, 0, 1012, "001C63000001", "10.77.0.1"), 50);
    // The refused calls use code 1012, which no accepted call here uses. One that slipped out
    // would raise the packet count and match neither expected packet.
    EXPECT_EQ(Scoutline_SetMaintenanceCmd(handle, DiscoveryOnvif, 1012, "001C63000001", "10.77.0.1"), 50);
    EXPECT_EQ(Scoutline_SetAssignIP(handle, DiscoveryOnvif, "001C63000001", "10.77.0.1", "10.77.0.9", "", ""),
              50);
    EXPECT_EQ(Scoutline_SetMaintenanceCmd(nullptr, DiscoveryVardex, 1012, "001C63000001", "10.77.0.1"), 6);
    EXPECT_EQ(
        Scoutline_SetAssignIP(nullptr, DiscoveryVardex, "001C63000001", "10.77.0.1", "10.77.0.9", "", ""), 6);
    // Two accepted commands, each sent twice, make four packets. The wait counts packets of every
    // code, so a stray probe would be noticed too.
    ASSERT_TRUE(WaitUntil([&] { return ReceivedPackets().size() >= 4; }, testsupport::kWorkEnds));
    // Gives a fifth packet time to arrive; without the pause the exact count below could pass too
    // early.
    std::this_thread::sleep_for(300ms);
    Scoutline_Destroy(handle);

    auto packets = ReceivedPackets();
    // Must be fatal: the loop below indexes the four entries of expected by packet number.
    ASSERT_EQ(packets.size(), 4u);
    std::string restart = ExpectedCommand(1006, "00:1C:63:00:00:01", "10.77.0.1");
    // A MAC that already has dashes goes out as given; only the bare form gets colons.
    std::string reset = ExpectedCommand(1010, "00-1C-63-00-00-02", "10.77.0.2");
    // Both copies of the first command come before the first copy of the second.
    std::vector<std::string> expected = {restart, restart, reset, reset};
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].bytes, expected[i]) << i;
        EXPECT_EQ(packets[i].source, "10.31.1.2:20001");
        EXPECT_EQ(packets[i].destination, "255.255.255.255");
    }
}

TEST_F(VardexNetwork, AssignIpThroughTheRunningSearcherChangesTheReportedAddress) {
    ASSERT_TRUE(Lab().AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24"));
    ASSERT_TRUE(Lab().AddLink("c1", {"10.31.2.2/24"}, "d1", "10.31.2.1/24"));
    StartResponder("d0,d1", kTwoDevices);
    Reports reports;
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryVardex, &Reports::Callback, 10000, reports.User()), 0);
    ASSERT_TRUE(reports.WaitFor(4, testsupport::kWorkEnds));
    // The baseline for what follows: later reports are counted from here, so the check does not
    // depend on how many came before the command.
    size_t firstRound = reports.Count();

    EXPECT_EQ(
        Scoutline_SetAssignIP(handle, DiscoveryVardex, "001C63000001", "10.77.0.1", "10.77.5.5", "", ""), 0);
    // The empty mask and gateway in the call match the defaults here, so their fields must be all
    // zeros.
    std::string assign = ExpectedCommand(1004, "00:1C:63:00:00:01", "10.77.0.1", "10.77.5.5");
    // Two copies on each of two adapters make four packets. The multiset below then requires each
    // adapter's line exactly twice.
    ASSERT_TRUE(WaitUntil([&] { return PacketsWithCode(1004).size() >= 4; }, testsupport::kWorkEnds));
    std::multiset<std::string> from;
    for (const Received& r : PacketsWithCode(1004)) {
        EXPECT_EQ(r.bytes, assign);
        EXPECT_EQ(r.destination, "255.255.255.255");
        from.insert(r.interface + " " + r.source);
    }
    EXPECT_EQ(from, (std::multiset<std::string>{"d0 10.31.1.2:20001", "d0 10.31.1.2:20001",
                                                "d1 10.31.2.2:20001", "d1 10.31.2.2:20001"}));

    // The devices' answers (1005) are not reports; the next probe shows the new address.
    ASSERT_TRUE(reports.WaitFor(firstRound + 4, testsupport::kWorkEnds));
    // A report wrongly made from a 1005 answer gets time to arrive and would break the exact size
    // below.
    std::this_thread::sleep_for(100ms);
    Scoutline_Destroy(handle);
    auto texts = VardexTexts(reports);
    // Fatal because the counts below start at begin() + firstRound. With firstRound 4, entries 4
    // to 7 must hold Lobby twice at its new address and Yard twice, unchanged.
    ASSERT_EQ(texts.size(), firstRound + 4);
    EXPECT_EQ(std::count(texts.begin() + firstRound, texts.end(), LobbyRecord("10.77.5.5")), 2);
    EXPECT_EQ(std::count(texts.begin() + firstRound, texts.end(), std::string(kYardRecord)), 2);
}

TEST_F(VardexNetwork, OddRepliesAreReportedSafelyAndAnswersAreNot) {
    OneAdapter();
    // In order: an oversized datagram (first 8191 bytes read, first 740 used),
    // a restart answer (no report), a reply of 800 bytes (first 740 used), a
    // short reply (completed with zeros), and names that need care.
    StartResponder("d0", R"([
 {"name": "Big", "mac": "00:1C:63:00:00:10", "ip": "10.77.0.16", "length": 9000},
 {"name": "Answer", "mac": "00:1C:63:00:00:11", "ip": "10.77.0.17", "code": 1007},
 {"name": "Long", "mac": "00:1C:63:00:00:12", "ip": "10.77.0.18", "length": 800},
 {"name": "Short", "mac": "00:1C:63:00:00:13", "ip": "10.77.0.19", "model": "VX-9", "length": 448},
 {"name": "Front Door", "mac": "00:1C:63:00:00:14", "ip": "10.77.0.20", "cam_name": "Front \"Door\" & <Gate>",
  "firmware": "1.0\r\n2.0", "model": "a\"b&c<d>"}
])");
    Reports reports;
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryVardex, &Reports::Callback, 10000, reports.User()), 0);
    // Five entries are configured, but the one with code 1007 gives no report, so a round is four.
    ASSERT_TRUE(reports.WaitFor(4, testsupport::kWorkEnds));
    // The receive thread survived the oversized datagram: the next round comes in whole.
    ASSERT_TRUE(reports.WaitFor(8, testsupport::kWorkEnds));
    Scoutline_Destroy(handle);

    // Values are inserted as they stand, so callers pass them already escaped. The attributes
    // these devices never set are fixed as empty.
    auto record = [](const std::string& ip, const std::string& mac, const std::string& name,
                     const std::string& model, const std::string& fw, const std::string& camName) {
        return std::string(kDeclaration) + "<discovery ver=\"1.0\"><info mf=\"Vardex\" ip=\"" + ip +
               "\" mac=\"" + mac + "\" name=\"" + name + "\" model=\"" + model +
               "\" customer_model=\"\" video_port=\"\" http_port=\"\" https_port=\"\" ssl=\"\" fw=\"" + fw +
               "\" linklocal_ip=\"\" cam_name=\"" + camName +
               "\" wireless_mac=\"\" wireless_ip=\"\" customer=\"\" /></discovery>";
    };
    // The name "Front Door" ends at its blank while cam_name keeps it, and the firmware ends at
    // the carriage return. The 448 bytes of "Short" stop right after the model field at 416 to
    // 447, so its model survives and all later fields are empty.
    std::vector<std::string> round = {
        record("10.77.0.16", "00:1C:63:00:00:10", "Big", "", "", ""),
        record("10.77.0.18", "00:1C:63:00:00:12", "Long", "", "", ""),
        record("10.77.0.19", "00:1C:63:00:00:13", "Short", "VX-9", "", ""),
        record("10.77.0.20", "00:1C:63:00:00:14", "Front", "a&quot;b&amp;c&lt;d&gt;", "1.0",
               "Front &quot;Door&quot; &amp; &lt;Gate&gt;"),
    };
    auto texts = VardexTexts(reports);
    // At least eight, not exactly: a third round may have begun before Destroy. Only the first two
    // rounds are compared.
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4), round);
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 4, texts.begin() + 8), round);
}

TEST_F(VardexNetwork, ProbingGoesOnAfterTheAdapterWasDown) {
    OneAdapter();
    StartResponder("d0", kTwoDevices);
    Reports reports;
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryVardex, &Reports::Callback, 10000, reports.User()), 0);
    ASSERT_TRUE(reports.WaitFor(2, testsupport::kWorkEnds));
    // The first report stands in for the time of the first probe, since the probe itself is not
    // timed on this side.
    auto started = reports.Items()[0].at;

    // Down across the second probe, up again before the third.
    ASSERT_TRUE(Lab().IpInClient({"link", "set", "c0", "down"}));
    // With probes due about 0, 3000 and 6000 ms after the start, 4000 ms lies between the second
    // and the third.
    std::this_thread::sleep_until(started + 4000ms);
    ASSERT_TRUE(Lab().IpInClient({"link", "set", "c0", "up"}));
    EXPECT_TRUE(reports.WaitFor(4, testsupport::kWorkEnds));
    Scoutline_Destroy(handle);
    auto texts = VardexTexts(reports);
    // Guards the indexing below. Entries 2 and 3 can only stem from a probe sent after the adapter
    // came back.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[2], LobbyRecord());
    EXPECT_EQ(texts[3], kYardRecord);
}

// The built library itself: only its exports are visible, and they work.
TEST_F(VardexNetwork, SharedLibraryExportsOnlyItsInterfaceAndFindsDevices) {
    OneAdapter();
    StartResponder("d0", kTwoDevices);
    // readlink writes no terminator. The zeroed buffer, with its last byte held back from the
    // call, supplies it.
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string path = self;
    // The library is expected beside the test binary: /a/b/test becomes /a/b/libScoutline.so.
    path = path.substr(0, path.rfind('/')) + "/libScoutline.so";
    // RTLD_NOW makes an unresolved symbol fail here and not at the first call. RTLD_LOCAL keeps
    // the library's names out of the lookup for other modules.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // The plain names are the C interface. The _ZN names are mangled C++ members of CScoutline:
    // its constructor, StartSearch and StopSearch.
    for (const char* name :
         {"Scoutline_Initialize", "Scoutline_Destroy", "Scoutline_Start", "Scoutline_Stop", "Scoutline_Stop2",
          "Scoutline_SetAssignIP", "Scoutline_SetMaintenanceCmd", "Scoutline_Device_Reboot",
          "Scoutline_Device_FactoryDefault", "Scoutline_Device_Reset", "Scoutline_Device_AssignIP",
          "Scoutline_GetDeviceInfoProxyA", "Scoutline_GetDeviceInfoA", "Scoutline_GetDeviceInfoProxyW",
          "Scoutline_GetDeviceInfoW", "_ZN10CScoutlineC1Ev", "_ZN10CScoutline11StartSearchEjPFvjPclEjl",
          "_ZN10CScoutline10StopSearchEv"}) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    // Mangled names encode the parameter types, so these strings have to follow any change to the
    // two signatures; otherwise the lookup fails for the wrong reason.
    for (const char* hidden :
         {"_ZN9scoutline17FormatVardexRecordERKNS_15DiscoveryPacketEPcm", "_ZN6common10WideToUtf8EPKw"}) {
        EXPECT_EQ(dlsym(library, hidden), nullptr) << hidden;
    }

    // The calls below go through these pointers and so run the loaded library's code, not the
    // functions linked into the test. decltype only borrows the type of Scoutline_Start.
    auto initialize = reinterpret_cast<CScoutline* (*)()>(dlsym(library, "Scoutline_Initialize"));
    auto start = reinterpret_cast<decltype(&Scoutline_Start)>(dlsym(library, "Scoutline_Start"));
    auto destroy = reinterpret_cast<void (*)(CScoutline*)>(dlsym(library, "Scoutline_Destroy"));
    Reports reports;
    {
        NetnsLab::ClientScope scope(Lab());
        ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
        CScoutline* handle = initialize();
        ASSERT_EQ(start(handle, DiscoveryVardex, &Reports::Callback, 10000, reports.User()), 0);
        EXPECT_TRUE(reports.WaitFor(2, testsupport::kWorkEnds));
        destroy(handle);
    }
    // Unloading comes after destroy, because library code must not be unmapped while a search
    // could still be running in it.
    dlclose(library);
    EXPECT_EQ(VardexTexts(reports), (std::vector<std::string>{LobbyRecord(), kYardRecord}));
}

}  // namespace vardex_network_test
