/*
 * Drives the exported C functions against local peer processes and checks their results, their
 * callbacks and the lifetime of the callback adapters. The fixture installs a client maker, so a
 * connect through the exports creates an EchoClient, which passes received blocks on and logs the
 * operations it is asked for. Plain callbacks count what they see in a Seen object, reached
 * through a global pointer and keyed by the user value. Callbacks arrive while the test thread
 * runs, so shared records are locked or atomic and tests wait for counts. The handle must be
 * destroyed before the global pointer is cleared.
 */
#include "streaming/kestrow/live5.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "streaming/kestrow/exports.h"
#include "streaming/kestrow/session_ops.h"
#include "tests/streaming/kestrow_support.h"

namespace exports_test {

using namespace kestrowtest;

// What the test client was asked to do through the exports.
struct Calls {
    std::mutex lock;
    std::vector<std::string> log;
    void Add(const std::string& s) {
        std::lock_guard<std::mutex> guard(lock);
        log.push_back(s);
    }
    // Returns a copy made under the lock, so a test can compare it while the client keeps logging.
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> guard(lock);
        return log;
    }
};

// A stream client that hands every received block to its receiver and offers
// the RTSP and server-family operations of the exports.
class EchoClient : public Live5::CClient, public Live5::IRtspOperations, public Live5::IServerOperations {
public:
    // The class implements both operation interfaces whatever its kind, so it is the kind set here
    // that lets a test see an export refuse a session.
    EchoClient(int index, Live5::CIOService* service, _IStreamReceiver5* receiver, int kind,
               std::shared_ptr<Calls> calls)
        : CClient(index, service, nullptr, receiver), calls_(std::move(calls)) {
        SetKind(kind);
    }
    int OnConnected() override {
        // The first receive is posted before success is announced; if that fails, no connected
        // note goes out.
        if (PostReceive() != 0) return -1;
        EnableOverlappedSend();
        Service()->PostNotify(SessionIndex(), Receiver(), 0, 1, nullptr);
        return 0;
    }
    int OnReceive(const uint8_t* data, uint32_t length, int) override {
        // Sessions opened without a receiver drop their data without an error.
        if (Receiver() == nullptr) return 0;
        frame_.recordKind = 102;
        frame_.sessionIndex = SessionIndex();
        // Points at the received block without copying it, so the receiver has to take what it
        // needs during the call.
        frame_.data = data;
        frame_.length = static_cast<int32_t>(length);
        Receiver()->OnStreamData(&frame_);
        // Fixed figures, set after each delivery, that the per-second export must return
        // unchanged.
        videoFrames.store(7);
        videoBytes.store(700);
        return 0;
    }
    int OnError(int error) override {
        // Errors are reported as kind 2 with the error as value; the connected note above is kind
        // 1 with value 0.
        Service()->PostNotify(SessionIndex(), Receiver(), error, 2, nullptr);
        return 0;
    }
    int SendParameterRequest(const char* body, int kind, int length) override {
        calls_->Add("parameter " + std::string(body) + " " + std::to_string(kind) + " " +
                    std::to_string(length));
        // An arbitrary result that differs from the one of ReplayCommand, so a test can tell that
        // the export passes on this client's answer.
        return 5;
    }
    int ReplayCommand(const Live5ReplayRequest& request) override {
        calls_->Add("replay " + std::to_string(request.command));
        return 6;
    }
    int InitSendAudio() override {
        calls_->Add("init audio");
        return 1;
    }
    int SendAudio(const void*, int length) override {
        calls_->Add("audio " + std::to_string(length));
        return 0;
    }
    intptr_t ConnectStream(const char* request, _IStreamReceiver5* receiver) override {
        calls_->Add(std::string("stream ") + (request ? request : ""));
        // A media stream is a client of the service like any other.
        auto stream = std::make_shared<Live5::CClient>(SessionIndex(), Service(), this, receiver);
        std::lock_guard<std::mutex> guard(streamsLock_);
        // The map owns the stream, and the returned handle is merely its address. The handle is
        // therefore valid only until DisconnectStream or the end of this client.
        streams_[reinterpret_cast<intptr_t>(stream.get())] = stream;
        return reinterpret_cast<intptr_t>(stream.get());
    }
    void DisconnectStream(intptr_t stream) override {
        std::lock_guard<std::mutex> guard(streamsLock_);
        // Erasing drops the map's reference; an unknown handle is ignored.
        streams_.erase(stream);
    }
    int SendDataStream(int type, intptr_t stream, const void* data, int length) override {
        // Adds the arguments up so that one result shows they arrived in the right places; the
        // stream value is used as a number and never dereferenced.
        return data != nullptr ? type + static_cast<int>(stream) + length : 0;
    }
    int GetVersion(Live5VersionInfo& out) override {
        out = Live5VersionInfo{3, 2, 1, 9};
        return 1;
    }
    // Delivers one block from a media stream, as its own receive would.
    static void DeliverFromStream(intptr_t stream, const std::string& text) {
        // The handle is turned back into a pointer unchecked, so it must come from ConnectStream
        // and still be connected. The frame borrows the text for the length of the call.
        auto* client = reinterpret_cast<Live5::CClient*>(stream);
        Live5FrameInfo info{};
        info.recordKind = 1;
        info.data = reinterpret_cast<const uint8_t*>(text.data());
        info.length = static_cast<int32_t>(text.size());
        client->Receiver()->OnStreamData(&info);
    }

private:
    std::shared_ptr<Calls> calls_;
    std::mutex streamsLock_;
    std::map<intptr_t, std::shared_ptr<Live5::CClient>> streams_;
};

