/*
 * Checks how CRTP turns RTP packets into media records without any socket: packets go straight
 * into OnReceive and the results are read back on the same thread. A media test first fills the
 * owner's SDP through Describe, since payload types are looked up there, may then set the expected
 * sequence number, and feeds recorded or hand-built packets before it inspects the Recorder. Video
 * results are compared by frame type and decoded by ffmpeg, while lost, damaged and foreign
 * packets are judged by what is left out. Two tests wait on the wall clock because rates are
 * published per second. The last test compares built packets byte by byte.
 */
#include "streaming/kestrow/rtp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "tests/streaming/rtp_support.h"

namespace rtp_test {

using namespace rtptest;
using Live5::RTSP::CRTP;

const Bytes kStartCode = {0, 0, 0, 1};

class KestrowRtp : public ::testing::Test {
protected:
    // Has to run before the first packet: the receiver finds a packet's media through the owner's
    // sdp.
    void Describe(const std::string& sdp) {
        owner->sdp.baseUrl = "rtsp://127.0.0.1/s";
        Live5::RTSP::ParseSdp(sdp.c_str(), owner->sdp);
    }
    // Presets the sequence as the RTSP client does from RTP-Info.
    void FollowFrom(const std::vector<Bytes>& packets) {
        // The field holds the number before the one awaited, so a first packet 65530 stores 65529,
        // and a first packet 0 wraps to 65535 through the cast.
        rtp->m_expectedSequence = static_cast<uint16_t>(SequenceOf(packets.front()) - 1);
    }
    std::vector<int> FrameTypes() {
        std::vector<int> types;
        for (auto& r : recorder.Frames())
            types.push_back(r.frame.frameType);
        return types;
    }
    // Joins the frames in order of delivery, parameter set records included and descriptions left
    // out, which gives ffmpeg one elementary stream.
    Bytes Concatenated() {
        Bytes all;
        for (auto& r : recorder.Frames())
            all.insert(all.end(), r.data.begin(), r.data.end());
        return all;
    }

