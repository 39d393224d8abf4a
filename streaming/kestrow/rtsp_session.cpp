/*
 * Runs one RTSP client connection: builds the URL and the UDP receivers, sends requests plainly or
 * as Base64 through an HTTP tunnel, and takes the incoming byte stream apart. OnReceive appends to
 * m_streamBuffer, gives it to the set-up steps while settingUp_ is on, then lets ParseStreamStep
 * cut off replies, ANNOUNCE messages and interleaved packets for the RTP and RTCP receivers.
 * requestLock_ guards the building of requests, clientLock_ the sub-channel slots. Close sends
 * TEARDOWN at most once, waits briefly for queued bytes and closes the sub-channels before the
 * connection itself.
 */
#include "streaming/kestrow/rtsp_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>

#include "common/text.h"
#include "streaming/kestrow/digest.h"
#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/record_delivery.h"
#include "streaming/kestrow/rtsp_tunnel.h"
#include "streaming/kestrow/stream_url.h"
#include "streaming/kestrow/text_search.h"

namespace Live5::RTSP {
namespace {

int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace

CRTSPClient::CRTSPClient(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver)
    : CClient(sessionIndex, service, nullptr, receiver),
      m_streamBuffer(std::make_unique<ByteBuffer>(kStreamBufferSize)),
      m_lastFrameTime(Now()),
      lastSend_(Now()) {
    SetKind(kKindRtsp);
}

CRTSPClient::~CRTSPClient() {
    CloseSubChannels(true);
}

std::shared_ptr<CClient> CRTSPClient::Make(CIOService& service, const Live5ConnectInfo& info) {
    // Protocols 100 to 102 become transport modes 0 to 2. Mode 0 counts its receivers in
    // m_channelCount, and mode 2 sends audio over the POST channel.
    if (info.protocol < 100 || info.protocol > 102) return nullptr;
    // No TLS here: an "rtsps" URL is refused rather than played in clear.
    if (info.url != nullptr && strncasecmp(info.url, "rtsps://", 8) == 0) return nullptr;
    auto client = std::make_shared<CRTSPClient>(info.sessionIndex, &service, info.receiver);
    client->SetTransportMode(info.protocol - 100);
    // mode tells what modeData points to, so the two must agree: the cast cannot be checked here.
    if (info.mode == 1) {
        client->SetReplay(static_cast<const Live5ReplayRequest*>(info.modeData));
    } else if (info.mode == 2) {
        client->SetRelayData(static_cast<const RelayData*>(info.modeData));
    }
    return client;
}

int CRTSPClient::SetProxy(const char* host, int port, const char* user, const char* password) {
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        proxyHost_ = host ? host : "";
        proxyPort_ = port;
        proxyUser_ = user ? user : "";
        proxyPassword_ = password ? password : "";
    }
    int result = CClient::SetProxy(host, port, user, password);
    if (result != 0) {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        proxyHost_.clear();
    }
    return result;
}

void CRTSPClient::SetCredentials(const char* user, const char* password) {
    CClient::SetCredentials(user, password);
    SetAuthorization(CredentialUser().c_str(), CredentialPassword().c_str());
}

// Builds the request URL and leaves the port out for 554 and 80. With host "cam", path "/live" and
// port 8554, the slash before "live" is dropped and written again by the format, which gives
// cam:8554/live after the scheme. An IPv6 host gets brackets so that its colons are not read as a
// port separator.
void CRTSPClient::SetUrl(const char* url, int port) {
    StreamUrlParts parts;
    int chosen = port;
    ParseStreamUrl(url, chosen, parts);
    std::string host = parts.ipv6 ? "[" + parts.host + "]" : parts.host;
    std::string text = host + parts.path;
    if (!parts.query.empty()) text += "?" + parts.query;
    if (chosen == 554 || chosen == 80) {
        m_url = "rtsp://" + text;
    } else if (!parts.path.empty()) {
        common::FormatStdString(m_url, "rtsp://%s:%d/%s", host.c_str(), chosen,
                                text.substr(text.find('/', host.size()) + 1).c_str());
    } else {
        common::FormatStdString(m_url, "rtsp://%s:%d", host.c_str(), chosen);
        if (!parts.query.empty()) m_url += "?" + parts.query;
    }
    // Until a reply brings a Content-Base, SendPlay addresses this URL.
    m_sdp.baseUrl = m_url;
}

void CRTSPClient::SetRelayData(const RelayData* record) {
    if (record == nullptr) return;
    if (record->text != nullptr) m_relayText = record->text;
    m_relayValue = record->value;
    m_relayId = record->id;
}

// ---- set-up (the steps are in rtsp_setup.cpp)

int CRTSPClient::OpenUdpReceivers(int& port, bool multicast, const std::string& group) {
    // port goes both ways: for multicast it is the port asked for, otherwise 0 is passed to the
    // allocation, and on success the pair's port is written back.
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    const AddressRecord target = Target();
    if (target.family == 0) return -1;
    PortPair pair;
    if (Service()->AllocatePortPair(target.family, nullptr, multicast ? static_cast<uint16_t>(port) : 0,
                                    pair) != 0)
        return -1;
    int size = kRtpSocketBuffer;
    setsockopt(pair.rtp.Fd(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    if (multicast) {
        ip_mreq request{};
        inet_pton(AF_INET, group.c_str(), &request.imr_multiaddr);
        // Joins on the interface that carries the control connection. If its local address is not
        // IPv4, imr_interface stays zero and the system chooses one.
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        if (getsockname(NativeSocket(), reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
            local.ss_family == AF_INET)
            request.imr_interface = reinterpret_cast<sockaddr_in*>(&local)->sin_addr;
        setsockopt(pair.rtp.Fd(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
        setsockopt(pair.rtcp.Fd(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
    }
    auto rtp = std::make_shared<CRTP>(SessionIndex(), Service(), this, Receiver());
    auto rtcp = std::make_shared<CRTCP>(SessionIndex(), Service(), this, Receiver());
    if (rtp->AttachDatagramSocket(pair.rtp.Release(), 8192) != 0 ||
        rtcp->AttachDatagramSocket(pair.rtcp.Release(), 512) != 0)
        return -1;
    if (!multicast) {
        // Its first video may be handled before the answer to PLAY that names its sequence.
        rtp->ExpectSequencePreset();
        // Unicast media come only from the device (and, once known, its ports).
        rtp->SetDatagramSource(reinterpret_cast<const sockaddr*>(&target.address),
                               static_cast<socklen_t>(target.length));
        rtcp->SetDatagramSource(reinterpret_cast<const sockaddr*>(&target.address),
                                static_cast<socklen_t>(target.length));
    }
    rtp->EnableOverlappedSend();
    rtcp->EnableOverlappedSend();
    m_rtpReceiver = rtp;
    m_rtcpReceiver = rtcp;
    rtpRef_ = rtp.get();
    rtcpRef_ = rtcp.get();
    if (rtp->PostReceive() != 0 || rtcp->PostReceive() != 0) {
        // Abandoned first, so that a receive already posted ends without a report.
        rtp->AbandonReceive();
        rtcp->AbandonReceive();
        rtp->Close();
        rtcp->Close();
        m_rtpReceiver.reset();
        m_rtcpReceiver.reset();
        rtpRef_ = rtcpRef_ = nullptr;
        return -1;
    }
    // Counted only once both receives are posted. DetachChannel takes one off for each receiver,
    // and IsBusy reports 1 until the count is back at 0.
    m_channelCount += 2;
    port = pair.port;
    return 0;
}

int CRTSPClient::SendRelayGreeting() {
    // Zeroed at the start, so bytes not written below stay 0 and the text fields, 16 bytes apart,
    // end in a zero. The numbers are copied in host byte order.
    uint8_t record[128] = {};
    record[0] = '*';
    record[1] = '*';
    uint16_t one = 1, version = 0x0501;
    int32_t code = 53;
    std::memcpy(record + 2, &one, 2);
    std::memcpy(record + 6, &version, 2);
    std::memcpy(record + 8, &code, 4);
    // 15 characters and the terminator in each field; longer values are cut.
    auto put = [&](size_t offset, const std::string& text) {
        std::memcpy(record + offset, text.data(), std::min<size_t>(text.size(), 15));
    };
    put(40, CredentialUser());
    put(56, CredentialPassword());
    put(72, m_relayText);
    std::memcpy(record + 88, &m_relayId, 4);
    record[92] = static_cast<uint8_t>(m_relayValue & 0xFF);
    // The 128-byte answer is taken by the set-up step (kRelayAnswer bytes).
    return SendRaw(record, sizeof record);
}

// ---- sending

int CRTSPClient::SendRequest(const void* data, uint32_t length) {
    lastSend_.store(Now());
    std::string encoded;
    const void* bytes = data;
    uint32_t count = length;
    // Inside the HTTP tunnel a request travels as Base64, which makes 4 characters out of 3 bytes,
    // so the count must be taken from the encoded text.
    if (m_overHttp) {
        encoded = EncodeBase64(length, data);
        bytes = encoded.data();
        count = static_cast<uint32_t>(encoded.size());
    }
    std::shared_ptr<COverHTTP> post;
    {
        // The shared copy keeps the POST channel alive for the send after the lock is released. A
        // POST socket without its channel is an error, not a reason to fall back to this
        // connection.
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        if (m_postSocket != -1) {
            post = m_postChannel;
            if (!post) return -1;
        }
    }
    CClient& channel = post ? static_cast<CClient&>(*post) : static_cast<CClient&>(*this);
    return Service()->SendBytes(channel, bytes, count, 1);
}

int CRTSPClient::SendRequestText(const void* data, uint32_t length) {
    return SendRequest(data, length);
}

int CRTSPClient::ReceiveControl(void*, uint32_t) {
    return -1;  // never read blocking: replies arrive through OnReceive
}

int64_t CRTSPClient::GetLastSendTime() {
    return std::max(CClient::GetLastSendTime(), lastSend_.load());
}

int CRTSPClient::SendKeepAlive() {
    std::lock_guard<std::recursive_mutex> guard(requestLock_);
    return SendOptions();
}

int CRTSPClient::SendParameterRequest(const char* body, int kind, int length) {
    std::lock_guard<std::recursive_mutex> guard(requestLock_);
    return CRTSPMessageLayer::SendParameterRequest(body, kind, length);
}

// ---- stream data path

int CRTSPClient::OnReceive(const uint8_t* data, uint32_t length, int) {
    TouchReceiveTime();
    if (!m_streamBuffer->Append(data, length)) return -1;
    if (m_streamBuffer->GetLength() > kStreamBufferLimit) {
        m_streamBuffer = std::make_unique<ByteBuffer>(kStreamBufferSize);
        return -1;
    }
    {
        // Strong references taken once per call keep the receivers alive while packets are parsed
        // without the lock; they are dropped again on the way out.
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        rtpFeed_ = m_interleaved ? m_rtpReceiver : nullptr;
        rtcpFeed_ = m_interleaved ? m_rtcpReceiver : nullptr;
    }
    // Set-up sees the bytes first. When it ends with kTook and settingUp_ is off, bytes left
    // behind the last reply are parsed below in the same call.
    int result = settingUp_.load() ? ContinueSetUp() : kTook;
    if (result != kTook || settingUp_.load()) {
        // Failed, reconnecting, or still waiting for the next reply.
        rtpFeed_.reset();
        rtcpFeed_.reset();
        return result == kWait || result == kTook ? 0 : result;
    }
    result = 0;
    // ParseStreamStep reads 4 bytes without checking, so this test is its precondition. A step
    // gives 1 for progress, 0 when more bytes are needed and a negative value for a failure.
    while (m_streamBuffer->GetLength() > 3) {
        int step = ParseStreamStep();
        if (step < 0) {
            result = -1;
            break;
        }
        if (step == 0 || m_streamBuffer->GetLength() < 5) break;
    }
    rtpFeed_.reset();
    rtcpFeed_.reset();
    return result;
}

int CRTSPClient::ParseStreamStep() {
    ByteBuffer& buffer = *m_streamBuffer;
    const uint8_t* p = buffer.GetReadPtr();
    const uint32_t n = buffer.GetLength();
    if (std::memcmp(p, "RTSP", 4) == 0) {
        int end = HeadEnd(p, n);
        if (end < 0) return 0;
        const uint32_t head = static_cast<uint32_t>(end) + 4;
        int64_t body = HeadContentLength(p, static_cast<size_t>(end));
        // The body is delivered while still in the buffer. Head and body leave it together, so a
        // late body makes the whole reply wait.
        if (body > 0) {
            if (static_cast<int64_t>(n - head) < body) return 0;
            DeliverReplyBody(p + head, static_cast<int32_t>(body));
        }
        buffer.ConsumeFront(head + body);
        headScanned_ = 0;
        return 1;
    }
    if (std::memcmp(p, "ANNO", 4) == 0) {
        if (n < 8) return 0;
        if (std::memcmp(p + 4, "UNCE", 4) == 0) return HeadEnd(p, n) < 0 ? 0 : HandleAnnounce();
    } else if (p[0] == 0x24) {
        // Interleaved framing is "$", the channel, then a big-endian length: 24 01 00 1C means
        // channel 1 with 28 bytes, so 32 must be held, and the odd channel sends them to RTCP.
        // Without a receiver the packet is skipped.
        const uint32_t payload = static_cast<uint32_t>(p[2]) << 8 | p[3];
        if (n < payload + 4) return 0;
        const uint8_t channel = p[1];
        CClient* target = channel & 1 ? static_cast<CClient*>(rtcpFeed_.get()) : rtpFeed_.get();
        if (target != nullptr && target->OnReceive(p + 4, payload, 0) != 0) return -1;
        buffer.ConsumeFront(payload + 4);
        headScanned_ = 0;
        return 1;
    }
    // Bytes we cannot place: skip to the next "$" once enough have piled up.
    if (n <= 1024) return 0;
    // The first byte is not "$" at this point, so a match lies further on and each skip makes
    // progress; more than kMaxResyncs skips end in a failure.
    const void* dollar = std::memchr(p, 0x24, n);
    if (dollar == nullptr) return 0;
    buffer.ConsumeFront(static_cast<const uint8_t*>(dollar) - p);
    headScanned_ = 0;
    if (++m_resyncCount > kMaxResyncs) return -1;
    return 1;
}

// Goes back 3 bytes because the blank line may straddle two pieces: after 100 searched bytes it
// resumes at 97. headScanned_ counts from the front of the buffer, so it must return to 0 whenever
// that front is consumed.
int CRTSPClient::HeadEnd(const uint8_t* data, uint32_t length) {
    // A head that arrives in many pieces is searched once, not from the start each time.
    uint32_t from = headScanned_ > 3 ? headScanned_ - 3 : 0;
    if (from >= length) from = 0;
    int end = SearchBytes(data + from, static_cast<int>(length - from), "\r\n\r\n", 4);
    if (end < 0) {
        headScanned_ = length;
        return -1;
    }
    return end + static_cast<int>(from);
}

void CRTSPClient::DeliverReplyBody(const uint8_t* body, int32_t length) {
    _IStreamReceiver5* receiver = Receiver();
    if (receiver == nullptr) return;
    Live5FrameInfo info{};
    info.subKind = -1;
    DeliverRecord(receiver, info, SessionIndex(), 101, body, static_cast<uint32_t>(length));
}

// Takes a new description from the device in mid-session. The message stays in the buffer until it
// is complete, then it is consumed and acknowledged, even where its settings are not taken over. A
// refused one gives -1, which ends the parsing in OnReceive.
int CRTSPClient::HandleAnnounce() {
    std::lock_guard<std::recursive_mutex> guard(requestLock_);
    ByteBuffer& buffer = *m_streamBuffer;
    SdpSession announced;
    MessageInfo info;
    int result = ParseReply(nullptr, &announced, reinterpret_cast<const char*>(buffer.GetReadPtr()),
                            static_cast<int>(buffer.GetLength()), &info);
    if (result == kIncomplete) return 0;
    if (result != kAccepted) return -1;
    // Over UDP the receivers read the description on other workers; the new
    // codec settings are taken over only where they run on this thread.
    if (m_interleaved) ApplyAnnouncedSdp(m_sdp, announced);
    buffer.ConsumeFront(info.length);
    headScanned_ = 0;
    SendAnnounceReply(info.cseq);
    return 1;
}

// Repeats the CSeq of the device's own request; m_cseq, which numbers ours, is not touched.
void CRTSPClient::SendAnnounceReply(uint32_t cseq) {
    std::string text;
    common::FormatStdString(text, "RTSP/1.0 200 OK\r\nCSeq: %u\r\n\r\n", cseq);
    SendRequest(text.data(), static_cast<uint32_t>(text.size()));
}

// ---- sub-channels

SdpMedia* CRTSPClient::FindMediaByPayloadType(uint16_t payloadType) {
    return RTSP::FindMediaByPayloadType(m_sdp, payloadType);
}

void CRTSPClient::MarkFrameTime() {
    m_lastFrameTime.store(Now());
}

void CRTSPClient::StampReceiveTime() {
    TouchReceiveTime();
}

// Empties the slot of the given sub-channel under the lock, then closes it and the whole client
// with the lock released, so the loss of one channel ends the session.
void CRTSPClient::RemoveChannel(CClient* channel) {
    std::vector<std::shared_ptr<CClient>> removed;
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        if (m_rtpReceiver.get() == channel) removed.push_back(std::move(m_rtpReceiver));
        if (m_rtcpReceiver.get() == channel) removed.push_back(std::move(m_rtcpReceiver));
        if (m_postChannel.get() == channel) removed.push_back(std::move(m_postChannel));
    }
    for (auto& sub : removed)
        sub->Close();
    Close();
}

void CRTSPClient::DetachChannel(CClient* channel) {
    // Declared before the guard, so that the last references are dropped after clientLock_ is
    // released.
    std::vector<std::shared_ptr<CClient>> detached;
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    if (channel == nullptr) return;
    // Matched by the plain references: RemoveChannel may have dropped the owning slot already.
    if (rtpRef_ == channel) {
        channel->AbandonReceive();
        detached.push_back(std::move(m_rtpReceiver));
        rtpRef_ = nullptr;
        if (m_transportMode == 0) --m_channelCount;
    }
    if (rtcpRef_ == channel) {
        channel->AbandonReceive();
        detached.push_back(std::move(m_rtcpReceiver));
        rtcpRef_ = nullptr;
        if (m_transportMode == 0) --m_channelCount;
    }
    if (postRef_ == channel) {
        channel->AbandonReceive();
        detached.push_back(std::move(m_postChannel));
        postRef_ = nullptr;
        m_postSocket = -1;
        --m_channelCount;
    }
    if (m_channelCount < 0) m_channelCount = 0;
}

// With dropReceivers the RTP and RTCP slots and references go too, and DetachChannel no longer
// matches them. Close asks for that outside mode 0, where DetachChannel would take nothing off the
// count for them.
void CRTSPClient::CloseSubChannels(bool dropReceivers) {
    std::vector<std::shared_ptr<CClient>> subs;
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        if (m_rtpReceiver) subs.push_back(m_rtpReceiver);
        if (m_rtcpReceiver) subs.push_back(m_rtcpReceiver);
        if (m_postChannel) subs.push_back(m_postChannel);
        if (dropReceivers) {
            m_rtpReceiver.reset();
            m_rtcpReceiver.reset();
            rtpRef_ = rtcpRef_ = nullptr;
        }
    }
    // Outside the lock: a closing sub-channel's report comes back through RemoveChannel.
    for (auto& sub : subs)
        sub->Close();
}

void CRTSPClient::AbandonReceive() {
    std::vector<std::shared_ptr<CClient>> subs;
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        if (m_rtpReceiver) subs.push_back(std::move(m_rtpReceiver));
        if (m_rtcpReceiver) subs.push_back(std::move(m_rtcpReceiver));
        if (m_postChannel) subs.push_back(std::move(m_postChannel));
        rtpRef_ = rtcpRef_ = postRef_ = nullptr;
        // Their receives end silently now: nothing will detach them.
        m_channelCount = 0;
    }
    for (auto& sub : subs)
        sub->AbandonReceive();
}

// Polls every 2 ms for about half a second at most, so that a queued TEARDOWN can get out before
// the sockets close, while a device that does not read cannot hold up Close for longer.
void CRTSPClient::DrainSends() {
    std::shared_ptr<COverHTTP> post;
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        post = m_postChannel;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while ((QueuedSendBytes() > 0 || (post && post->QueuedSendBytes() > 0)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// ---- ending

int CRTSPClient::Close() {
    // The exchange lets only the first caller send TEARDOWN. DrainSends runs after requestLock_ is
    // released, so that the wait does not block other requests.
    if (ReceiveWatch() && !teardownSent_.exchange(true)) {
        {
            std::lock_guard<std::recursive_mutex> guard(requestLock_);
            SendTeardown();
        }
        DrainSends();
    }
    CloseSubChannels(m_transportMode != 0);
    CClient::Close();
    return 0;
}

// Kind 0 closes the sub-channels without a report; OnError relies on that and posts its own report
// of kind 2.
int CRTSPClient::Notify(int kind, int value) {
    CloseSubChannels(false);
    if (kind != 0) Service()->PostNotify(SessionIndex(), Receiver(), value, kind, nullptr);
    return 0;
}

int CRTSPClient::OnError(int code) {
    Notify(0, code);
    Service()->PostNotify(SessionIndex(), Receiver(), code, 2, nullptr);
    return 0;
}

int CRTSPClient::IsBusy() {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    return m_channelCount > 0 ? 1 : 0;
}

// Gives the oldest of the last packet times, so one silent track shows even while another still
// runs: with video at 100 and audio at 90 it returns 90 and sets close reason 11. Media with no
// packet yet are left out, and if none remain the connection's own time counts. A replay reports
// the present time, so it does not look silent.
int64_t CRTSPClient::GetLastReceiveTime() {
    if (m_replayOn.load()) return Now();
    const SdpMedia* oldest = nullptr;
    int64_t when = 0;
    for (const auto& media : m_sdp.media) {
        // A send-only media is our back channel: nothing ever arrives on it.
        if ((media->mediaKind != kMediaVideo && media->mediaKind != kMediaAudio) || media->sendOnly) continue;
        int64_t t = media->lastPacketTime.load();
        if (t <= 0) continue;
        if (oldest == nullptr || t < when) {
            oldest = media.get();
            when = t;
        }
    }
    if (oldest == nullptr) return CClient::GetLastReceiveTime();
    SetCloseReason(oldest->mediaKind == kMediaVideo ? 3 : 11);
    return when;
}

}  // namespace Live5::RTSP