// What the plain callbacks saw, per user value.
struct Seen {
    std::mutex lock;
    std::map<intptr_t, int> data;
    std::map<intptr_t, int> notes;
    std::vector<Live5NotifyInfo> noteRecords;
    std::vector<void*> services;
    // Atomic because a test sets these flags while callbacks on other threads may read them.
    std::atomic<bool> throwInData{false};
    std::atomic<bool> throwInNotify{false};

    int DataOf(intptr_t user) {
        std::lock_guard<std::mutex> guard(lock);
        // Looking up a user value not seen yet inserts a count of 0, so tests can poll before the
        // first callback. It also changes the map, so even reading needs the lock.
        return data[user];
    }
    int NotesOf(intptr_t user) {
        std::lock_guard<std::mutex> guard(lock);
        return notes[user];
    }
};

// Set for the length of one test. OnData and OnNotify use it without a null check, so no callback
// may run after TearDown clears it.
Seen* g_seen = nullptr;

void OnData(void* service, Live5FrameInfo*, intptr_t user) {
    {
        // Counted before the optional throw below, so a test with throwing callbacks can still
        // watch the count rise.
        std::lock_guard<std::mutex> guard(g_seen->lock);
        g_seen->data[user]++;
        // A few samples are enough to compare with the handle, and the limit keeps the list short
        // on a fast stream.
        if (g_seen->services.size() < 4) g_seen->services.push_back(service);
    }
    if (g_seen->throwInData) throw std::runtime_error("consumer failed");
}

void OnNotify(void* stream, Live5NotifyInfo* info, intptr_t user) {
    {
        std::lock_guard<std::mutex> guard(g_seen->lock);
        g_seen->notes[user]++;
        // Copies the record, since the pointer is only known to be good during the callback.
        g_seen->noteRecords.push_back(*info);
        EXPECT_EQ(stream, info->stream);
    }
    if (g_seen->throwInNotify) throw std::runtime_error("consumer failed");
}