    Live5::CIOService service;  // never started: the receiver is fed directly
    Recorder recorder;
    // The owner takes the service, and the receiver takes service, owner and recorder, so this
    // order of declaration builds each before its user and destroys it after.
    std::shared_ptr<Owner> owner = std::make_shared<Owner>(&service);
    std::shared_ptr<CRTP> rtp = std::make_shared<CRTP>(0, &service, owner.get(), &recorder);
    testsupport::TempDir dir;
};

// With the default time stamp every packet carries 0, so only the marker separates pictures. Tests
// about time stamps must pass their own.
Bytes Packet(uint8_t pt, uint16_t seq, bool marker, const Bytes& payload, uint32_t ssrc = 0x1234,
             uint32_t timestamp = 0) {
    Live5::RTSP::RtpPacketSpec spec;
    spec.payloadType = pt;
    spec.sequence = seq;
    spec.marker = marker ? 1 : 0;
    spec.ssrc = ssrc;
    spec.timestamp = timestamp;
    spec.payload = payload.data();
    spec.payloadLength = static_cast<uint16_t>(payload.size());
    return Live5::RTSP::BuildRtpPacket(spec);
}

// ---- H.264

TEST_F(KestrowRtp, H264WithDelimitersDecodesFrameForFrame) {
    Describe(ReadText("h264_aud.sdp"));
    auto packets = ReadPackets("h264_aud.rtp");
    FollowFrom(packets);
    Feed(*rtp, packets);

    auto records = recorder.Records();
    ASSERT_FALSE(records.empty());
    // The in-band SPS gives the size before the first frame; its config is the SDP's.
    EXPECT_EQ(records[0].subKind, 2);
    EXPECT_EQ(records[0].description.mediaType, 0);
    EXPECT_EQ(records[0].description.codec, 2);
    EXPECT_EQ(records[0].description.firstValue, 176);
    EXPECT_EQ(records[0].description.secondValue, 144);
    // Two 4-byte start codes, one before a 28-byte SPS and one before a 4-byte PPS: 40 bytes in
    // all.
    EXPECT_EQ(records[0].config.size(), 4u + 28 + 4 + 4);

    // Access units led by a delimiter: primary_pic_type 0 marks the key frames,
    // the others take the type of their first slice (x264's P slices are type 5).
    EXPECT_EQ(FrameTypes(), (std::vector<int>{12, 15, 15, 15, 15, 15, 12, 15, 15, 15, 15, 15}));
    for (auto& r : recorder.Frames()) {
        ASSERT_GE(r.data.size(), 6u);
        // 0x09 is NAL unit type 9, the access unit delimiter, so the delimiter stays in the
        // delivered frame behind its start code.
        EXPECT_EQ(Bytes(r.data.begin(), r.data.begin() + 5), (Bytes{0, 0, 0, 1, 0x09}));
        EXPECT_EQ(r.frame.codec, 2);
        EXPECT_EQ(r.frame.width, 176);
        EXPECT_EQ(r.frame.height, 144);
    }
    // The owner is told of a frame time once per delivered picture, not once per packet.
    EXPECT_EQ(owner->frameMarks.load(), 12);

    std::string path = dir.File("aud.h264");
    WriteBytes(path, Concatenated());
    EXPECT_EQ(DecodeErrors(path), "");
    VideoProbe probe = ProbeVideo(path);
    EXPECT_EQ(probe.frames, 12);
    EXPECT_EQ(probe.width, 176);
    EXPECT_EQ(probe.height, 144);
}

TEST_F(KestrowRtp, H264StapAParameterSetsComeFromTheSdpFirst) {
    Describe(ReadText("h264_stap.sdp"));
    auto packets = ReadPackets("h264_stap.rtp");
    FollowFrom(packets);  // 65530 .. 65535, 0 .. : the wrap is no gap
    Feed(*rtp, packets);

    auto records = recorder.Records();
    ASSERT_GE(records.size(), 4u);
    // An SPS inside a STAP-A is not parsed: the size and the parameter records
    // come from sprop-parameter-sets before the first frame.
    EXPECT_EQ(records[0].subKind, 2);
    // H.264 codes whole 16-pixel macroblocks, so this picture is coded as 208 by 112. The size
    // comes out as 200 by 100 only when the cropping in the SPS is applied.
    EXPECT_EQ(records[0].description.firstValue, 200);
    EXPECT_EQ(records[0].description.secondValue, 100);
    const auto* sdpMedia = Live5::RTSP::MediaAt(owner->sdp, 0);
    EXPECT_EQ(records[1].frame.frameType, 3);
    EXPECT_EQ(std::string(records[1].data.begin(), records[1].data.end()), sdpMedia->config[1]);
    EXPECT_EQ(records[2].frame.frameType, 4);
    EXPECT_EQ(std::string(records[2].data.begin(), records[2].data.end()), sdpMedia->config[2]);

    // STAP-A with SPS and PPS then FU-A of an IDR slice (header 0x65): a key frame.
    auto frames = recorder.Frames();
    // Two parameter set records come before the eight pictures, so index 2 is the first picture.
    ASSERT_EQ(frames.size(), 2u + 8u);
    const Record& key = frames[2];
    EXPECT_EQ(key.frame.frameType, 12);
    const Bytes& d = key.data;
    ASSERT_GT(d.size(), 60u);
    EXPECT_EQ(Bytes(d.begin(), d.begin() + 5), (Bytes{0, 0, 0, 1, 0x67}));
    // This search finds the code at offset 0. Each later one starts four bytes further on and so
    // reaches the next unit; emulation prevention keeps the pattern 0 0 0 1 from turning up inside
    // a unit.
    auto idr = std::search(d.begin(), d.end(), kStartCode.begin(), kStartCode.end());
    idr = std::search(idr + 4, d.end(), kStartCode.begin(), kStartCode.end());  // PPS
    ASSERT_NE(idr, d.end());
    EXPECT_EQ(idr[4], 0x68);
    idr = std::search(idr + 4, d.end(), kStartCode.begin(), kStartCode.end());
    ASSERT_NE(idr, d.end());
    EXPECT_EQ(idr[4], 0x65);

    std::vector<int> types = FrameTypes();
    // x264's P slices have slice_type 5 (all slices of the picture alike): 15.
    EXPECT_EQ(types, (std::vector<int>{3, 4, 12, 15, 15, 15, 12, 15, 15, 15}));
    std::string path = dir.File("stap.h264");
    WriteBytes(path, Concatenated());
    EXPECT_EQ(DecodeErrors(path), "");
    VideoProbe probe = ProbeVideo(path);
    EXPECT_EQ(probe.frames, 8);
    EXPECT_EQ(probe.width, 200);
    EXPECT_EQ(probe.height, 100);
}

TEST_F(KestrowRtp, H264IdrLedUnitsGetTheParameterSetsAgain) {
    Describe(ReadText("h264_stap.sdp"));
    // IDR-led access units with no in-band parameter sets (single NAL packets).
    Bytes idr = {0x65, 0x88, 0x84, 0x00, 0x10};
    // After the type 1 header, 0x9A is 1 00110 1 0 in bits: first macroblock 0, then slice type 5
    // (two leading zeros give 3, plus the bits 10). That is why this unit is reported as 15.
    Bytes p = {0x41, 0x9a, 0x00, 0x10};
    Feed(*rtp, {Packet(96, 1, true, idr), Packet(96, 2, true, p), Packet(96, 3, true, idr)});
    // Before the first frame: once because no SPS was parsed, once more because
    // it begins with an IDR slice and the last record was not a PPS.
    EXPECT_EQ(FrameTypes(), (std::vector<int>{3, 4, 3, 4, 12, 15, 3, 4, 12}));
}

TEST_F(KestrowRtp, H264GapSuspendsDeliveryUntilTheNextKeyFrame) {
    Describe(ReadText("h264_aud.sdp"));
    auto packets = ReadPackets("h264_aud.rtp");
    FollowFrom(packets);
    // Lose the last packet of the second access unit (sequence 109, with its marker).
    std::vector<Bytes> lossy;
    // Packet 110 then arrives where 109 was awaited, which is how the receiver learns of the loss.
    for (auto& p : packets)
        if (SequenceOf(p) != 109) lossy.push_back(p);
    Feed(*rtp, lossy);
    // The first frame, then nothing until the key frame of the second GOP.
    EXPECT_EQ(FrameTypes(), (std::vector<int>{12, 12, 15, 15, 15, 15, 15}));
    std::string path = dir.File("gap.h264");
    WriteBytes(path, Concatenated());
    // The P pictures after the loss would refer to a picture that never came whole. Leaving them
    // out until the key frame is what keeps ffmpeg silent here.
    EXPECT_EQ(DecodeErrors(path), "");
}

TEST_F(KestrowRtp, H264StreamJoinedMidwayWaitsForAnEntryPoint) {
    Describe(ReadText("h264_aud.sdp"));
    auto packets = ReadPackets("h264_aud.rtp");
    // No preset, and the first packets are those of a P frame.
    std::vector<Bytes> tail(packets.begin() + 10, packets.end());
    Feed(*rtp, tail);
    auto types = FrameTypes();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), 12);
    // The tail still holds P pictures of the first group, but only the six pictures of the second
    // group come out.
    EXPECT_EQ(types.size(), 6u);
}

