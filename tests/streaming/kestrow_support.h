/*
 * Connects a test to the inside of a running service. MakerFor wraps a Probe in a factory, the
 * service calls that to get a TestClient for a session, and the client's overrides obey the
 * probe's switches, count what happens and post notifications. Those come back through Receiver,
 * which stores copies for the test to query. Callbacks run on service threads, so shared values
 * are atomic or locked; the plain strings and std::function members must be set before a callback
 * can use them.
 */
#pragma once
// Shared pieces of the Kestrow tests: the Python device peer, a receiver that
// records notifications, and a stream client whose behaviour a test sets.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/socket.h"
#include "streaming/kestrow/client.h"
#include "streaming/kestrow/io_service.h"
#include "tests/streaming/peer_support.h"
#include "tests/support/process.h"

namespace kestrowtest {

using namespace std::chrono_literals;
using peertest::WaitUntil;

// ThreadSanitizer ends a child of a threaded process that starts threads, and
// a service (or a name look-up) in a forked child starts its own.
#if defined(__SANITIZE_THREAD__)
constexpr bool kChildMayStartThreads = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
// The check is nested because a preprocessor without __has_feature could not parse the call in the
// same condition.
constexpr bool kChildMayStartThreads = false;
#else
constexpr bool kChildMayStartThreads = true;
#endif
#else
constexpr bool kChildMayStartThreads = true;
#endif

// tests/fakes/stream_peer.py on an ephemeral loopback port.
class Peer : public peertest::RecordingPeer {
public:
    explicit Peer(std::vector<std::string> args, const std::string& bind = "127.0.0.1")
        : RecordingPeer("tests/fakes/stream_peer.py", WithBind(std::move(args), bind)) {}

private:
    static std::vector<std::string> WithBind(std::vector<std::string> args, const std::string& bind) {
        args.insert(args.begin(), {"--bind", bind});
        return args;
    }
};

inline Live5::AddressRecord AddressOf(const char* host, uint16_t port) {
    platform::net::Address a;
    // A failed look-up marks the test as failed but does not stop it; a record is still returned.
    EXPECT_EQ(platform::net::Resolve(host, port, a), 0);
    return Live5::RecordOf(a);
}

class Receiver : public _IStreamReceiver5 {
public:
    void OnStreamNotify(Live5NotifyInfo* info) override {
        // Called before the lock is taken, so the callback may be slow, post further notifications
        // or call Notes() without blocking itself. If it throws, the note is not recorded.
        if (onNotify) onNotify(*info);
        std::lock_guard<std::mutex> guard(lock_);
        notes_.push_back(*info);
    }
    void OnStreamData(Live5FrameInfo*) override {}

    // Returns a copy, so the caller can index it while more notifications arrive.
    std::vector<Live5NotifyInfo> Notes() {
        std::lock_guard<std::mutex> guard(lock_);
        return notes_;
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(lock_);
        return notes_.size();
    }
    // Both fields must match: CountOf(2, 6) counts the sessions that ended with error 6.
    size_t CountOf(int kind, int value) {
        std::lock_guard<std::mutex> guard(lock_);
        size_t n = 0;
        for (auto& note : notes_)
            n += note.kind == kind && note.value == value;
        return n;
    }
    // Read without the lock, so set it before the first notification can arrive.
    std::function<void(const Live5NotifyInfo&)> onNotify;

private:
    std::mutex lock_;
    std::vector<Live5NotifyInfo> notes_;
};

// What a TestClient should do, and what happened to it; shared with the test so
// that the test never holds the client itself.
struct Probe {
    int kind = Live5::kKindOther;
    std::atomic<bool> postOnConnect{true};
    std::atomic<bool> watch{false};
    // A negative value switches this off. Otherwise OnReceive returns -1 once `receives` has
    // reached it, and that count covers every client sharing the probe.
    std::atomic<int> failAfterReceives{-1};
    std::atomic<bool> throwOnReceive{false};
    std::atomic<int> receiveDelayMs{0};
    std::atomic<int> closeReason{0};
    std::string keepAliveText;

    std::atomic<int> made{0}, destroyed{0};
    std::atomic<int> receives{0}, errors{0}, closedCalls{0}, connectNotifies{0}, keepAlives{0};
    std::atomic<int> inReceive{0}, maxInReceive{0};
    // -100 stands for "not called yet", which keeps it apart from a reported 0.
    std::atomic<int> lastError{-100}, connectValue{-100};
    std::atomic<int64_t> bytes{0};
    // Guards `data` alone; the counters are atomic.
    std::mutex dataLock;
    std::string data;
    std::function<void()> duringReceive;
};

class TestClient : public Live5::CClient {
public:
    TestClient(int index, Live5::CIOService* service, _IStreamReceiver5* receiver,
               std::shared_ptr<Probe> probe)
        : CClient(index, service, nullptr, receiver), probe_(std::move(probe)) {
        SetKind(probe_->kind);
        probe_->made++;
    }
    ~TestClient() override { probe_->destroyed++; }

