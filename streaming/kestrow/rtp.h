#pragma once
// The RTP and RTCP sub-channels of an RTSP session. CRTP checks every packet,
// rebuilds frames per codec (RTP/JPEG, MPEG-4 part 2, H.264, audio, AAC, ONVIF
// metadata) and hands each frame and each change of the media description to
// the session's receiver as a record of kind 100. CRTCP reads and discards.
// Over UDP each has a socket of its own; over interleaved transport the RTSP
// client feeds OnReceive with the payload of each "$" block.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "streaming/kestrow/byte_buffer.h"
#include "streaming/kestrow/client.h"
#include "streaming/kestrow/codec_config.h"
#include "streaming/kestrow/live5_types.h"
#include "streaming/kestrow/mjpeg.h"
#include "streaming/kestrow/sdp.h"

namespace Live5::RTSP {

// What the sub-channels need of the session that owns them (its RTSP client,
// which passes itself as their parent).
class ISubChannelOwner {
public:
    // The media that registered this payload type, or null. The media stays
    // valid while the session lives.
    virtual SdpMedia* FindMediaByPayloadType(uint16_t payloadType) = 0;
    // A video frame was delivered.
    virtual void MarkFrameTime() = 0;
    // A datagram arrived on a sub-channel's own socket.
    virtual void StampReceiveTime() = 0;
    // The sub-channel failed: the owner closes it, forgets it and ends the session.
    virtual void RemoveChannel(CClient* channel) = 0;
    // The sub-channel has ended: the owner abandons its receive and lets it go.
    virtual void DetachChannel(CClient* channel) = 0;

protected:
    ~ISubChannelOwner() = default;
};

// The parsed view of the packet being handled; pointers into the receive buffer.
struct RTPPacket {
    uint8_t extension = 0;
    uint8_t csrcCount = 0;
    uint8_t marker = 0;
    uint8_t payloadType = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    int32_t payloadLength = 0;
    const uint8_t* payload = nullptr;
    uint8_t version = 0;
    int32_t headerLength = 0;
    const uint8_t* packet = nullptr;
    int32_t packetLength = 0;
    int32_t padding = 0;
    uint16_t extensionProfile = 0;
    int32_t extensionLength = 0;  // bytes
    const uint8_t* extensionData = nullptr;
};

// 1 parsed; 0 malformed (shorter than its header, CSRC list, extension or
// padding); -1 not RTP version 2.
int ParseRtpPacket(const uint8_t* data, int32_t length, RTPPacket& out);

// Shared by the sub-channels: a failure of one ends the whole session.
class CSubChannel : public CClient {
public:
    CSubChannel(int sessionIndex, CIOService* service, CClient* parent, _IStreamReceiver5* receiver);
    int Notify(int kind, int value) override;
    int OnError(int code) override;
    void OnClosed() override;

protected:
    ISubChannelOwner* Owner() const { return owner_; }

private:
    ISubChannelOwner* owner_;
};

class CRTP : public CSubChannel {
public:
    static constexpr uint32_t kInitialFrameBuffer = 512;
    // A frame that grows past this without a marker is dropped.
    static constexpr uint32_t kMaxFrameBytes = 16u << 20;

    CRTP(int sessionIndex, CIOService* service, CClient* parent, _IStreamReceiver5* receiver);
    ~CRTP() override;

    // One RTP packet: -1 when its version is not 2, else 0.
    int OnReceive(const uint8_t* data, uint32_t length, int flags) override;
    // The last packet was video without the marker that ends a picture.
    bool PictureIncomplete() const override { return pictureOpen_; }

    // Set by the RTSP client before streaming starts.
    std::atomic<int32_t> m_checkSsrc{1};
    std::atomic<uint32_t> m_videoSsrc{0};
    std::atomic<uint32_t> m_audioSsrc{0};
    std::atomic<uint16_t> m_expectedSequence{0};

