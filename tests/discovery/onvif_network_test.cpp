// WS-Discovery end to end: the library probes from a client namespace, the
// simulated ONVIF device answers from a device namespace.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "discovery/onvif_device.h"
#include "discovery/scoutline.h"
#include "tests/support/hex.h"
#include "tests/support/netns.h"
#include "tests/support/process.h"

namespace onvif_network_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::NetnsLab;

using testsupport::FromHex;

// One line of the device's record. For a sent datagram (TX) the interface and source stay empty,
// since those lines do not carry them.
struct OnvifDatagram {
    std::string interface, source, destination, bytes;
};

// What reached the callback: the text and what follows its zero byte.
class OnvifReports {
public:
    static void Callback(unsigned int type, char* text, long user) {
        auto* self = reinterpret_cast<OnvifReports*>(user);
        std::lock_guard guard(self->lock_);
        self->items_.push_back({type, text, text + std::strlen(text) + 1});
        self->changed_.notify_all();
    }
    // Fits because long is as wide as a pointer on 64-bit Linux; Callback casts it back.
    long User() { return reinterpret_cast<long>(this); }

    struct Item {
        unsigned type;
        std::string text, sender;
    };
    // Returns a copy, so the caller can walk it without the lock while further answers arrive.
    std::vector<Item> Items() {
        std::lock_guard guard(lock_);
        return items_;
    }
    // The condition is checked before waiting, so reports that came earlier count too. Returns
    // false when the time runs out first.
    bool WaitFor(size_t n, std::chrono::milliseconds within) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, within, [&] { return items_.size() >= n; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Item> items_;
};

using testsupport::Python;

// Gives an empty string when no identifier of this form is found. Identifiers differ from run to
// run, so the tests take the one that was sent, format the probe again with it and compare all the
// bytes.
std::string ProbeId(const std::string& probe) {
    std::smatch m;
    std::regex id("<wsa:MessageID [^>]*>(uuid:[0-9a-f-]{36})</wsa:MessageID>");
    return std::regex_search(probe, m, id) ? m[1].str() : std::string();
}

class OnvifNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason = testsupport::NetnsUnavailableReason();
        // A machine without namespaces skips the test, whereas a lab that then cannot be built
        // fails it.
        if (!reason.empty()) GTEST_SKIP() << "needs network namespaces: " << reason;
        lab_ = std::make_unique<NetnsLab>();
        ASSERT_TRUE(lab_->Ok()) << lab_->Error();
    }
    void TearDown() override {
        // The device runs inside the lab's namespace, so it has to go before the lab does.
        device_.reset();
        lab_.reset();
    }

    void StartDevice(bool junk = false) {
        std::vector<std::string> argv = {"ip",       "netns",
                                         "exec",     lab_->DeviceNs(),
                                         Python(),   testsupport::SourcePath("tests/fakes/onvif_device.py"),
                                         "--wsd",    "d0",
                                         "--record", dir_.File("record.txt")};
        if (junk) argv.push_back("--wsd-junk");
        device_ = std::make_unique<testsupport::ChildProcess>(argv);
        // Waiting for "ready" keeps a test from probing before the device listens; a first probe
        // lost that way would not be repeated until the next interval.
        ASSERT_TRUE(testsupport::WaitForLog(*device_, "ready")) << "device did not start: " << device_->Log();
    }

    // Reads the whole record again on each call and returns the lines of one kind in file order,
    // so an index into the result stays valid as the file grows. The length field is read only to
    // step over it to the hex bytes.
    std::vector<OnvifDatagram> Lines(const char* kind) {
        std::vector<OnvifDatagram> out;
        std::istringstream lines(testsupport::ReadFile(dir_.File("record.txt")));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string what, ns, length, hex;
            OnvifDatagram d;
            words >> what;
            if (what != kind) continue;
            if (what == "RX") {
                words >> ns >> d.interface >> d.source >> d.destination >> length >> hex;
            } else {
                words >> ns >> d.destination >> length >> hex;
            }
            d.bytes = FromHex(hex);
            out.push_back(d);
        }
        return out;
    }
    bool WaitForReceived(size_t n, std::chrono::milliseconds within) { return WaitForLines("RX", n, within); }
    // The device logs what it sent only after sending it, so its line can trail the answer.
    bool WaitForLines(const char* kind, size_t n, std::chrono::milliseconds within) {
        auto deadline = Clock::now() + within;
        // The device is a separate process that only appends to a file, so this has to poll.
        while (Lines(kind).size() < n) {
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    std::unique_ptr<NetnsLab> lab_;
    std::unique_ptr<testsupport::ChildProcess> device_;
    testsupport::TempDir dir_;
};

TEST_F(OnvifNetwork, FirstTheDeviceProbeThenBothEachIntervalAndEveryAnswerPassedOn) {
    ASSERT_TRUE(lab_->AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24")) << lab_->Error();
    StartDevice();
    OnvifReports reports;
    // On Linux a network namespace belongs to a thread and is inherited by the threads it starts,
    // so the scope must be entered before the search begins.
    NetnsLab::ClientScope scope(*lab_);
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());  // never probe outside
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryOnvif, &OnvifReports::Callback, 1000, reports.User()), 0);

    ASSERT_TRUE(reports.WaitFor(1, 10s));
    // On a slow machine the next interval's probes may already be out.
    auto probes = Lines("RX");
    ASSERT_GE(probes.size(), 1u);
    std::string first = ProbeId(probes[0].bytes);
    EXPECT_EQ(probes[0].bytes, scoutline::FormatDeviceProbe(first));
    EXPECT_EQ(probes[0].interface, "d0");
    // Only the start is compared, because the port after the colon is not fixed.
    EXPECT_EQ(probes[0].source.rfind("10.31.1.2:", 0), 0u) << probes[0].source;
    EXPECT_EQ(probes[0].destination, "239.255.255.250");

    // The answer arrives as it was sent, followed by the address it came from.
    auto items = reports.Items();
    ASSERT_TRUE(WaitForLines("TX", 1, 10s));
    auto answers = Lines("TX");
    ASSERT_GE(items.size(), 1u);
    ASSERT_GE(answers.size(), 1u);
    EXPECT_EQ(items[0].type, DiscoveryOnvif);
    EXPECT_EQ(items[0].text, answers[0].bytes);
    EXPECT_NE(items[0].text.find("<w:RelatesTo>" + first + "</w:RelatesTo>"), std::string::npos);
    EXPECT_EQ(items[0].sender, "10.31.1.1");

    // One interval on: the device probe, then the transmitter probe, each with its own identifier.
    ASSERT_TRUE(WaitForReceived(3, 10s));
    // Three lines are now certain, so indexes 1 and 2 exist; index 0 is still the first probe.
    probes = Lines("RX");
    std::string second = ProbeId(probes[1].bytes), third = ProbeId(probes[2].bytes);
    EXPECT_EQ(probes[1].bytes, scoutline::FormatDeviceProbe(second));
    EXPECT_EQ(probes[2].bytes, scoutline::FormatTransmitterProbe(third));
    EXPECT_EQ(std::set<std::string>({first, second, third}).size(), 3u);
    // The source includes the port, so equality means that the second round left from the same
    // address and port as the first.
    EXPECT_EQ(probes[1].source, probes[0].source);
    ASSERT_TRUE(reports.WaitFor(3, 10s));

    auto stopped = Clock::now();
    EXPECT_EQ(Scoutline_Stop(handle), 0);
    EXPECT_LT(Clock::now() - stopped, 1s);
    size_t heard = reports.Items().size(), sent = Lines("RX").size();
    // 1500 ms is longer than the interval of 1000 given to Start, so a search still running would
    // send again and change the counts.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(reports.Items().size(), heard);
    EXPECT_EQ(Lines("RX").size(), sent);
    Scoutline_Destroy(handle);
}

