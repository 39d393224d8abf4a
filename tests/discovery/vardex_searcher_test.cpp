// The maker's searcher between its socket and its collector. It runs in a
// namespace without adapters, so it opens no socket, and datagrams are handed
// to its receive handler directly.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "discovery/vardex_device.h"
#include "tests/support/netns.h"

namespace vardex_searcher_test {

using scoutline::CVardexDevice;
using scoutline::DiscoveryPacket;
using scoutline::FieldText;

// One call of Collector. The packet is held by value, so a test can read it after the searcher's
// buffer is gone.
struct Collected {
    int kind;
    unsigned length;
    int state;
    DiscoveryPacket packet;
    CScoutline* context;
};
// Held whenever collected is touched, so a report arriving on another thread can't change the
// vector during a read.
std::mutex collectedLock;
std::vector<Collected> collected;

// Copies a whole DiscoveryPacket whatever length says, so the caller must hand over at least that
// many bytes. The test compares length with 740 afterwards.
void Collector(int kind, const void* data, unsigned length, int state, CScoutline* context) {
    std::lock_guard guard(collectedLock);
    Collected c{kind, length, state, {}, context};
    std::memcpy(&c.packet, data, sizeof c.packet);
    collected.push_back(c);
}

// Builds a 740-byte reply. The zero fill ends each shorter text, and replacing equal lengths keeps
// the offsets fixed.
std::string Reply(const std::string& mac, const std::string& ip, const std::string& fw,
                  const std::string& name, uint32_t code = 1001) {
    std::string p(740, '\0');
    // The code goes in low byte first: 1001 is 0x3E9, so the packet starts E9 03 00 00.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(code >> (8 * i));
    p.replace(132, mac.size(), mac);
    p.replace(152, ip.size(), ip);
    p.replace(240, fw.size(), fw);
    p.replace(4, name.size(), name);
    p.replace(416, 6, "VX-100");
    p.replace(448, 4, "OWN1");
    return p;
}

class VardexSearcher : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason = testsupport::NetnsUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << "needs network namespaces: " << reason;
        lab_ = std::make_unique<testsupport::NetnsLab>();
        ASSERT_TRUE(lab_->Ok()) << lab_->Error();
        scope_ = std::make_unique<testsupport::NetnsLab::ClientScope>(*lab_);
        // Without this check a searcher could open sockets on the machine's real adapters.
        ASSERT_TRUE(scope_->Entered() && testsupport::InsideTestNamespace());
        // The vector is global and outlives the fixture, so reports of an earlier test are removed
        // here.
        std::lock_guard guard(collectedLock);
        collected.clear();
    }
    void TearDown() override {
        // The scope was built on the lab, so it has to go first. After a skip both pointers are
        // null and the resets do nothing.
        scope_.reset();
        lab_.reset();
    }
    static std::vector<Collected> Taken() {
        std::lock_guard guard(collectedLock);
        return collected;
    }

    std::unique_ptr<testsupport::NetnsLab> lab_;
    std::unique_ptr<testsupport::NetnsLab::ClientScope> scope_;
};

