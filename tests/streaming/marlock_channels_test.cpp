// Marlock's channels: connect refusals, the translation of Kestrow's records
// and notifications, status messages to windows and thread queues, and a live
// event stream end to end.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "streaming/kestrow/live5_types.h"
#include "streaming/marlock/channel_lib.h"
#include "streaming/marlock/marlock.h"
#include "tests/streaming/marlock_support.h"
#include "tests/support/process.h"
#include "tests/support/wall_clock.h"

namespace marlock_channels_test {

using namespace marlocktest;

// Checks the channel layer from both ends. Most tests hand records straight to lib_ through
// OnStreamData and OnStreamNotify; others connect through the Live_ calls to a scripted HTTP
// server or ffmpeg. A channel has to be attached first, since its connect record supplies the
// receiver, the window and the stream key used later. Frames then come out at a FrameLog, and
// status messages at a WindowLog or the calling thread's queue. Both logs are locked because live
// streams write to them while the test is reading.
struct Posted {
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// A window stand-in: records what was posted and answers as told.
struct WindowLog {
    // Guards posted only. The two counters are atomic, so a test can change the answer or reset
    // the attempts without taking the lock.
    std::mutex lock;
    std::vector<Posted> posted;
    std::atomic<int> attempts{0};
    std::atomic<int> answer{kLivePosted};
};

// Holds its log by shared pointer, and Clone makes another window over the same log. Posts through
// a copy and through the original therefore end up in one place, whichever object the library
// uses.
class FakeWindow : public ILiveWindow {
public:
    explicit FakeWindow(std::shared_ptr<WindowLog> log) : log_(std::move(log)) {}
    // Counts the attempt before looking at the answer, so a refused post shows in attempts but
    // leaves no entry in posted.
    int Post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
        log_->attempts++;
        int answer = log_->answer.load();
        if (answer == kLivePosted) {
            std::lock_guard<std::mutex> guard(log_->lock);
            log_->posted.push_back({message, wParam, lParam});
        }
        return answer;
    }
    std::unique_ptr<ILiveWindow> Clone() const override { return std::make_unique<FakeWindow>(log_); }

private:
    std::shared_ptr<WindowLog> log_;
};

// One received frame with its own copy of the bytes. The pointers inside info still refer to the
// sender's buffers, so after the callback read data and config instead of info.data and
// info.codecConfig.
struct Frame {
    LiveFrameInfo info;
    std::string data;
    std::string config;
};

class FrameLog : public _IStreamReceiver2 {
public:
    void OnStreamFrame(const LiveFrameInfo* info) override {
        std::lock_guard<std::mutex> guard(lock_);
        // The bytes must be copied during the call: Frame100's default data, for example, is a
        // temporary string that is gone once the helper returns.
        Frame f{*info,
                std::string(reinterpret_cast<const char*>(info->data), static_cast<size_t>(info->length)),
                ""};
        if (info->codecConfig != nullptr)
            f.config.assign(reinterpret_cast<const char*>(info->codecConfig),
                            static_cast<size_t>(info->codecConfigLength));
        frames_.push_back(f);
        // The frame is stored before the throw, so a failing call still counts in Frames. The flag
        // is cleared first, so one setting fails one frame and the next is received normally.
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error("receiver failed");
        }
    }
    // Marks the test as failed without stopping it. The tests expect channel status at the window
    // or thread queue, so a call here means it took the wrong route.
    void OnStreamStatus(int, int, int, int) override { ADD_FAILURE() << "status goes by messages"; }
    // Returns a copy made under the lock, so a test can walk the list while a stream is still
    // adding to it.
    std::vector<Frame> Frames() {
        std::lock_guard<std::mutex> guard(lock_);
        return frames_;
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(lock_);
        return frames_.size();
    }
    bool throwNext = false;

private:
    std::mutex lock_;
    std::vector<Frame> frames_;
};