class KestrowExports : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = &seen;
        // Adapters are counted for the whole process, so tests compare with the number at their
        // start instead of with 0.
        baseline = Live5::LiveCallbackAdapters();
    }
    void TearDown() override {
        // Destroying comes first because callbacks may run until then and need g_seen. Tests that
        // destroy the service themselves set handle to null to prevent a second call here.
        if (handle != nullptr) Live5_Destroy(handle);
        handle = nullptr;
        // The maker is process-wide and would otherwise serve later tests, including the one that
        // wants the library's own protocol table.
        Live5::SetServiceClientMaker(nullptr);
        EXPECT_EQ(Live5::LiveCallbackAdapters(), baseline);
        g_seen = nullptr;
    }
    // The maker is installed before the service is created. It holds its own reference to the call
    // log, so clients can log for as long as the maker or they exist.
    void Start(int kind, int sessions = 3) {
        Live5::SetServiceClientMaker(
            [kind, calls = calls](Live5::CIOService& service,
                                  const Live5ConnectInfo& info) -> std::shared_ptr<Live5::CClient> {
                // Stands for a protocol that has no client, so a connect with it fails.
                if (info.protocol == 103) return nullptr;
                return std::make_shared<EchoClient>(info.sessionIndex, &service, info.receiver, kind, calls);
            });
        handle = Live5_Initialize(sessions, 2);
        ASSERT_NE(handle, nullptr);
    }
    Live5ConnectInfo WithCallbacks(int index, const std::string& url, intptr_t user) {
        // The receiver is null, so data and notes go to the plain callbacks; both carry the same
        // user value, by which Seen keeps them apart.
        Live5ConnectInfo info = ConnectInfo(index, url, nullptr, 0, 104);
        info.notifyCallback = OnNotify;
        info.notifyUser = user;
        info.dataCallback = OnData;
        info.dataUser = user;
        return info;
    }

    Seen seen;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    void* handle = nullptr;
    int baseline = 0;
};

TEST_F(KestrowExports, NullHandlesAndIndexesOutsideTheTable) {
    int frames = -7, bytes = -7;
    Live5VersionInfo version{};
    Live5ReplayRequest replay{};
    replay.command = 4;
    const std::string url = "http://127.0.0.1:1/";
    Live5ConnectInfo info = ConnectInfo(0, url, nullptr);
    // The address of info is only a non-null mark for the second round, where it is replaced by a
    // real handle. The service is created there and not earlier, so the first round runs without
    // one.
    for (void* h : {static_cast<void*>(nullptr), static_cast<void*>(&info)}) {
        if (h != nullptr) {
            Start(Live5::kKindRtsp, 2);
            h = handle;
        }
        for (int index : {-1, 2}) {
            // With a null handle one index is enough; 2 matters only for a table of two slots,
            // where it is the first index past the end.
            if (h == nullptr && index == 2) continue;
            SCOPED_TRACE(h ? "index " + std::to_string(index) : std::string("null handle"));
            // Connect takes its slot from the record, unlike the other calls, which get the index
            // as an argument.
            info.sessionIndex = index;
            EXPECT_EQ(Live5_ConnectEx(h, &info), 0);
            EXPECT_EQ(Live5_IsConnected(h, index), 0);
            EXPECT_EQ(Live5_SendParameter(h, index, 8, "x", 1), -1);
            // The counters keep their -7 when there is no session to ask, so a caller must set
            // them beforehand.
            Live5_GetVideoPerSecond(h, index, &frames, &bytes);
            Live5_GetAudioPerSecond(h, index, &frames, &bytes);
            EXPECT_EQ(frames, -7);
            EXPECT_EQ(bytes, -7);
            // Failure values differ between exports: 0 where success is nonzero, -1 where 0 can
            // mean success. Raw sending returns 0 for a bad handle or index but -1 for an empty
            // slot, as checked further down.
            EXPECT_EQ(Live5_SendRawData(h, index, "x", 1), 0);
            EXPECT_EQ(Live5_InitSendAudio(h, index), 0);
            EXPECT_EQ(Live5_SendAudio(h, index, "x", 1), -1);
            EXPECT_EQ(Live5_SendXML(h, index, "<x/>"), -1);
            EXPECT_EQ(Live5_ConnectStream(h, index, "<x/>", nullptr), 0);
            EXPECT_EQ(Live5_ConnectStream2(h, index, "<x/>", OnNotify, 1, OnData, 1), 0);
            Live5_DisconnectStream(h, index, 1);
            EXPECT_EQ(Live5_SendDataStream(h, index, 1, 2, "x", 4), 0);
            EXPECT_EQ(Live5_GetVersion(h, index, &version), 0);
            EXPECT_EQ(Live5_ONVIF_Command(h, index, &replay), -1);
            Live5_Disconnect(h, index);
        }
    }
    Live5_Destroy(nullptr);
    // An empty slot inside the table.
    EXPECT_EQ(Live5_SendRawData(handle, 1, "x", 1), -1);
    EXPECT_EQ(Live5_SendXML(handle, 1, "<x/>"), -1);
    Live5_GetVideoPerSecond(handle, 1, &frames, &bytes);
    EXPECT_EQ(frames, -7);
    EXPECT_TRUE(calls->Log().empty());
}

