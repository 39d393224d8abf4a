// RTP from real senders over UDP on loopback: GStreamer encodes and packs, the
// receiver rebuilds the frames, ffmpeg and ffprobe judge what came out.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/rtp.h"
#include "tests/streaming/kestrow_support.h"
#include "tests/streaming/rtp_support.h"

namespace rtp_media_test {

using namespace rtptest;
using kestrowtest::WaitUntil;
using namespace std::chrono_literals;

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    in.sin_port = htons(port);
    return in;
}

int BoundUdp(uint16_t& port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in in = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in);
    int size = 327380;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    socklen_t length = sizeof in;
    getsockname(fd, reinterpret_cast<sockaddr*>(&in), &length);
    port = ntohs(in.sin_port);
    return fd;
}

class KestrowRtpUdp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(service.Start(1, 2), 1); }
    void TearDown() override {
        rtp->Close();
        service.Stop();
    }
    // The RTP receiver on its own socket, taking datagrams from 127.0.0.1 only;
    // receiving unless told to wait.
    void Open(const std::string& sdp, uint16_t firstSequence, bool receive = true) {
        owner->sdp.baseUrl = "rtsp://127.0.0.1/s";
        Live5::RTSP::ParseSdp(sdp.c_str(), owner->sdp);
        rtp->m_expectedSequence = static_cast<uint16_t>(firstSequence - 1);
        ASSERT_EQ(rtp->AttachDatagramSocket(BoundUdp(port), 8192), 0);
        sockaddr_in source = Loopback(0);
        rtp->SetDatagramSource(reinterpret_cast<sockaddr*>(&source), sizeof source);
        if (receive) {
            ASSERT_EQ(rtp->PostReceive(), 0);
        }
    }
    // Audio taken from a server socket of its own (its address and port), with
    // a stranger's socket on the same address beside it.
    void OpenAudioFromServer(bool receive = true) {
        Open("m=audio 0 RTP/AVP 0\n", 1, receive);
        server = platform::net::Socket(BoundUdp(serverPort));
        stranger = platform::net::Socket(BoundUdp(strangerPort));
        sockaddr_in source = Loopback(serverPort);
        rtp->SetDatagramSource(reinterpret_cast<sockaddr*>(&source), sizeof source);
        rtp->AddDatagramSourcePort(serverPort);
    }
    // One RTP packet (SSRC 7) from fd to the receiver.
    void SendRtp(int fd, uint16_t sequence, const Bytes& payload) {
        Live5::RTSP::RtpPacketSpec spec;
        spec.sequence = sequence;
        spec.ssrc = 7;
        spec.payload = payload.data();
        spec.payloadLength = static_cast<uint16_t>(payload.size());
        const Bytes p = Live5::RTSP::BuildRtpPacket(spec);
        SendTo(fd, p.data(), p.size());
    }
    void SendTo(int fd, const void* data, size_t length) {
        sockaddr_in to = Loopback(port);
        sendto(fd, data, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // Runs a pipeline whose last element sends to our port.
    void Send(const std::string& pipeline) {
        // Live sources pace themselves, so nothing bursts past the socket's buffer.
        std::string text =
            pipeline + " ! udpsink host=127.0.0.1 port=" + std::to_string(port) + " sync=false";
        std::vector<std::string> argv = {"gst-launch-1.0", "-q"};
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            if (end > at) argv.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        std::string output;
        ASSERT_EQ(RunTool(argv, output), 0) << output;
    }
    size_t WaitForFrames(size_t count) {
        WaitUntil([&] { return recorder.Frames().size() >= count; }, 3s);
        return recorder.Frames().size();
    }
    std::string WriteFrames(const std::string& name) {
        Bytes all;
        for (auto& r : recorder.Frames())
            all.insert(all.end(), r.data.begin(), r.data.end());
        std::string path = dir.File(name);
        WriteBytes(path, all);
        return path;
    }

    Live5::CIOService service;
    Recorder recorder;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>(&service);
    std::shared_ptr<Live5::RTSP::CRTP> rtp =
        std::make_shared<Live5::RTSP::CRTP>(0, &service, owner.get(), &recorder);
    uint16_t port = 0;
    platform::net::Socket server, stranger;
    uint16_t serverPort = 0, strangerPort = 0;
    testsupport::TempDir dir;
};

const char kVideo[] =
    "videotestsrc is-live=true num-buffers=30 pattern=ball ! "
    "video/x-raw,format=I420,width=320,height=240,framerate=30/1";

TEST_F(KestrowRtpUdp, H264FromX264) {
    Open("m=video 0 RTP/AVP 96\na=rtpmap:96 H264/90000\n", 1000);
    // One slice per picture (sliced pictures have tests of their own).
    Send(std::string(kVideo) +
         " ! x264enc tune=zerolatency sliced-threads=false key-int-max=15 ! rtph264pay pt=96 "
         "config-interval=-1"
         " seqnum-offset=1000");
    // Parameter sets come in-band; access units are the rest.
    WaitUntil(
        [&] {
            size_t units = 0;
            for (auto& r : recorder.Frames())
                units += r.frame.frameType != 3 && r.frame.frameType != 4;
            return units >= 30;
        },
        3s);
    EXPECT_GT(owner->receiveStamps.load(), 30);
    std::string path = WriteFrames("live.h264");
    EXPECT_EQ(DecodeErrors(path), "");
    VideoProbe probe = ProbeVideo(path);
    EXPECT_EQ(probe.frames, 30);
    EXPECT_EQ(probe.width, 320);
    EXPECT_EQ(probe.height, 240);
    EXPECT_EQ(recorder.Records()[0].description.firstValue, 320);
}

// The slices of an access unit (their first_mb_in_slice values), and the
// parameter sets that follow its first slice.
struct SlicedUnit {
    std::vector<uint32_t> firstMacroblocks;
    int parameterSetsAfterSlice = 0;
};

uint32_t ReadFirstMacroblock(const uint8_t* afterHeader, size_t length) {
    // ue(v): leading zero bits, a one, then as many bits again.
    size_t bit = 0;
    auto next = [&] { return bit < length * 8 ? (afterHeader[bit / 8] >> (7 - bit % 8)) & 1 : 1; };
    int zeros = 0;
    while (next() == 0 && zeros < 32) {
        ++zeros;
        ++bit;
    }
    ++bit;
    uint32_t value = 0;
    for (int i = 0; i < zeros; ++i, ++bit)
        value = value << 1 | static_cast<uint32_t>(next());
    return (1u << zeros) - 1 + value;
}

SlicedUnit SlicesOf(const Bytes& unit) {
    SlicedUnit out;
    for (size_t at = 0; at + 3 < unit.size(); ++at) {
        if (unit[at] != 0 || unit[at + 1] != 0 || unit[at + 2] != 1) continue;
        const size_t header = at + 3;
        const int type = unit[header] & 0x1F;
        if (type == 1 || type == 5)
            out.firstMacroblocks.push_back(ReadFirstMacroblock(&unit[header + 1], unit.size() - header - 1));
        if ((type == 7 || type == 8) && !out.firstMacroblocks.empty()) ++out.parameterSetsAfterSlice;
        at = header;
    }
    return out;
}

// Four slices per picture, key frames every 15: whatever way the payloader
// packs them, every record holds one whole picture.
class KestrowRtpSlices : public KestrowRtpUdp {
protected:
    std::vector<Record> Pictures() {
        std::vector<Record> pictures;
        for (auto& r : recorder.Frames())
            if (r.frame.frameType != 3 && r.frame.frameType != 4) pictures.push_back(r);
        return pictures;
    }
    void ExpectWholeSlicedPictures(const std::string& payloader);
};

void KestrowRtpSlices::ExpectWholeSlicedPictures(const std::string& payloader) {
    Open("m=video 0 RTP/AVP 96\na=rtpmap:96 H264/90000\n", 1000);
    const char kSliced[] =
        " ! x264enc tune=zerolatency sliced-threads=false key-int-max=15 option-string=slices=4";
    Send(std::string(kVideo) + kSliced + " ! " + payloader + " pt=96 config-interval=-1 seqnum-offset=1000");
    WaitUntil([&] { return Pictures().size() >= 30; }, 20s);
    const std::vector<Record> pictures = Pictures();
    ASSERT_EQ(pictures.size(), 30u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        SlicedUnit unit = SlicesOf(pictures[i].data);
        ASSERT_EQ(unit.firstMacroblocks.size(), 4u);
        EXPECT_EQ(unit.firstMacroblocks.front(), 0u);
        EXPECT_TRUE(std::is_sorted(unit.firstMacroblocks.begin(), unit.firstMacroblocks.end()));
        // A parameter set between the slices would start a new picture for a decoder.
        EXPECT_EQ(unit.parameterSetsAfterSlice, 0);
        if (i > 0) {
            EXPECT_NE(pictures[i].frame.rtpTimestamp, pictures[i - 1].frame.rtpTimestamp);
        }
    }
    EXPECT_EQ(pictures.front().frame.frameType, 12);
    std::string path = WriteFrames("sliced.h264");
    EXPECT_EQ(DecodeErrors(path), "");
    EXPECT_EQ(ProbeVideo(path).frames, 30);
}

TEST_F(KestrowRtpSlices, OfOnePictureArriveAsOneRecord) {
    // Single NAL units and fragments; SPS and PPS repeated before every IDR slice.
    ExpectWholeSlicedPictures("rtph264pay");
}

TEST_F(KestrowRtpSlices, AfterAggregatedParameterSetsArriveAsOneRecord) {
    // SPS and PPS travel with each IDR slice in an aggregation packet (STAP-A).
    ExpectWholeSlicedPictures("rtph264pay aggregate-mode=zero-latency");
}

TEST_F(KestrowRtpUdp, JpegFromJpegenc) {
    Open("m=video 0 RTP/AVP 26\n", 2000);
    Send(std::string(kVideo) + " ! jpegenc ! rtpjpegpay pt=26 seqnum-offset=2000");
    EXPECT_EQ(WaitForFrames(30), 30u);
    std::string path = WriteFrames("live.mjpeg");
    EXPECT_EQ(DecodeErrors(path, {"-f", "mjpeg"}), "");
    VideoProbe probe = ProbeVideo(path, {"-f", "mjpeg"});
    EXPECT_EQ(probe.frames, 30);
    EXPECT_EQ(probe.width, 320);
}

TEST_F(KestrowRtpUdp, Mpeg4FromLibavcodec) {
    Open("m=video 0 RTP/AVP 97\na=rtpmap:97 MP4V-ES/90000\n", 3000);
    Send(std::string(kVideo) +
         " ! avenc_mpeg4 gop-size=15 ! rtpmp4vpay pt=97 config-interval=-1 max-ptime=1000000 "
         "seqnum-offset=3000");
    EXPECT_EQ(WaitForFrames(30), 30u);
    std::string path = WriteFrames("live.m4v");
    EXPECT_EQ(DecodeErrors(path, {"-f", "m4v"}), "");
    VideoProbe probe = ProbeVideo(path, {"-f", "m4v"});
    EXPECT_EQ(probe.frames, 30);
    EXPECT_EQ(probe.height, 240);
}

TEST_F(KestrowRtpUdp, AacFromLibavcodec) {
    Open(
        "m=audio 0 RTP/AVP 98\na=rtpmap:98 MPEG4-GENERIC/16000/1\n"
        "a=fmtp:98 streamtype=5;profile-level-id=2;mode=AAC-hbr;config=140856e500;sizelength=13;"
        "indexlength=3;indexdeltalength=3\n",
        4000);
    Send(
        "audiotestsrc is-live=true num-buffers=20 samplesperbuffer=1024 ! audio/x-raw,rate=16000,channels=1 "
        "! avenc_aac "
        "! rtpmp4gpay pt=98 seqnum-offset=4000");
    size_t units = WaitForFrames(20);
    EXPECT_GE(units, 20u);
    Bytes adts;
    for (auto& r : recorder.Frames()) {
        size_t total = r.data.size() + 7;
        Bytes header = {0xFF,
                        0xF1,
                        static_cast<uint8_t>((1 << 6) | (8 << 2)),
                        static_cast<uint8_t>((1 << 6) | (total >> 11)),
                        static_cast<uint8_t>(total >> 3),
                        static_cast<uint8_t>(((total & 7) << 5) | 0x1F),
                        0xFC};
        adts.insert(adts.end(), header.begin(), header.end());
        adts.insert(adts.end(), r.data.begin(), r.data.end());
    }
    std::string path = dir.File("live.aac");
    WriteBytes(path, adts);
    EXPECT_EQ(DecodeErrors(path), "");
    std::string output;
    RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "a:0", "-show_entries",
             "stream=nb_read_frames", "-of", "default=nw=1:nk=1", path},
            output);
    EXPECT_EQ(std::atoi(output.c_str()), static_cast<int>(units));
}

