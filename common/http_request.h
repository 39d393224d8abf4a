#pragma once
// One HTTP/1.1 exchange per call on a fresh connection: optional CONNECT
// through a proxy, optional TLS, pre-emptive Basic credentials, and a reply
// read until its head and body are complete (Content-Length, chunked or close).

#include <cstdint>
#include <functional>
#include <string>

#include "common/byte_buffer.h"
#include "common/security.h"
#include "platform/http/reply_framer.h"
#include "platform/http/request_text.h"

namespace common {

class CHTTPRequest : private platform::http::ReplySink {
public:
    static constexpr int kMoreData = 234;
    static constexpr uint32_t kDefaultTimeoutMs = 30000;
    // The most body bytes a reply may bring, by use (SetBodyLimit): a device's
    // answer to a request (the default) and its "/config.txt" (the model list
    // update sets its own 64 MiB). A reply past its limit fails the request.
    static constexpr uint32_t kMaxReplyBody = 1u << 20;
    static constexpr uint32_t kMaxConfigText = 256u << 10;
    // The longest wait for a connection, also when the time-out is longer.
    static constexpr uint32_t kConnectTimeoutMs = 5000;
    enum Method { kGet = 0, kPost = 1, kPut = 2, kDelete = 3 };
    enum Charset { kUtf8 = 0, kUtf16 = 1, kEucKr = 2 };

    struct BodyChunk {
        const uint8_t* data;
        uint32_t length;
    };
    using BodyCallback = std::function<void(const BodyChunk&)>;
    using SendHook = std::function<int(const void* data, uint32_t length)>;

    CHTTPRequest();
    ~CHTTPRequest() override;
    CHTTPRequest(const CHTTPRequest&) = delete;
    CHTTPRequest& operator=(const CHTTPRequest&) = delete;

    // 1 when a reply (any status) or a connection close was received, 0 on failure.
    // timeoutMs 0 keeps the current time-out; any other value replaces it for later requests too.
    // The time-out bounds each wait and the whole reply (see ReceiveResponse).
    int ExecuteRequest(const char* path, const char* body, const char* host, uint16_t port,
                       uint32_t bodyLength, int method, const char* user, const char* password, int https,
                       uint32_t timeoutMs);

    int Connect(const char* host, uint16_t port, int https);
    void Close();
    int ConnectProxy(const char* host, uint16_t port);  // 0 when the proxy answered 200, else -1
    void SetProxy(const char* host, uint16_t port, const char* user, const char* password);
    void SetProxyW(const wchar_t* host, uint16_t port, const wchar_t* user, const wchar_t* password);
    void AddBasicAuthorization(const char* user, const char* password);

    int Send(const void* data, uint32_t length);  // 0 all sent, -1 socket error
    // 0 when the reply is complete or the peer closed; else the errno of the read
    // (EAGAIN at the receive time-out), ETIMEDOUT when the whole reply took longer
    // than wholeMs (0: the request's time-out), EFBIG for a body past the body
    // limit (or a header block past 64 KiB), ENOMEM, or -1 for a TLS failure.
    int ReceiveResponse(uint32_t wholeMs = 0);

    // Reply framing, driven by ReceiveResponse; also the entry of the fuzz target.
    void ResetReply();
    int FeedReceived(const void* data, uint32_t length);  // appends, then ParseHeaders: 0 or kMoreData
    int ParseHeaders();
    int CheckBodyComplete();
    int DecodeChunks();

    int StatusCode() const { return framer_.Status(); }
    // Whether the last reply brought its whole head (a close before it does not).
    bool ReplyHeadComplete() const { return framer_.HeadComplete(); }
    const ByteBuffer& Head() const { return head_; }
    const ByteBuffer& Body() const { return body_; }
    int ReplyCharset() const { return framer_.ReplyCharset(); }
    uint32_t Timeout() const { return timeoutMs_; }
    // For the requests that follow (0 keeps the current one).
    void SetTimeout(uint32_t timeoutMs) {
        if (timeoutMs != 0) timeoutMs_ = timeoutMs;
    }
    // The open connection's receive time-out; false without a connection.
    bool SetReceiveTimeout(uint32_t timeoutMs);
    // For the requests that follow; kMaxReplyBody until set.
    void SetBodyLimit(uint32_t bytes) { framer_.SetBodyLimit(bytes); }
    uint32_t BodyLimit() const { return static_cast<uint32_t>(framer_.BodyLimit()); }
    const std::string& UserAgent() const { return userAgent_; }
    // The Basic line of the last AddBasicAuthorization, or empty.
    const std::string& AuthorizationLine() const { return credentials_.AuthorizationLine(); }
    const std::string& MultipartBoundary() const { return boundary_; }
    void SetBodyCallback(BodyCallback cb) { bodyCallback_ = std::move(cb); }
    void SetSendHook(SendHook hook) { sendHook_ = std::move(hook); }
    void SetHeadOnly(bool on) { framer_.SetHeadOnly(on); }

private:
    using Step = int (platform::http::ReplyFramer::*)(const uint8_t*, size_t, size_t&);

    int ReceiveReply(uint32_t wholeMs);
    int OnReceived(const uint8_t* data, size_t length);
    int OnClosed();
    int RunStep(Step step);
    bool TakeHead(const char* data, size_t length) override;
    bool TakeBody(const uint8_t* data, size_t length) override;
    bool Streaming() const override { return static_cast<bool>(bodyCallback_); }

    SendHook sendHook_;
    ByteBuffer received_{8192};
    ByteBuffer request_{4096};
    ByteBuffer tlsOutput_{512};
    ByteBuffer head_{512};
    ByteBuffer body_{512};
    platform::http::ReplyFramer framer_{*this};
    ByteBuffer raw_{8192};  // received TLS bytes short of a whole record
    platform::http::Credentials credentials_;
    std::string userAgent_ = "Zelvo-HTTP Client";
    std::string contentType_ = "Content-Type: application/x-www-form-urlencoded\r\n";
    int socket_ = -1;
    int tlsActive_ = 0;
    uint32_t timeoutMs_ = kDefaultTimeoutMs;
    CSecurity security_;
    BodyCallback bodyCallback_;
    std::string boundary_;
};

// 1 when both a host and a path were found, else 0.
int ParseUrl(const char* url, std::string& host, uint16_t& port, std::string& path, std::string& query,
             int& secure, int& ipv6);
int ParseUrlW(const wchar_t* url, std::wstring& path, std::wstring& host, uint16_t& port, std::wstring& query,
              int& secure, int& ipv6);

}  // namespace common
