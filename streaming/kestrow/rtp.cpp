/*
 * Turns RTP packets into whole media records and builds RTP packets for sending. CRTP::OnReceive
 * parses a packet into m_packet, finds its media by payload type and passes both to a codec
 * handler. Video handlers run VideoChecks first, gather payloads in m_frameBuffer and deliver when
 * the marker arrives, while audio needs no gathering across packets. m_lost links the steps: a
 * sequence gap or a dropped frame sets it, and pictures are held back until the handler meets a
 * point where decoding can restart. m_frameMedia is shared by the codecs, so a handler fills in
 * the fields it relies on before it calls Deliver.
 */
#include "streaming/kestrow/rtp.h"
#include "streaming/kestrow/record_delivery.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "streaming/kestrow/h264_access_unit.h"
#include "streaming/kestrow/time_util.h"

namespace Live5::RTSP {
namespace {

const uint8_t kStartCode[4] = {0, 0, 0, 1};

// Reads byte by byte, so neither the alignment of p nor the host's byte order matters: 0x12 0x34
// gives 0x1234.
uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// The bytes are widened to unsigned before the shift; as a signed int, a first byte of 0x80 or
// more would run into the sign bit.
uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The length test comes first, so a short buffer is never compared beyond its end.
bool BeginsWithStartCode(const uint8_t* b, uint32_t length) {
    return length >= 4 && std::memcmp(b, kStartCode, 4) == 0;
}

// Writes exactly 12 bytes in network order, so the caller must have that much room at "at". The
// loop sends the top byte first: i = 0 shifts by 24, i = 3 by 0.
void PutHeader(uint8_t* at, uint8_t byte0, uint8_t byte1, uint16_t sequence, uint32_t timestamp,
               uint32_t ssrc) {
    at[0] = byte0;
    at[1] = byte1;
    at[2] = static_cast<uint8_t>(sequence >> 8);
    at[3] = static_cast<uint8_t>(sequence);
    for (int i = 0; i < 4; ++i) {
        at[4 + i] = static_cast<uint8_t>(timestamp >> (24 - 8 * i));
        at[8 + i] = static_cast<uint8_t>(ssrc >> (24 - 8 * i));
    }
}

}  // namespace

// Clears p before any test, so an early return leaves no values of the previous packet behind. The
// pointers set here lead into data and are good only as long as that buffer is. The version is
// judged before the length, so even a one-byte packet of another version gives -1 rather than 0.
int ParseRtpPacket(const uint8_t* data, int32_t length, RTPPacket& p) {
    p = RTPPacket{};
    p.packet = data;
    p.packetLength = length;
    if (data == nullptr || length < 1) return 0;
    p.version = static_cast<uint8_t>(data[0] >> 6);
    if (p.version != 2) return -1;
    if (length < 12) return 0;
    p.extension = (data[0] >> 4) & 1;
    p.csrcCount = data[0] & 0x0F;
    p.marker = data[1] >> 7;
    p.payloadType = data[1] & 0x7F;
    p.sequence = Be16(data + 2);
    p.timestamp = Be32(data + 4);
    p.ssrc = Be32(data + 8);
    // Twelve fixed bytes plus four per CSRC entry: with two entries the header takes 20 bytes.
    p.headerLength = 12 + 4 * p.csrcCount;
    int32_t offset = p.headerLength;
    if (offset > length) return 0;
    // With the padding bit set, the last byte of the packet counts the padding including itself,
    // which is why a zero there is malformed.
    if (data[0] & 0x20) {
        p.padding = data[length - 1];
        if (p.padding == 0) return 0;
    }
    if (p.extension) {
        if (offset + 4 > length) return 0;
        p.extensionProfile = Be16(data + offset);
        // The field counts 32-bit words and leaves out the extension's own four-byte header: a
        // value of 2 means 8 bytes of data and moves the payload 12 bytes on.
        p.extensionLength = Be16(data + offset + 2) * 4;
        if (offset + 4 + p.extensionLength > length) return 0;
        p.extensionData = data + offset + 4;
        offset += 4 + p.extensionLength;
    }
    p.payload = data + offset;
    // A packet of 172 bytes with a plain 12-byte header and 4 bytes of padding leaves 156. Padding
    // that reaches back into the headers makes the result negative, and the packet is reported as
    // malformed.
    p.payloadLength = length - offset - p.padding;
    return p.payloadLength < 0 ? 0 : 1;
}

// ---- sub-channels

CSubChannel::CSubChannel(int sessionIndex, CIOService* service, CClient* parent, _IStreamReceiver5* receiver)
    : CClient(sessionIndex, service, parent, receiver), owner_(dynamic_cast<ISubChannelOwner*>(parent)) {}

// Both arguments are ignored. owner_ is null when the parent given to the constructor does not
// implement ISubChannelOwner; the failure then goes no further.
int CSubChannel::Notify(int, int) {
    // No lock of ours here: the owner closes every sub-channel, and two failing
    // at once would each hold its own lock while waiting for the other's.
    if (owner_ != nullptr) owner_->RemoveChannel(this);
    return 0;
}

int CSubChannel::OnError(int code) {
    Notify(0, code);
    return 0;
}

void CSubChannel::OnClosed() {
    if (owner_ != nullptr) owner_->DetachChannel(this);
}

CRTCP::CRTCP(int sessionIndex, CIOService* service, CClient* parent, _IStreamReceiver5* receiver)
    : CSubChannel(sessionIndex, service, parent, receiver) {}

CRTP::CRTP(int sessionIndex, CIOService* service, CClient* parent, _IStreamReceiver5* receiver)
    : CSubChannel(sessionIndex, service, parent, receiver) {
    // The three media records point at the one m_extension, which OnReceive refills for each
    // packet it dispatches, so these links are set once and a description also carries the
    // extension of the packet that caused it.
    m_frameMedia.extension = &m_extension;
    m_videoDescription.mediaType = 0;
    m_videoDescription.extension = &m_extension;
    m_audioDescription.mediaType = 1;
    m_audioDescription.extension = &m_extension;
    frame_.subKind = 1;
    frame_.mediaRecord = &m_frameMedia;
}

CRTP::~CRTP() = default;

// Handles one packet completely before returning; m_packet is a view into data and must not be
// used after the call. Packets that are malformed or of an unregistered payload type are dropped
// with 0, so they do not look like an error to the caller.
int CRTP::OnReceive(const uint8_t* data, uint32_t length, int) {
    ISubChannelOwner* owner = Owner();
    if (IsDatagram() && owner != nullptr) owner->StampReceiveTime();
    // Cleared before parsing, so that a packet dropped below does not leave the state of an
    // earlier picture standing.
    pictureOpen_ = false;
    // The parser takes a signed length, so a larger value is capped instead of turning negative.
    int parsed =
        ParseRtpPacket(data, length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length), m_packet);
    if (parsed < 0) return -1;
    if (parsed == 0) return 0;  // malformed: dropped
    const RTPPacket& p = m_packet;
    SdpMedia* media = owner != nullptr ? owner->FindMediaByPayloadType(p.payloadType) : nullptr;
    if (media == nullptr) return 0;
    // Stamped before the codec handler runs, so a packet the handler then rejects still counts as
    // a sign of life for this media.
    media->lastPacketTime.store(static_cast<int64_t>(std::time(nullptr)));
    // A packet without an extension resets all three fields, since parsing left its pointer null
    // and its length zero; otherwise a record would carry the extension of an earlier packet.
    m_extension.profile = p.extension ? p.extensionProfile : 0;
    m_extension.data = p.extensionData;
    m_extension.length = p.extensionLength;
    m_frameMedia.rtpTimestamp = p.timestamp;
    pictureOpen_ = !p.marker &&
                   (media->codec == kCodecJpeg || media->codec == kCodecMpeg4 || media->codec == kCodecH264);
    switch (media->codec) {
        case kCodecJpeg:
            HandleJpeg(p, *media);
            break;
        case kCodecMpeg4:
            HandleMpeg4(p, *media);
            break;
        case kCodecH264:
            HandleH264(p, *media);
            break;
        case kCodecLinear:
        case kCodecPcmu:
        case kCodecPcma:
        case kCodecG726:
            HandleAudio(p, *media);
            break;
        case kCodecAac:
            HandleAac(p, *media);
            break;
        case kCodecMetadata:
            // Metadata is passed on packet by packet, without gathering and without looking at the
            // marker.
            if (p.payloadLength > 0) {
                m_frameMedia.codec = kCodecMetadata;
                Deliver(p.payload, p.payloadLength, 1, &m_frameMedia);
            }
            break;
        default:
            break;
    }
    return 0;
}

