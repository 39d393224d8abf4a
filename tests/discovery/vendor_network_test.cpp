// The other vendors' discovery end to end: the library probes from a client
// namespace; the simulated ACTi, Sony and encoder devices and a real
// avahi-daemon publishing an Axis camera answer from a device namespace.

#include <algorithm>
#include <set>

#include "discovery/udp_device.h"
#include "tests/discovery/vendor_lab.h"

namespace vendor_network_test {

using namespace std::chrono_literals;
using testsupport::NetnsLab;
using vendorlab::Received;
using vendorlab::Reports;

const std::string kNetworkHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><discovery ver=\"1.0\"><info mf=";

std::vector<std::string> VendorTexts(Reports& reports) {
    std::vector<std::string> texts;
    for (const auto& item : reports.Items())
        texts.push_back(item.text);
    return texts;
}

std::multiset<std::string> Senders(const std::vector<Received>& received, const std::string& bytes) {
    std::multiset<std::string> senders;
    for (const Received& r : received) {
        if (r.bytes == bytes) senders.insert(r.interface + " " + r.source + " " + r.destination);
    }
    return senders;
}

class VendorNetwork : public vendorlab::VendorLab {
protected:
    // The senders of these bytes once the responder has logged `count` of them:
    // it may answer the first query before it reads the next.
    std::multiset<std::string> SendersOnce(const std::string& protocol, const std::string& bytes,
                                           size_t count) {
        std::multiset<std::string> senders;
        testsupport::WaitUntil(
            [&] {
                senders = Senders(ReceivedBy(protocol), bytes);
                return senders.size() >= count;
            },
            testsupport::kWorkEnds);
        return senders;
    }
};

TEST_F(VendorNetwork, ActiProbesEveryAdapterEveryPeriodAndReportsEachReply) {
    ASSERT_TRUE(Lab().AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24")) << Lab().Error();
    ASSERT_TRUE(Lab().AddLink("c1", {"10.31.2.2/24"}, "d1", "10.31.2.1/24")) << Lab().Error();
    StartResponder("acti", "d0,d1", R"([
      {"name": "Gate", "model": "KCM-5311", "ip": "10.31.1.50", "mac": "00:0F:7C:00:00:01",
       "firmware": "A1D-310-V5", "http_port": 80, "video_port": 6002},
      {"name": "Dock&Yard", "model": "ACM", "ip": "10.31.2.51", "mac": "00:0F:7C:00:00:02",
       "firmware": "B2", "http_port": 8080, "video_port": 7000}])");
    const std::string gate =
        kNetworkHead +
        "\"ACTi\" ip=\"10.31.1.50\" mac=\"00:0F:7C:00:00:01\" name=\"Gate\" model=\"KCM-531\" "
        "video_port=\"6002\" http_port=\"80\" fw=\"A1D-310-V5\" /></discovery>";
    const std::string dock = kNetworkHead +
                             "\"ACTi\" ip=\"10.31.2.51\" mac=\"00:0F:7C:00:00:02\" name=\"Dock&amp;Yard\" "
                             "model=\"ACM\" video_port=\"7000\" http_port=\"8080\" fw=\"B2\" /></discovery>";
    Reports reports;
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryActi, &Reports::Callback, 10000, reports.User()), 0);

    // Both devices answer on both adapters.
    ASSERT_TRUE(reports.WaitFor(4, testsupport::kWorkEnds));
    auto texts = VendorTexts(reports);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), gate), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), dock), 2);
    for (const auto& item : reports.Items())
        EXPECT_EQ(item.type, DiscoveryActi);
    EXPECT_EQ(Senders(ReceivedBy("acti"), "80503736"),
              (std::multiset<std::string>{"d0 10.31.1.2:6005 255.255.255.255",
                                          "d1 10.31.2.2:6005 255.255.255.255"}));

    // The next probe, 3000 ms on although the interval asked for 10000.
    // Timed by the responder's clock between the two probes it received, not by
    // when the answers came back: a busy machine delays answers, not the timer.
    ASSERT_TRUE(reports.WaitFor(8, testsupport::kWorkEnds));
    std::vector<int64_t> probes;
    for (const auto& received : ReceivedBy("acti"))
        if (received.interface == "d0" && received.bytes == "80503736") probes.push_back(received.ns);
    ASSERT_GE(probes.size(), 2u);
    const int64_t gap = (probes[1] - probes[0]) / 1000000;
    EXPECT_GE(gap, 2500);
    EXPECT_LT(gap, 10000);

    // Stop2 does not look at the ACTi bit; Stop does.
    EXPECT_EQ(Scoutline_Stop2(handle, DiscoveryActi | DiscoveryAxis | DiscoverySony), 0);
    EXPECT_NE(handle->params[3].searcher, nullptr);
    EXPECT_EQ(Scoutline_Stop(handle), 0);
    EXPECT_EQ(handle->params[3].searcher, nullptr);
    size_t atStop = reports.Count();
    size_t probesAtStop = ReceivedBy("acti").size();
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(reports.Count(), atStop);
    EXPECT_EQ(ReceivedBy("acti").size(), probesAtStop);
    Scoutline_Destroy(handle);
}