// A channel record needs a connect: one to a closed port fails but leaves the
// receiver, target and stream key in place, as the record keeps them.
LiveConnectInfo ClosedPortInfo(int channel, _IStreamReceiver* receiver, ILiveWindow* window,
                               const std::string& url) {
    // Value initialisation leaves user, password and thread id empty, so the only message target
    // is the window passed in.
    LiveConnectInfo info{};
    info.channel = channel;
    // The record borrows the text, so url has to outlive the connect call that uses it. Attach
    // passes a fixture member for this reason.
    info.url = url.c_str();
    info.streamType = 6;
    info.receiver = receiver;
    info.window = window;
    // Copies exactly eight characters without the terminating zero; the tests compare the same
    // eight bytes with memcmp.
    std::memcpy(info.streamKey, "KEY-0001", 8);
    return info;
}

// Gives each test a library of four channels. Attach fills a channel's record, then Frame100 and
// Describe build stream records and pass them in directly, so no network peer is needed to test
// the translation.
class MarlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Four channels give the valid numbers 0 to 3, so 4 is the first one outside the table in
        // the tests below.
        handle_ = Live_Initialize(4, 2);
        ASSERT_NE(handle_, nullptr);
        // The opaque handle is the library object itself, and this cast gives the tests the record
        // and notification entry points behind the Live_ calls.
        lib_ = static_cast<Marlock::CBVLib*>(handle_);
        closedUrl_ = "http://127.0.0.1:" + std::to_string(testsupport::FreeTcpPort()) + "/x";
    }
    void TearDown() override { Live_Destroy(handle_); }

    // The expected result is 0 because nothing listens on the port. What matters is the record
    // left in the channel, so call this before feeding frames or notifications to it.
    void Attach(int channel, _IStreamReceiver* receiver, ILiveWindow* window) {
        LiveConnectInfo info = ClosedPortInfo(channel, receiver, window, closedUrl_);
        EXPECT_EQ(Live_ConnectEx(handle_, &info), 0);
    }
    // Sends one media record, kind 100 with sub-kind 1. Size, rate and receive time are fixed so
    // that tests can compare them with constants. The records live on the stack and are valid only
    // during the OnStreamData call.
    void Frame100(int channel, int codec, int frameType, int bitValue = 0,
                  const std::string& data = "frame") {
        Live5MediaFrame media{};
        media.codec = codec;
        media.frameType = frameType;
        media.width = 640;
        media.height = 480;
        media.bitValue = bitValue;
        media.rateValue = 8000;
        Live5FrameInfo info{};
        info.recordKind = 100;
        info.subKind = 1;
        info.sessionIndex = channel;
        info.data = reinterpret_cast<const uint8_t*>(data.data());
        info.length = static_cast<int32_t>(data.size());
        info.mediaRecord = &media;
        info.receiveTime.time = 1700000000;
        info.receiveTime.millitm = 250;
        info.receiveTime.timezone = -60;
        lib_->OnStreamData(&info);
    }
    // Sends a media description: the same record kind as a frame, but sub-kind 2, with mediaRecord
    // pointing to a Live5MediaDescription. The sub-kind has to match the structure behind that
    // pointer. Media type 0 is read back as video and 1 as audio.
    void Describe(int channel, int mediaType, int codec, int first, int second, const std::string& config) {
        Live5MediaDescription d{};
        d.mediaType = mediaType;
        d.codec = codec;
        d.firstValue = first;
        d.secondValue = second;
        d.config = reinterpret_cast<const uint8_t*>(config.data());
        // An empty string still has a non-null data pointer, so a description without
        // configuration bytes is recognised by its length of 0.
        d.configLength = static_cast<int32_t>(config.size());
        Live5FrameInfo info{};
        info.recordKind = 100;
        info.subKind = 2;
        info.sessionIndex = channel;
        info.mediaRecord = &d;
        lib_->OnStreamData(&info);
    }

    void* handle_ = nullptr;
    Marlock::CBVLib* lib_ = nullptr;
    std::string closedUrl_;
};