bool CRTP::VideoChecks(const RTPPacket& p, int codec) {
    if (m_checkSsrc.load()) {
        // Zero stands for "not known yet". The exchange succeeds only in that state, so an SSRC
        // set beforehand by the RTSP client is kept and compared.
        uint32_t expectedSsrc = 0;
        m_videoSsrc.compare_exchange_strong(expectedSsrc, p.ssrc);  // adopts the first one
        if (p.ssrc != m_videoSsrc.load()) return false;
    }
    // m_expectedSequence holds the last number seen, not the next one. The cast wraps the sum to
    // 16 bits, so 0 follows 65535.
    auto expected = static_cast<uint16_t>(m_expectedSequence.load() + 1);
    bool gap = p.sequence != expected;
    // First packet only. The expected number is read again under the lock because PresetSequence
    // may have stored its value since the read above. If a preset was announced but has not come,
    // a mismatch is no loss; without an announcement it counts as one, and delivery waits for a
    // restart point.
    if (!m_sequenceStarted.load()) {
        std::lock_guard<std::mutex> guard(m_sequenceLock);
        expected = static_cast<uint16_t>(m_expectedSequence.load() + 1);
        gap = p.sequence != expected && !(m_presetPending.load() && !m_presetDone);
        m_sequenceStarted.store(true);
    }
    if (codec == kCodecMpeg4 && expected == 0) gap = false;
    // Stored after a gap too, so one missing packet is counted once. Late packets are gaps as
    // well: for 10, 12, 11, 13 each of the last three differs from the number expected.
    m_expectedSequence.store(p.sequence);
    if (gap) {
        m_lost = 1;
        m_frameBuffer.ConsumeFront(ByteBuffer::kAll);
        if (codec == kCodecMpeg4) return false;
    }
    return true;
}

