// The other vendors' searchers between their sockets and the collector: start
// and stop, change states, and the driver's records of kinds 2 to 5. They run in
// a namespace without adapters, so nothing is sent, and datagrams are handed to
// the receive handlers directly.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "discovery/acti_device.h"
#include "discovery/axis_device.h"
#include "discovery/scoutline.h"
#include "discovery/sony_device.h"
#include "discovery/udp_device.h"
#include "discovery/vardex_packet.h"
#include "discovery/vendor_query.h"
#include "discovery/vendor_records.h"
#include "tests/support/netns.h"

namespace vendor_searcher_test {

using namespace scoutline;

// One report from a searcher, kept so that a test can check it after the callback has returned.
struct VendorCollected {
    int kind;
    unsigned length;
    int state;
    std::string record;  // the driver's text made from the data
};
std::mutex vendorCollectedLock;
std::vector<VendorCollected> vendorCollected;

// Stands in for the driver's collector. The data is turned into text during the call, so later
// checks never touch the searcher's memory, and the lock is held only for the append, not for the
// formatting.
void VendorCollector(int kind, const void* data, unsigned length, int state, CScoutline*) {
    char text[8192] = {};
    FormatVendorRecord(kind, data, length, text, sizeof text);
    std::string record = text;
    std::lock_guard guard(vendorCollectedLock);
    vendorCollected.push_back({kind, length, state, record});
}

// Returns a copy made under the lock, so a test can index into it while a searcher is still
// running.
std::vector<VendorCollected> Taken() {
    std::lock_guard guard(vendorCollectedLock);
    return vendorCollected;
}

// The states alone, in order of arrival, so that one comparison checks both which datagrams were
// reported and as what.
std::vector<int> States() {
    std::vector<int> states;
    for (const VendorCollected& c : Taken())
        states.push_back(c.state);
    return states;
}

class VendorSearcher : public ::testing::Test {
protected:
    // A skip or a failed assertion returns from here at once, but gtest still calls TearDown,
    // which then resets pointers that may be null. The shared list is cleared last, so no test
    // sees the reports of the one before.
    void SetUp() override {
        std::string reason = testsupport::NetnsUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << "needs network namespaces: " << reason;
        lab_ = std::make_unique<testsupport::NetnsLab>();
        ASSERT_TRUE(lab_->Ok()) << lab_->Error();
        scope_ = std::make_unique<testsupport::NetnsLab::ClientScope>(*lab_);
        ASSERT_TRUE(scope_->Entered() && testsupport::InsideTestNamespace());
        std::lock_guard guard(vendorCollectedLock);
        vendorCollected.clear();
    }
    void TearDown() override {
        // The scope was built on the lab, so it has to go first. The members are declared in the
        // same order, which makes plain destruction follow the same rule.
        scope_.reset();
        lab_.reset();
    }