TEST_F(VendorNetwork, SonyEnquiryFromItsPortAndRecords) {
    OneAdapter();
    StartResponder("sony", "d0", R"([
      {"fields": [["MAC", "08-00-46-ab-cd-ef"], ["MODEL", "SNC-RZ30"], ["SERIAL", "1234"],
                  ["IPADR", "10.31.1.60"], ["WEBPORT", "80"], ["SOFTVERSION", "1.20"]]},
      {"fields": [["MAC", "08-00-46-00-00-01"], ["MODEL", "SNC-DF40"], ["IPADR", "10.31.1.61"],
                  ["WEBPORT", "80"], ["SOFTVERSION", "2.0"]]}])");
    Reports reports;
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_EQ(Scoutline_Start(handle, DiscoverySony, &Reports::Callback, 10000, reports.User()), 0);
    ASSERT_TRUE(reports.WaitFor(1, testsupport::kWorkEnds));
    std::this_thread::sleep_for(300ms);
    Scoutline_Destroy(handle);

    // The second device lacks SERIAL and is dropped.
    EXPECT_EQ(VendorTexts(reports),
              (std::vector<std::string>{
                  kNetworkHead + "\"SONY\" ip=\"10.31.1.60\" mac=\"08:00:46:AB:CD:EF\" name=\"SNC-RZ30\" "
                                 "model=\"SNC-RZ30\" http_port=\"80\" fw=\"1.20\" /></discovery>"}));
    EXPECT_EQ(reports.Items()[0].type, DiscoverySony);
    EXPECT_EQ(Senders(ReceivedBy("sony"), std::string("\x02"
                                                      "ENQ:allinfo\xFF\x03",
                                                      14)),
              (std::multiset<std::string>{"d0 10.31.1.2:2381 255.255.255.255"}));
}