TEST_F(KestrowRtpUdp, PcmuFromMulawenc) {
    Open("m=audio 0 RTP/AVP 0\n", 5000);
    Send(
        "audiotestsrc is-live=true num-buffers=25 samplesperbuffer=160 ! audio/x-raw,rate=8000,channels=1 ! "
        "mulawenc "
        "! rtppcmupay seqnum-offset=5000 min-ptime=20000000 max-ptime=20000000");
    WaitUntil(
        [&] {
            size_t bytes = 0;
            for (auto& r : recorder.Frames())
                bytes += r.data.size();
            return bytes >= 25 * 160;
        },
        3s);
    std::string path = WriteFrames("live.ul");
    EXPECT_EQ(testsupport::ReadFile(path).size(), 25u * 160);
    EXPECT_EQ(DecodeErrors(path, {"-f", "mulaw", "-ar", "8000", "-ac", "1"}), "");
}

TEST_F(KestrowRtpUdp, QueuedDatagramsAndLongBurstsArriveInOrder) {
    // Datagrams are read in batches: those queued before the receive starts,
    // and bursts of many batches, arrive whole and in order, with empty and
    // foreign datagrams dropped among them.
    OpenAudioFromServer(false);
    uint16_t sequence = 1;
    auto burst = [&](int count) {
        for (int i = 0; i < count; ++i, ++sequence) {
            SendRtp(server.Fd(), sequence, {static_cast<uint8_t>(sequence)});
            if (i % 7 == 3) SendTo(server.Fd(), "", 0);
            if (i % 5 == 1) SendRtp(stranger.Fd(), sequence, {'x'});
        }
    };
    auto expectInOrder = [&](size_t count) {
        ASSERT_TRUE(WaitUntil([&] { return recorder.Frames().size() >= count; }, 5s))
            << recorder.Frames().size() << " of " << count;
        const auto frames = recorder.Frames();
        ASSERT_EQ(frames.size(), count);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(frames[i].data, Bytes{static_cast<uint8_t>(i + 1)}) << i;
    };
    // Many batches queued before the receive starts, their readiness already
    // seen by the worker while nothing waited for it.
    burst(100);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(rtp->PostReceive(), 0);
    expectInOrder(100);
    burst(70);
    expectInOrder(170);
    EXPECT_EQ(owner->removed.load(), 0);
}