TEST_F(MarlockTest, RefusesWhatCannotBeConnected) {
    FrameLog log;
    LiveConnectInfo info = ClosedPortInfo(0, &log, nullptr, closedUrl_);
    EXPECT_EQ(Live_ConnectEx(nullptr, &info), 0);
    EXPECT_EQ(Live_ConnectEx(handle_, nullptr), 0);
    // These values lie just outside types used elsewhere: 4 falls between 3 and 5, 7 follows 6,
    // and 39 and 41 surround 40.
    for (int type : {0, 4, 7, 39, 41, -1}) {
        info.streamType = type;
        EXPECT_EQ(Live_ConnectEx(handle_, &info), 0) << type;
    }
    info.streamType = 40;
    EXPECT_EQ(Live_ConnectEx2(handle_, &info), 0);
    // Back to a type the other tests connect with, so that the next loop varies only the channel
    // number.
    info.streamType = 6;
    for (int channel : {4, 5, -1}) {
        info.channel = channel;
        EXPECT_EQ(Live_ConnectEx(handle_, &info), 0) << channel;
    }
    // A handle whose service could not start refuses every connect.
    void* broken = Live_Initialize(-1, 0);
    // Initialisation returns a handle even for a channel count of -1. The failure shows only in
    // the later calls, and the handle still has to be destroyed.
    ASSERT_NE(broken, nullptr);
    info.channel = 0;
    EXPECT_EQ(Live_ConnectEx(broken, &info), 0);
    EXPECT_EQ(Live_IsConnected(broken, 0), 0);
    LiveMediaInfo media{};
    EXPECT_EQ(Live_GetMediaInfo(broken, 0, 0, &media), 0);
    Live_Disconnect(broken, 0);
    Live_Destroy(broken);
    Live_Destroy(nullptr);
}

TEST_F(MarlockTest, NullHandlesAndIdleCallsGiveTheirFixedResults) {
    // The 7 is a marker. A null handle must leave both outputs at 7, while a valid handle with an
    // idle or out-of-range channel must overwrite them with 0.
    uint16_t frames = 7;
    int bytes = 7;
    Live_GetVideoInfo(nullptr, 0, &frames, &bytes);
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(bytes, 7);
    Live_GetVideoInfo(handle_, 4, &frames, &bytes);  // channel equal to the count
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(bytes, 0);
    frames = 7;
    bytes = 7;
    Live_GetVideoInfo(handle_, 0, &frames, &bytes);  // idle channel
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(bytes, 0);
    // Both outputs are optional: with null pointers the call has to return without writing.
    Live_GetVideoInfo(handle_, 0, nullptr, nullptr);

    EXPECT_EQ(Live_IsConnected(nullptr, 0), 0);
    EXPECT_EQ(Live_IsConnected(handle_, 0), 0);
    EXPECT_EQ(Live_InitializeSendAudio(nullptr, 0), 0);
    EXPECT_EQ(Live_InitializeSendAudio(handle_, 0), 0);
    EXPECT_EQ(Live_SendAudio(nullptr, 0, "a", 1), 0);
    EXPECT_EQ(Live_SendRTSPGetParameter(nullptr, 0, "x", 1), 0);
    EXPECT_EQ(Live_SendRTSPGetParameter(handle_, 0, "x", 1), 0);  // no RTSP session
    EXPECT_EQ(Live_SendRTSPSetParameter(handle_, 0, "x", 1), 0);
    LiveMediaInfo media{};
    EXPECT_EQ(Live_GetMediaInfo(nullptr, 0, 0, &media), 0);
    EXPECT_EQ(Live_GetMediaInfo(handle_, 4, 0, &media), 0);
    // The third argument selects the media type, and 2 is the first value past video (0) and audio
    // (1).
    EXPECT_EQ(Live_GetMediaInfo(handle_, 0, 2, &media), 0);
    Live_Disconnect(nullptr, 0);
    Live_Disconnect(handle_, 9);

    EXPECT_EQ(Live_RecvGRMsg(handle_, 1, 2), -1);
    EXPECT_EQ(Live_SendGRMsg(nullptr), -1);
    EXPECT_EQ(Live_SendGRStream(handle_, "x"), -1);
    EXPECT_EQ(Live_GRGetCameraInfo(handle_, 0), 0);
    EXPECT_EQ(Live_GetItemData(nullptr), 0);
    // These two calls return nothing to compare; the check is that they come back.
    Live_SetItemData(handle_, 1);
    Live_SetNoCheckKeepAlive(handle_, 1);
}