    // The base class goes first, and a nonzero result from it or from PostReceive skips the rest,
    // so the kind 1 notification is posted only for a connection that is set up.
    int OnConnected() override {
        int result = CClient::OnConnected();
        if (result == 0 && probe_->postOnConnect) result = PostReceive();
        if (result == 0) {
            EnableOverlappedSend();
            if (probe_->watch) SetReceiveWatch(1);
            SetCloseReason(probe_->closeReason);
            Service()->PostNotify(SessionIndex(), Receiver(), 0, 1, nullptr);
        }
        return result;
    }
    int OnReceive(const uint8_t* data, uint32_t length, int) override {
        int now = ++probe_->inReceive;
        // Raises the maximum without a lock. A failed exchange reloads `seen`, so the loop ends
        // once this call has stored its value or another has stored one at least as high.
        int seen = probe_->maxInReceive.load();
        while (now > seen && !probe_->maxInReceive.compare_exchange_weak(seen, now)) {
        }
        TouchReceiveTime();
        {
            std::lock_guard<std::mutex> guard(probe_->dataLock);
            // The size is tested before the append, so the text can pass 1 MiB by part of one
            // block. `bytes` still counts everything.
            if (probe_->data.size() < (1u << 20))
                probe_->data.append(reinterpret_cast<const char*>(data), length);
        }
        probe_->bytes += length;
        int count = ++probe_->receives;
        if (probe_->duringReceive) probe_->duringReceive();
        if (probe_->receiveDelayMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(probe_->receiveDelayMs));
        // Comes before the throw so that a failing receive also leaves the count balanced.
        --probe_->inReceive;
        if (probe_->throwOnReceive) throw std::runtime_error("receiver failed");
        return probe_->failAfterReceives >= 0 && count >= probe_->failAfterReceives ? -1 : 0;
    }
    int OnError(int error) override {
        // The value first: tests wait on the count, then read the value.
        probe_->lastError = error;
        probe_->errors++;
        Service()->PostNotify(SessionIndex(), Receiver(), error, 2, nullptr);
        return 0;
    }
    // Other kinds are ignored. As in OnError, the value is stored before the count that tests wait
    // on.
    int Notify(int kind, int value) override {
        if (kind == ConnectNotifyKind()) {
            probe_->connectValue = value;
            probe_->connectNotifies++;
            Service()->PostNotify(SessionIndex(), Receiver(), value, kind, nullptr);
        }
        return 0;
    }
    void OnClosed() override { probe_->closedCalls++; }
    // The call is counted even when there is no text; then nothing is sent and 0 is returned.
    int SendKeepAlive() override {
        probe_->keepAlives++;
        if (probe_->keepAliveText.empty()) return 0;
        return SendRequest(probe_->keepAliveText.data(), static_cast<uint32_t>(probe_->keepAliveText.size()));
    }

    using CClient::SetCloseReason;
    using CClient::SetReceiveWatch;

private:
    // Shared ownership keeps the probe valid for the destructor's count, even if the client
    // outlives the test's own reference.
    std::shared_ptr<Probe> probe_;
};

// Clients from this maker share one probe, so its counts add up over sessions. Protocol 103 is
// turned down before a client is built.
inline Live5::CIOService::ClientMaker MakerFor(std::shared_ptr<Probe> probe) {
    return
        [probe](Live5::CIOService& service, const Live5ConnectInfo& info) -> std::shared_ptr<Live5::CClient> {
            if (info.protocol == 103) return nullptr;
            return std::make_shared<TestClient>(info.sessionIndex, &service, info.receiver, probe);
        };
}

// One probe per session index.
inline Live5::CIOService::ClientMaker MakerFor(std::vector<std::shared_ptr<Probe>> probes) {
    return [probes](Live5::CIOService& service,
                    const Live5ConnectInfo& info) -> std::shared_ptr<Live5::CClient> {
        // at() throws for an index beyond the vector, so supply a probe for each session to be
        // opened.
        return std::make_shared<TestClient>(info.sessionIndex, &service, info.receiver,
                                            probes.at(static_cast<size_t>(info.sessionIndex)));
    };
}

inline Live5ConnectInfo ConnectInfo(int index, const std::string& url, _IStreamReceiver5* receiver,
                                    int overlapped = 0, int protocol = 104) {
    Live5ConnectInfo info{};
    info.sessionIndex = index;
    // Stores a pointer into the caller's string, which must outlive the returned info. A temporary
    // URL is fine only within the same full expression as the OpenSession call.
    info.url = url.c_str();
    info.overlappedConnect = overlapped;
    info.protocol = protocol;
    info.receiver = receiver;
    return info;
}

inline std::shared_ptr<Live5::CClient> SlotClient(Live5::CIOService& service, int index) {
    // The index must be inside the started service's table, as the slot is not checked for null.
    auto* slot = service.Slot(index);
    std::lock_guard<std::recursive_mutex> guard(slot->lock);
    return slot->client;
}

inline std::string UrlFor(uint16_t port, const std::string& host = "127.0.0.1") {
    return "http://" + host + ":" + std::to_string(port) + "/stream";
}

}  // namespace kestrowtest