TEST_F(KestrowRtpUdp, PiecesOfAPictureComingApartArriveWholeAndAWaitForThemEndsWithTheSocket) {
    // Every packet 3 ms after the one before, so the rest of a picture is not
    // in when the receiver looks again: each picture still arrives whole.
    const auto packets = ReadPackets("h264_aud.rtp");
    Open(ReadText("h264_aud.sdp"), SequenceOf(packets.front()));
    platform::net::Socket sender(BoundUdp(serverPort));
    for (const Bytes& packet : packets) {
        SendTo(sender.Fd(), packet.data(), packet.size());
        std::this_thread::sleep_for(3ms);
    }
    ASSERT_TRUE(WaitUntil([&] { return recorder.Frames().size() >= 12; }, testsupport::kWorkEnds))
        << recorder.Frames().size();
    std::vector<int> types;
    for (const Record& r : recorder.Frames())
        types.push_back(r.frame.frameType);
    EXPECT_EQ(types, (std::vector<int>{12, 15, 15, 15, 15, 15, 12, 15, 15, 15, 15, 15}));
    EXPECT_EQ(DecodeErrors(WriteFrames("apart.h264")), "");

    // Closed while it waits for the rest of a picture, the socket is closed:
    // its port is free again.
    auto portFree = [](uint16_t taken) {
        platform::net::Socket probe(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        sockaddr_in in = Loopback(taken);
        return bind(probe.Fd(), reinterpret_cast<sockaddr*>(&in), sizeof in) == 0;
    };
    // A fresh receiver each round, as a session makes one per set-up.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto channel = std::make_shared<Live5::RTSP::CRTP>(0, &service, owner.get(), &recorder);
        ASSERT_EQ(channel->AttachDatagramSocket(BoundUdp(port), 8192), 0);
        ASSERT_EQ(channel->PostReceive(), 0);
        SendTo(sender.Fd(), packets[0].data(),
               packets[0].size());  // a delimiter: more of its picture follows
        std::this_thread::sleep_for(std::chrono::microseconds(200 + 50 * round));
        channel->Close();
        EXPECT_TRUE(portFree(port));
    }
}