TEST_F(MarlockTest, NotificationsBecomeStatusMessages) {
    auto window = std::make_shared<WindowLog>();
    FakeWindow target(window);
    // With no receiver attached, a notification can show up only as a message to the window.
    Attach(1, nullptr, &target);
    {
        // The failed connect posts nothing.
        std::lock_guard<std::mutex> guard(window->lock);
        window->posted.clear();
    }
    struct Case {
        int kind, value;
        unsigned message;
        std::intptr_t status;
    };
    // The kind picks the message, 1 giving 1094 and 2 giving 1095, and the value picks the status
    // within that kind. Kind 1 folds values 7 to 10 into status 4, while its value 12 and the
    // value -1 of kind 2 both give -1.
    const std::vector<Case> cases = {
        {1, 0, 1094, 0},  {2, 3, 1095, 1}, {1, 12, 1094, -1}, {2, -1, 1095, -1}, {1, 1, 1094, 5},
        {1, 2, 1094, 10}, {2, 4, 1095, 5}, {2, 5, 1095, 6},   {2, 6, 1095, 2},   {1, 7, 1094, 4},
        {1, 8, 1094, 4},  {1, 9, 1094, 4}, {1, 10, 1094, 4},  {2, 11, 1095, 11},
    };
    for (const auto& c : cases) {
        // The 1 is the channel the notification belongs to, and it has to come back as wParam in
        // each message.
        Live5NotifyInfo info{lib_, 1, nullptr, c.kind, c.value};
        lib_->OnStreamNotify(&info);
    }
    // Server-family stream kinds are not channel states.
    for (int kind : {0, 3, 4}) {
        Live5NotifyInfo info{lib_, 1, nullptr, kind, 0};
        lib_->OnStreamNotify(&info);
    }
    std::lock_guard<std::mutex> guard(window->lock);
    // An exact size shows that kinds 0, 3 and 4 posted nothing, and it keeps the indexed loop
    // below inside the list.
    ASSERT_EQ(window->posted.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(window->posted[i].message, cases[i].message) << i;
        EXPECT_EQ(window->posted[i].wParam, 1u) << i;
        EXPECT_EQ(window->posted[i].lParam, cases[i].status) << i;
    }
}

TEST_F(MarlockTest, FailedPostsAreTriedBoundedTimesThenDropped) {
    auto window = std::make_shared<WindowLog>();
    FakeWindow target(window);
    Attach(0, nullptr, &target);
    struct Case {
        int answer;
        int attempts;
    };
    // Only kLiveTryAgain is worth repeating, up to kPostAttempts. A target that is gone or full
    // gets a single attempt, and the caller receives 0 in all three cases.
    for (auto [answer, attempts] : std::vector<Case>{
             {kLiveTryAgain, Marlock::CBVLib::kPostAttempts}, {kLiveTargetGone, 1}, {kLiveQueueFull, 1}}) {
        window->answer = answer;
        // The counter runs on across posts, so it is reset to count one call at a time.
        window->attempts = 0;
        EXPECT_EQ(lib_->PostChannelMessage(0, WM_LIVE_CONNECTION, 0, 0), 0);
        EXPECT_EQ(window->attempts.load(), attempts) << answer;
    }
    window->answer = kLivePosted;
    EXPECT_EQ(lib_->PostChannelMessage(0, WM_LIVE_CLOSED, 0, 3), 1);
    EXPECT_EQ(lib_->PostChannelMessage(4, WM_LIVE_CLOSED, 0, 3), 0);
    EXPECT_EQ(lib_->PostChannelMessage(2, WM_LIVE_CLOSED, 0, 3), 0);  // never connected: no target
}