TEST_F(VendorNetwork, EncoderQueryFromEveryAddressAndOnlyNewOrChangedReports) {
    ASSERT_TRUE(Lab().AddLink("c0", {"10.31.1.2/24", "10.31.9.2/24"}, "d0", "10.31.1.1/24")) << Lab().Error();
    const std::string devices = R"([
      {"items": [["eth_mac", "00:11:22:33:44:55"], ["eth_ip", "10.31.1.70"], ["firmware", "1.0"],
                 ["prod_sname", "ENC-4"], ["description", "Dock <4>"], ["web_url", "http://10.31.1.70/"],
                 ["web_port", "80"], ["rtsp_port", "554"]]}])";
    auto& responder = StartResponder("encoder", "d0", devices);
    const std::string first = kNetworkHead +
                              "\"UDP\" ip=\"10.31.1.70\" mac=\"00:11:22:33:44:55\" name=\"Dock &lt;4&gt;\" "
                              "model=\"ENC-4\" customer_model=\"ENC-4\" video_port=\"554\" ssl=\"0\" "
                              "http_port=\"80\" https_port=\"0\" fw=\"1.0\" /></discovery>";
    Reports reports;
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryUdp, &Reports::Callback, 10000, reports.User()), 0);
    ASSERT_TRUE(reports.WaitFor(1, testsupport::kWorkEnds));

    // The query went to the group from both addresses of the adapter.
    const std::string query(scoutline::kEncoderQuery, scoutline::kEncoderQuerySize);
    EXPECT_EQ(SendersOnce("encoder", query, 2),
              (std::multiset<std::string>{"d0 10.31.1.2:5353 224.0.0.251", "d0 10.31.9.2:5353 224.0.0.251"}));

    // Both queries were answered alike: one report. Nor does the next period's answer bring one.
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(VendorTexts(reports), (std::vector<std::string>{first}));

    // A new firmware is reported as a change.
    std::string changed = devices;
    changed.replace(changed.find("\"1.0\""), 5, "\"1.1\"");
    changed.replace(changed.find("http://"), 7, "https://");
    ReloadResponder(responder, "encoder", changed);
    ASSERT_TRUE(reports.WaitFor(2, testsupport::kWorkEnds));
    EXPECT_EQ(reports.Items()[1].text,
              kNetworkHead +
                  "\"UDP\" ip=\"10.31.1.70\" mac=\"00:11:22:33:44:55\" name=\"Dock &lt;4&gt;\" "
                  "model=\"ENC-4\" customer_model=\"ENC-4\" video_port=\"554\" ssl=\"1\" http_port=\"0\" "
                  "https_port=\"80\" fw=\"1.1\" /></discovery>");
    EXPECT_EQ(Scoutline_Stop2(handle, DiscoveryUdp), 0);
    EXPECT_EQ(handle->params[5].searcher, nullptr);
    Scoutline_Destroy(handle);
}

const char kAxisService[] = R"(<?xml version="1.0" standalone='no'?>
<!DOCTYPE service-group SYSTEM "avahi-service.dtd">
<service-group>
  <name>AXIS M1011 - 00408C123456</name>
  <service>
    <type>_axis-video._tcp</type>
    <port>80</port>
    <txt-record>macaddress=00408C123456</txt-record>
  </service>
</service-group>
)";

TEST_F(VendorNetwork, AxisCameraPublishedByAvahiWhileAvahiHoldsPort5353Here) {
    if (!vendorlab::AvahiInstalled()) GTEST_SKIP() << "avahi-daemon is not installed";
    OneAdapter();
    StartAvahi(Lab().DeviceNs(), "d0", "axis-camera", kAxisService);
    // A responder of the client's own runs on the same port as the searcher.
    StartAvahi(Lab().ClientNs(), "c0", "client-host", "");
    Reports reports;
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryAxis, &Reports::Callback, 10000, reports.User()), 0);
    // A query that comes just after avahi announced the service goes unanswered (it
    // does not repeat records sent within the last second); the announcement counts.
    ASSERT_TRUE(reports.WaitFor(1, 7s));
    const std::string camera = kNetworkHead +
                               "\"Axis\" ip=\"10.31.1.1\" mac=\"00:40:8C:12:34:56\" name=\"\" model=\"\" "
                               "video_port=\"80\" fw=\"\" /></discovery>";
    EXPECT_EQ(reports.Items()[0].text, camera);
    EXPECT_EQ(reports.Items()[0].type, DiscoveryAxis);
    // The next query, one period later, is answered and reported again.
    ASSERT_TRUE(reports.WaitFor(2, testsupport::kWorkEnds));
    for (const std::string& text : VendorTexts(reports))
        EXPECT_EQ(text, camera);
    // Stop2 does not look at the Axis bit.
    EXPECT_EQ(Scoutline_Stop2(handle, DiscoveryAxis), 0);
    EXPECT_NE(handle->params[2].searcher, nullptr);
    Scoutline_Destroy(handle);
}

}  // namespace vendor_network_test