// Stores one less than the first number, because VideoChecks adds one: 0 becomes 65535 and is
// expected as 0 again. The lock makes this and the first packet exclude each other, so whichever
// comes first decides where the sequence starts.
void CRTP::PresetSequence(uint16_t firstSequence) {
    std::lock_guard<std::mutex> guard(m_sequenceLock);
    if (m_sequenceStarted.load()) return;
    m_expectedSequence.store(static_cast<uint16_t>(firstSequence - 1));
    m_presetDone = true;
}

// Drops the frame and suspends delivery. m_lost is cleared again by a first fragment for JPEG, by
// a unit led by a sequence header for MPEG-4, and by an entry point for H.264.
void CRTP::ResetFrame() {
    m_frameBuffer.ConsumeFront(ByteBuffer::kAll);
    m_assembling = 0;
    m_lost = 1;
}

// The sum is made in 64 bits so it cannot wrap below the limit; a frame of exactly kMaxFrameBytes
// still passes. On false the buffer is already empty and m_assembling is 0, so callers just stop.
bool CRTP::AppendFrame(const void* data, uint32_t length) {
    if (uint64_t{m_frameBuffer.GetLength()} + length > kMaxFrameBytes ||
        !m_frameBuffer.Append(data, length)) {
        ResetFrame();
        return false;
    }
    return true;
}

// Sub-kind 1 carries media data, sub-kind 2 a description without data. For frames gathered here,
// data points into m_frameBuffer, which later packets overwrite, so a receiver may use it only
// during the call. frame_ is reused, and its defaults are put back afterwards; DeliverRecord
// swallows what the receiver throws, so that step is reached.
void CRTP::Deliver(const uint8_t* data, int32_t length, int subKind, void* media) {
    _IStreamReceiver5* receiver = Receiver();
    if (receiver == nullptr) return;
    frame_.subKind = subKind;
    frame_.mediaRecord = media;
    DeliverRecord(receiver, frame_, SessionIndex(), 100, data, static_cast<uint32_t>(length));
    frame_.subKind = 1;
    frame_.mediaRecord = &m_frameMedia;
}

// Besides announcing the size, this records it in m_videoDescription. The handlers compare new
// sizes with that record, so an unchanged size is not announced again. m_frameMedia must already
// hold the codec and the size.
void CRTP::DeliverVideoDescription(const std::string* config) {
    m_videoDescription.codec = m_frameMedia.codec;
    m_videoDescription.firstValue = m_frameMedia.width;
    m_videoDescription.secondValue = m_frameMedia.height;
    m_videoDescription.config = config ? reinterpret_cast<const uint8_t*>(config->data()) : nullptr;
    m_videoDescription.configLength = config ? static_cast<int32_t>(config->size()) : 0;
    Deliver(nullptr, 0, 2, &m_videoDescription);
}