// Needs no library handle, because thread queues stand on their own. One thread opens a queue and
// never reads it, so the test can fill it to the limit and then end the thread to see the answer
// change from full to gone.
TEST(MarlockThreadQueue, ThreadTargetsTakeMessagesUntilFullOrGone) {
    std::atomic<uint32_t> id{0};
    std::atomic<bool> release{false};
    std::thread owner([&] {
        id = Marlock::OpenThreadQueue();
        // The owner has to stay alive while its queue is filled; once the thread ends, posts are
        // answered with kLiveTargetGone.
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // An id of 0 means the owner has not opened its queue yet, so nothing is posted before this
    // wait succeeds.
    ASSERT_TRUE(WaitUntil([&] { return id.load() != 0; }));
    for (unsigned i = 0; i < Marlock::kThreadQueueLimit; ++i)
        ASSERT_EQ(Marlock::PostThreadMessage(id, 1094, i, 0), kLivePosted);
    // Exactly kThreadQueueLimit messages fit, and the next one is refused rather than replacing an
    // older one.
    EXPECT_EQ(Marlock::PostThreadMessage(id, 1094, 0, 0), kLiveQueueFull);
    release = true;
    owner.join();
    EXPECT_EQ(Marlock::PostThreadMessage(id, 1094, 0, 0), kLiveTargetGone);

    uint32_t self = Marlock::OpenThreadQueue();
    // The -1 checks that lParam keeps its sign on the way through the queue.
    EXPECT_EQ(Marlock::PostThreadMessage(self, 1095, 3, -1), kLivePosted);
    Marlock::ThreadMessage message{};
    ASSERT_TRUE(Marlock::GetThreadMessage(message, 100));
    EXPECT_EQ(message.message, 1095u);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(message.lParam, -1);
    // The single message was taken by the read above, so a second read finds nothing and returns
    // false.
    EXPECT_FALSE(Marlock::GetThreadMessage(message, 10));
}

TEST_F(MarlockTest, MediaFramesArriveWithTheChannelsNumbering) {
    FrameLog log;
    Attach(2, &log, nullptr);
    struct Case {
        int codec, frameType, bitValue;
        int wantCodec, wantKind, wantType;
    };
    // The first three columns go into the record and the last three are expected at the receiver.
    // For G.726 the bit value picks the codec: 24000 gives 7 and 40000 gives 9. Row order matters,
    // because the 48000 row expects the 7 left by the 24000 row before it.
    const std::vector<Case> cases = {
        {0, 0, 0, 3, 0, 0},      // JPEG key frame
        {1, 1, 0, 0, 0, 1},      // MPEG-4 P
        {1, 2, 0, 0, 0, 2},      // MPEG-4 B
        {2, 3, 0, 1, 2, 14},     // SPS
        {2, 4, 0, 1, 2, 15},     // PPS
        {2, 12, 0, 1, 0, 10},    // IDR
        {2, 10, 0, 1, 0, 11},    // P slice
        {2, 11, 0, 1, 0, 11},    // B slice
        {2, 15, 0, 1, 0, 11},    // P slice of slice_type 5
        {2, 16, 0, 1, 0, 11},    // B slice of slice_type 6
        {2, 13, 0, 1, 0, 11},    // SP slice
        {2, 5, 0, 1, 2, 13},     // other parameter record
        {2, 7, 0, 1, 0, -1},     // unknown type
        {3, 0, 16, 2, 1, 0},     // L16
        {4, 0, 8, 4, 1, 0},      // PCMU
        {5, 0, 8, 5, 1, 0},      // PCMA
        {6, 0, 24000, 7, 1, 0},  // G.726-24
        {6, 0, 48000, 7, 1, 0},  // unknown G.726 rate keeps the codec
        {6, 0, 40000, 9, 1, 0},  // G.726-40
        {10, 0, 0, 203, 2, 0},   // metadata
        {9, 0, 0, -1, 2, 0},     // no consumer codec
    };
    // Each frame is stamped with this computer's second on its arrival.
    const auto sent = static_cast<int32_t>(testsupport::SecondBefore());
    for (const auto& c : cases)
        Frame100(2, c.codec, c.frameType, c.bitValue);
    auto frames = log.Frames();
    // Taken after the last frame arrived. Together with sent it brackets each arrival, so the test
    // also holds when the clock moves to the next second during the loop.
    const auto read = static_cast<int32_t>(testsupport::SecondAfter());
    ASSERT_EQ(frames.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& f = frames[i].info;
        EXPECT_EQ(f.codec, cases[i].wantCodec) << i;
        EXPECT_EQ(f.mediaKind, cases[i].wantKind) << i;
        EXPECT_EQ(f.frameType, cases[i].wantType) << i;
        EXPECT_EQ(f.channel, 2) << i;
        EXPECT_EQ(frames[i].data, "frame");
        EXPECT_EQ(f.width, 640);
        EXPECT_EQ(f.height, 480);
        EXPECT_EQ(f.rateValue, 8000);
        EXPECT_EQ(f.bitValue, cases[i].bitValue);
        EXPECT_EQ(f.captureSeconds, 1700000000);
        EXPECT_EQ(f.captureSeconds32, 1700000000);
        // Two 16-bit values share this field: milliseconds in the low half and the time zone in
        // the high half. With 250 and -60 the halves are 0x00FA and 0xFFC4, and the cast to
        // int16_t restores the negative sign.
        EXPECT_EQ(f.captureMilliseconds & 0xFFFF, 250);
        EXPECT_EQ(static_cast<int16_t>(f.captureMilliseconds >> 16), -60);
        EXPECT_GE(f.time, sent) << i;
        EXPECT_LE(f.time, read) << i;
        EXPECT_EQ(std::memcmp(f.streamKey, "KEY-0001", 8), 0);
    }
}

TEST_F(MarlockTest, DescriptionsAreCachedForAacFramesAndMediaInfo) {
    FrameLog log;
    Attach(0, &log, nullptr);
    LiveMediaInfo media{};
    // A marker value: the call returns 1 for a valid channel even without a description, but must
    // not touch the codec.
    media.codec = 77;
    EXPECT_EQ(Live_GetMediaInfo(handle_, 0, 1, &media), 1);
    EXPECT_EQ(media.codec, 77);  // nothing described yet
    EXPECT_EQ(media.configLength, 0);

    Describe(0, 1, 7, 48000, 2, std::string("\x11\x90", 2));
    // The explicit length is needed because the bytes begin with zeros; built from the literal
    // alone, the string would be empty.
    Describe(0, 0, 2, 1920, 1080, std::string("\x00\x00\x00\x01\x67", 5));
    EXPECT_EQ(log.Count(), 0u);  // descriptions are not delivered
    // The AAC frame carries no configuration itself. The two bytes it arrives with come from the
    // audio description cached above, not from the video one that followed it.
    Frame100(0, 7, 0, 64000, "aac");
    auto frames = log.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].info.codec, 10);
    EXPECT_EQ(frames[0].config, std::string("\x11\x90", 2));

    ASSERT_EQ(Live_GetMediaInfo(handle_, 0, 1, &media), 1);
    EXPECT_EQ(media.codec, 10);
    EXPECT_EQ(media.firstValue, 48000);
    EXPECT_EQ(media.secondValue, 2);
    ASSERT_EQ(media.configLength, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(media.config), 2), std::string("\x11\x90", 2));
    // The byte after the two copied ones is still zero, so the five-byte video configuration has
    // not leaked into the audio answer.
    EXPECT_EQ(media.config[2], 0);
    // Video and audio are cached separately, so the audio description sent earlier has not
    // replaced this one.
    ASSERT_EQ(Live_GetMediaInfo(handle_, 0, 0, &media), 1);
    EXPECT_EQ(media.codec, 1);
    EXPECT_EQ(media.firstValue, 1920);
    EXPECT_EQ(media.configLength, 5);

    // A G.726 description names its rate by the second value; an odd rate leaves the codec alone.
    Describe(0, 1, 6, 8000, 32000, "");
    ASSERT_EQ(Live_GetMediaInfo(handle_, 0, 1, &media), 1);
    EXPECT_EQ(media.codec, 8);
    EXPECT_EQ(media.configLength, 2);  // no bytes given: the cached ones stay
    Describe(0, 1, 6, 8000, 12345, "");
    // The previous description had set codec 8. If that were still cached it would overwrite the
    // 55, so an unchanged 55 shows that no codec is reported for the rate 12345.
    media.codec = 55;
    ASSERT_EQ(Live_GetMediaInfo(handle_, 0, 1, &media), 1);
    EXPECT_EQ(media.codec, 55);
}