TEST_F(KestrowRtp, H264VideoAheadOfTheAnswerToPlayStartsTheSequence) {
    // A unicast session's receiver may handle video before the session has
    // handled the answer to PLAY: the first packet then starts the sequence,
    // and the preset that follows is left out, so no picture counts as lost.
    Describe(ReadText("h264_aud.sdp"));
    auto packets = ReadPackets("h264_aud.rtp");
    std::vector<Bytes> tail(packets.begin() + 10, packets.end());  // from a P frame on
    // The reference has a recorder of its own and gets the preset before any packet, which gives
    // the result that the late preset has to match.
    Recorder whole;
    CRTP reference(0, &service, owner.get(), &whole);
    // PresetSequence is given the first packet's own number, unlike m_expectedSequence, into which
    // FollowFrom puts the number before it.
    reference.PresetSequence(SequenceOf(tail.front()));
    Feed(reference, tail);
    // The same tail without a preset gives 6 frames in the test above. More than 6 shows that the
    // reference also delivers the P pictures ahead of the key frame, so the comparison below can
    // notice their loss.
    ASSERT_GT(whole.Frames().size(), 6u);

    // Announces that a preset will come, and must precede the first packet: the receiver may then
    // start from that packet instead of waiting for an entry point.
    rtp->ExpectSequencePreset();
    const size_t half = tail.size() / 2;
    Feed(*rtp, std::vector<Bytes>(tail.begin(), tail.begin() + static_cast<long>(half)));
    // By now this number lies half the tail back. Applied as it stands, it would make the next
    // packet look like a gap and stop delivery until a key frame.
    rtp->PresetSequence(SequenceOf(tail.front()));
    Feed(*rtp, std::vector<Bytes>(tail.begin() + static_cast<long>(half), tail.end()));
    std::vector<int> expected;
    for (auto& r : whole.Frames())
        expected.push_back(r.frame.frameType);
    EXPECT_EQ(FrameTypes(), expected);
}

// ---- MPEG-4 part 2

TEST_F(KestrowRtp, Mpeg4FramesCarryTheirVopTypesAndDecode) {
    Describe(ReadText("mpeg4.sdp"));
    auto packets = ReadPackets("mpeg4.rtp");
    FollowFrom(packets);
    Feed(*rtp, packets);
    auto records = recorder.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].subKind, 2);
    EXPECT_EQ(records[0].description.codec, 1);
    EXPECT_EQ(records[0].description.firstValue, 176);
    EXPECT_EQ(records[0].description.secondValue, 144);
    EXPECT_EQ(FrameTypes(), (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));
    std::string path = dir.File("video.m4v");
    WriteBytes(path, Concatenated());
    EXPECT_EQ(DecodeErrors(path, {"-f", "m4v"}), "");
    VideoProbe probe = ProbeVideo(path, {"-f", "m4v"});
    EXPECT_EQ(probe.frames, 12);
    EXPECT_EQ(probe.width, 176);
}

TEST_F(KestrowRtp, Mpeg4GapDropsUntilAFrameWithItsConfiguration) {
    Describe(ReadText("mpeg4.sdp"));
    auto packets = ReadPackets("mpeg4.rtp");
    FollowFrom(packets);
    std::vector<Bytes> lossy;
    for (size_t i = 0; i < packets.size(); ++i)
        if (i != 4) lossy.push_back(packets[i]);  // a P frame of the first GOP
    Feed(*rtp, lossy);
    // Three pictures of the first group come out, then the whole second group: 3 + 6 = 9. The
    // damaged P picture takes the rest of its group with it.
    EXPECT_EQ(FrameTypes(), (std::vector<int>{0, 1, 1, 0, 1, 1, 1, 1, 1}));
}

// ---- RTP/JPEG

struct JpegCase {
    const char* fixture;
    // Bytes from the start of image up to the scan data. The fixture with restart intervals has 6
    // more, the size of its DRI segment: 623 + 6 = 629.
    size_t headerLength;
    // Horizontal and vertical factors of the first component, four bits each: 0x22 is 4:2:0 and
    // 0x21 is 4:2:2.
    uint8_t sampling;
};

class KestrowRtpJpeg : public KestrowRtp, public ::testing::WithParamInterface<JpegCase> {};