    std::unique_ptr<testsupport::NetnsLab> lab_;
    std::unique_ptr<testsupport::NetnsLab::ClientScope> scope_;
};

// Builds a reply of exactly 268 bytes. Each text replaces as many zero bytes as it has characters,
// so the size stays fixed and the zeros behind a text end it: a MAC of 17 characters fills bytes
// 92 to 108.
std::string Acti(const std::string& mac, const std::string& ip, const std::string& fw, uint16_t http) {
    std::string d(268, '\0');
    d.replace(92, mac.size(), mac);
    d.replace(44, ip.size(), ip);
    d.replace(128, fw.size(), fw);
    d.replace(12, 4, "Cam1");
    // The port is stored low byte first: 8080 is 0x1F90, so byte 160 gets 0x90 and byte 161 gets
    // 0x1F.
    d[160] = static_cast<char>(http & 0xFF);
    d[161] = static_cast<char>(http >> 8);
    return d;
}

// Fields are parted by 0xFF between a leading 0x02 and a closing 0x03. The extra text follows the
// version directly, so it must bring its own leading 0xFF.
std::string Sony(const std::string& ip, const std::string& fw, const std::string& extra = "") {
    return "\x02MAC:08-00-46-ab-cd-ef\xFFMODEL:SNC\xFFSERIAL:1\xFFIPADR:" + ip +
           "\xFFWEBPORT:80\xFFSOFTVERSION:" + fw + extra + "\xFF\x03";
}

// High byte first, as DNS messages need it: 0x8400 becomes 0x84, 0x00.
std::string SearcherU16(uint16_t v) {
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

// Builds a DNS answer with PTR, TXT, SRV and A records, which carry the name, the MAC, the port
// and the address. The address must point to four raw bytes; it is read with a fixed length
// because it may contain zeros.
std::string Axis(const char* address, uint16_t port) {
    const std::string service = "\x0b_axis-video\x04_tcp\x05local";
    auto rr = [](const std::string& name, uint16_t type, const std::string& data) {
        return name + SearcherU16(type) + SearcherU16(1) + std::string("\0\0\0\x78", 4) +
               SearcherU16(static_cast<uint16_t>(data.size())) + data;
    };
    // The records refer back by offset, so a change in the lengths here breaks them. The header
    // takes 12 bytes, hence the pointer 0x0C to the service name. That name takes 24 and the type,
    // class, lifetime and length fields 10, so the PTR data starts at 46, which is 0x2E.
    return SearcherU16(0) + SearcherU16(0x8400) + SearcherU16(0) + SearcherU16(1) + SearcherU16(0) +
           SearcherU16(3) +
           rr(service + std::string(1, '\0'), 12,
              "\x04"
              "AXIS\xC0\x0C") +
           rr("\xC0\x2E", 16, "\x17macaddress=00408C123456") +
           rr("\xC0\x2E", 33, std::string("\0\0\0\0", 4) + SearcherU16(port)) +
           rr("\xC0\x50", 1, std::string(address, 4));
}

// Builds a DNS message with one question and one answer, whose data is a list of name=value items
// parted by '|'. The length field is taken from the finished data, so items of any length that
// fits 16 bits can be passed.
std::string Encoder(const std::string& items) {
    std::string data = "res=0|id=0001|" + items;
    return SearcherU16(0) + SearcherU16(0x8400) + SearcherU16(1) + SearcherU16(1) + SearcherU16(0) +
           SearcherU16(0) + "\x0b_enc2-video\x04_tcp\x05local" + std::string(1, '\0') + SearcherU16(12) +
           SearcherU16(1) +
           "\x07"
           "Command" +
           std::string(1, '\0') + SearcherU16(50) + SearcherU16(1) + std::string("\0\0\0\xF0", 4) +
           SearcherU16(static_cast<uint16_t>(data.size())) + data;
}

// The error argument plays the result of the socket read; 0 means that the datagram arrived.
template <typename Searcher>
void Deliver(Searcher& searcher, const std::string& datagram, int error = 0) {
    searcher.OnReceive(datagram.data(), static_cast<int>(datagram.size()), error);
}

TEST_F(VendorSearcher, StartStopAnswersAndNothingIsReportedWhenStopped) {
    std::vector<std::unique_ptr<_IDeviceInfo>> searchers;
    searchers.emplace_back(std::make_unique<CActiDevice>());
    searchers.emplace_back(std::make_unique<CAxisDevice>());
    searchers.emplace_back(std::make_unique<CSonyDevice>());
    searchers.emplace_back(std::make_unique<CUDPDevice>());
    for (auto& searcher : searchers) {
        // Start and Stop return 0 when they change something and 1 when there is nothing to do, so
        // each is called in both situations.
        EXPECT_EQ(searcher->Stop(), 1) << searcher->kindIndex;
        EXPECT_EQ(searcher->Start(10000, VendorCollector, nullptr), 0) << searcher->kindIndex;
        EXPECT_EQ(searcher->Start(10000, VendorCollector, nullptr), 1) << searcher->kindIndex;
        std::string list = "kept";
        EXPECT_EQ(searcher->GetDeviceList(list), 0);
        EXPECT_EQ(list, "kept");
        // Stop ends the probe thread at once (it waits on the stop signal, not the period).
        auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(searcher->Stop(), 0) << searcher->kindIndex;
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
        EXPECT_EQ(searcher->Stop(), 1) << searcher->kindIndex;
    }
    EXPECT_EQ(searchers[0]->kindIndex, 3);
    EXPECT_EQ(searchers[1]->kindIndex, 2);
    EXPECT_EQ(searchers[2]->kindIndex, 4);
    EXPECT_EQ(searchers[3]->kindIndex, 5);
    // The cast relies on the first element having been created as CActiDevice above. The searcher
    // is stopped by now, so even a well-formed reply must leave the list empty.
    auto* acti = static_cast<CActiDevice*>(searchers[0].get());
    Deliver(*acti, Acti("00:0F:7C:00:00:01", "10.0.0.1", "A1", 80));
    EXPECT_TRUE(Taken().empty());
    // The encoder has no direct query.
    DeviceQueryResult result{};
    EXPECT_EQ(searchers[3]->GetDeviceInfo(DeviceQuery{}, 0, &result), 108);
}

TEST_F(VendorSearcher, ActiChangeStatesAndIgnoredDatagrams) {
    CActiDevice acti;
    ASSERT_EQ(acti.Start(10000, VendorCollector, nullptr), 0);
    Deliver(acti, "80503736");                                          // our own probe
    Deliver(acti, Acti("00:0F:7C:00:00:01", "10.0.0.1", "A1", 80), 1);  // a receive error
    // One byte too many, 269 instead of 268, is enough for the reply to be ignored.
    Deliver(acti, Acti("00:0F:7C:00:00:01", "10.0.0.1", "A1", 80) + "x");
    Deliver(acti, Acti("00:0F:7C:00:00:01", "10.0.0.1", "A1", 80));
    Deliver(acti, Acti("00:0F:7C:00:00:01", "10.0.0.1", "A1", 80));
    Deliver(acti, Acti("00:0F:7C:00:00:01", "10.0.0.1", "A1", 8080));
    Deliver(acti, Acti("00:0F:7C:00:00:01", "10.0.0.1", "A2", 8080));
    Deliver(acti, Acti("00:0F:7C:00:00:01", "10.0.0.9", "A2", 8080));
    Deliver(acti, Acti("00:0F:7C:00:00:02", "10.0.0.9", "A2", 8080));
    // The first three datagrams leave no entry. Then come 1 for a new device, 3 for an unchanged
    // one, and 2 for each change of port, firmware and address. The last is 1 although its address
    // is already known, because devices are told apart by their MAC.
    EXPECT_EQ(States(), (std::vector<int>{1, 3, 2, 2, 2, 1}));
    auto taken = Taken();
    EXPECT_EQ(taken[0].kind, 3);
    EXPECT_EQ(taken[0].length, 268u);
    EXPECT_NE(taken[2].record.find(" http_port=\"8080\" "), std::string::npos) << taken[2].record;
    // Stop and start again: the table starts empty.
    EXPECT_EQ(acti.Stop(), 0);
    ASSERT_EQ(acti.Start(0, VendorCollector, nullptr), 0);
    // This repeats the last values reported for this MAC, so a table that had survived the restart
    // would give 3 instead of 1.
    Deliver(acti, Acti("00:0F:7C:00:00:01", "10.0.0.9", "A2", 8080));
    EXPECT_EQ(States().back(), 1);
}

TEST_F(VendorSearcher, SonyChangeStates) {
    CSonyDevice sony;
    ASSERT_EQ(sony.Start(10000, VendorCollector, nullptr), 0);
    // The literal is split after \x02 because the E that follows would otherwise be read as
    // another hex digit. The query is 14 bytes long and must not be taken for a reply.
    Deliver(sony, std::string("\x02"
                              "ENQ:allinfo\xFF\x03",
                              14));
    Deliver(sony, Sony("10.0.0.4", "1.0"));
    Deliver(sony, Sony("10.0.0.4", "1.0",
                       "\xFF"
                       "EXTRA:ignored"));  // not a change field
    Deliver(sony, Sony("10.0.0.4", "1.1"));
    Deliver(sony, Sony("10.0.0.5", "1.1"));
    // The query gives nothing, the first reply 1, the one with the extra field 3, and the new
    // firmware and the new address 2 each.
    EXPECT_EQ(States(), (std::vector<int>{1, 3, 2, 2}));
    auto taken = Taken();
    EXPECT_EQ(taken[0].kind, 4);
    EXPECT_EQ(taken[0].length, sizeof(SonyDiscoveryRecord));
    // The reply spells the MAC in lower case with hyphens; the record has it in upper case with
    // colons.
    EXPECT_NE(taken[3].record.find(" ip=\"10.0.0.5\" mac=\"08:00:46:AB:CD:EF\" "), std::string::npos);
}

TEST_F(VendorSearcher, AxisChangeStates) {
    CAxisDevice axis;
    ASSERT_EQ(axis.Start(10000, VendorCollector, nullptr), 0);
    Deliver(axis, std::string(kAxisQuery, kAxisQuerySize));
    std::string own = Axis("\x0A\0\0\x01", 80);
    Deliver(axis, own.substr(0, 40));  // any 40 bytes are taken for our own query
    Deliver(axis, Axis("\x0A\0\0\x01", 80));
    Deliver(axis, Axis("\x0A\0\0\x01", 80));
    Deliver(axis, Axis("\x0A\0\0\x02", 80));
    Deliver(axis, Axis("\x0A\0\0\x02", 8080));
    Deliver(axis, Axis("\x0A\0\0\x02", 0));  // dropped
    // Both queries and the reply with port 0 leave no entry, so the four states belong to the new
    // device, its repeat, the new address and the new port.
    EXPECT_EQ(States(), (std::vector<int>{1, 3, 2, 2}));
    auto taken = Taken();
    EXPECT_EQ(taken[0].kind, 2);
    EXPECT_EQ(taken[0].length, 320u);
    // The last report holds the address from the change before as well as the new port, and the
    // MAC comes from the twelve bare digits of the TXT record.
    EXPECT_NE(taken[3].record.find(" ip=\"10.0.0.2\" mac=\"00:40:8C:12:34:56\" "), std::string::npos);
    EXPECT_NE(taken[3].record.find(" video_port=\"8080\" "), std::string::npos);
}

TEST_F(VendorSearcher, EncoderReportsNewAndChangedOnlyAndKeepsTheFirstFields) {
    CUDPDevice encoder;
    ASSERT_EQ(encoder.Start(10000, VendorCollector, nullptr), 0);
    Deliver(encoder, std::string(kEncoderQuery, kEncoderQuerySize));
    // The spaces around the address are deliberate: the record checked below has it without them.
    const std::string first =
        "eth_mac=00:11:22:33:44:55|eth_ip= 10.0.0.9 |firmware=1.0|deviceid=7|eth_hostname=a";
    Deliver(encoder, Encoder(first));
    Deliver(encoder, Encoder(first));  // unchanged: not reported
    Deliver(encoder,
            Encoder("eth_mac=00:11:22:33:44:55|eth_ip=10.0.0.9|firmware=1.1|deviceid=8|eth_hostname=b"));
    Deliver(encoder, Encoder("eth_ip=10.0.0.9"));  // no MAC
    // Unlike the other searchers, this one does not report an unchanged device with state 3, so
    // five datagrams give only two entries.
    EXPECT_EQ(States(), (std::vector<int>{1, 2}));
    auto taken = Taken();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].kind, 5);
    EXPECT_EQ(taken[0].length, sizeof(_UDP_DISCOVERY_MSG));
    EXPECT_NE(taken[0].record.find(" ip=\"10.0.0.9\" "), std::string::npos) << taken[0].record;
    EXPECT_NE(taken[1].record.find(" fw=\"1.1\" "), std::string::npos) << taken[1].record;
}

