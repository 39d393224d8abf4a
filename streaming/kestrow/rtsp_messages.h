#pragma once
// The message layer of the RTSP client: request texts numbered with CSeq, the
// reply reader and parser used while a session is set up, and Basic or Digest
// authorization. The session class supplies the transport through the three
// hooks and owns the description the replies fill in.

#include <array>
#include <cstdint>
#include <string>

#include "streaming/kestrow/byte_buffer.h"
#include "streaming/kestrow/sdp.h"

namespace Live5::RTSP {

// The Content-length of a header block (0 without one); saturates at 2^40.
int64_t HeadContentLength(const uint8_t* head, size_t length);

// What ParseReply can tell about one message besides its answer.
struct MessageInfo {
    int32_t length = 0;  // header block with the blank line, plus Content-length
    uint32_t cseq = 0;
    int32_t status = 0;
};

class CRTSPMessageLayer {
public:
    static constexpr int kAccepted = 0;
    static constexpr int kRefused = -1;
    static constexpr int kIncomplete = 234;
    static constexpr int kChallenge = 1244;
    static constexpr size_t kBufferSize = 8192;  // longest request or set-up reply: 8191 bytes

    CRTSPMessageLayer();
    virtual ~CRTSPMessageLayer();
    CRTSPMessageLayer(const CRTSPMessageLayer&) = delete;
    CRTSPMessageLayer& operator=(const CRTSPMessageLayer&) = delete;

    // Stores the credentials (null is empty) and, when there are any, the Basic line.
    void SetAuthorization(const char* user, const char* password);

    int SendOptions();
    int SendDescribe();
    int SendSetup(SdpMedia& media, int port);
    int SendPlay();
    int SendPause();
    int SendTeardown();
    // kind 8: SET_PARAMETER, any other: GET_PARAMETER.
    int SendParameterRequest(const char* body, int kind, int length);

    int Transact(SdpMedia* media);
    int ReceiveReply(SdpMedia* media);
    int ParseReply(SdpMedia* media, SdpSession* target, const char* text, int length, MessageInfo* info);
    void BuildDigestAuthorization(const char* method);

    std::string m_sendBuffer;
    std::array<char, kBufferSize> m_replyBuffer{};
    ByteBuffer m_body{0};
    uint32_t m_cseq = 1;
    std::string m_sessionLine;
    std::string m_authorizationLine;
    std::string m_authScheme;
    std::string m_realm;
    std::string m_nonce;
    int32_t m_digestChallenged = 0;
    int32_t m_lastStatus = 0;
    int32_t m_requestSent = 0;
    int32_t m_awaitingReply = 0;
    int32_t m_replyComplete = 0;
    std::string m_url;
    std::string m_rtspUserAgent = "Kestrow";
    std::string m_replayHeaders;
    int32_t m_interleaved = 0;
    SdpSession m_sdp;

protected:
    // The session's send of a request text (its SendRequest). 0 or nonzero.
    virtual int SendRequestText(const void* data, uint32_t length) = 0;
    // One blocking read on the control connection (the socket's receive
    // time-out bounds it): bytes read, 0 when closed, -1 on error.
    virtual int ReceiveControl(void* data, uint32_t length) = 0;
    // True once the session sends overlapped (streaming): replies then come
    // through the stream data path.
    virtual bool SendsOverlapped() const = 0;
    // Fills m_replayHeaders before SETUP, PLAY, PAUSE and TEARDOWN.
    virtual void BuildReplayHeaders() {}

private:
    // Sends m_sendBuffer through Transact, or directly when interleaved for
    // the requests that do not wait for their replies.
    int Submit(SdpMedia* media, bool direct);
    int SendWithRetry(const char* method);
    bool FitsSendBuffer();

    std::string user_;
    std::string password_;
};

}  // namespace Live5::RTSP
