#pragma once
// The stream description of an RTSP session: the SDP lines and attributes the
// client acts on (media, connection, control URLs, rtpmap, H.264 and AAC fmtp).
// Everything else is kept as text or ignored; nothing fails a parse.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Live5::RTSP {

// Longest texts kept; longer values are cut.
inline constexpr size_t kMediaTypeChars = 11;
inline constexpr size_t kProtocolChars = 19;
inline constexpr size_t kEncodingNameChars = 31;
inline constexpr size_t kAacModeChars = 31;
inline constexpr size_t kAddressChars = 255;
inline constexpr size_t kAddressWordChars = 259;

enum SdpMediaKind : int32_t { kMediaUnknown = -1, kMediaVideo = 0, kMediaAudio = 1, kMediaMetadata = 2 };

// Codec codes of a media, as the RTP receiver routes them.
enum SdpCodec : int32_t {
    kCodecUnknown = -1,
    kCodecJpeg = 0,
    kCodecMpeg4 = 1,
    kCodecH264 = 2,
    kCodecLinear = 3,
    kCodecPcmu = 4,
    kCodecPcma = 5,
    kCodecG726 = 6,
    kCodecAac = 7,
    kCodecMetadata = 10,
};

struct SdpMedia {
    SdpMedia();
    SdpMedia(const SdpMedia&) = delete;
    SdpMedia& operator=(const SdpMedia&) = delete;

    int32_t channelBase = 0;
    std::string type;
    std::string protocol;
    int32_t port = 0;
    int32_t portCount = 1;
    std::vector<uint16_t> payloadTypes;
    std::string connectionAddress;
    int32_t ttl = 1;
    int32_t addressCount = 1;
    std::string controlUrl;
    int32_t sendOnly = 0;
    std::vector<std::string> rtpmapLines;
    std::vector<std::string> otherAttributes;
    std::string encodingName;
    int32_t mediaKind = kMediaUnknown;
    int32_t codec = kCodecUnknown;
    int32_t audioValue = 0;
    int32_t clockRate = 0;
    // [0] decoder configuration, [1] start code + SPS, [2] start code + PPS.
    std::string config[3];
    std::string aacMode;
    int32_t aacSizeLength = 0;
    int32_t aacIndexLength = 0;
    int32_t aacIndexDeltaLength = 0;
    int32_t aacObjectType = 0;
    int32_t aacSamplingRate = 0;
    int32_t aacChannelConfig = 0;

    // Transport values, filled from the SETUP and PLAY replies.
    int32_t multicast = 0;
    uint16_t serverPort = 0;
    uint32_t ssrc = 0;
    int32_t interleaved[2] = {0, 0};
    // The first sequence number the answer to PLAY named, if it named one.
    std::optional<uint16_t> rtpInfoSequence;
    // Written by the RTP receiver, read by the watchdog.
    std::atomic<int64_t> lastPacketTime;
};

struct SdpSession {
    std::string sessionName;
    std::string sessionAddress;
    int32_t sessionTtl = 1;
    int32_t sessionAddressCount = 1;
    std::string sessionControl;
    std::vector<std::string> sessionAttributes;
    std::vector<std::unique_ptr<SdpMedia>> media;
    std::map<uint16_t, SdpMedia*> payloadTypeMap;
    std::map<std::string, SdpMedia*> controlMap;
    uint32_t startTime = 0;
    uint32_t stopTime = 0;
    std::string tool;
    std::string currentInformation;
    // Set by the RTSP client (session URL or Content-Base); a parse leaves it.
    std::string baseUrl;
};

// Clears everything but the base URL, then parses the text.
void ParseSdp(const char* text, SdpSession& session);
SdpMedia* MediaAt(SdpSession& session, size_t index);
SdpMedia* FindMediaByPayloadType(SdpSession& session, uint16_t payloadType);
SdpMedia* FindMediaByControl(SdpSession& session, const std::string& url);
// Takes the codec settings of announced media over into the current media with
// the same control URL.
void ApplyAnnouncedSdp(SdpSession& current, const SdpSession& announced);

}  // namespace Live5::RTSP