TEST_F(VardexSearcher, ReportsEveryReplyWithItsChangeStateAndRenamesOnlyTheReport) {
    // A VX-100 whose firmware ends in OEMA is reported as AX-100, and one ending in OEMB as
    // BX-100.
    scoutline::OemTables oem{{"OEMA", "OEMB", "OEMC"}, {{"VX-100", "AX-100", "BX-100"}}};
    CVardexDevice searcher(oem, "", "");
    // An invented address that the test only compares and never dereferences.
    auto* context = reinterpret_cast<CScoutline*>(0x1234);
    std::string reply = Reply("00:1C:63:00:00:01", "10.0.0.1", "2.0-OEMA", "Cam");
    // Not started: dropped.
    searcher.OnReceive(reply.data(), static_cast<int>(reply.size()), 0);
    ASSERT_EQ(searcher.Start(10000, Collector, context), 0);
    EXPECT_EQ(searcher.Start(10000, Collector, context), 1);
    // With no sockets, the reports counted below can come only from the direct OnReceive calls.
    EXPECT_EQ(searcher.SocketCount(), 0u);

    searcher.OnReceive(reply.data(), static_cast<int>(reply.size()), 0);
    searcher.OnReceive(reply.data(), static_cast<int>(reply.size()), 5);  // flagged with an error: dropped
    searcher.OnReceive(reply.data(), static_cast<int>(reply.size()), 0);
    // Only the name differs. That doesn't count as a change, so the state is 3 and the stored name
    // stays "Cam".
    std::string renamed = Reply("00:1C:63:00:00:01", "10.0.0.1", "2.0-OEMA", "New name");
    searcher.OnReceive(renamed.data(), static_cast<int>(renamed.size()), 0);
    std::string moved = Reply("00:1C:63:00:00:01", "10.0.0.7", "2.0-OEMB", "Cam");
    searcher.OnReceive(moved.data(), static_cast<int>(moved.size()), 0);
    // Code 1007 must not produce a report, which leaves four from the seven datagrams handed over
    // so far.
    std::string answer = Reply("00:1C:63:00:00:01", "10.0.0.7", "", "", 1007);
    searcher.OnReceive(answer.data(), static_cast<int>(answer.size()), 0);

    auto got = Taken();
    ASSERT_EQ(got.size(), 4u);
    // 1 is a new device, 3 one already known and unchanged, 2 one whose compared data changed.
    int states[] = {1, 3, 3, 2};
    const char* customerModels[] = {"AX-100", "AX-100", "AX-100", "BX-100"};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, 0);
        EXPECT_EQ(got[i].length, 740u);
        EXPECT_EQ(got[i].context, context);
        EXPECT_EQ(got[i].state, states[i]) << i;
        EXPECT_EQ(FieldText(got[i].packet.customerModel), customerModels[i]) << i;
    }
    EXPECT_EQ(FieldText(got[2].packet.name), "New");  // reported as received, not as stored

    // The map keeps the device's own customer model, and the stored packet is the last changed one.
    std::string list;
    EXPECT_EQ(searcher.GetDeviceList(list), 0);
    EXPECT_EQ(
        list,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><root><message cmd=\"discovery\" error=\"0\" "
        "mac=\"00:1C:63:00:00:01\" ip=\"10.0.0.7\" rtsp_port=\"\" http_port=\"\" https_port=\"\" ssl=\"\" "
        "model=\"VX-100\" name=\"Cam\" msg=\"\" do=\"\" /></root>");

    EXPECT_EQ(searcher.Stop(), 0);
    EXPECT_EQ(searcher.Stop(), 1);
    // After Stop the datagram is dropped again, so the count stays at four.
    searcher.OnReceive(reply.data(), static_cast<int>(reply.size()), 0);
    EXPECT_EQ(Taken().size(), 4u);
    EXPECT_EQ(searcher.GetDeviceList(list), 0);
    EXPECT_EQ(list, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><root></root>");

    // A new start forgets what was heard: the device is new again.
    ASSERT_EQ(searcher.Start(10000, Collector, context), 0);
    searcher.OnReceive(reply.data(), static_cast<int>(reply.size()), 0);
    ASSERT_EQ(Taken().size(), 5u);
    EXPECT_EQ(Taken()[4].state, 1);
}

TEST_F(VardexSearcher, WithoutAdaptersTheSetIsOpenAndEmpty) {
    CVardexDevice searcher(scoutline::BuiltInOemTables(), "", "");
    // No adapter: an open, empty set whose sends do nothing; closing twice is harmless.
    EXPECT_EQ(searcher.Open(true), 1);
    EXPECT_EQ(searcher.SocketCount(), 0u);
    EXPECT_EQ(searcher.SendToAll("x", 1, 0), 1);
    searcher.Close();
    searcher.Close();
}

}  // namespace vardex_searcher_test
