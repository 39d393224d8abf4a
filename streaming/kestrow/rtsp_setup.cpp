// The set-up of an RTSP session, driven by completions: each step sends its
// request and returns; its reply arrives through OnReceive (the tunnel's POST
// half reports through its own connect, the pause through a timer). No step
// waits on an I/O thread, so sessions opened together set up side by side. A
// step without an answer within the service's set-up step time closes the
// session, which then ends as a failed connect.

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <random>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/rtsp_session.h"
#include "streaming/kestrow/rtsp_tunnel.h"

namespace Live5::RTSP {
namespace {

constexpr uint32_t kRelayAnswer = 128;
constexpr int kTunnelPauseMs = 200;  // lets the server join the POST half to the GET half
constexpr uint32_t kMaxProxyHead = 8191;

uint32_t RandomWord() {
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine();
}

bool IsMulticast(const std::string& address) {
    in_addr group{};
    return inet_pton(AF_INET, address.c_str(), &group) == 1 && (ntohl(group.s_addr) >> 28) == 0xE;
}

}  // namespace

int CRTSPClient::OnConnected() {
    int result;
    {
        std::lock_guard<std::recursive_mutex> guard(requestLock_);
        try {
            result = BeginSetUp();
        } catch (...) {
            result = kFailed;
        }
    }
    // Outside the request lock: a reply handler may be waiting for it.
    if (result < 0) {
        Close();
        return -1;
    }
    return kSetUpPending;
}

int CRTSPClient::BeginSetUp() {
    step_ = Step::kNone;
    authAttempt_ = 0;
    setupMedia_ = 0;
    m_streamBuffer = std::make_unique<ByteBuffer>(kStreamBufferSize);
    headScanned_ = 0;
    if (!stepTimer_) stepTimer_ = std::make_unique<asio::steady_timer>(Service()->Io(SessionIndex()));
    EnableOverlappedSend();
    BeginAsyncSetUp();
    settingUp_.store(true);
    if (PostReceive() != 0) return kFailed;
    return Advance();
}

CRTSPClient::Step CRTSPClient::StepAfter(Step step) {
    switch (step) {
        case Step::kNone:
            if (UsesProxy()) return Step::kProxy;
            [[fallthrough]];
        case Step::kProxy:
            if (m_relayId != 0) return Step::kRelay;
            [[fallthrough]];
        case Step::kRelay:
            return m_transportMode == 2 ? Step::kTunnelGet : Step::kOptions;
        case Step::kTunnelGet:
            return Step::kTunnelPost;
        case Step::kTunnelPost:
            return Step::kTunnelPause;
        case Step::kTunnelPause:
            return Step::kOptions;
        case Step::kOptions:
            return Step::kDescribe;
        case Step::kDescribe:
            return Step::kSetup;
        case Step::kSetup:
            return setupMedia_ < m_sdp.media.size() ? Step::kSetup : Step::kPlay;
        default:
            return Step::kDone;
    }
}

int CRTSPClient::StartStep(Step step) {
    step_ = step;
    ArmStepTimer(step == Step::kTunnelPause ? kTunnelPauseMs : Service()->GetTiming().setUpStepMs);
    switch (step) {
        case Step::kProxy: {
            const std::string request = ConnectRequest();
            return SendRaw(request.data(), static_cast<uint32_t>(request.size())) == 0 ? kWait : kFailed;
        }
        case Step::kRelay:
            return SendRelayGreeting() == 0 ? kWait : kFailed;
        case Step::kTunnelGet:
            return OpenTunnelGet() == 0 ? kWait : kFailed;
        case Step::kTunnelPost:
            return OpenTunnelPost() == 0 ? kWait : kFailed;
        case Step::kTunnelPause:
            return kWait;
        case Step::kOptions:
            return SendOptions() == kAccepted ? kWait : kFailed;
        case Step::kDescribe:
            return SendDescribe() == kAccepted ? kWait : kFailed;
        case Step::kSetup:
            return SendSetup(*m_sdp.media[setupMedia_], mediaPort_) == kAccepted ? kWait : kFailed;
        case Step::kPlay:
            return SendPlay() == kAccepted ? kWait : kFailed;
        default:
            return kFailed;
    }
}

int CRTSPClient::ContinueSetUp() {
    std::lock_guard<std::recursive_mutex> guard(requestLock_);
    while (settingUp_.load()) {
        int taken;
        try {
            taken = TakeStepReply();
        } catch (...) {
            taken = kFailed;
        }
        if (taken != kTook) return taken;
    }
    return kTook;
}

int CRTSPClient::TakeStepReply() {
    ByteBuffer& buffer = *m_streamBuffer;
    switch (step_) {
        case Step::kProxy:
        case Step::kTunnelGet:
            return TakeProxyReply();
        case Step::kRelay:
            if (buffer.GetLength() < kRelayAnswer) return kWait;
            buffer.ConsumeFront(kRelayAnswer);
            return Advance() == kFailed ? kFailed : kTook;
        case Step::kOptions:
        case Step::kDescribe:
        case Step::kSetup:
        case Step::kPlay:
            return TakeRtspReply();
        default:
            return kWait;  // the POST half or the pause moves on
    }
}

int CRTSPClient::TakeProxyReply() {
    ByteBuffer& buffer = *m_streamBuffer;
    const uint8_t* p = buffer.GetReadPtr();
    const uint32_t n = buffer.GetLength();
    int end = HeadEnd(p, n);
    if (end < 0) return n < kMaxProxyHead ? kWait : kFailed;
    const uint32_t length = static_cast<uint32_t>(end) + 4;
    if (length > kMaxProxyHead) return kFailed;
    const std::string head(reinterpret_cast<const char*>(p), length);
    buffer.ConsumeFront(length);
    headScanned_ = 0;
    if (step_ == Step::kTunnelGet) {
        // Only the end of the head counts; a challenge fails the tunnel.
        if (ParseReply(nullptr, nullptr, head.c_str(), static_cast<int>(head.size()), nullptr) != kAccepted)
            return kFailed;
        return Advance() == kFailed ? kFailed : kTook;
    }
    if (ProxyAccepted(head)) return Advance() == kFailed ? kFailed : kTook;
    // The proxy could not reach this address: the next one, over a new connection.
    if (ReconnectForNextTarget() != 0) return kFailed;
    ++timerGeneration_;  // the connect's completion begins the set-up again
    return kReconnecting;
}

int CRTSPClient::TakeRtspReply() {
    ByteBuffer& buffer = *m_streamBuffer;
    const uint8_t* p = buffer.GetReadPtr();
    const uint32_t n = buffer.GetLength();
    if (n < 4) return kWait;
    // Media or an ANNOUNCE ahead of the reply take the stream's path.
    if (std::memcmp(p, "RTSP", 4) != 0) return ParseStreamStep();
    int end = HeadEnd(p, n);
    if (end < 0) return n < kBufferSize - 1 ? kWait : kFailed;
    const uint32_t head = static_cast<uint32_t>(end) + 4;
    const int64_t total = head + HeadContentLength(p, static_cast<size_t>(end));
    if (total > static_cast<int64_t>(kBufferSize) - 1) return kFailed;  // no set-up reply is that long
    if (static_cast<int64_t>(n) < total) return kWait;
    SdpMedia* media = step_ == Step::kSetup ? m_sdp.media[setupMedia_].get() : nullptr;
    const std::string reply(reinterpret_cast<const char*>(p), static_cast<size_t>(total));
    buffer.ConsumeFront(total);
    headScanned_ = 0;
    return AfterReply(ParseReply(media, nullptr, reply.c_str(), static_cast<int>(reply.size()), nullptr));
}

int CRTSPClient::AfterReply(int parsed) {
    if (parsed == kChallenge && (step_ == Step::kOptions || step_ == Step::kDescribe) &&
        m_authScheme == "Digest" && authAttempt_ == 0) {
        // One more try, and only when the device asked for Digest.
        authAttempt_ = 1;
        return StartStep(step_) == kFailed ? kFailed : kTook;
    }
    if (parsed != kAccepted) return kFailed;
    authAttempt_ = 0;
    int result = kTook;
    if (step_ == Step::kDescribe) result = AfterDescribe();
    if (step_ == Step::kSetup) result = AfterSetup();
    if (result == kFailed) return kFailed;
    if (step_ == Step::kPlay) return FinishSetUp();
    return Advance() == kFailed ? kFailed : kTook;
}

int CRTSPClient::AfterDescribe() {
    ParseSdp(reinterpret_cast<const char*>(m_body.GetReadPtr()), m_sdp);
    if (m_sdp.media.empty()) return kFailed;
    const SdpMedia& first = *m_sdp.media.front();
    const bool multicast = IsMulticast(first.connectionAddress);
    mediaPort_ = multicast ? first.port : 0;
    if (m_transportMode != 0) {
        auto rtp = std::make_shared<CRTP>(SessionIndex(), Service(), this, Receiver());
        auto rtcp = std::make_shared<CRTCP>(SessionIndex(), Service(), this, Receiver());
        rtp->m_checkSsrc.store(0);
        // Media may come ahead of the answer to PLAY that names its first sequence number.
        rtp->ExpectSequencePreset();
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        m_rtpReceiver = rtp;
        m_rtcpReceiver = rtcp;
        rtpRef_ = rtp.get();
        rtcpRef_ = rtcp.get();
    } else if (OpenUdpReceivers(mediaPort_, multicast, first.connectionAddress) != 0) {
        return kFailed;
    }
    for (auto& media : m_sdp.media) {
        media->multicast = multicast ? 1 : 0;
        media->port = mediaPort_;
    }
    if (m_transportMode == 1) m_interleaved = 1;
    setupMedia_ = 0;
    return kTook;
}

int CRTSPClient::AfterSetup() {
    SdpMedia& media = *m_sdp.media[setupMedia_++];
    if (m_interleaved && media.ssrc == 0)
        media.ssrc = static_cast<uint32_t>(std::time(nullptr)) + RandomWord();
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    if (!media.sendOnly && m_rtpReceiver) {
        if (media.type == "video") m_rtpReceiver->m_videoSsrc.store(media.ssrc);
        if (media.type == "audio") m_rtpReceiver->m_audioSsrc.store(media.ssrc);
    }
    if (m_transportMode == 0 && !media.multicast && media.serverPort != 0) {
        if (m_rtpReceiver) m_rtpReceiver->AddDatagramSourcePort(media.serverPort);
        if (m_rtcpReceiver)
            m_rtcpReceiver->AddDatagramSourcePort(static_cast<uint16_t>(media.serverPort + 1));
    }
    return kTook;
}

int CRTSPClient::FinishSetUp() {
    {
        // The first packet the answer to PLAY announces is no loss, over any
        // transport: the first picture is not waited out to the next key frame.
        // Without a number, whatever packet comes first begins the count.
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        for (auto& media : m_sdp.media)
            if (media->type == "video" && !media->sendOnly && media->rtpInfoSequence && m_rtpReceiver)
                m_rtpReceiver->PresetSequence(*media->rtpInfoSequence);
    }
    step_ = Step::kDone;
    ++timerGeneration_;
    stepTimer_->cancel();
    // Silence is timed from the answer to PLAY, however long the set-up took.
    TouchReceiveTime();
    streaming_.store(true);
    settingUp_.store(false);
    Service()->PostNotify(SessionIndex(), Receiver(), 0, 1, nullptr);
    SetReceiveWatch(1);
    SetUpFinished();
    return kTook;
}

void CRTSPClient::ArmStepTimer(int ms) {
    const uint64_t generation = ++timerGeneration_;
    stepTimer_->expires_after(std::chrono::milliseconds(ms));
    std::weak_ptr<CClient> self = weak_from_this();
    stepTimer_->async_wait([self, generation](const std::error_code& error) {
        if (error) return;
        if (auto client = self.lock()) static_cast<CRTSPClient*>(client.get())->OnStepTimer(generation);
    });
}

void CRTSPClient::OnStepTimer(uint64_t generation) {
    int result;
    {
        std::lock_guard<std::recursive_mutex> guard(requestLock_);
        if (generation != timerGeneration_ || !settingUp_.load()) return;
        // The pause ends; any other step has waited too long.
        result = step_ == Step::kTunnelPause ? Advance() : kFailed;
    }
    // The receive outstanding on the control connection reports the failed set-up.
    if (result == kFailed) ShutdownSocket();
}

int CRTSPClient::OnPostChannelReady(COverHTTP& post) {
    int result;
    {
        std::lock_guard<std::recursive_mutex> guard(requestLock_);
        bool current;
        {
            std::lock_guard<std::recursive_mutex> clientGuard(clientLock_);
            current = m_postChannel.get() == &post;
        }
        result = step_ == Step::kTunnelPost && current && StartTunnelPost(post) == 0 ? Advance() : kFailed;
    }
    if (result == kFailed) ShutdownSocket();
    return result == kFailed ? -1 : 0;
}

}  // namespace Live5::RTSP
