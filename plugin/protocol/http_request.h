#pragma once
// The setup plug-ins' HTTP/1.1 client. One request is one connection: resolve,
// connect within the time-out, optionally tunnel through an HTTP proxy with
// CONNECT, optionally run TLS, send the request with pre-emptive Basic
// credentials, read the reply until complete, close. The reply (status, header
// block, body) stays until the next request. Also multipart uploads with
// progress messages and downloads handed to a callback piece by piece.
// One object serves one thread and one request at a time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "platform/http/reply_framer.h"
#include "platform/http/request_text.h"
#include "plugin/protocol/byte_buffer.h"
#include "plugin/protocol/security.h"

namespace protocol {

// Where an upload reports its progress: a window reached with a synchronous
// send (the upload dialog adapts its window handle to it).
class IMessageTarget {
public:
    virtual ~IMessageTarget() = default;
    virtual intptr_t SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
};

struct DownloadChunk;
// Runs on the downloading thread once per received piece of the body; the result is not read.
using DownloadCallback = int (*)(DownloadChunk* chunk);

struct DownloadChunk {
    const uint8_t* data = nullptr;  // the piece just received
    uint32_t length = 0;
    void* user = nullptr;  // as given to Download
    DownloadCallback callback = nullptr;
    uint64_t received = 0;  // body bytes handed over so far, this piece included
};

// One queued multipart part.
struct FormPart {
    std::string head;         // built by PostMultipart
    std::string name;         // form field name, UTF-8
    std::string pathOrValue;  // UTF-8
    int isValue = 0;          // 1: pathOrValue is the value; 0: the path of a local file
    uint64_t size = 0;        // a file's size when it was queued
};

class CHTTPRequest : private platform::http::ReplySink {
public:
    static constexpr int kMoreData = 234;
    static constexpr int kDefaultTimeoutMs = 30000;
    // Longest reply body kept in memory (pages and lists); a download streams
    // to its callback without this bound.
    static constexpr uint32_t kMaxReplyBody = 8u << 20;
    // The longest wait for a connection, also when the time-out is longer.
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr unsigned kUploadProgressMessage = 1024 + 30;  // wParam: percent of the current file
    static constexpr unsigned kUploadDoneMessage = 1024 + 31;      // after the reply was read
    enum Method { kGet = 0, kPost = 1, kPut = 2, kDelete = 3 };
    enum Charset { kUtf8 = 0, kUtf16 = 1, kEucKr = 2 };
    // How Write sends; SendRaw unless replaced.
    using SendHook = std::function<int(CHTTPRequest& request, const void* data, uint32_t length)>;

    CHTTPRequest();
    ~CHTTPRequest() override;
    CHTTPRequest(const CHTTPRequest&) = delete;
    CHTTPRequest& operator=(const CHTTPRequest&) = delete;

    // An empty host means no proxy. The account is sent only when user and password are both non-empty.
    void SetProxy(const char* host, uint16_t port, const char* user, const char* password);
    void SetProxyW(const wchar_t* host, uint16_t port, const wchar_t* user, const wchar_t* password);
    // Both non-null (empty counts): the Authorization line; either null: none.
    void AddBasicAuthorization(const char* user, const char* password);

    // 1 connected (tunnelled and secured as asked), else 0 with no socket left open.
    int Connect(const char* host, uint16_t port, int secure);
    // On the socket connected to the proxy: 0 when it answered 200 to the CONNECT, else -1.
    int ConnectThroughProxy(const char* host, uint16_t port);
    void Close();

    // 1 when the request was sent and the reply read (any status), else 0.
    // body may be null; timeoutMs 0 keeps the current time-out, any other replaces it for later requests too.
    int ExecuteRequest(const char* host, const char* path, uint16_t port, const char* body, int bodyLength,
                       int method, const char* user, const char* password, int secure, int timeoutMs);
    // Host, path, user and password in the legacy encoding; the body passes as bytes.
    int ExecuteRequestW(const wchar_t* host, const wchar_t* path, uint16_t port, const char* body,
                        int bodyLength, int method, const wchar_t* user, const wchar_t* password, int secure,
                        int timeoutMs);
    // Whether the last ExecuteRequest reached the peer and sent its request, its reply read or not.
    bool RequestSent() const { return requestSent_; }
    // Whether the last request's reply came whole: its header block and all the body it announced,
    // not cut by the peer's close, a failed read or the time-out.
    bool ReplyWhole() const { return replyWhole_; }