    // A unicast session announces, before receiving starts, that its answer to
    // PLAY will name the first video sequence number (PresetSequence). Video
    // that arrives before that answer is handled starts the sequence itself
    // rather than counting as a loss, and a preset that comes after it is left
    // out, so the first picture is never waited out to the next key frame.
    void ExpectSequencePreset() { m_presetPending.store(true); }
    void PresetSequence(uint16_t firstSequence);

private:
    void HandleJpeg(const RTPPacket& p, SdpMedia& media);
    void HandleMpeg4(const RTPPacket& p, SdpMedia& media);
    void HandleH264(const RTPPacket& p, SdpMedia& media);
    void HandleAudio(const RTPPacket& p, SdpMedia& media);
    void HandleAac(const RTPPacket& p, SdpMedia& media);
    bool VideoChecks(const RTPPacket& p, int codec);
    // Appends to the frame being assembled; false (frame dropped, waiting for
    // the next entry point) when it would pass the limit or memory runs out.
    bool AppendFrame(const void* data, uint32_t length);
    // Start code + one RTP payload in Annex B form; false when the NAL type is
    // not one this receiver takes.
    bool AppendH264Payload(const uint8_t* payload, int32_t length);
    // One whole NAL unit behind a start code; an SPS or PPS equal to the last
    // one is left out after a slice of the same picture. False when the frame
    // was dropped.
    bool AppendH264Nal(const uint8_t* nal, uint32_t length);
    void AppendStapA(const uint8_t* units, int32_t remaining);
    void AppendFuA(const uint8_t* payload, int32_t length);
    // Picture size from an SPS (after its NAL header); a changed size is
    // delivered as a description with the stream's decoder configuration.
    void ReadH264Size(const uint8_t* sps, size_t length, const std::string& config);
    // At the marker: classify, count and (unless suspended by a loss) deliver.
    void FinishH264AccessUnit(int lastNalType, SdpMedia& media);
    // Sets the frame type (and ends a loss at an entry point); returns the
    // leading NAL type, or lastNalType when the unit has no start code.
    int ClassifyH264AccessUnit(int lastNalType);
    void DeliverH264AccessUnit(int leadingNal, SdpMedia& media);
    void DeliverH264ParameterSets(const SdpMedia& media);
    void DeliverVideoDescription(const std::string* config);
    void Deliver(const uint8_t* data, int32_t length, int subKind, void* media);
    void UpdateRateCounters(bool counted, int code, int32_t bytes);
    void ResetFrame();

    ByteBuffer m_frameBuffer{kInitialFrameBuffer};
    int m_assembling = 0;
    bool pictureOpen_ = false;
    int m_lost = 0;
    std::unique_ptr<CDecodeMjpeg> m_jpeg;
    std::unique_ptr<SpsScratch> m_spsSeen;
    std::vector<std::pair<uint32_t, uint32_t>> m_auHeaders;
    int32_t m_lastH264Type = 0;
    // The H.264 unit being assembled: its time stamp, the NAL type of its last
    // packet, whether it holds a slice; the last SPS and PPS of the stream.
    uint32_t m_unitTimestamp = 0;
    int m_unitLastNal = 0;
    bool m_unitHasSlice = false;
    std::vector<uint8_t> m_lastSps;
    std::vector<uint8_t> m_lastPps;
    Live5MediaFrame m_frameMedia{};
    Live5MediaDescription m_videoDescription{};
    Live5MediaDescription m_audioDescription{};
    Live5RtpExtension m_extension{};
    RTPPacket m_packet;
    int64_t videoSecond_ = 0;
    int64_t audioSecond_ = 0;
    // The hand-over between the first video packet and the session's preset.
    std::mutex m_sequenceLock;
    std::atomic<bool> m_presetPending{false};
    std::atomic<bool> m_sequenceStarted{false};
    bool m_presetDone = false;
};

class CRTCP : public CSubChannel {
public:
    CRTCP(int sessionIndex, CIOService* service, CClient* parent, _IStreamReceiver5* receiver);
};

// Parameters of BuildRtpPacket.
struct RtpPacketSpec {
    int32_t interleaved = 0;
    uint8_t channel = 0;
    uint8_t extension = 0;
    uint8_t marker = 0;
    uint8_t payloadType = 0;
    const uint8_t* payload = nullptr;
    uint16_t payloadLength = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
};

// 12-byte header (version 2, payload type 97, no marker) and the payload; empty
// when the packet would not fit 16 bits.
std::vector<uint8_t> MakeRtpPacket(const uint8_t* data, uint32_t length, uint16_t sequence,
                                   uint32_t timestamp, uint32_t ssrc);
// The header (with the marker, payload type and extension bit given), the
// payload, and with interleaving a "$", channel, length prefix first.
std::vector<uint8_t> BuildRtpPacket(const RtpPacketSpec& spec);

}  // namespace Live5::RTSP