TEST_P(KestrowRtpJpeg, FramesAreWholeJfifPicturesADecoderAccepts) {
    const JpegCase& c = GetParam();
    Describe(ReadText("jpeg.sdp"));
    auto packets = ReadPackets(c.fixture);
    FollowFrom(packets);
    Feed(*rtp, packets);
    auto records = recorder.Records();
    // One description and three frames.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].subKind, 2);
    EXPECT_EQ(records[0].description.firstValue, 160);
    EXPECT_EQ(records[0].description.secondValue, 120);
    auto frames = recorder.Frames();
    for (size_t i = 0; i < frames.size(); ++i) {
        const Bytes& d = frames[i].data;
        ASSERT_GT(d.size(), c.headerLength + 2);
        EXPECT_EQ(d[0], 0xFF);
        EXPECT_EQ(d[1], 0xD8);
        // The frame header starts at 158, after 2 bytes of SOI, 18 of APP0 and two table segments
        // of 69 each. The sampling byte of its first component lies 11 further on, at 169.
        EXPECT_EQ(d[169], c.sampling);
        // The scan data begin right after the rebuilt header's SOS.
        EXPECT_EQ(d[c.headerLength - 14], 0xFF);
        // An SOS for three components takes 14 bytes, the marker and a 12-byte segment, so it
        // begins at 609 in a header of 623 bytes and at 615 in one of 629.
        EXPECT_EQ(d[c.headerLength - 13], 0xDA);
        EXPECT_EQ(d[d.size() - 2], 0xFF);
        EXPECT_EQ(d[d.size() - 1], 0xD9);
        EXPECT_FALSE(d[d.size() - 4] == 0xFF && d[d.size() - 3] == 0xD9) << "end of image written twice";
    }
    std::string path = dir.File("frames.mjpeg");
    WriteBytes(path, Concatenated());
    EXPECT_EQ(DecodeErrors(path, {"-f", "mjpeg"}), "") << c.fixture;
    VideoProbe probe = ProbeVideo(path, {"-f", "mjpeg"});
    EXPECT_EQ(probe.frames, 3);
    EXPECT_EQ(probe.width, 160);
    EXPECT_EQ(probe.height, 120);
}

INSTANTIATE_TEST_SUITE_P(Types, KestrowRtpJpeg,
                         ::testing::Values(JpegCase{"jpeg420.rtp", 623, 0x22},
                                           JpegCase{"jpeg422.rtp", 623, 0x21},
                                           JpegCase{"jpeg_dri.rtp", 629, 0x22}),
                         [](const ::testing::TestParamInfo<JpegCase>& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // extension with its dot is cut off: jpeg_dri.rtp becomes jpeg_dri.
                             std::string name = info.param.fixture;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(KestrowRtp, JpegWithRestartIntervalDecodesToTheOriginalPicture) {
    Describe(ReadText("jpeg.sdp"));
    auto packets = ReadPackets("jpeg_dri.rtp");
    FollowFrom(packets);
    Feed(*rtp, packets);
    auto frames = recorder.Frames();
    ASSERT_EQ(frames.size(), 3u);
    const Bytes& d = frames[0].data;
    // The DRI segment sits just before the SOS. Its value 0x000A is 10 MCUs, one row of a picture
    // 160 pixels wide with MCUs of 16.
    EXPECT_EQ(Bytes(d.begin() + 609, d.begin() + 615), (Bytes{0xFF, 0xDD, 0x00, 0x04, 0x00, 0x0A}));
    std::string rebuilt = dir.File("rebuilt.jpg");
    WriteBytes(rebuilt, d);
    std::string ours, original;
    // The md5 output hashes the decoded picture and not the file, so the rebuilt header may differ
    // from the original's as long as the pixels agree.
    ASSERT_EQ(RunTool({"ffmpeg", "-nostdin", "-v", "error", "-i", rebuilt, "-f", "md5", "-"}, ours), 0);
    ASSERT_EQ(RunTool({"ffmpeg", "-nostdin", "-v", "error", "-i", FixturePath("jpeg_dri_first.jpg"), "-f",
                       "md5", "-"},
                      original),
              0);
    EXPECT_EQ(ours, original);
}

TEST_F(KestrowRtp, JpegMalformedFirstPacketsDropTheFrame) {
    Describe(ReadText("jpeg.sdp"));
    auto packets = ReadPackets("jpeg420.rtp");
    ASSERT_EQ(packets.size(), 3u);  // one packet per frame
    // Changes a copy, because packets[0] is needed intact as the last packet of the feed. In the
    // offsets, 12 is the RTP header; the 8-byte JPEG header follows it, with the type at 4 and Q
    // at 5, then 4 bytes of table header whose last two are the length.
    auto withPayload = [&](size_t i, auto change) {
        Bytes p = packets[i];
        change(p);
        return p;
    };
    std::vector<Bytes> feed = {
        withPayload(0,
                    [](Bytes& p) { p[12 + 5] = 255, p[12 + 10] = 0, p[12 + 11] = 0; }),  // Q 255, no tables
        withPayload(1, [](Bytes& p) { p[12 + 4] = 200; }),                               // dynamic type
        withPayload(2, [](Bytes& p) { p.resize(12 + 8 + 4 + 60); }),                     // tables cut short
        packets[0],
    };
    FollowFrom(feed);
    // The first and the last packet are both made from packets[0] and share its number.
    // Renumbering in a row keeps the good one from looking late, so that the frames are dropped
    // for their content alone. The base does not move, since feed[0] is given its own number
    // again.
    for (size_t i = 0; i < feed.size(); ++i) {
        Bytes& p = feed[i];
        p[2] = static_cast<uint8_t>((SequenceOf(feed[0]) + i) >> 8);
        p[3] = static_cast<uint8_t>(SequenceOf(feed[0]) + i);
    }
    Feed(*rtp, feed);
    auto frames = recorder.Frames();
    // Only the untouched fourth packet comes out, so a bad picture does not hold up the one after
    // it.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(DecodeErrors([&] {
                  std::string path = dir.File("good.jpg");
                  WriteBytes(path, frames[0].data);
                  return path;
              }()),
              "");
}