TEST_F(KestrowRtpUdp, OnlyTheServersDatagramsAreTaken) {
    OpenAudioFromServer();
    SendRtp(stranger.Fd(), 1, {'x'});
    SendTo(server.Fd(), "", 0);  // empty: ignored
    SendRtp(server.Fd(), 2, {'s'});
    ASSERT_TRUE(WaitUntil([&] { return recorder.Frames().size() == 1; }, 3s));
    EXPECT_EQ(recorder.Frames()[0].data, Bytes{'s'});
    EXPECT_EQ(owner->removed.load(), 0);

    // The same port on another address family is another sender.
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    v6.sin6_port = htons(serverPort);
    rtp->SetDatagramSource(reinterpret_cast<sockaddr*>(&v6), sizeof v6);
    SendRtp(server.Fd(), 3, {'t'});
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(recorder.Frames().size(), 1u);

    // A packet of another RTP version from the server ends the sub-channel and the session.
    sockaddr_in source = Loopback(serverPort);
    rtp->SetDatagramSource(reinterpret_cast<sockaddr*>(&source), sizeof source);
    Bytes old = {0x40, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 7, 'v'};
    SendTo(server.Fd(), old.data(), old.size());
    ASSERT_TRUE(WaitUntil([&] { return owner->removed.load() == 1 && owner->detached.load() == 1; }, 3s));
}

}  // namespace rtp_media_test