TEST_F(KestrowExports, ConnectsThatMakeNoClientFailSilently) {
    handle = Live5_Initialize(2, 0);  // the library's own protocol table
    ASSERT_NE(handle, nullptr);
    Peer peer({"--mode", "stall"});
    const std::string url = UrlFor(peer.Port());
    // Neither 103, 999 nor -1 yields a client, and the connect reports this by its return value
    // alone.
    for (int protocol : {103, 999, -1}) {
        Live5ConnectInfo info = WithCallbacks(0, url, 1);
        info.protocol = protocol;
        EXPECT_EQ(Live5_ConnectEx(handle, &info), 0) << protocol;
    }
    const std::string empty;
    Live5ConnectInfo noUrl = WithCallbacks(0, empty, 1);
    noUrl.url = nullptr;
    EXPECT_EQ(Live5_ConnectEx(handle, &noUrl), 0);
    // That no note arrives can only be shown by waiting; a late one would turn up in this time.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(seen.NotesOf(1), 0);
    EXPECT_EQ(Live5::LiveCallbackAdapters(), baseline);  // the failed connects freed theirs
}

TEST_F(KestrowExports, EachSlotKeepsItsOwnCallbacks) {
    Start(Live5::kKindHttpStream);
    Peer peer({"--mode", "trickle", "--interval-ms", "5"});
    const std::string url = UrlFor(peer.Port());
    Live5ConnectInfo first = WithCallbacks(0, url, 1);
    ASSERT_EQ(Live5_ConnectEx(handle, &first), 1);
    // Waits for real deliveries on slot 0 so that the second connect happens while the first
    // session is active.
    ASSERT_TRUE(WaitUntil([&] { return seen.DataOf(1) > 3; }));
    Live5ConnectInfo second = WithCallbacks(1, url, 2);
    ASSERT_EQ(Live5_ConnectEx(handle, &second), 1);
    // The first session still delivers to its own callbacks after the second connect.
    int before = seen.DataOf(1);
    ASSERT_TRUE(WaitUntil([&] { return seen.DataOf(1) > before + 10 && seen.DataOf(2) > 10; }));
    EXPECT_EQ(Live5_IsConnected(handle, 0), 1);
    EXPECT_EQ(Live5_IsConnected(handle, 1), 1);

    ASSERT_TRUE(WaitUntil([&] { return seen.NotesOf(1) == 1 && seen.NotesOf(2) == 1; }));
    {
        std::lock_guard<std::mutex> guard(seen.lock);
        for (auto& note : seen.noteRecords) {
            // A consumer with plain callbacks sees a null receiver, not the internal adapter.
            EXPECT_EQ(note.receiver, nullptr);
            EXPECT_EQ(note.kind, 1);
            EXPECT_EQ(note.value, 0);
        }
        for (void* service : seen.services)
            EXPECT_EQ(service, handle);
    }
    int frames = -1, bytes = -1;
    // The client sets these numbers with its first block, which has long been handled by now.
    Live5_GetVideoPerSecond(handle, 0, &frames, &bytes);
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(bytes, 700);

    // Disconnecting reports the close (value 0) to that slot's callback only.
    Live5_Disconnect(handle, 0);
    EXPECT_EQ(Live5_IsConnected(handle, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return seen.NotesOf(1) == 2; }));
    // Read only after the close note has arrived. The peer sends every 5 ms, so a session still
    // delivering would raise the count during the wait.
    int after = seen.DataOf(1);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(seen.DataOf(1), after);
    EXPECT_GT(seen.DataOf(2), 10);
}

