// Replay control (extra headers on SETUP, PLAY, PAUSE and TEARDOWN) and the
// audio back channel of the RTSP client.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "common/text.h"
#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/rtsp_session.h"
#include "streaming/kestrow/rtsp_tunnel.h"

namespace Live5::RTSP {
namespace {

// In seconds, as the difference of two wall-clock times: a gap of 3 still passes, 4 does not.
constexpr int kFrameSilenceLimit = 3;

// A caller's text inside a header ends at the first line break.
std::string HeaderSafe(const char* text) {
    std::string value = text;
    size_t cut = value.find_first_of("\r\n");
    if (cut != std::string::npos) value.resize(cut);
    return value;
}

}  // namespace

// Prepares the header texts that BuildReplayHeaders joins for later requests. Null only switches
// replay off and leaves the texts in place; the next request object overwrites them.
void CRTSPClient::SetReplay(const Live5ReplayRequest* request) {
    std::lock_guard<std::recursive_mutex> guard(requestLock_);
    if (request == nullptr) {
        m_replayOn.store(0);
        return;
    }
    const Live5ReplayRequest& r = *request;
    m_replayRequire = "Require: onvif-replay\r\n";
    if (!r.hasStart) {
        m_replayRange.clear();
    } else if (r.hasEnd) {
        common::FormatStdString(
            m_replayRange, "Range: clock=%04d%02d%02dT%02d%02d%02d.%03dZ-%04d%02d%02dT%02d%02d%02d.%03dZ\r\n",
            r.startYear, r.startMonth, r.startDay, r.startHour, r.startMinute, r.startSecond,
            r.startMillisecond, r.endYear, r.endMonth, r.endDay, r.endHour, r.endMinute, r.endSecond,
            r.endMillisecond);
    } else {
        common::FormatStdString(m_replayRange, "Range: clock=%04d%02d%02dT%02d%02d%02d.%03dZ-\r\n",
                                r.startYear, r.startMonth, r.startDay, r.startHour, r.startMinute,
                                r.startSecond, r.startMillisecond);
    }
    common::FormatStdString(m_replayRateControl, "Rate-Control: %s\r\n", r.rateControl == 1 ? "yes" : "no");
    // The temporary from HeaderSafe lives until the end of the full statement, so its pointer
    // stays valid during the formatting.
    common::FormatStdString(m_replayFrames, "Frames: %s\r\n",
                            r.frames != nullptr ? HeaderSafe(r.frames).c_str() : "all");
    m_scale = r.scale;
    // Set after the texts are complete, because BuildReplayHeaders takes no lock itself and goes
    // by this flag.
    m_replayOn.store(1);
}

void CRTSPClient::BuildReplayHeaders() {
    if (!m_replayOn.load()) {
        m_replayHeaders.clear();
        return;
    }
    common::FormatStdString(m_replayHeaders, "%s%s%s%sScale: %.1f\r\n", m_replayRequire.c_str(),
                            m_replayRange.c_str(), m_replayRateControl.c_str(), m_replayFrames.c_str(),
                            static_cast<double>(m_scale));
}

// Holds the lock across both calls, so no other request slips in between the new headers and the
// PLAY or PAUSE that carries them; the mutex is recursive because SetReplay locks it again.
// Another command changes the stored replay settings but sends nothing and gives -1.
int CRTSPClient::ReplayCommand(const Live5ReplayRequest& request) {
    std::lock_guard<std::recursive_mutex> guard(requestLock_);
    SetReplay(&request);
    if (request.command == 4) return SendPlay();
    if (request.command == 5) {
        m_scale = 0.0f;
        return SendPause();
    }
    return -1;
}

// Picks the first audio media of the description and aims at the device's address with the server
// port from its Transport answer. Returns 1 when ready and 0 without an audio media or a target.
// Run it again after SendAudio has cleared m_audioReady.
int CRTSPClient::InitSendAudio() {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    m_audioMedia = nullptr;
    m_audioReady = 0;
    for (auto& media : m_sdp.media) {
        if (media->type == "audio") {
            m_audioMedia = media.get();
            break;
        }
    }
    const AddressRecord target = Target();
    if (m_audioMedia == nullptr || target.family == 0) return 0;
    m_audioSequence = 0;
    m_audioTimestamp = 0;
    std::memcpy(&m_audioTarget, &target.address, sizeof m_audioTarget);
    m_audioTargetLength = static_cast<socklen_t>(target.length);
    uint16_t port = htons(m_audioMedia->serverPort);
    if (m_audioTarget.ss_family == AF_INET6) {
        reinterpret_cast<sockaddr_in6*>(&m_audioTarget)->sin6_port = port;
    } else {
        reinterpret_cast<sockaddr_in*>(&m_audioTarget)->sin_port = port;
    }
    m_audioReady = 1;
    return 1;
}

int CRTSPClient::SendAudio(const void* data, int length) {
    // Declared ahead of the guard so that they are destroyed after it: if one holds the last
    // reference, the channel goes away with clientLock_ already released.
    std::shared_ptr<CClient> channel;
    std::shared_ptr<CRTP> rtp;
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    // 12 is the fixed RTP header, so header and data together stay within a 16-bit length.
    if (!m_audioReady || m_audioMedia == nullptr || length < 0 || length > 65535 - 12) return -1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Taken before the send is known to work, so a dropped packet leaves a gap in the numbers;
    // after 65535 comes 0.
    const uint16_t sequence = m_audioSequence++;
    if (m_transportMode != 0) {
        // A device that stopped sending video is not listening either.
        if (static_cast<int64_t>(std::time(nullptr)) - m_lastFrameTime.load() > kFrameSilenceLimit) return -1;
        RtpPacketSpec spec;
        spec.interleaved = 1;
        spec.channel = static_cast<uint8_t>(m_audioMedia->interleaved[0]);
        spec.payloadType =
            static_cast<uint8_t>(m_audioMedia->payloadTypes.empty() ? 0 : m_audioMedia->payloadTypes[0]);
        spec.payload = bytes;
        spec.payloadLength = static_cast<uint16_t>(length);
        spec.sequence = sequence;
        spec.timestamp = m_audioTimestamp;
        spec.ssrc = m_audioMedia->ssrc;
        std::vector<uint8_t> packet = BuildRtpPacket(spec);
        // Raw even in a tunnel: the packet goes on the POST connection without Base64.
        if (m_transportMode == 2) {
            channel = m_postChannel;
        } else {
            channel = std::static_pointer_cast<CClient>(shared_from_this());
        }
        if (!channel || packet.empty() ||
            Service()->SendBytes(*channel, packet.data(), static_cast<uint32_t>(packet.size()), 1) != 0) {
            // Audio stays off until InitSendAudio runs again, unlike the silence check above,
            // which only drops the one packet.
            m_audioReady = 0;
            return -1;
        }
        return 0;
    }
    rtp = m_rtpReceiver;
    std::vector<uint8_t> packet =
        MakeRtpPacket(bytes, static_cast<uint32_t>(length), sequence, m_audioTimestamp, m_audioMedia->ssrc);
    // Sent from the RTP receiver's own socket, so the device sees the audio coming from the port
    // that receives its media.
    int fd = rtp ? rtp->NativeSocket() : -1;
    if (fd < 0 || packet.empty()) {
        m_audioReady = 0;
        return -1;
    }
    // MSG_DONTWAIT because clientLock_ is held: a blocking send would stall the other users of
    // that lock.
    ssize_t sent = ::sendto(fd, packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&m_audioTarget), m_audioTargetLength);
    if (sent < 0) {
        int error = errno;
        m_audioReady = 0;
        return error;
    }
    return 0;
}

}  // namespace Live5::RTSP