TEST_F(VendorSearcher, EncoderTableIsCapped) {
    CUDPDevice encoder(2);
    ASSERT_EQ(encoder.Start(10000, VendorCollector, nullptr), 0);
    // The first round reports A, B and C; in the second, A and B are unchanged and silent and only
    // C is reported, which makes four.
    for (int round = 0; round < 2; ++round) {
        for (const char* mac : {"A", "B", "C"})
            Deliver(encoder, Encoder(std::string("eth_mac=") + mac));
    }
    // A and B are kept; C finds no room and is new every time.
    EXPECT_EQ(States(), (std::vector<int>{1, 1, 1, 1}));
}

TEST(VendorDriver, CollectorFormatsKindsTwoToFiveIntoTheirBuffers) {
    struct Seen {
        unsigned type;
        std::string text;
    };
    // Static, because the callback is a lambda without captures and can reach only such variables.
    // It outlives the test body, so it is cleared for repeated runs.
    static std::vector<Seen> seen;
    seen.clear();
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_NE(handle, nullptr);
    handle->callback = [](unsigned type, char* text, long) { seen.push_back({type, text}); };
    ActiDiscoveryReply acti{};
    SetField(acti.ip, "10.0.0.3");
    CollectDeviceResult(3, &acti, sizeof acti, 1, handle);
    SonyDiscoveryRecord sony{};
    // The ampersand shows that values are escaped on their way into the text.
    SetField(sony.name, "S&S");
    CollectDeviceResult(4, &sony, sizeof sony, 3, handle);
    _UDP_DISCOVERY_MSG encoder;
    encoder.eth_mac = L"m";
    CollectDeviceResult(5, &encoder, sizeof encoder, 2, handle);
    AxisDiscoveryRecord axis{};
    axis.port = 80;
    CollectDeviceResult(2, &axis, sizeof axis, 1, handle);
    CollectDeviceResult(5, &encoder, 56, 1, handle);  // not the encoder's record
    // Five calls but four texts: the last had a length that does not match the encoder's record
    // and was dropped.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].type, DiscoveryActi);
    // The buffers in params are indexed by kind, not by order of arrival, so kind 3 is found in
    // params[3]. They are read before the handle is destroyed.
    EXPECT_EQ(seen[0].text, std::string(handle->params[3].text));
    EXPECT_NE(seen[0].text.find("mf=\"ACTi\" ip=\"10.0.0.3\""), std::string::npos);
    EXPECT_EQ(seen[1].type, DiscoverySony);
    EXPECT_NE(seen[1].text.find("name=\"S&amp;S\""), std::string::npos);
    EXPECT_EQ(seen[2].type, DiscoveryUdp);
    EXPECT_EQ(seen[2].text, std::string(handle->params[5].text));
    EXPECT_EQ(seen[3].type, DiscoveryAxis);
    EXPECT_NE(seen[3].text.find("video_port=\"80\""), std::string::npos);
    Scoutline_Destroy(handle);
}

}  // namespace vendor_searcher_test