// Collects counts for the current second and publishes them when the first call of a later second
// comes. With 25 frames in second 100 and the next in second 102, that call publishes 25 and
// starts again from 1; the empty second between is not published as zero. With counted false the
// bytes are added but no frame.
void CRTP::UpdateRateCounters(bool counted, int code, int32_t bytes) {
    if (code > kCodecAac || code < 0) return;
    auto now = static_cast<int64_t>(std::time(nullptr));
    bool video = code <= kCodecH264;
    auto& framesNow = video ? videoFramesNow : audioFramesNow;
    auto& bytesNow = video ? videoBytesNow : audioBytesNow;
    int64_t& second = video ? videoSecond_ : audioSecond_;
    if (now == second) {
        if (counted) framesNow.fetch_add(1);
        bytesNow.fetch_add(bytes);
        return;
    }
    int32_t frames = framesNow.load();
    int32_t total = bytesNow.load();
    CClient* parent = Parent();
    if (video) {
        videoFrames.store(frames);
        videoBytes.store(total);
        // The totals are copied to the parent too, so the session can be asked for its rates
        // without reaching its sub-channel.
        if (parent != nullptr) {
            parent->videoFrames.store(frames);
            parent->videoBytes.store(total);
        }
    } else {
        audioFrames.store(frames);
        audioBytes.store(total);
        if (parent != nullptr) {
            parent->audioFrames.store(frames);
            parent->audioBytes.store(total);
        }
    }
    second = now;
    framesNow.store(counted ? 1 : 0);
    bytesNow.store(bytes);
}

// ---- RTP/JPEG

void CRTP::HandleJpeg(const RTPPacket& p, SdpMedia&) {
    if (!VideoChecks(p, kCodecJpeg)) return;
    const uint8_t* payload = p.payload;
    const auto length = static_cast<uint32_t>(p.payloadLength);
    // The main RTP/JPEG header takes eight bytes, which are read below.
    if (length < 8) return;
    uint32_t fragmentOffset = uint32_t{payload[1]} << 16 | uint32_t{payload[2]} << 8 | payload[3];
    // Types from 64 up have a four-byte restart marker header after the main one, so their scan
    // data begins at 12.
    uint32_t h = payload[4] >= 64 ? 12 : 8;
    // Offset zero marks the first fragment of a frame. The stream leaves out the JPEG headers, so
    // they are rebuilt from its fields and put at the front of the buffer.
    if (fragmentOffset == 0) {
        if (!m_jpeg) m_jpeg = std::make_unique<CDecodeMjpeg>();
        size_t headerLength = 0;
        const uint8_t* header = m_jpeg->BuildHeader(payload, length, headerLength);
        if (header == nullptr) {
            // A frame that cannot be rebuilt is dropped whole.
            m_frameBuffer.ConsumeFront(ByteBuffer::kAll);
            m_assembling = 0;
            return;
        }
        // The header gives the size in units of eight pixels: 80 and 60 mean 640 by 480.
        m_frameMedia.width = payload[6] * 8;
        m_frameMedia.height = payload[7] * 8;
        if (m_frameMedia.width != m_videoDescription.firstValue ||
            m_frameMedia.height != m_videoDescription.secondValue) {
            m_frameMedia.codec = kCodecJpeg;
            DeliverVideoDescription(nullptr);
        }
        if (!m_frameBuffer.Assign(header, static_cast<uint32_t>(headerLength))) {
            ResetFrame();
            return;
        }
        // The first fragment may also hold quantization tables before the scan data, so its data
        // offset comes from the header builder instead of the type alone.
        h = static_cast<uint32_t>(m_jpeg->PayloadOffset());
        m_assembling = 1;
        // A JPEG frame depends on no other, so a new first fragment is enough to end a loss.
        m_lost = 0;
    }
    // Fragments whose first one was missed have no header in front of them and are skipped until
    // the next frame begins.
    if (!m_assembling) return;
    if (length < h) {
        ResetFrame();
        return;
    }
    if (!AppendFrame(payload + h, length - h)) return;
    if (!p.marker) return;
    // Counted before the loss check, so the rates include frames that are held back.
    UpdateRateCounters(true, kCodecJpeg, static_cast<int32_t>(m_frameBuffer.GetLength()));
    if (!m_lost) {
        static const uint8_t kEoi[2] = {0xFF, 0xD9};
        uint32_t n = m_frameBuffer.GetLength();
        const uint8_t* b = m_frameBuffer.GetReadPtr();
        // Some senders leave the end-of-image marker to the receiver, so it is added unless the
        // data already ends with it.
        bool ended = n >= 2 && b[n - 2] == 0xFF && b[n - 1] == 0xD9;
        if (ended || AppendFrame(kEoi, 2)) {
            m_frameMedia.codec = kCodecJpeg;
            m_frameMedia.frameType = 0;
            Deliver(m_frameBuffer.GetReadPtr(), static_cast<int32_t>(m_frameBuffer.GetLength()), 1,
                    &m_frameMedia);
            if (Owner() != nullptr) Owner()->MarkFrameTime();
        }
    }
    m_assembling = 0;
}

// ---- MPEG-4 part 2

