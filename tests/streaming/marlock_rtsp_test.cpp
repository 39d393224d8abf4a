// Marlock channels over live RTSP from GStreamer's RTSP server: each RTSP
// stream type, the consumers' codec and frame-type numbering, and the cached
// media description.

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "streaming/marlock/marlock.h"
#include "tests/streaming/marlock_support.h"
#include "tests/streaming/rtsp_support.h"
#include "tests/support/process.h"

namespace marlock_rtsp_test {

using namespace marlocktest;

// The GStreamer server with every codec mount and Digest authentication.
class RtspServer {
public:
    // The user and password have to match those that MarlockRtspTest::Connect sends, otherwise
    // each connect in this file would fail to authenticate.
    RtspServer()
        : peer_(rtsptest::GstServer(
              {"--with-mpeg4", "--auth", "digest", "--user", "admin", "--password", "secret"})) {}
    // The mount is appended as it stands, so it has to start with a slash.
    std::string Url(const std::string& mount) const {
        return "rtsp://127.0.0.1:" + std::to_string(peer_.Port()) + mount;
    }
    std::string Log() const { return peer_.Log(); }

private:
    rtsptest::PythonPeer peer_;
};

// The values kept from one frame. The delimiter test is done on arrival, because the frame's bytes
// are not stored.
struct MarlockSeen {
    int codec, mediaKind, frameType, width;
    bool delimited;  // the data begins with an access-unit delimiter
};

class MediaLog : public _IStreamReceiver {
public:
    void OnStreamFrame(const LiveFrameInfo* info) override {
        std::lock_guard<std::mutex> guard(lock_);
        // A four-byte start code followed by the H.264 NAL header 0x09, whose low five bits give
        // type 9, the access unit delimiter. Data shorter than five bytes counts as undelimited
        // and is never compared.
        static const uint8_t kDelimiter[5] = {0, 0, 0, 1, 0x09};
        bool delimited =
            info->data != nullptr && info->length >= 5 && std::memcmp(info->data, kDelimiter, 5) == 0;
        seen_.push_back({info->codec, info->mediaKind, info->frameType, info->width, delimited});
    }
    // Hands out a copy, so callers can loop over it without holding the lock while frames keep
    // coming.
    std::vector<MarlockSeen> Seen_() {
        std::lock_guard<std::mutex> guard(lock_);
        return seen_;
    }
    // Counts under the lock without copying the list, which suits the repeated polling in
    // WaitUntil.
    size_t CountOf(int codec, int kind) {
        std::lock_guard<std::mutex> guard(lock_);
        size_t n = 0;
        for (auto& s : seen_)
            n += s.codec == codec && s.mediaKind == kind;
        return n;
    }

private:
    std::mutex lock_;
    std::vector<MarlockSeen> seen_;
};

// The server is a member, so each test starts its own. It is up before SetUp creates the handle
// and stops only after TearDown has destroyed it, so channels are never closed against a server
// that has already gone.
class MarlockRtspTest : public ::testing::Test {
protected:
    void SetUp() override { handle_ = Live_Initialize(4, 2); }
    void TearDown() override { Live_Destroy(handle_); }

    // Connects with the server's credentials and names the calling thread as the message target.
    // Call it from the thread that will later read the messages.
    int Connect(int channel, const std::string& url, int streamType, _IStreamReceiver* receiver) {
        LiveConnectInfo info{};
        info.channel = channel;
        info.url = url.c_str();
        info.streamType = streamType;
        info.receiver = receiver;
        info.user = "admin";
        info.password = "secret";
        info.threadId = Marlock::OpenThreadQueue();
        return Live_ConnectEx(handle_, &info);
    }