TEST_F(KestrowRtp, JpegWithComputedTablesDecodes) {
    Describe(ReadText("jpeg.sdp"));
    auto packets = ReadPackets("jpeg420.rtp");
    // Q 50 without in-band tables: the receiver computes them.
    Bytes p(packets[0].begin(), packets[0].begin() + 12 + 8);
    p[12 + 5] = 50;
    // Skips the 4-byte table header and the 128 bytes of tables, and joins the scan data directly
    // to the 8-byte JPEG header.
    p.insert(p.end(), packets[0].begin() + 12 + 8 + 4 + 128, packets[0].end());
    FollowFrom({p});
    Feed(*rtp, {p});
    auto frames = recorder.Frames();
    ASSERT_EQ(frames.size(), 1u);
    const Bytes& d = frames[0].data;
    // Q 50 scales the base tables by 200 - 2 * 50 = 100 percent. The first luma entry is at 25,
    // and the first chroma entry 69 bytes later, at 94.
    EXPECT_EQ(d[25], 16);  // Q 50: the base tables themselves
    EXPECT_EQ(d[94], 17);
    std::string path = dir.File("q50.jpg");
    WriteBytes(path, d);
    // Quantisation tables scale the coefficients but play no part in the entropy decoding, so no
    // error is due even if the encoder used other tables.
    EXPECT_EQ(DecodeErrors(path), "");
}

// ---- audio

TEST_F(KestrowRtp, AacDeliversAccessUnitsWithTheirConfiguration) {
    Describe(ReadText("aac.sdp"));
    auto packets = ReadPackets("aac.rtp");
    Feed(*rtp, packets);
    auto records = recorder.Records();
    // One description, then one access unit for each packet.
    ASSERT_EQ(records.size(), 1u + packets.size());
    EXPECT_EQ(records[0].subKind, 2);
    EXPECT_EQ(records[0].description.mediaType, 1);
    EXPECT_EQ(records[0].description.codec, 7);
    EXPECT_EQ(records[0].description.firstValue, 16000);
    EXPECT_EQ(records[0].description.secondValue, 32000);
    EXPECT_EQ(records[0].config, (Bytes{0x14, 0x08, 0x56, 0xE5, 0x00}));

    // Each unit behind an ADTS header (object type 2, 16 kHz, mono) must decode.
    Bytes adts;
    for (auto& r : recorder.Frames()) {
        EXPECT_EQ(r.frame.codec, 7);
        EXPECT_EQ(r.frame.rateValue, 16000);
        EXPECT_EQ(r.frame.bitValue, 32000);
        EXPECT_EQ(r.config.size(), 5u);
        // The ADTS length counts its own 7 bytes and spreads 13 bits over three bytes. A total of
        // 300 gives 0 in the top two bits, then 300 >> 3 = 37, then the low bits 4 in the top of
        // the next byte, 0x9F.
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
    std::string path = dir.File("audio.aac");
    WriteBytes(path, adts);
    EXPECT_EQ(DecodeErrors(path), "");
}

TEST_F(KestrowRtp, AacPacketWithTwoUnitsDeliversBoth) {
    Describe(ReadText("aac.sdp"));
    // Two 16-bit AU headers (13-bit size, 3-bit index): sizes 3 and 2.
    Bytes payload = {0x00, 0x20, 0x00, 0x18, 0x00, 0x10, 'a', 'b', 'c', 'd', 'e'};
    // The first two bytes announce 16 bits of headers, which is one header; 0x0100 >> 3 gives the
    // size 32. Feed still expects 0 for this packet: it is dropped and not treated as a failure.
    Bytes broken = {0x00, 0x10, 0x01, 0x00, 'x'};  // announces 32 bytes, carries 1
    Feed(*rtp, {Packet(98, 1, true, payload), Packet(98, 2, true, broken)});
    auto frames = recorder.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].data, (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(frames[1].data, (Bytes{'d', 'e'}));
}

TEST_F(KestrowRtp, PcmuPacketsAreDeliveredAsTheyAreAndTheSsrcIsAdopted) {
    Describe(ReadText("pcmu.sdp"));
    auto packets = ReadPackets("pcmu.rtp");
    std::vector<Bytes> feed(packets.begin(), packets.begin() + 3);
    Bytes stranger = packets[3];
    stranger[11] ^= 0xFF;  // another SSRC
    feed.push_back(stranger);
    feed.push_back(packets[4]);
    Feed(*rtp, feed);
    auto records = recorder.Records();
    // The description and four frames out of five packets: the one with the changed SSRC is
    // missing.
    ASSERT_EQ(records.size(), 1u + 4u);
    EXPECT_EQ(records[0].subKind, 2);
    EXPECT_EQ(records[0].description.codec, 4);
    EXPECT_EQ(records[0].description.firstValue, 8000);
    EXPECT_EQ(records[0].description.secondValue, 8000);
    Bytes pcm;
    for (auto& r : recorder.Frames()) {
        // 160 samples of one byte are 20 ms at 8000 Hz.
        EXPECT_EQ(r.data.size(), 160u);
        EXPECT_EQ(r.frame.codec, 4);
        pcm.insert(pcm.end(), r.data.begin(), r.data.end());
    }
    // The fourth frame is the fifth packet without its 12-byte header, which shows that it was the
    // stranger that was left out.
    EXPECT_EQ(Bytes(recorder.Frames()[3].data), Bytes(packets[4].begin() + 12, packets[4].end()));
    std::string path = dir.File("audio.ul");
    WriteBytes(path, pcm);
    EXPECT_EQ(DecodeErrors(path, {"-f", "mulaw", "-ar", "8000", "-ac", "1"}), "");
}

// ---- packet checks

TEST_F(KestrowRtp, MalformedPacketsAreDroppedAndOnlyAWrongVersionFails) {
    Describe(ReadText("pcmu.sdp"));
    // 12 bytes of header and 20 of payload. The cases below break this packet one field at a time.
    Bytes good = Packet(0, 1, true, Bytes(20, 0x55));
    struct Case {
        const char* what;
        Bytes packet;
        int result;
    };
    auto changed = [&](auto change) {
        Bytes p = good;
        change(p);
        return p;
    };
    // The limits follow from those 32 bytes: 15 CSRC entries need 60, padding of 40 exceeds the
    // payload of 20, and the extension length reads 0x1055 words. The last case has only 2 of the
    // 4 bytes of an extension header. A wrong version returns -1, the others 0.
    std::vector<Case> cases = {
        {"version 1", changed([](Bytes& p) { p[0] = 0x40; }), -1},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 11), 0},
        {"CSRC list beyond the end", changed([](Bytes& p) { p[0] |= 0x0F; }), 0},
        {"padding longer than the payload", changed([](Bytes& p) { p[0] |= 0x20, p.back() = 40; }), 0},
        {"padding of zero", changed([](Bytes& p) { p[0] |= 0x20, p.back() = 0; }), 0},
        {"extension beyond the end", changed([](Bytes& p) { p[0] |= 0x10, p[14] = 0x10; }), 0},
        {"extension header cut", Bytes({0x90, 0x00, 0, 1, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0xBE, 0xDE}), 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(rtp->OnReceive(c.packet.data(), static_cast<uint32_t>(c.packet.size()), 0), c.result)
            << c.what;
    // Not even a description may go out for a rejected packet.
    EXPECT_EQ(recorder.Count(), 0u);
    // The good packet has the same number as most of the rejected ones and still gets through, so
    // they have not used it up.
    EXPECT_EQ(rtp->OnReceive(good.data(), static_cast<uint32_t>(good.size()), 0), 0);
    EXPECT_EQ(recorder.Frames().size(), 1u);
}

TEST_F(KestrowRtp, ExtensionAndPaddingAreTakenOffThePayload) {
    Describe(ReadText("pcmu.sdp"));
    Bytes p = Packet(0, 1, false, {});
    p[0] |= 0x30;  // padding and extension
    // The extension header announces one 32-bit word, 1 2 3 4. The last byte counts the padding
    // including itself, 3 bytes, which leaves p c m of the 14.
    Bytes tail = {0xBE, 0xDE, 0x00, 0x01, 1, 2, 3, 4, 'p', 'c', 'm', 0, 0, 3};
    p.insert(p.end(), tail.begin(), tail.end());
    EXPECT_EQ(rtp->OnReceive(p.data(), static_cast<uint32_t>(p.size()), 0), 0);
    auto frames = recorder.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, (Bytes{'p', 'c', 'm'}));
    ASSERT_NE(frames[0].frame.extension, nullptr);
}

