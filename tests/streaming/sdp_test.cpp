/*
 * Feeds short SDP texts to the parser and checks the session it fills: control URLs, codecs,
 * parameter sets, addresses and channel numbers, with no server involved. Each test gets its
 * session from Parse, which supplies the base URL and returns the result by value; the session
 * owns its media, and the lookup functions are checked against those same objects. The tables hold
 * one description per row beside the expected values and print the text or the fmtp line when a
 * row fails. The last test parses two descriptions and merges the second into the first.
 */
#include "streaming/kestrow/sdp.h"

#include <gtest/gtest.h>

#include <string>

#include "streaming/kestrow/digest.h"

namespace sdp_test {

using namespace Live5::RTSP;

SdpSession Parse(const std::string& text, const std::string& base = "rtsp://10.0.0.5/stream1") {
    SdpSession s;
    s.baseUrl = base;
    ParseSdp(text.c_str(), s);
    return s;
}

TEST(KestrowSdp, ControlUrlsAreComposedFromTheBaseAndTheSessionControl) {
    struct Case {
        const char* base;
        const char* lines;
        const char* expected;
    } cases[] = {
        {"rtsp://10.0.0.5/stream1", "m=video 0 RTP/AVP 96\na=control:trackID=1\n",
         "rtsp://10.0.0.5/stream1/trackID=1"},
        {"rtsp://10.0.0.5/stream1/", "m=video 0 RTP/AVP 96\na=control:trackID=1\n",
         "rtsp://10.0.0.5/stream1/trackID=1"},
        {"", "m=video 0 RTP/AVP 96\na=control:trackID=1\n", "trackID=1"},
        {"rtsp://10.0.0.5/stream1", "m=video 0 RTP/AVP 96\na=control:rtsp://10.0.0.5/stream1/track2\n",
         "rtsp://10.0.0.5/stream1/track2"},
        {"rtsp://10.0.0.5/stream1", "m=video 0 RTP/AVP 96\na=control:RTSP://other/x\n", "RTSP://other/x"},
        {"rtsp://10.0.0.5/stream1", "a=control:*\nm=video 0 RTP/AVP 96\na=control:/track3\n", "/track3"},
        {"rtsp://10.0.0.5/stream1", "a=control:rtsp://h/s/\nm=video 0 RTP/AVP 96\na=control:/t1\n",
         "rtsp://h/s/t1"},
        {"rtsp://10.0.0.5/stream1", "a=control:rtsp://h/s\nm=video 0 RTP/AVP 96\na=control:*\n",
         "rtsp://h/s/*"},
        {"rtsp://10.0.0.5/stream1", "a=control:rtsp://h/s\nm=video 0 RTP/AVP 96\n", "rtsp://h/s"},
        {"rtsp://10.0.0.5/stream1", "m=video 0 RTP/AVP 96\na=control:5\n", "5"},
    };
    for (const Case& c : cases) {
        SdpSession s = Parse(c.lines, c.base);
        ASSERT_EQ(s.media.size(), 1u) << c.lines;
        EXPECT_EQ(s.media[0]->controlUrl, c.expected) << c.lines;
    }
    SdpSession s = Parse("a=control:*\nm=video 0 RTP/AVP 96\n");
    // At session level "*" is stored as an empty string, unlike a real URL, which would be kept
    // and put in front of the media controls.
    EXPECT_EQ(s.sessionControl, "");
}

TEST(KestrowSdp, MediaGetChannelPairsAndTheFirstMediaKeepsAPayloadType) {
    // The payload type 96 stands on the first two media lines and the control "v" on the first and
    // third, so the lookups below have duplicates to choose from. Lines end in CR LF here, and the
    // CR must not end up in the values.
    SdpSession s = Parse(
        "v=0\r\ns=Session streamed\r\nt=3 4\r\ni=current:now\r\nc=IN IP4 0.0.0.0\r\n"
        "m=video 5000/2 RTP/AVP 96 26\r\na=control:v\r\n"
        "m=audio 0 RTP/AVP 96 8\r\na=control:a\r\na=sendonly\r\n"
        "m=application 0 RTP/AVP 107\r\na=control:v\r\n");
    ASSERT_EQ(s.media.size(), 3u);
    EXPECT_EQ(s.sessionName, "Session streamed");
    EXPECT_EQ(s.startTime, 3u);
    EXPECT_EQ(s.stopTime, 4u);
    EXPECT_EQ(s.currentInformation, "now");
    // Channel bases advance by two for each media, in the order of the m= lines, leaving a pair
    // for RTP and RTCP: 0-1, 2-3, 4-5.
    EXPECT_EQ(s.media[0]->channelBase, 0);
    EXPECT_EQ(s.media[1]->channelBase, 2);
    EXPECT_EQ(s.media[2]->channelBase, 4);
    // "5000/2" is split at the slash into the port and the number of ports.
    EXPECT_EQ(s.media[0]->port, 5000);
    EXPECT_EQ(s.media[0]->portCount, 2);
    EXPECT_EQ(s.media[0]->protocol, "RTP/AVP");
    EXPECT_EQ(FindMediaByPayloadType(s, 96), s.media[0].get());
    // Type 8 is listed only by the second media, so it is still found there although that line's
    // 96 already belongs to the first.
    EXPECT_EQ(FindMediaByPayloadType(s, 8), s.media[1].get());
    EXPECT_EQ(FindMediaByPayloadType(s, 99), nullptr);
    EXPECT_EQ(FindMediaByControl(s, "rtsp://10.0.0.5/stream1/v"), s.media[0].get());  // first URL wins too
    EXPECT_EQ(s.media[1]->sendOnly, 1);
    // The c= line stands before the first m= line; a media without one of its own takes over the
    // session's address.
    EXPECT_EQ(s.media[0]->connectionAddress, "0.0.0.0");
    EXPECT_EQ(MediaAt(s, 2), s.media[2].get());
    EXPECT_EQ(MediaAt(s, 3), nullptr);
    // The static type 26 on the video line made it JPEG.
    EXPECT_EQ(s.media[0]->codec, kCodecJpeg);
}

TEST(KestrowSdp, CodecsFollowStaticTypesAndEncodingNames) {
    // Codec and kind are written as plain numbers, so renumbering the constants fails here. The
    // audio column depends on how the codec was found: PCMU by static type alone gives 16, and
    // with an rtpmap line the 8000 from that line; G726-24 gives 24000. An H264 name is matched by
    // case: "h264" leaves kind and codec at -1, even on a video line, while the clock rate is
    // still read.
    struct Case {
        const char* lines;
        int kind, codec, audio, clock;
    } cases[] = {
        {"m=audio 0 RTP/AVP 0\n", 1, 4, 16, 8000},
        {"m=audio 0 RTP/AVP 0\na=rtpmap:0 PCMU/8000\n", 1, 4, 8000, 8000},
        {"m=audio 0 RTP/AVP 8\n", 1, 5, 16, 8000},
        {"m=audio 0 RTP/AVP 97\na=rtpmap:97 PCMA/8000\n", 1, 5, 8000, 8000},
        {"m=video 0 RTP/AVP 26\n", 0, 0, 0, 0},
        {"m=video 0 RTP/AVP 96\na=rtpmap:96 H264/90000\n", 0, 2, 0, 90000},
        {"m=video 0 RTP/AVP 96\na=rtpmap:96 h264/90000\n", -1, -1, 0, 90000},
        {"m=video 0 RTP/AVP 96\na=rtpmap:96 MP4V-ES/90000\n", 0, 1, 0, 90000},
        {"m=video 0 RTP/AVP 96\na=rtpmap:96 JPEG/90000\n", 0, 0, 0, 90000},
        {"m=audio 0 RTP/AVP 97\na=rtpmap:97 MPEG4-GENERIC/16000/1\n", 1, 7, 0, 16000},
        {"m=audio 0 RTP/AVP 97\na=rtpmap:97 G726-24/8000\n", 1, 6, 24000, 8000},
        {"m=audio 0 RTP/AVP 97\na=rtpmap:97 L16/44100/2\n", 1, 3, 16, 44100},
        {"m=application 0 RTP/AVP 107\na=rtpmap:107 VND.ONVIF.METADATA/90000\n", 2, 10, 0, 90000},
        {"m=audio 0 RTP/AVP x\n", 1, 4, 16, 8000},  // a format that is no number counts as 0
    };
    for (const Case& c : cases) {
        SdpSession s = Parse(c.lines);
        ASSERT_EQ(s.media.size(), 1u) << c.lines;
        const SdpMedia& m = *s.media[0];
        EXPECT_EQ(m.mediaKind, c.kind) << c.lines;
        EXPECT_EQ(m.codec, c.codec) << c.lines;
        EXPECT_EQ(m.audioValue, c.audio) << c.lines;
        EXPECT_EQ(m.clockRate, c.clock) << c.lines;
    }
}

TEST(KestrowSdp, SpropParameterSetsGiveTheConfigurationTexts) {
    // 18 bytes encode to Base64 without padding and the 4 bytes of the second set with it, so both
    // forms are decoded.
    const std::string sps(18, '\x67');
    const std::string pps = "\x68\xCE\x3C\x80";
    std::string line =
        "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=" + Live5::EncodeBase64(sps.size(), sps.data()) +
        "," + Live5::EncodeBase64(pps.size(), pps.data()) + ";profile-level-id=42c015\n";
    SdpSession s = Parse("m=video 0 RTP/AVP 96\na=rtpmap:96 H264/90000\n" + line);
    // The explicit length is needed: built from the literal alone, the string would end at its
    // first zero byte and be empty.
    const std::string start("\0\0\0\1", 4);
    const SdpMedia& m = *s.media[0];
    // Index 0 holds both sets, 1 the first and 2 the second, each behind a four-byte start code.
    EXPECT_EQ(m.config[0], start + sps + start + pps);
    EXPECT_EQ(m.config[0].size(), 4u + 18 + 4 + 4);
    EXPECT_EQ(m.config[1], start + sps);
    EXPECT_EQ(m.config[2], start + pps);

    struct Case {
        const char* fmtp;
        // The expected size of config[1]. Eight Base64 characters with two of padding are 4 bytes,
        // and the start code makes 8; 0 means the set was rejected. The parameter name is matched
        // without regard to case, and a character outside the Base64 alphabet drops the set.
        size_t first;
    } cases[] = {
        {"a=fmtp:96 sprop-parameter-sets=Z0LAFQ==;profile-level-id=42c015\n", 0},  // no comma: not Base64
        {"a=fmtp:96 SPROP-PARAMETER-SETS=Z0LAFQ==,aMuMsg==\n", 8},
        {"a=fmtp:96 sprop-parameter-sets=Z0L@FQ==,aMuMsg==\n", 0},
        {"a=fmtp:96 sprop-parameter-sets=Z0LAFQ==,aMuMsg==,aMuMsg==\n", 8},  // the third stays in the second
    };
    for (const Case& c : cases) {
        SdpSession t = Parse(std::string("m=video 0 RTP/AVP 96\na=rtpmap:96 H264/90000\n") + c.fmtp);
        EXPECT_EQ(t.media[0]->config[1].size(), c.first) << c.fmtp;
    }
    SdpSession third =
        Parse("m=video 0 RTP/AVP 96\na=fmtp:96 sprop-parameter-sets=Z0LAFQ==,aMuMsg==,aMuMsg==\n");
    EXPECT_TRUE(third.media[0]->config[2].empty());
}

TEST(KestrowSdp, AacFmtpGivesModeLengthsAndTheAudioSpecificConfig) {
    SdpSession s = Parse(
        "m=audio 0 RTP/AVP 97\na=rtpmap:97 mpeg4-generic/16000/1\n"
        "a=fmtp:97 streamtype=5; profile-level-id=15; mode=AAC-hbr; config=1408; SizeLength=13; "
        "IndexLength=3; IndexDeltaLength=3; bitrate=24000\n");
    const SdpMedia& m = *s.media[0];
    // These three come out of the bits of config=1408, which are 00010 1000 0001 and three left
    // over: object type 2, frequency index 8, which stands for 16000 Hz, and channel configuration
    // 1.
    EXPECT_EQ(m.aacObjectType, 2);
    EXPECT_EQ(m.aacSamplingRate, 16000);
    EXPECT_EQ(m.aacChannelConfig, 1);
    EXPECT_EQ(m.config[0], std::string("\x14\x08"));
    EXPECT_EQ(m.aacMode, "AAC-hbr");
    // The parameter names match in either case: written SizeLength here, sizelength in the
    // announced description further down.
    EXPECT_EQ(m.aacSizeLength, 13);
    EXPECT_EQ(m.aacIndexLength, 3);
    EXPECT_EQ(m.aacIndexDeltaLength, 3);
    // The bitrate parameter fills audioValue, which an AAC rtpmap line alone leaves at 0.
    EXPECT_EQ(m.audioValue, 24000);

    // An odd last digit is the high half of a last byte; the text stops at the first non-hex.
    SdpSession odd =
        Parse("m=audio 0 RTP/AVP 97\na=rtpmap:97 mpeg4-generic/48000/2\na=fmtp:97 config=1190z;\n");
    // 1190 has the bits 00010 0011 0010: frequency index 3 is 48000 Hz, and the channel
    // configuration is 2.
    EXPECT_EQ(odd.media[0]->config[0], std::string("\x11\x90"));
    EXPECT_EQ(odd.media[0]->aacSamplingRate, 48000);
    EXPECT_EQ(odd.media[0]->aacChannelConfig, 2);
    // Other codecs ignore the AAC names.
    SdpSession other = Parse("m=video 0 RTP/AVP 96\na=rtpmap:96 H264/90000\na=fmtp:96 config=1408\n");
    EXPECT_TRUE(other.media[0]->config[0].empty());
}

TEST(KestrowSdp, SessionLinesConnectionsAndUnknownAttributes) {
    SdpSession s = Parse(
        "a=fmtp:96 sprop-parameter-sets=Z0LAFQ==,aMuMsg==\n"  // before any media: ignored
        "a=sendonly\na=rtpmap:96 H264/90000\n"
        "a=tool:GStreamer\na=range:npt=0-\nc=IN IP4 239.1.1.1/16/3\n"
        "m=video 0 RTP/AVP 96\nc=IN IP6 ff15::1/5\na=framerate:25\n"
        "m=audio 0 RTP/AVP 0\n");
    EXPECT_EQ(s.tool, "GStreamer");
    // The comparison covers the whole list: only the range line is kept as an unknown attribute,
    // with its "a=" prefix. The tool line goes to its own field, and the sendonly, rtpmap and fmtp
    // lines ahead of the media do not show up here.
    EXPECT_EQ(s.sessionAttributes, std::vector<std::string>{"a=range:npt=0-"});
    EXPECT_EQ(s.sessionAddress, "239.1.1.1");
    EXPECT_EQ(s.sessionTtl, 16);
    EXPECT_EQ(s.sessionAddressCount, 3);
    ASSERT_EQ(s.media.size(), 2u);
    EXPECT_EQ(s.media[0]->connectionAddress, "ff15::1");
    EXPECT_EQ(s.media[0]->ttl, 5);
    EXPECT_EQ(s.media[0]->otherAttributes, std::vector<std::string>{"a=framerate:25"});
    // The audio media has no c= line and so falls back on the session's address and count, while
    // the video's own line above replaced them.
    EXPECT_EQ(s.media[1]->connectionAddress, "239.1.1.1");
    EXPECT_EQ(s.media[1]->addressCount, 3);
    EXPECT_TRUE(s.media[0]->config[0].empty());

    // Over-long words are cut to their fields.
    std::string longName(300, 'x');
    // 300 must stay above all three limits, or nothing would be cut and the sizes below would not
    // match.
    SdpSession cut = Parse("m=" + longName + " 0 " + longName + " 96\na=rtpmap:96 " + longName + "/90000\n");
    EXPECT_EQ(cut.media[0]->type.size(), kMediaTypeChars);
    EXPECT_EQ(cut.media[0]->protocol.size(), kProtocolChars);
    EXPECT_EQ(cut.media[0]->encodingName.size(), kEncodingNameChars);

    // A parse starts afresh but keeps the base URL.
    ParseSdp("s=again\n", s);
    EXPECT_TRUE(s.media.empty());
    EXPECT_TRUE(s.payloadTypeMap.empty());
    EXPECT_EQ(s.baseUrl, "rtsp://10.0.0.5/stream1");
}

TEST(KestrowSdp, AnnouncedDescriptionChangesCodecsOfMatchingMedia) {
    SdpSession current = Parse(
        "m=video 0 RTP/AVP 96\na=rtpmap:96 H264/90000\na=control:v\n"
        "m=audio 0 RTP/AVP 97\na=rtpmap:97 PCMU/8000\na=control:a\n");
    // The payload types differ from those in the current description while the control texts
    // agree, so the types cannot be what pairs the media. The third media shares neither with the
    // current session.
    SdpSession announced = Parse(
        "m=video 0 RTP/AVP 98\na=rtpmap:98 H264/90000\na=control:v\n"
        "a=fmtp:98 sprop-parameter-sets=Z0LAFQ==,aMuMsg==\n"
        "m=audio 0 RTP/AVP 99\na=rtpmap:99 mpeg4-generic/16000/1\na=control:a\na=fmtp:99 "
        "config=1408;sizelength=13\n"
        "m=audio 0 RTP/AVP 100\na=control:unknown\n");
    ApplyAnnouncedSdp(current, announced);
    // The current description had no parameter sets; this one, 4 bytes behind its start code, came
    // with the announcement.
    EXPECT_EQ(current.media[0]->config[1].size(), 4u + 4);
    EXPECT_EQ(current.media[1]->codec, kCodecAac);
    EXPECT_EQ(current.media[1]->aacSizeLength, 13);
    EXPECT_EQ(current.media[1]->aacSamplingRate, 16000);
    // The clock rate follows the new codec, from 8000 for PCMU to 16000 for AAC.
    EXPECT_EQ(current.media[1]->clockRate, 16000);
    // Payload types and the kind stay as first described.
    EXPECT_EQ(FindMediaByPayloadType(current, 97), current.media[1].get());
    // The announced type 99 is not entered in the lookup, so packets are still matched by 97.
    EXPECT_EQ(FindMediaByPayloadType(current, 99), nullptr);
}

}  // namespace sdp_test