    void* handle_ = nullptr;
    RtspServer server_;
};

TEST_F(MarlockRtspTest, H264ArrivesOnEveryRtspStreamType) {
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        // A fresh log for each stream type, so frames from the previous type cannot satisfy the
        // wait below.
        MediaLog log;
        ASSERT_EQ(Connect(0, server_.Url("/1/stream1"), type, &log), 1) << server_.Log();
        Marlock::ThreadMessage message{};
        ASSERT_TRUE(Marlock::GetThreadMessage(message, 10000));
        EXPECT_EQ(message.message, WM_LIVE_CONNECTION);
        EXPECT_EQ(message.lParam, 0);
        // A session may join the shared stream between key frames: wait for one.
        auto hasKey = [&] {
            for (const auto& s : log.Seen_())
                if (s.mediaKind == 0 && s.frameType == 10) return true;
            return false;
        };
        // Codec 1 with kind 0 is H.264 video. Ten frames alone would not do, because they could
        // all precede the first key frame.
        ASSERT_TRUE(WaitUntil([&] { return log.CountOf(1, 0) >= 10 && hasKey(); }, 10s));
        auto seen = log.Seen_();
        for (const auto& s : seen) {
            if (s.mediaKind == 0) {
                // An access unit led by an SEI (x264 writes one before its first key frame) gives -1.
                EXPECT_TRUE(s.frameType == 10 || s.frameType == 11 || s.frameType == -1) << s.frameType;
                EXPECT_EQ(s.width, 320);
            } else {
                // Anything that is not a picture must be a parameter record: 14 for SPS, 15 for
                // PPS and 13 for the others.
                EXPECT_EQ(s.mediaKind, 2);
                EXPECT_TRUE(s.frameType >= 13 && s.frameType <= 15) << s.frameType;
            }
        }
        LiveMediaInfo media{};
        // A value no codec uses here, so reading 1 afterwards shows that the call wrote it.
        media.codec = -5;
        EXPECT_EQ(Live_GetMediaInfo(handle_, 0, 0, &media), 1);
        EXPECT_EQ(media.codec, 1);
        EXPECT_EQ(Live_IsConnected(handle_, 0), 1);
        Live_Disconnect(handle_, 0);
        // Besides checking the close, this takes the message off the queue. Left there, it would
        // be read as the connection message of the next stream type.
        ASSERT_TRUE(Marlock::GetThreadMessage(message, 10000));
        EXPECT_EQ(message.message, WM_LIVE_CLOSED);
    }
}

TEST_F(MarlockRtspTest, H264FramesGetTheirTypeWithAndWithoutDelimiters) {
    struct Case {
        const char* mount;
        bool delimited;
    };
    for (const auto& c : std::vector<Case>{{"/h264", true}, {"/h264-noaud", false}}) {
        SCOPED_TRACE(c.mount);
        MediaLog log;
        ASSERT_EQ(Connect(2, server_.Url(c.mount), 2, &log), 1) << server_.Log();
        // Counts pictures of one frame type on a new copy each time, so every poll sees the frames
        // received so far.
        auto count = [&](int frameType) {
            size_t n = 0;
            for (const auto& s : log.Seen_())
                n += s.mediaKind == 0 && s.frameType == frameType;
            return n;
        };
        // One second of picture holds a key frame and the P frames after it.
        EXPECT_TRUE(WaitUntil([&] { return count(10) >= 1 && count(11) >= 24; }, 10s))
            << count(10) << " key, " << count(11) << " other, " << count(-1) << " unknown";
        // Disconnecting first lets the checks below run on a stream that has been closed, not on
        // one still delivering.
        Live_Disconnect(handle_, 2);
        size_t unknown = 0;
        for (const auto& s : log.Seen_()) {
            // Parameter records are skipped, because the delimiter expectation is about pictures
            // only.
            if (s.mediaKind != 0) continue;
            EXPECT_EQ(s.delimited, c.delimited);
            unknown += s.frameType == -1;
        }
        // x264 leads its first access unit only with an SEI where no delimiter comes first.
        EXPECT_LE(unknown, c.delimited ? 0u : 1u);
    }
}

// The same numbers as in the channel translation table, but from real streams: PCMU is codec 4 of
// kind 1, JPEG is 3 and MPEG-4 is 0, both of kind 0.
TEST_F(MarlockRtspTest, AudioAndOtherVideoCodecsUseTheConsumersNumbers) {
    struct Case {
        const char* mount;
        int codec, kind;
    };
    for (const auto& c : std::vector<Case>{{"/audio", 4, 1}, {"/mjpeg", 3, 0}, {"/mpeg4", 0, 0}}) {
        SCOPED_TRACE(c.mount);
        MediaLog log;
        ASSERT_EQ(Connect(1, server_.Url(c.mount), 2, &log), 1) << server_.Log();
        // Codec and kind have to match in the same frame, so three frames with the right codec but
        // the wrong kind would let the wait run out.
        EXPECT_TRUE(WaitUntil([&] { return log.CountOf(c.codec, c.kind) >= 3; }, 10s));
        Live_Disconnect(handle_, 1);
    }
}

}  // namespace marlock_rtsp_test