TEST_F(MarlockTest, TextRecordsKeepTheMediaFieldsOfTheFrameBefore) {
    FrameLog log;
    Attach(3, &log, nullptr);
    // Becomes media kind 0 with frame type 10, the two values that each text record below must
    // still show.
    Frame100(3, 2, 12);
    for (auto [kind, codec] : std::vector<std::pair<int, int>>{{101, 204}, {102, 202}, {104, 205}}) {
        std::string text = "text " + std::to_string(kind);
        // No media record is set, so frame type and media kind cannot come from this record; only
        // codec, data and capture time are new.
        Live5FrameInfo info{};
        info.recordKind = kind;
        info.sessionIndex = 3;
        info.data = reinterpret_cast<const uint8_t*>(text.data());
        info.length = static_cast<int32_t>(text.size());
        info.receiveTime.time = 1700000123;
        lib_->OnStreamData(&info);
        auto frames = log.Frames();
        EXPECT_EQ(frames.back().info.codec, codec);
        EXPECT_EQ(frames.back().data, text);
        EXPECT_EQ(frames.back().info.captureSeconds, 1700000123);
        EXPECT_EQ(frames.back().info.frameType, 10);
        EXPECT_EQ(frames.back().info.mediaKind, 0);
    }
    // Server-family, P2P and event-loss records are not for the channels.
    size_t before = log.Count();
    for (int kind : {1, 2, 3, 4, 103, 105}) {
        Live5FrameInfo info{};
        info.recordKind = kind;
        info.sessionIndex = 3;
        lib_->OnStreamData(&info);
    }
    EXPECT_EQ(log.Count(), before);
}

