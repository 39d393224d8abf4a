#pragma once
// The RTSP/1.0 client session behind connect codes 100 (RTP over UDP), 101
// (interleaved in the RTSP connection) and 102 (interleaved in an RTSP-over-HTTP
// tunnel): sets every media up, plays, then keeps the session alive while the
// RTP receivers deliver. Replay headers and the audio back channel are in
// rtsp_replay.cpp, the HTTP tunnel in rtsp_tunnel.cpp.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <asio/steady_timer.hpp>

#include "streaming/kestrow/byte_buffer.h"
#include "streaming/kestrow/client.h"
#include "streaming/kestrow/rtp.h"
#include "streaming/kestrow/rtsp_messages.h"
#include "streaming/kestrow/sdp.h"
#include "streaming/kestrow/session_ops.h"

namespace Live5 {
class CIOService;
}

namespace Live5::RTSP {

class COverHTTP;

// The relay record of connect mode 2: a text, then four int32 values.
struct RelayData {
    const char* text;
    int32_t unused1;
    int32_t value;
    int32_t unused2;
    int32_t id;
};

class CRTSPClient : public CClient,
                    public CRTSPMessageLayer,
                    public ISubChannelOwner,
                    public IRtspOperations {
public:
    static constexpr int kSetupTimeoutMs = 10000;
    static constexpr uint32_t kStreamBufferLimit = 0x500000;
    static constexpr uint32_t kStreamBufferSize = 30720;
    static constexpr int kMaxResyncs = 5;
    static constexpr int kRtpSocketBuffer = 327380;
    static constexpr int kBackChannelPayloadType = 97;

    CRTSPClient(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver);
    ~CRTSPClient() override;

    // The client for a connect record of code 100-102, or null (another code, or
    // a scheme this client cannot honour).
    static std::shared_ptr<CClient> Make(CIOService& service, const Live5ConnectInfo& info);

    int SetProxy(const char* host, int port, const char* user, const char* password) override;
    int Close() override;
    int Notify(int kind, int value) override;
    int OnConnected() override;
    int OnError(int code) override;
    int OnReceive(const uint8_t* data, uint32_t length, int flags) override;
    int SendKeepAlive() override;
    int SendRequest(const void* data, uint32_t length) override;
    void SetCredentials(const char* user, const char* password) override;
    void SetUrl(const char* url, int port) override;
    void AbandonReceive() override;
    int IsBusy() override;
    int64_t GetLastSendTime() override;
    int64_t GetLastReceiveTime() override;

    // 0 UDP, 1 TCP interleaved, 2 HTTP tunnel.
    void SetTransportMode(int mode) { m_transportMode = mode; }
    int TransportMode() const { return m_transportMode; }
    void SetRelayData(const RelayData* record);
    void SetReplay(const Live5ReplayRequest* request);

    // ISubChannelOwner
    SdpMedia* FindMediaByPayloadType(uint16_t payloadType) override;
    void MarkFrameTime() override;
    void StampReceiveTime() override;
    void RemoveChannel(CClient* channel) override;
    void DetachChannel(CClient* channel) override;

    // IRtspOperations
    int SendParameterRequest(const char* body, int kind, int length) override;
    int ReplayCommand(const Live5ReplayRequest& request) override;
    int InitSendAudio() override;
    int SendAudio(const void* data, int length) override;

    // The path a tunnel GET and POST name (the session URL without scheme and host).
    std::string TunnelPath() const;
    // A fresh 19-character x-sessioncookie.
    static std::string MakeSessionCookie();
    // The tunnel's POST half is connected (through the proxy, when there is
    // one): the set-up goes on. 0, or -1 (the session is closed).
    int OnPostChannelReady(COverHTTP& post);

    int32_t m_transportMode = 0;
    int32_t m_overHttp = 0;
    int m_postSocket = -1;
    std::string m_sessionCookie;
    std::string m_relayText;
    int32_t m_relayValue = 0;
    int32_t m_relayId = 0;

    // Replay control.
    std::atomic<int32_t> m_replayOn{0};
    std::string m_replayRequire, m_replayRange, m_replayRateControl, m_replayFrames;
    float m_scale = 0.0f;

protected:
    int SendRequestText(const void* data, uint32_t length) override;
    int ReceiveControl(void* data, uint32_t length) override;
    // Sends are queued from the first request on; every reply comes through OnReceive.
    bool SendsOverlapped() const override { return true; }
    void BuildReplayHeaders() override;

private:
    // The set-up, one step per request; each step's reply arrives through
    // OnReceive (the POST half's readiness and the pause through their own
    // completions). rtsp_setup.cpp.
    enum class Step {
        kNone,
        kProxy,
        kRelay,
        kTunnelGet,
        kTunnelPost,
        kTunnelPause,
        kOptions,
        kDescribe,
        kSetup,
        kPlay,
        kDone
    };
    static constexpr int kWait = 0;
    static constexpr int kTook = 1;
    static constexpr int kFailed = -1;
    int BeginSetUp();
    Step StepAfter(Step step);
    int StartStep(Step step);
    int Advance() { return StartStep(StepAfter(step_)); }
    // Takes what the current step waits for from the stream buffer: kTook,
    // kWait, kFailed, or kReconnecting.
    int TakeStepReply();
    int TakeProxyReply();
    int TakeRtspReply();
    int AfterReply(int parsed);
    int AfterDescribe();
    int AfterSetup();
    int FinishSetUp();
    // Runs the steps that the bytes buffered so far complete.
    int ContinueSetUp();
    void ArmStepTimer(int ms);
    void OnStepTimer(uint64_t generation);
    int OpenUdpReceivers(int& port, bool multicast, const std::string& group);
    int OpenTunnelGet();
    // Issues the POST half's connect; StartTunnelPost sends its head once it is ready.
    int OpenTunnelPost();
    int StartTunnelPost(COverHTTP& post);
    int SendRelayGreeting();
    // One step of the stream data path: 1 consumed something, 0 wait for more, -1 fail.
    int ParseStreamStep();
    int HandleAnnounce();
    // Offset of the blank line that ends the head at data, or -1 (not yet).
    int HeadEnd(const uint8_t* data, uint32_t length);
    void SendAnnounceReply(uint32_t cseq);
    void DeliverReplyBody(const uint8_t* body, int32_t length);
    void CloseSubChannels(bool dropReceivers);
    // Waits a little for queued sends (a TEARDOWN) to leave before a close.
    void DrainSends();

    std::shared_ptr<CRTP> m_rtpReceiver;
    std::shared_ptr<CRTCP> m_rtcpReceiver;
    std::shared_ptr<COverHTTP> m_postChannel;
    // The plain references: they outlive the owning slots until the sub-channel detaches.
    CClient* rtpRef_ = nullptr;
    CClient* rtcpRef_ = nullptr;
    CClient* postRef_ = nullptr;
    // The interleaved receivers, held for the length of one OnReceive.
    std::shared_ptr<CRTP> rtpFeed_;
    std::shared_ptr<CRTCP> rtcpFeed_;
    int32_t m_channelCount = 0;
    std::unique_ptr<ByteBuffer> m_streamBuffer;
    int32_t m_resyncCount = 0;
    uint32_t headScanned_ = 0;  // bytes at the front already searched for a head's end
    std::atomic<int64_t> m_lastFrameTime;
    std::atomic<int64_t> lastSend_;
    std::atomic<bool> streaming_{false};
    std::atomic<bool> teardownSent_{false};

    // Set-up state, under requestLock_.
    std::atomic<bool> settingUp_{false};
    Step step_ = Step::kNone;
    int authAttempt_ = 0;
    size_t setupMedia_ = 0;
    int mediaPort_ = 0;  // the client port pair over UDP, or the multicast group's port
    std::unique_ptr<asio::steady_timer> stepTimer_;
    uint64_t timerGeneration_ = 0;

    std::string proxyHost_;
    int proxyPort_ = 0;
    std::string proxyUser_, proxyPassword_;

    // Back channel.
    SdpMedia* m_audioMedia = nullptr;
    int32_t m_audioReady = 0;
    sockaddr_storage m_audioTarget{};
    socklen_t m_audioTargetLength = 0;
    uint16_t m_audioSequence = 0;
    uint32_t m_audioTimestamp = 0;

    // Requests are built from several threads (exports, watchdog, a failing
    // sub-channel's close, an ANNOUNCE on a worker): one at a time.
    std::recursive_mutex requestLock_;
};

}  // namespace Live5::RTSP