TEST_F(OnvifNetwork, AnswersToNoProbeOfOursAreDropped) {
    ASSERT_TRUE(lab_->AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24")) << lab_->Error();
    StartDevice(true);
    OnvifReports reports;
    NetnsLab::ClientScope scope(*lab_);
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryOnvif, &OnvifReports::Callback, 10000, reports.User()), 0);
    // The device answers each probe with three datagrams in order: not XML, a stranger's match, ours.
    // Ours is reported only after the two before it were read, so nothing needs waiting for; a slow
    // machine may be a probe further on.
    ASSERT_TRUE(reports.WaitFor(1, testsupport::kWorkEnds));
    const auto items = reports.Items();
    // The device logs a datagram after sending it: every reported answer's line follows.
    ASSERT_TRUE(WaitForLines("TX", 3 * items.size(), testsupport::kWorkEnds));
    const auto answers = Lines("TX");
    std::set<std::string> ours, dropped;
    // With six lines, indexes 2 and 5 are ours and 0, 1, 3 and 4 must be dropped. This holds only
    // while the device logs in sending order.
    for (size_t i = 0; i < answers.size(); ++i)
        (i % 3 == 2 ? ours : dropped).insert(answers[i].bytes);
    for (const auto& item : items) {
        EXPECT_EQ(ours.count(item.text), 1u) << item.text;
        EXPECT_EQ(dropped.count(item.text), 0u) << item.text;
    }
    // More reports than answers of ours would mean that one was passed on twice.
    EXPECT_LE(items.size(), ours.size());
    Scoutline_Destroy(handle);
}