    int Write(const void* data, uint32_t length);    // 0 all sent, -1 failure
    int SendRaw(const void* data, uint32_t length);  // the default send hook
    void SetSendHook(SendHook hook);
    // 0 when the reply is complete or the peer closed, else the errno of the read (EAGAIN at the
    // receive time-out), ENOMEM, ETIMEDOUT when the whole reply took longer than wholeMs (0: the
    // request's time-out), EFBIG for a body past kMaxReplyBody (or a header block past 64 KiB), or -1 for a
    // TLS failure.
    int ReceiveResponse(int wholeMs = 0);

    // Reply steps: 0 complete, kMoreData. ResetReply and FeedReceived drive them without a socket.
    void ResetReply();
    int FeedReceived(const void* data, uint32_t length);
    int ParseReplyHeaders();
    int ReadBody();
    int ReadChunkedBody();

    int GetStatusCode() const { return framer_.Status(); }
    uint32_t GetContentLength() const { return framer_.ContentLength(); }
    const char* GetReplyData() const { return body_.GetText(); }
    uint32_t GetReplyLength() const { return body_.GetLength(); }
    // The body as wide text, decoded by the last charset a reply named; valid until the next call.
    const wchar_t* GetReplyText();
    // The header block in the legacy encoding; valid until the next call.
    const wchar_t* GetReplyHeadersW();
    int GetCharset() const { return framer_.ReplyCharset(); }
    int GetTimeout() const { return timeoutMs_; }
    const std::string& GetBoundary() const { return boundary_; }
    void SetHeadersOnly(bool on) { framer_.SetHeadOnly(on); }
    void SetDownloadCallback(DownloadCallback callback, void* user);

    // Uploads. Texts are stored in UTF-8; a file part's file must open for reading.
    int AddFormPart(const wchar_t* name, const wchar_t* pathOrValue, int isValue);
    void ClearFormParts();
    // One multipart/form-data POST of the queued parts. Progress goes to window (may be null).
    int PostMultipart(IMessageTarget* window, const wchar_t* host, const wchar_t* path, uint16_t port,
                      const wchar_t* user, const wchar_t* password, int secure);
    // A GET whose body goes to callback piece by piece (never into the reply body). With headersOnly
    // the request ends after the header block and GetContentLength gives the announced length.
    int Download(IMessageTarget* window, const char* host, const char* path, DownloadCallback callback,
                 uint16_t port, int headersOnly, void* user, const char* userName, const char* password,
                 int secure, int timeoutMs);
    int DownloadW(IMessageTarget* window, const wchar_t* host, const wchar_t* path, DownloadCallback callback,
                  uint16_t port, int headersOnly, void* user, const wchar_t* userName,
                  const wchar_t* password, int secure, int timeoutMs);
    uint64_t GetUploadTotal() const { return uploadTotal_; }

    // Why the last TLS set-up failed.
    const std::string& GetTlsError() const { return security_.GetLastError(); }

private:
    using Step = int (platform::http::ReplyFramer::*)(const uint8_t*, size_t, size_t&);

    int SendFilePart(IMessageTarget* window, const FormPart& part);
    int OnReceived(const uint8_t* data, size_t length);
    int RunStep(Step step);
    bool TakeHead(const char* data, size_t length) override;
    bool TakeBody(const uint8_t* data, size_t length) override;
    bool Streaming() const override { return chunk_.callback != nullptr; }

    SendHook sendHook_;
    ByteBuffer received_{8192};
    ByteBuffer request_{4096};
    ByteBuffer tlsOutput_{512};
    ByteBuffer headerBlock_{512};
    ByteBuffer body_{512};
    std::wstring headersText_;
    std::wstring replyText_;
    platform::http::ReplyFramer framer_{*this};
    ByteBuffer raw_{8192};  // received TLS bytes short of a whole record
    platform::http::Credentials credentials_;
    std::string userAgent_ = "Zelvo-HTTP Client";
    std::string contentTypeLine_ = "Content-Type: application/x-www-form-urlencoded\r\n";
    int socket_ = -1;
    int tlsActive_ = 0;
    bool requestSent_ = false;
    bool replyWhole_ = false;
    bool tlsEnded_ = false;  // the peer's close_notify ended the last reply
    int timeoutMs_ = kDefaultTimeoutMs;
    CSecurity security_;
    IMessageTarget* downloadWindow_ = nullptr;
    DownloadChunk chunk_;
    std::string boundary_;
    uint64_t uploadTotal_ = 0;
    std::list<FormPart> formParts_;
};

}  // namespace protocol