void CRTP::HandleMpeg4(const RTPPacket& p, SdpMedia&) {
    if (!VideoChecks(p, kCodecMpeg4)) return;
    const auto length = static_cast<uint32_t>(p.payloadLength);
    // Within a frame payloads are appended; otherwise Assign replaces the previous frame, which is
    // still in the buffer after its delivery.
    if (m_assembling) {
        if (!AppendFrame(p.payload, length)) return;
    } else {
        if (!m_frameBuffer.Assign(p.payload, length)) {
            ResetFrame();
            return;
        }
        m_assembling = 1;
    }
    if (!p.marker) return;
    const uint8_t* b = m_frameBuffer.GetReadPtr();
    uint32_t n = m_frameBuffer.GetLength();
    static const uint8_t kVos[4] = {0, 0, 1, 0xB0};
    // A unit that starts with a visual object sequence header brings its configuration along, so
    // decoding can restart there and a loss ends.
    if (n >= 4 && std::memcmp(b, kVos, 4) == 0) {
        ParseVolSize(b, n, m_frameMedia.width, m_frameMedia.height);
        m_lost = 0;
        if (m_frameMedia.width != m_videoDescription.firstValue ||
            m_frameMedia.height != m_videoDescription.secondValue) {
            m_frameMedia.codec = kCodecMpeg4;
            DeliverVideoDescription(nullptr);
        }
    }
    UpdateRateCounters(true, kCodecMpeg4, static_cast<int32_t>(n));
    if (!m_lost) {
        int32_t type = 0;
        // When no coding type is found, the type of the previous frame stays.
        if (GetVopCodingType(n, b, type)) m_frameMedia.frameType = type;
        m_frameMedia.codec = kCodecMpeg4;
        Deliver(b, static_cast<int32_t>(n), 1, &m_frameMedia);
        if (Owner() != nullptr) Owner()->MarkFrameTime();
    }
    m_assembling = 0;
}

// ---- H.264

bool CRTP::AppendH264Payload(const uint8_t* payload, int32_t length) {
    // The caller must pass at least one byte. True says that the packet type is known, not that
    // its bytes were kept: an append may have dropped the frame.
    const int n = H264::NalTypeOf(payload[0]);
    if (n >= H264::kNalSlice && n <= H264::kNalLastSingle) {
        AppendH264Nal(payload, static_cast<uint32_t>(length));
        return true;
    }
    if (n == H264::kNalStapA) {
        AppendStapA(payload + 1, length - 1);
        return true;
    }
    if (n == H264::kNalFuA) {
        AppendFuA(payload, length);
        return true;
    }
    return false;
}

// Needs a length of at least 1; HandleH264 and AppendStapA make sure of that.
bool CRTP::AppendH264Nal(const uint8_t* nal, uint32_t length) {
    const int n = H264::NalTypeOf(nal[0]);
    if (n == H264::kNalSps || n == H264::kNalPps) {
        std::vector<uint8_t>& last = n == H264::kNalSps ? m_lastSps : m_lastPps;
        const bool same = last.size() == length && std::memcmp(last.data(), nal, length) == 0;
        // Repeated between the slices of one picture (payloaders that send them
        // before every IDR slice), it would split the picture for a decoder.
        if (same && m_unitHasSlice) return true;
        // Remembered even though it is also appended, so the next repeat can be recognised. Before
        // the first slice a repeated set is still written, so each picture can keep its own copy.
        if (!same) last.assign(nal, nal + length);
    }
    if (n == H264::kNalSlice || n == H264::kNalIdrSlice) m_unitHasSlice = true;
    return AppendFrame(kStartCode, 4) && AppendFrame(nal, length);
}

void CRTP::AppendStapA(const uint8_t* units, int32_t remaining) {
    // Before the picture's first slice it begins the unit afresh; after one it
    // is part of the picture.
    if (!m_unitHasSlice) m_frameBuffer.ConsumeFront(ByteBuffer::kAll);
    // A unit is a two-byte size and its bytes. For 00 02 67 42 00 01 68, remaining goes from 7 to
    // 3 after the first unit and to 0 after the second. A size beyond the rest ends the loop, and
    // the units before it stay.
    while (remaining > 2) {
        int32_t size = Be16(units);
        remaining -= 2;
        if (size > remaining) break;
        // An empty unit has nothing to carry.
        if (size > 0 && !AppendH264Nal(units + 2, static_cast<uint32_t>(size))) break;
        remaining -= size;
        units += 2 + size;
    }
}