// The exception has to be stopped inside the library. If it came out of OnStreamData, the test
// would end at the first Frame100 and the second frame would never be sent.
TEST_F(MarlockTest, AThrowingReceiverLosesOnlyThatFrame) {
    FrameLog log;
    Attach(0, &log, nullptr);
    log.throwNext = true;
    Frame100(0, 2, 12, 0, "first");
    Frame100(0, 2, 11, 0, "second");
    auto frames = log.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].data, "second");
    // No receiver, or a channel outside the table: dropped.
    Attach(1, nullptr, nullptr);
    Frame100(1, 2, 12);
    Frame100(9, 2, 12);
    Frame100(-1, 2, 12);
    EXPECT_EQ(log.Count(), 2u);
}

TEST_F(MarlockTest, EventStreamDeliversPartsAndPostsToTheThreadQueue) {
    // One step holds the response head and both parts, so the reader has to split two parts that
    // may arrive in one read.
    MultipartServer server({TextStep(kMultipartHead + Part("myboundary", "text/plain", "event one") +
                                     Part("myboundary", "text/xml", "<event two/>"))});
    FrameLog log;
    std::string url = server.Url();
    LiveConnectInfo info{};
    info.channel = 1;
    info.url = url.c_str();
    info.streamType = 5;
    info.receiver = &log;
    info.user = "admin";
    info.password = "pw";
    // Opened on the test's own thread, because GetThreadMessage below reads the queue of the
    // thread that calls it.
    info.threadId = Marlock::OpenThreadQueue();
    std::memcpy(info.streamKey, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    // Taken before the connect, so it is a lower bound for the arrival second of both parts.
    const auto connected = static_cast<long long>(testsupport::SecondBefore());
    ASSERT_EQ(Live_ConnectEx(handle_, &info), 1);
    EXPECT_EQ(Live_IsConnected(handle_, 1), 1);

    Marlock::ThreadMessage message{};
    ASSERT_TRUE(Marlock::GetThreadMessage(message, 5000));
    EXPECT_EQ(message.message, WM_LIVE_CONNECTION);
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.lParam, 0);

    // Connecting returns before the parts have arrived, so the test has to wait for them.
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 2; }));
    auto frames = log.Frames();
    const auto read = static_cast<long long>(testsupport::SecondAfter());
    EXPECT_EQ(frames[0].data, "event one");
    EXPECT_EQ(frames[1].data, "<event two/>");
    for (const auto& f : frames) {
        // Plain text and XML parts share one codec number, the same one that record kind 102 gets.
        EXPECT_EQ(f.info.codec, 202);
        EXPECT_EQ(f.info.channel, 1);
        EXPECT_EQ(std::memcmp(f.info.streamKey, "\x01\x02\x03\x04\x05\x06\x07\x08", 8), 0);
        // Stamped with this computer's second on arrival.
        EXPECT_GE(f.info.captureSeconds, connected);
        EXPECT_LE(f.info.captureSeconds, read);
    }

    Live_Disconnect(handle_, 1);
    EXPECT_EQ(Live_IsConnected(handle_, 1), 0);
    // A requested disconnect is also announced, with status 0, whereas a lost connection gives 2.
    ASSERT_TRUE(Marlock::GetThreadMessage(message, 5000));
    EXPECT_EQ(message.message, WM_LIVE_CLOSED);
    EXPECT_EQ(message.lParam, 0);
}