TEST_F(KestrowExports, AdaptersLiveUntilNothingCanCallThem) {
    Start(Live5::kKindHttpStream);
    Peer peer({"--mode", "trickle", "--interval-ms", "2"});
    const std::string url = UrlFor(peer.Port());
    // Reconnects slot 0 twice while data flows. The thresholds grow by two per round, so each new
    // connection has to deliver before it is replaced.
    for (int round = 0; round < 3; ++round) {
        Live5ConnectInfo info = WithCallbacks(0, url, 1);
        ASSERT_EQ(Live5_ConnectEx(handle, &info), 1);  // replaces the one before
        ASSERT_TRUE(WaitUntil([&] { return seen.DataOf(1) > 2 * (round + 1); }));
    }
    // A lower bound only, because a replaced adapter may live on for as long as something can
    // still call it.
    EXPECT_GE(Live5::LiveCallbackAdapters(), baseline + 1);
    Live5ConnectInfo other = WithCallbacks(1, url, 2);
    ASSERT_EQ(Live5_ConnectEx(handle, &other), 1);
    ASSERT_TRUE(WaitUntil([&] { return seen.DataOf(2) > 5; }));
    // Destroyed while both deliver: the service stops first, then the adapters go.
    Live5_Destroy(handle);
    handle = nullptr;
    // Checked without waiting: when Destroy returns, the adapters must already be gone, and with
    // them the last possible callback.
    EXPECT_EQ(Live5::LiveCallbackAdapters(), baseline);
    int frozen = seen.DataOf(1) + seen.DataOf(2);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(seen.DataOf(1) + seen.DataOf(2), frozen);
}

TEST_F(KestrowExports, ThrowingCallbacksAreContained) {
    Start(Live5::kKindHttpStream);
    Peer peer({"--mode", "trickle", "--interval-ms", "5"});
    const std::string url = UrlFor(peer.Port());
    // Set before the connect, so even the first note and the first block throw.
    seen.throwInData = true;
    seen.throwInNotify = true;
    Live5ConnectInfo info = WithCallbacks(0, url, 1);
    ASSERT_EQ(Live5_ConnectEx(handle, &info), 1);
    // More than twenty deliveries show that an exception ends only its own callback, not the
    // session or the receiving thread.
    ASSERT_TRUE(WaitUntil([&] { return seen.DataOf(1) > 20; }));
    EXPECT_EQ(Live5_IsConnected(handle, 0), 1);
    Live5_Disconnect(handle, 0);
    ASSERT_TRUE(WaitUntil([&] { return seen.NotesOf(1) == 2; }));  // after a throwing one
}

TEST_F(KestrowExports, RawDataAndXmlGoOutOnTheSession) {
    Start(Live5::kKindOther);
    Peer peer({"--mode", "sink"});
    const std::string url = UrlFor(peer.Port());
    Live5ConnectInfo info = ConnectInfo(0, url, nullptr);
    ASSERT_EQ(Live5_ConnectEx(handle, &info), 1);
    // XML is sent with its terminating zero, so four characters take five bytes, and three raw
    // bytes bring the total to 8. Success is 0 here but 1 for raw data.
    EXPECT_EQ(Live5_SendXML(handle, 0, "<x/>"), 0);
    EXPECT_EQ(Live5_SendRawData(handle, 0, "raw", 3), 1);
    EXPECT_EQ(Live5_SendXML(handle, 0, nullptr), -1);
    EXPECT_EQ(Live5_SendRawData(handle, 0, nullptr, 3), 0);
    ASSERT_TRUE(WaitUntil([&] { return peer.Received(1).size() == 8; }));
    // The explicit length is needed because the text contains a zero byte, at which a plain
    // literal would end.
    EXPECT_EQ(peer.Received(1), std::string("<x/>\0raw", 8));
}