void CRTP::AppendFuA(const uint8_t* payload, int32_t length) {
    if (length < 2) return;
    constexpr uint8_t kStartBit = 0x80;
    // The first fragment rebuilds the NAL header that fragmentation took apart: indicator 0x7C and
    // FU header 0x85 give 0x60 | 0x05 = 0x65, an IDR slice. Only this fragment gets a start code;
    // one inside the unit would cut it in two.
    if (payload[1] & kStartBit) {
        // The unit's own header: F and NRI of the indicator, the type of the FU header.
        uint8_t header = static_cast<uint8_t>((payload[0] & 0xE0) | (payload[1] & 0x1F));
        const int n = H264::NalTypeOf(header);
        if (n == H264::kNalSlice || n == H264::kNalIdrSlice) m_unitHasSlice = true;
        if (!(AppendFrame(kStartCode, 4) && AppendFrame(&header, 1))) return;
    }
    // Skips the indicator and the FU header. If a loss emptied the buffer in mid-unit, these bytes
    // stand without a start code; m_lost then keeps them from being delivered.
    AppendFrame(payload + 2, static_cast<uint32_t>(length - 2));
}

// Sends the SPS and PPS of the session description as records of their own, skipping an empty one.
// The frame type is saved and restored because the caller delivers its picture right after, from
// the same m_frameMedia.
void CRTP::DeliverH264ParameterSets(const SdpMedia& media) {
    int32_t saved = m_frameMedia.frameType;
    const int32_t types[2] = {H264::kFrameSps, H264::kFramePps};
    for (int i = 0; i < 2; ++i) {
        const std::string& set = media.config[i + 1];
        if (set.empty()) continue;
        m_frameMedia.frameType = types[i];
        Deliver(reinterpret_cast<const uint8_t*>(set.data()), static_cast<int32_t>(set.size()), 1,
                &m_frameMedia);
    }
    m_frameMedia.frameType = saved;
}

// Creating m_spsSeen also serves as the sign that an SPS was read; DeliverH264AccessUnit falls
// back on the session description while it is null.
void CRTP::ReadH264Size(const uint8_t* sps, size_t length, const std::string& config) {
    if (!m_spsSeen) m_spsSeen = std::make_unique<SpsScratch>();
    ParseSpsSize(sps, length, *m_spsSeen, m_frameMedia.width, m_frameMedia.height);
    if (m_frameMedia.width != m_videoDescription.firstValue ||
        m_frameMedia.height != m_videoDescription.secondValue) {
        m_frameMedia.codec = kCodecH264;
        DeliverVideoDescription(&config);
    }
}

void CRTP::HandleH264(const RTPPacket& p, SdpMedia& media) {
    if (!VideoChecks(p, kCodecH264)) return;
    if (p.payloadLength < 1) return;
    const uint8_t* payload = p.payload;
    const int n = H264::NalTypeOf(payload[0]);
    if (n == H264::kNalSps)
        ReadH264Size(payload + 1, static_cast<size_t>(p.payloadLength - 1), media.config[0]);
    // The slices of one picture share its time stamp: a new one ends a picture
    // whose marker never came.
    if (m_assembling && m_unitHasSlice && p.timestamp != m_unitTimestamp && m_frameBuffer.GetLength() > 0) {
        // OnReceive has already stored the new packet's time stamp, so the finished picture gets
        // its own back for its delivery.
        m_frameMedia.rtpTimestamp = m_unitTimestamp;
        FinishH264AccessUnit(m_unitLastNal, media);
        m_frameMedia.rtpTimestamp = p.timestamp;
    }
    // A finished unit stays in the buffer until here, where the next one begins.
    if (!m_assembling) {
        m_frameBuffer.ConsumeFront(ByteBuffer::kAll);
        m_assembling = 1;
    }
    // An empty buffer begins a unit (also after a loss emptied it).
    if (m_frameBuffer.GetLength() == 0) m_unitHasSlice = false;
    m_unitTimestamp = p.timestamp;
    m_unitLastNal = n;
    bool handled = AppendH264Payload(payload, p.payloadLength);
    // A payload of this type is kept as it came, without a start code, and only when it opens the
    // unit.
    if (!handled && n == H264::kNalNone && m_frameBuffer.GetLength() == 0)
        AppendFrame(payload, static_cast<uint32_t>(p.payloadLength));
    if (p.marker) FinishH264AccessUnit(n, media);
}

// Needs five bytes, a start code and the NAL header after it. An entry point clears m_lost, which
// lets this very unit through.
int CRTP::ClassifyH264AccessUnit(int lastNalType) {
    const uint8_t* b = m_frameBuffer.GetReadPtr();
    const uint32_t length = m_frameBuffer.GetLength();
    // A unit that does not begin with a start code keeps the previous type.
    if (length < 5 || !BeginsWithStartCode(b, length)) return lastNalType;
    H264::AccessUnitType unit = H264::ClassifyAccessUnit(b, length);
    m_frameMedia.frameType = unit.frameType;
    if (unit.entryPoint) m_lost = 0;
    return H264::NalTypeOf(b[4]);
}