// Collect gets no user value to find a test object by, so it stores into globals. Nothing empties
// the list, so another test using it would start with these entries.
std::mutex onvifCollectedLock;
std::vector<std::string> onvifCollected;
void Collect(int kind, const void* data, unsigned length, int state, CScoutline*) {
    std::lock_guard guard(onvifCollectedLock);
    // Copied by length, so the data needs no closing zero byte.
    if (kind == 6 && state == 1) onvifCollected.emplace_back(static_cast<const char*>(data), length);
}

TEST_F(OnvifNetwork, EveryAddressProbesAndStopEndsTheWaitAtOnce) {
    ASSERT_TRUE(lab_->AddLink("c0", {"10.31.1.2/24", "10.31.1.3/24"}, "d0", "10.31.1.1/24")) << lab_->Error();
    StartDevice();
    NetnsLab::ClientScope scope(*lab_);
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());
    scoutline::COnvifDevice searcher;
    // Stopping a searcher that was never started succeeds, as does the second Stop at the end.
    EXPECT_EQ(searcher.Stop(), 0);
    ASSERT_EQ(searcher.Start(10000, &Collect, nullptr), 0);
    // The refused call must not add a search either: its probes would push the count below past
    // two.
    EXPECT_EQ(searcher.Start(10000, &Collect, nullptr), scoutline::COnvifDevice::kAlreadyStarted);
    ASSERT_TRUE(WaitForReceived(2, testsupport::kWorkEnds));
    // Leaves time for a surplus probe to show up. The next regular round is 10 seconds off, so it
    // cannot be mistaken for one.
    std::this_thread::sleep_for(300ms);
    auto probes = Lines("RX");
    ASSERT_EQ(probes.size(), 2u);  // one per address, not one per adapter
    std::set<std::string> sources;
    for (const OnvifDatagram& d : probes)
        sources.insert(d.source.substr(0, d.source.find(':')));
    EXPECT_EQ(sources, (std::set<std::string>{"10.31.1.2", "10.31.1.3"}));
    {
        std::lock_guard guard(onvifCollectedLock);
        EXPECT_EQ(onvifCollected.size(), 2u);
    }

    auto stopped = Clock::now();
    EXPECT_EQ(searcher.Stop(), 0);
    // Far less than the 10-second interval, so Stop has to interrupt the wait, not sit it out.
    EXPECT_LT(Clock::now() - stopped, 500ms);
    EXPECT_EQ(searcher.Stop(), 0);
}

}  // namespace onvif_network_test
