#pragma once
// One HTTP/1.1 exchange per call on a fresh connection: optional CONNECT
// through a proxy, optional TLS, pre-emptive Basic credentials, and a reply
// read until its head and body are complete (Content-Length, chunked or close).

#include <cstdint>
#include <functional>
#include <string>

#include "common/byte_buffer.h"
#include "common/security.h"
#include "common/text_scanner.h"

namespace common {

class CHTTPRequest {
public:
    static constexpr int kMoreData = 234;
    static constexpr uint32_t kDefaultTimeoutMs = 30000;
    enum Method { kGet = 0, kPost = 1, kPut = 2, kDelete = 3 };
    enum Charset { kUtf8 = 0, kUtf16 = 1, kEucKr = 2 };

    struct BodyChunk {
        const uint8_t* data;
        uint32_t length;
    };
    using BodyCallback = std::function<void(const BodyChunk&)>;
    using SendHook = std::function<int(const void* data, uint32_t length)>;

    CHTTPRequest();
    virtual ~CHTTPRequest();
    CHTTPRequest(const CHTTPRequest&) = delete;
    CHTTPRequest& operator=(const CHTTPRequest&) = delete;

    // 1 when a reply (any status) or a connection close was received, 0 on failure.
    // timeoutMs 0 keeps the current time-out; any other value replaces it for later requests too.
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
    int ReceiveResponse();                        // 0 complete or peer closed; errno; -1 TLS failure

    // Reply framing, driven by ReceiveResponse; also the entry of the fuzz target.
    void ResetReply();
    int FeedReceived(const void* data, uint32_t length);  // appends, then ParseHeaders: 0 or kMoreData
    int ParseHeaders();
    int CheckBodyComplete();
    int DecodeChunks();

    int StatusCode() const { return statusCode_; }
    const ByteBuffer& Head() const { return head_; }
    const ByteBuffer& Body() const { return body_; }
    int ReplyCharset() const { return charset_; }
    uint32_t Timeout() const { return timeoutMs_; }
    const std::string& MultipartBoundary() const { return boundary_; }
    void SetBodyCallback(BodyCallback cb) { bodyCallback_ = std::move(cb); }
    void SetSendHook(SendHook hook) { sendHook_ = std::move(hook); }
    void SetHeadOnly(bool on) { headOnly_ = on; }

private:
    int ReceiveReply();

    SendHook sendHook_;
    ByteBuffer received_{8192};
    ByteBuffer request_{4096};
    ByteBuffer tlsOutput_{512};
    ByteBuffer head_{512};
    ByteBuffer body_{512};
    int statusCode_ = 0;
    TextScanner scanner_;
    std::string authorization_;
    std::string userAgent_ = "Zelvo-HTTP Client";
    std::string contentType_ = "Content-Type: application/x-www-form-urlencoded\r\n";
    int ipv6_ = 0;
    int socket_ = -1;
    int tlsActive_ = 0;
    uint32_t timeoutMs_ = kDefaultTimeoutMs;
    int headComplete_ = 0;
    uint32_t contentLength_ = 0xFFFFFFFFu;
    int closeFlag_ = 0;
    int chunked_ = 0;
    int charset_ = kUtf8;
    CSecurity security_;
    bool headOnly_ = false;
    BodyCallback bodyCallback_;
    uint32_t bodyCounter_ = 0;
    std::string boundary_;
    std::string proxyHost_;
    uint16_t proxyPort_ = 0;
    std::string proxyAuthorization_;
};

// 1 when both a host and a path were found, else 0.
int ParseUrl(const char* url, std::string& host, uint16_t& port, std::string& path, std::string& query,
             int& secure, int& ipv6);
int ParseUrlW(const wchar_t* url, std::wstring& path, std::wstring& host, uint16_t& port, std::wstring& query,
              int& secure, int& ipv6);

}  // namespace common