// Classification has to come first, since it may clear m_lost, which decides below whether the
// unit is delivered.
void CRTP::FinishH264AccessUnit(int lastNalType, SdpMedia& media) {
    const int leadingNal = ClassifyH264AccessUnit(lastNalType);
    const uint32_t length = m_frameBuffer.GetLength();
    // A unit of parameter sets or SEIs alone is no picture; one led by them is.
    UpdateRateCounters(m_unitHasSlice, kCodecH264, static_cast<int32_t>(length));
    if (!m_lost) DeliverH264AccessUnit(leadingNal, media);
    m_assembling = 0;
}

void CRTP::DeliverH264AccessUnit(int leadingNal, SdpMedia& media) {
    m_frameMedia.codec = kCodecH264;
    const std::string& config = media.config[0];
    if (!m_spsSeen && !config.empty()) {
        // No SPS in the stream yet: size and parameter sets from the description.
        const size_t skip = std::min<size_t>(config.size(), 5);  // start code and NAL header
        // The skip is capped at the size of the configuration, so a very short one leaves a length
        // of zero instead of wrapping around.
        ReadH264Size(reinterpret_cast<const uint8_t*>(config.data()) + skip, config.size() - skip, config);
        DeliverH264ParameterSets(media);
    }
    // An IDR slice at the head of a unit has no parameter sets of its own before it. Unless the
    // last delivered unit was a PPS, those of the session description go first so a decoder can
    // start here.
    if (!config.empty() && leadingNal == H264::kNalIdrSlice && m_lastH264Type != H264::kFramePps)
        DeliverH264ParameterSets(media);
    Deliver(m_frameBuffer.GetReadPtr(), static_cast<int32_t>(m_frameBuffer.GetLength()), 1, &m_frameMedia);
    if (Owner() != nullptr) Owner()->MarkFrameTime();
    m_lastH264Type = m_frameMedia.frameType;
}

// ---- audio

void CRTP::HandleAudio(const RTPPacket& p, SdpMedia& media) {
    if (m_checkSsrc.load()) {
        uint32_t expectedSsrc = 0;
        // Audio has an SSRC of its own, as it is a separate RTP source.
        m_audioSsrc.compare_exchange_strong(expectedSsrc, p.ssrc);  // adopted like the video one
        if (p.ssrc != m_audioSsrc.load()) return;
    }
    if (p.payloadLength <= 0) return;
    m_frameMedia.codec = media.codec;
    m_frameMedia.bitValue = media.audioValue;
    m_frameMedia.rateValue = media.clockRate;
    // m_frameMedia may still point at the configuration of an AAC stream, which does not belong to
    // this codec.
    m_frameMedia.config = nullptr;
    m_frameMedia.configLength = 0;
    // The last announced values are kept in m_audioDescription, so a description goes out before
    // the first packet that differs from them and not with each one.
    if (m_audioDescription.codec != media.codec || m_audioDescription.firstValue != media.clockRate ||
        m_audioDescription.secondValue != media.audioValue) {
        m_audioDescription.codec = media.codec;
        m_audioDescription.firstValue = media.clockRate;
        m_audioDescription.secondValue = media.audioValue;
        m_audioDescription.config = nullptr;
        m_audioDescription.configLength = 0;
        Deliver(nullptr, 0, 2, &m_audioDescription);
    }
    UpdateRateCounters(true, media.codec, p.payloadLength);
    Deliver(p.payload, p.payloadLength, 1, &m_frameMedia);
}