TEST_F(KestrowRtp, UnknownPayloadTypeChangesNothing) {
    Describe(ReadText("h264_stap.sdp"));
    // Number 900 would be a gap after 41, so an unchanged 41 shows that the packet was left out
    // before any sequence check.
    rtp->m_expectedSequence = 41;
    Bytes stranger = Packet(111, 900, true, {0x65, 1, 2});
    EXPECT_EQ(rtp->OnReceive(stranger.data(), static_cast<uint32_t>(stranger.size()), 0), 0);
    EXPECT_EQ(rtp->m_expectedSequence.load(), 41);
    EXPECT_EQ(rtp->m_videoSsrc.load(), 0u);
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST_F(KestrowRtp, VideoSsrcIsAdoptedUnlessTheTransportIsInterleaved) {
    Describe(ReadText("h264_stap.sdp"));
    Bytes idr = {0x65, 0x88, 0x84};
    auto keyFrames = [&] {
        size_t n = 0;
        for (auto& r : recorder.Frames())
            n += r.frame.frameType == 12;
        return n;
    };
    // All three are IDR slices, which need no earlier picture, so the SSRC alone decides what is
    // dropped: the second packet.
    Feed(*rtp, {Packet(96, 1, true, idr, 0xAAAA), Packet(96, 2, true, idr, 0xBBBB),
                Packet(96, 3, true, idr, 0xAAAA)});
    EXPECT_EQ(rtp->m_videoSsrc.load(), 0xAAAAu);
    EXPECT_EQ(keyFrames(), 2u);
    recorder.Clear();

    // Needs a fresh receiver, as the first one has already adopted 0xAAAA. It writes to the same
    // recorder, which is why that was cleared.
    auto interleaved = std::make_shared<CRTP>(0, &service, owner.get(), &recorder);
    interleaved->m_checkSsrc = 0;
    Feed(*interleaved, {Packet(96, 1, true, idr, 0xAAAA), Packet(96, 2, true, idr, 0xBBBB)});
    EXPECT_EQ(keyFrames(), 2u);
    EXPECT_EQ(interleaved->m_videoSsrc.load(), 0u);
}

TEST_F(KestrowRtp, FrameWithoutMarkerIsCappedDroppedAndResynchronised) {
    Describe(ReadText("h264_stap.sdp"));
    rtp->m_expectedSequence = 0;
    uint16_t seq = 1;
    Bytes idr = {0x65, 0x88, 0x84};
    // One delivered key frame puts the receiver in step, so that what is missing later is due to
    // the size limit and not to a wait for an entry point.
    Feed(*rtp, {Packet(96, seq++, true, idr)});
    recorder.Clear();
    // FU-A fragments of one slice that never ends: more than the limit.
    Bytes fragment(1400, 0x42);
    // 0x7C is a header of type 28, FU-A. The second byte 0x85 has the start bit and type 5; 0x05
    // is the same slice without start or end, hence the copy of the start fragment before the
    // change.
    fragment[0] = 0x7C;
    fragment[1] = 0x85;
    Bytes start = fragment;
    fragment[1] = 0x05;
    Bytes p = Packet(96, seq++, false, start);
    ASSERT_EQ(rtp->OnReceive(p.data(), static_cast<uint32_t>(p.size()), 0), 0);
    // Each fragment adds its payload without the two FU bytes.
    for (uint32_t held = 1398 + 5; held <= CRTP::kMaxFrameBytes + 1398; held += 1398) {
        // held is the size before this fragment. It starts at 1403: a 4-byte start code, the
        // rebuilt NAL header and 1398 bytes of payload. The loop stops only beyond the limit plus
        // 1398, so at least one fragment arrives after the limit has been passed.
        p = Packet(96, seq++, false, fragment);
        ASSERT_EQ(rtp->OnReceive(p.data(), static_cast<uint32_t>(p.size()), 0), 0);
    }
    // The rest of that unit and a P frame are not delivered; the next IDR is.
    Feed(*rtp, {Packet(96, seq++, true, fragment), Packet(96, seq++, true, {0x41, 0x9a, 0x10}),
                Packet(96, seq++, true, idr)});
    EXPECT_EQ(FrameTypes(), (std::vector<int>{3, 4, 12}));
    // The small size shows that nothing of the oversized picture was carried into the next one.
    EXPECT_LT(recorder.Frames().back().data.size(), 100u);
}

TEST_F(KestrowRtp, H264PictureWhoseMarkerNeverCameEndsAtTheNextTimeStamp) {
    Describe(ReadText("h264_stap.sdp"));
    rtp->m_expectedSequence = 0;
    // Two slices of an IDR picture without a marker, then a P picture (two
    // slices, marked) at the next time stamp.
    const Bytes idr0 = {0x65, 0x88, 0x84}, idr1 = {0x65, 0x40, 0x84};
    // In both pictures the second slice begins with 0x40, bits 010, which is first macroblock 1:
    // it continues its picture. 0x88 and 0x9A begin with a set bit, macroblock 0.
    const Bytes p0 = {0x41, 0x9a, 0x10}, p1 = {0x41, 0x40, 0x10};
    Feed(*rtp, {Packet(96, 1, false, idr0, 0x1234, 3000), Packet(96, 2, false, idr1, 0x1234, 3000),
                Packet(96, 3, false, p0, 0x1234, 6000), Packet(96, 4, true, p1, 0x1234, 6000)});
    // The SDP's parameter sets are delivered as records of type 3 and 4 and are left out here, so
    // that only pictures are counted.
    std::vector<Record> pictures;
    for (auto& r : recorder.Frames())
        if (r.frame.frameType != 3 && r.frame.frameType != 4) pictures.push_back(r);
    ASSERT_EQ(pictures.size(), 2u);
    const Bytes whole0 = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0, 0, 0, 1, 0x65, 0x40, 0x84};
    const Bytes whole1 = {0, 0, 0, 1, 0x41, 0x9a, 0x10, 0, 0, 0, 1, 0x41, 0x40, 0x10};
    EXPECT_EQ(pictures[0].data, whole0);
    // The first picture keeps its own time stamp, although it is the packet stamped 6000 that ends
    // it.
    EXPECT_EQ(pictures[0].frame.rtpTimestamp, 3000u);
    EXPECT_EQ(pictures[0].frame.frameType, 12);
    EXPECT_EQ(pictures[1].data, whole1);
    EXPECT_EQ(pictures[1].frame.rtpTimestamp, 6000u);
}