TEST_F(MarlockTest, RefusedReplyIsReportedAsClosed) {
    // The connect itself still succeeds, because the 401 arrives only after it. The refusal is
    // therefore visible only as a closed message following the connection message.
    MultipartServer server({TextStep("HTTP/1.1 401 Unauthorized\r\n\r\n")});
    auto window = std::make_shared<WindowLog>();
    FakeWindow target(window);
    std::string url = server.Url();
    // Through Live_Connect: the same connect from ten plain values.
    ASSERT_EQ(Live_Connect(handle_, url.c_str(), 0, 0, nullptr, &target, "u", "p", 5, 1, 0), 1);
    // The lock is taken anew for each poll and released in between, so the window can still record
    // posts while the test waits.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(window->lock);
        return window->posted.size() >= 2;
    }));
    std::lock_guard<std::mutex> guard(window->lock);
    EXPECT_EQ(window->posted[0].message, WM_LIVE_CONNECTION);
    EXPECT_EQ(window->posted[0].lParam, 0);
    EXPECT_EQ(window->posted[1].message, WM_LIVE_CLOSED);
    EXPECT_EQ(window->posted[1].lParam, 2);  // the connection was lost
}

TEST_F(MarlockTest, ReceivesFfmpegJpegPartsOnAPlainHttpStream) {
    FfmpegMjpegServer ffmpeg(3);
    FrameLog log;
    std::string url = ffmpeg.Url();
    LiveConnectInfo info{};
    info.url = url.c_str();
    info.streamType = 6;
    info.receiver = &log;
    ASSERT_EQ(Live_ConnectEx2(handle_, &info), 1) << ffmpeg.Log();
    // At least three, not exactly three: ffmpeg keeps sending, so more frames may arrive between
    // two polls.
    ASSERT_TRUE(WaitUntil([&] { return log.Count() >= 3; })) << ffmpeg.Log();
    for (const auto& f : log.Frames()) {
        EXPECT_EQ(f.info.codec, 202);
        // FF D8 is the JPEG start-of-image marker, so each part must begin at a picture boundary
        // with no header bytes left in front.
        EXPECT_EQ(f.data.substr(0, 2), "\xFF\xD8");
    }
    // The log is a local and is gone before TearDown destroys the handle, so the stream is closed
    // while its receiver still exists.
    Live_Disconnect(handle_, 0);
}

}  // namespace marlock_channels_test