TEST_F(KestrowExports, ProtocolOperationsReachOnlyTheirSessions) {
    Peer peer({"--mode", "stall"});
    const std::string url = UrlFor(peer.Port());
    Live5ReplayRequest replay{};
    replay.command = 5;
    {
        Start(Live5::kKindRtsp);
        Live5ConnectInfo info = ConnectInfo(0, url, nullptr);
        ASSERT_EQ(Live5_ConnectEx(handle, &info), 1);
        EXPECT_EQ(Live5_SendParameter(handle, 0, 8, "a: 1", 4), 5);
        EXPECT_EQ(Live5_InitSendAudio(handle, 0), 1);
        EXPECT_EQ(Live5_SendAudio(handle, 0, "\x7F\x7F", 2), 0);
        // Calls with null data are refused before they reach the client, so the exact log below
        // has no entry for them.
        EXPECT_EQ(Live5_SendAudio(handle, 0, nullptr, 2), -1);
        EXPECT_EQ(Live5_ONVIF_Command(handle, 0, &replay), 6);
        EXPECT_EQ(Live5_ONVIF_Command(handle, 0, nullptr), -1);
        EXPECT_EQ(Live5_SendParameter(handle, 0, 8, nullptr, 4), -1);
        EXPECT_EQ(calls->Log(),
                  (std::vector<std::string>{"parameter a: 1 8 4", "init audio", "audio 2", "replay 5"}));
        // The next block starts a second service and overwrites handle, so the first must be
        // destroyed here.
        Live5_Destroy(handle);
        handle = nullptr;
    }
    {
        // The same client class under another kind: the operations exist, yet the exports refuse
        // them, and the log stays at the four entries of the first block.
        Start(Live5::kKindHttpStream);
        Live5ConnectInfo info = ConnectInfo(0, url, nullptr);
        ASSERT_EQ(Live5_ConnectEx(handle, &info), 1);
        EXPECT_EQ(Live5_SendParameter(handle, 0, 8, "a: 1", 4), -1);
        EXPECT_EQ(Live5_InitSendAudio(handle, 0), 0);
        EXPECT_EQ(Live5_SendAudio(handle, 0, "\x7F", 1), -1);
        EXPECT_EQ(Live5_ONVIF_Command(handle, 0, &replay), -1);
        EXPECT_EQ(calls->Log().size(), 4u);
    }
}

TEST_F(KestrowExports, StreamsWithPlainCallbacksKeepTheirOwnAdapters) {
    Start(Live5::kKindServerClient);
    Peer peer({"--mode", "stall"});
    const std::string url = UrlFor(peer.Port());
    Live5ConnectInfo info = ConnectInfo(0, url, nullptr);
    ASSERT_EQ(Live5_ConnectEx(handle, &info), 1);
    intptr_t cam1 = Live5_ConnectStream2(handle, 0, "<Request><StreamID>cam1</StreamID></Request>", OnNotify,
                                         11, OnData, 11);
    intptr_t cam2 = Live5_ConnectStream2(handle, 0, "<Request><StreamID>cam2</StreamID></Request>", OnNotify,
                                         12, OnData, 12);
    // A request without a stream id still opens a stream with working callbacks.
    intptr_t bare = Live5_ConnectStream2(handle, 0, "not xml", OnNotify, 13, OnData, 13);
    ASSERT_NE(cam1, 0);
    ASSERT_NE(cam2, 0);
    ASSERT_NE(bare, 0);
    // Delivers straight through each stream's receiver on this thread, so the counts can be
    // checked at once without waiting.
    EchoClient::DeliverFromStream(cam1, "a");
    EchoClient::DeliverFromStream(cam2, "b");
    EchoClient::DeliverFromStream(bare, "c");
    EXPECT_EQ(seen.DataOf(11), 1);
    EXPECT_EQ(seen.DataOf(12), 1);
    EXPECT_EQ(seen.DataOf(13), 1);

    // The same stream id again replaces that stream's adapter only.
    Live5_DisconnectStream(handle, 0, cam1);
    intptr_t again = Live5_ConnectStream2(handle, 0, "<Request><StreamID>cam1</StreamID></Request>", OnNotify,
                                          14, OnData, 14);
    EchoClient::DeliverFromStream(again, "d");
    // The older stream still reaches user 12, so reusing the id of one stream left the adapter of
    // the other in place.
    EchoClient::DeliverFromStream(cam2, "e");
    EXPECT_EQ(seen.DataOf(14), 1);
    EXPECT_EQ(seen.DataOf(12), 2);

    Live5VersionInfo version{};
    EXPECT_EQ(Live5_GetVersion(handle, 0, &version), 1);
    // The first and last fields differ in value, which would reveal a record filled in the wrong
    // order.
    EXPECT_EQ(version.protocolVersion, 3);
    EXPECT_EQ(version.passwordForm, 9);
    // The client adds type, stream and length: 1 + 2 + 4 = 7.
    EXPECT_EQ(Live5_SendDataStream(handle, 0, 1, 2, "data", 4), 7);
    auto log = calls->Log();
    ASSERT_GE(log.size(), 1u);
    // The request reaches the client unchanged; reading the stream id from it does not alter the
    // text.
    EXPECT_EQ(log[0], "stream <Request><StreamID>cam1</StreamID></Request>");
}

}  // namespace exports_test