TEST_F(KestrowRtp, MetadataIsDeliveredPacketByPacket) {
    Describe("m=application 0 RTP/AVP 107\r\na=rtpmap:107 vnd.onvif.metadata/90000\r\n");
    Bytes xml = {'<', 'x', '/', '>'};
    // No marker and a jump from 5 to 9: neither holds metadata back.
    Feed(*rtp, {Packet(107, 5, false, xml), Packet(107, 9, false, xml)});
    auto frames = recorder.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].frame.codec, 10);
    EXPECT_EQ(frames[1].data, xml);
}

TEST_F(KestrowRtp, FailuresReachTheOwnerAndEndTheSession) {
    Live5::RTSP::CRTCP rtcp(0, &service, owner.get(), &recorder);
    // A sender report (type 200) is accepted and produces no record.
    Bytes report = {0x80, 200, 0, 6, 0, 0, 0, 1};
    EXPECT_EQ(rtcp.OnReceive(report.data(), static_cast<uint32_t>(report.size()), 0), 0);
    EXPECT_EQ(recorder.Count(), 0u);
    rtcp.OnError(6);
    EXPECT_EQ(owner->removed.load(), 1);
    // Set back so that the checks below count the RTP receiver's failures alone.
    owner->removed = 0;

    // A notification and an error both take the path through RemoveChannel, while OnClosed below
    // goes to DetachChannel.
    rtp->Notify(1, 0);
    EXPECT_EQ(owner->removed.load(), 1);
    rtp->OnError(6);
    EXPECT_EQ(owner->removed.load(), 2);
    rtp->OnClosed();
    EXPECT_EQ(owner->detached.load(), 1);
}