void CRTP::HandleAac(const RTPPacket& p, SdpMedia& media) {
    if (p.payloadLength < 2) return;
    const uint8_t* payload = p.payload;
    // The payload opens with the length of the AU-header section, given in bits.
    const int64_t auBits = Be16(payload);
    const int64_t sizeLength = media.aacSizeLength;
    const int64_t indexLength = media.aacIndexLength;
    const int64_t deltaLength = media.aacIndexDeltaLength;
    // Fields wider than the reader takes come from a broken description.
    if (sizeLength < 0 || sizeLength > 32 || indexLength < 0 || indexLength > 32 || deltaLength < 0 ||
        deltaLength > 32)
        return;
    // The first AU header has an index field, the later ones an index delta, so their widths can
    // differ. With widths 13, 3 and 3 and auBits of 32, first is 16 and each is 16, which makes
    // two headers in four bytes.
    const int64_t first = auBits - sizeLength - indexLength;
    const int64_t each = sizeLength + deltaLength;
    if (first < 0 || each <= 0) return;  // not one complete AU header
    const size_t count = static_cast<size_t>(first / each + 1);
    const size_t headerBytes = static_cast<size_t>((auBits + 7) / 8);
    // Checked before the headers are read, so the reader stays within the payload.
    if (2 + headerBytes > static_cast<size_t>(p.payloadLength)) return;
    if (count > m_auHeaders.size()) m_auHeaders.resize(count);
    BitReader32 reader;
    reader.Init(payload + 2, static_cast<size_t>(auBits));
    for (size_t i = 0; i < count; ++i) {
        m_auHeaders[i].first = reader.Read(static_cast<int>(sizeLength));
        m_auHeaders[i].second = reader.Read(static_cast<int>(i == 0 ? indexLength : deltaLength));
    }
    // A packet without the marker carries a piece of a larger access unit, and pieces are not
    // joined here.
    if (!p.marker || Receiver() == nullptr) return;
    const std::string& config = media.config[0];
    m_frameMedia.codec = kCodecAac;
    m_frameMedia.config = reinterpret_cast<const uint8_t*>(config.data());
    m_frameMedia.configLength = static_cast<int32_t>(config.size());
    m_frameMedia.bitValue = media.audioValue;
    m_frameMedia.rateValue = media.aacSamplingRate;
    // The configuration is compared by address and length, not by content; the string belongs to
    // the media, which outlives its packets.
    if (m_audioDescription.codec != kCodecAac || m_audioDescription.firstValue != media.aacSamplingRate ||
        m_audioDescription.secondValue != media.audioValue ||
        m_audioDescription.config != m_frameMedia.config ||
        m_audioDescription.configLength != m_frameMedia.configLength) {
        m_audioDescription.codec = kCodecAac;
        m_audioDescription.firstValue = media.aacSamplingRate;
        m_audioDescription.secondValue = media.audioValue;
        m_audioDescription.config = m_frameMedia.config;
        m_audioDescription.configLength = m_frameMedia.configLength;
        Deliver(nullptr, 0, 2, &m_audioDescription);
    }
    // Every complete access unit of the packet, in order, each right after the
    // AU-header section and the units before it.
    size_t offset = 2 + headerBytes;
    for (size_t i = 0; i < count; ++i) {
        size_t size = m_auHeaders[i].first;
        if (size == 0) continue;
        // offset never exceeds the payload length, so the subtraction cannot wrap. Following the
        // example above, the first unit starts at byte 6. A unit that is cut short ends the loop,
        // as the place of the next is then unknown.
        if (size > static_cast<size_t>(p.payloadLength) - offset) break;
        UpdateRateCounters(true, kCodecAac, static_cast<int32_t>(size));
        Deliver(payload + offset, static_cast<int32_t>(size), 1, &m_frameMedia);
        offset += size;
    }
}

// ---- packet builders

std::vector<uint8_t> MakeRtpPacket(const uint8_t* data, uint32_t length, uint16_t sequence,
                                   uint32_t timestamp, uint32_t ssrc) {
    // 65523 bytes and the 12-byte header make 65535, the most a 16-bit length can express. An
    // empty result means refusal; a packet without payload still has its header.
    if (length > 65523 || (data == nullptr && length > 0)) return {};
    std::vector<uint8_t> packet(12 + length);
    PutHeader(packet.data(), 0x80, 0x61, sequence, timestamp, ssrc);
    if (length > 0) std::memcpy(packet.data() + 12, data, length);
    return packet;
}

std::vector<uint8_t> BuildRtpPacket(const RtpPacketSpec& spec) {
    if (spec.payload == nullptr && spec.payloadLength > 0) return {};
    if (spec.payloadLength > 65523) return {};
    size_t prefix = spec.interleaved ? 4 : 0;
    std::vector<uint8_t> packet(prefix + 12 + spec.payloadLength);
    if (spec.interleaved) {
        // The interleaved length covers the RTP header and payload but not the four bytes of the
        // prefix: a payload of 160 gives 172, sent as 0x00 0xAC.
        uint16_t total = static_cast<uint16_t>(spec.payloadLength + 12);
        packet[0] = 0x24;
        packet[1] = spec.channel;
        packet[2] = static_cast<uint8_t>(total >> 8);
        packet[3] = static_cast<uint8_t>(total);
    }
    // This sets just the flag. No extension block is written, so a caller who asks for it must put
    // the block at the start of the payload.
    uint8_t byte0 = static_cast<uint8_t>(0x80 | ((spec.extension & 1) << 4));
    uint8_t byte1 = static_cast<uint8_t>((spec.marker ? 0x80 : 0) | (spec.payloadType & 0x7F));
    PutHeader(packet.data() + prefix, byte0, byte1, spec.sequence, spec.timestamp, spec.ssrc);
    if (spec.payloadLength > 0) std::memcpy(packet.data() + prefix + 12, spec.payload, spec.payloadLength);
    return packet;
}

}  // namespace Live5::RTSP