// Waits for the receiver's clock to turn to a new second and returns it
// (time() may lag the system clock by a tick).
std::time_t NextRateSecond() {
    const std::time_t start = std::time(nullptr);
    // Returning just after the turn leaves the caller nearly a whole second for its feed.
    while (std::time(nullptr) == start)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::time(nullptr);
}

TEST_F(KestrowRtp, RatesOfTheLastCompleteSecondReachTheSession) {
    Describe(ReadText("h264_aud.sdp"));
    auto packets = ReadPackets("h264_aud.rtp");
    FollowFrom(packets);
    // Finish a second, then deliver into the next one so the first is published.
    auto second = [] { return std::time(nullptr); };
    auto start = NextRateSecond();
    Feed(*rtp, std::vector<Bytes>(packets.begin(), packets.begin() + 13));  // three access units
    uint32_t bytes = 0;
    for (auto& r : recorder.Frames())
        bytes += static_cast<uint32_t>(r.data.size());
    // A feed spread over two seconds would have its frames split between two counts, so the
    // expected 3 would not hold.
    if (second() != start) GTEST_SKIP() << "the feed crossed a second";
    while (second() == start)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The next access unit arrives in the new second and makes the receiver publish the finished
    // one. It is not itself part of the 3.
    Feed(*rtp, std::vector<Bytes>(packets.begin() + 13, packets.begin() + 16));
    EXPECT_EQ(owner->videoFrames.load(), 3);
    EXPECT_EQ(rtp->videoFrames.load(), 3);
    EXPECT_EQ(static_cast<uint32_t>(owner->videoBytes.load()), bytes);
}

TEST_F(KestrowRtp, KeyFramesLedByParameterSetsCountInTheFrameRate) {
    // Eight pictures, the first and the fifth key frames whose unit begins
    // with SPS and PPS: all but the last are sent within one second.
    Describe(ReadText("h264_stap.sdp"));
    auto packets = ReadPackets("h264_stap.rtp");
    FollowFrom(packets);
    std::vector<size_t> unitEnds;
    // The marker is the top bit of the second header byte. Each entry is the index just past a
    // picture's last packet, so unitEnds[6] ends the seventh picture.
    for (size_t i = 0; i < packets.size(); ++i)
        if (packets[i].size() > 1 && (packets[i][1] & 0x80) != 0) unitEnds.push_back(i + 1);
    ASSERT_EQ(unitEnds.size(), 8u);
    const auto seven = static_cast<std::ptrdiff_t>(unitEnds[6]);
    const std::time_t start = NextRateSecond();
    Feed(*rtp, std::vector<Bytes>(packets.begin(), packets.begin() + seven));
    if (std::time(nullptr) != start) GTEST_SKIP() << "the feed crossed a second";
    const std::vector<int> types = FrameTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), 12), 2);  // key frames
    EXPECT_EQ(std::count(types.begin(), types.end(), 15), 5);
    NextRateSecond();
    Feed(*rtp, std::vector<Bytes>(packets.begin() + seven, packets.end()));
    // Two key frames and five P pictures. The separate SPS and PPS records, and the parameter sets
    // inside the key frames, add nothing to the count.
    EXPECT_EQ(rtp->videoFrames.load(), 7);
    EXPECT_EQ(owner->videoFrames.load(), 7);
}

// ---- packet builders

TEST(KestrowRtpBuild, PacketsAreLaidOutAsTheBackChannelSendsThem) {
    Bytes data = {1, 2, 3};
    EXPECT_EQ(Live5::RTSP::MakeRtpPacket(data.data(), 3, 0x0102, 0x03040506, 0x0708090A),
              (Bytes{0x80, 0x61, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3}));
    // 65524 bytes and the 12-byte header make 65536, one more than 16 bits can hold. The size has
    // to be refused before the data are read, as the null pointer shows.
    EXPECT_TRUE(Live5::RTSP::MakeRtpPacket(nullptr, 65524, 0, 0, 0).empty());
    Live5::RTSP::RtpPacketSpec spec;
    spec.interleaved = 1;
    spec.channel = 2;
    // Sets only the header bit, 0x90 instead of 0x80. No extension header is written, so the
    // payload follows the SSRC directly.
    spec.extension = 1;
    spec.marker = 1;
    spec.payloadType = 0x80 | 8;
    spec.payload = data.data();
    spec.payloadLength = 3;
    spec.sequence = 7;
    spec.timestamp = 1;
    spec.ssrc = 2;
    // The four bytes in front are the dollar sign 0x24, the channel and a 16-bit length of 15,
    // which is 12 of header and 3 of payload and leaves out the prefix itself.
    EXPECT_EQ(Live5::RTSP::BuildRtpPacket(spec),
              (Bytes{0x24, 2, 0, 15, 0x90, 0x88, 0, 7, 0, 0, 0, 1, 0, 0, 0, 2, 1, 2, 3}));
}

}  // namespace rtp_test
