#include "plugin/protocol/http_request.h"

#include <strings.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/socket.h"
#include "platform/text/text.h"
#include "plugin/protocol/codecs.h"
#include "plugin/protocol/request_text.h"
#include "plugin/protocol/search.h"
#include "plugin/protocol/text.h"

namespace protocol {

namespace {

const char* const kMethodNames[] = {"GET", "POST", "PUT", "DELETE"};

constexpr size_t kMaxCredentialBase64 = 260;
// A chunk-size line (digits and extension) longer than this is not taken, nor a size above kMaxChunkSize.
constexpr size_t kMaxChunkSizeLine = 16;
constexpr uint64_t kMaxChunkSize = 1ull << 30;
constexpr size_t kReadSize = 8192;
constexpr auto kReadPause = std::chrono::milliseconds(2);

struct HeadEnd {
    ptrdiff_t at = -1;
    uint32_t separator = 0;
};

HeadEnd FindHeadEnd(const char* data, uint32_t length) {
    static const struct {
        const char* text;
        uint32_t size;
    } kSeparators[] = {{"\r\n\r\n", 4}, {"\n\n", 2}, {"\n\r\n", 3}};
    for (const auto& s : kSeparators) {
        const ptrdiff_t at = SearchText(data, length, s.text, s.size);
        if (at >= 0) return {at, s.size};
    }
    return {};
}

}  // namespace

namespace detail {

std::string HostText(const char* host) {
    if (std::strchr(host, ':') == nullptr) return host;
    std::string text;
    FormatStdString(text, "[%s]", host);
    return text;
}

bool EncodeCredentials(const char* user, const char* password, std::string& out) {
    const size_t joined = std::strlen(user) + 1 + std::strlen(password);
    if ((joined + 2) / 3 * 4 > kMaxCredentialBase64) return false;
    const std::string text = std::string(user) + ":" + password;
    out = Base64Line(text.data(), text.size());
    return true;
}

}  // namespace detail

using detail::EncodeCredentials;
using detail::HostText;
using detail::Narrow;

CHTTPRequest::CHTTPRequest() {
    sendHook_ = [](CHTTPRequest& request, const void* data, uint32_t length) {
        return request.SendRaw(data, length);
    };
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    FormatStdString(boundary_, "------------------------%04d%02d%02d%02d%02d%02da", local.tm_year + 1900,
                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

CHTTPRequest::~CHTTPRequest() {
    Close();
}

void CHTTPRequest::SetSendHook(SendHook hook) {
    sendHook_ = std::move(hook);
}

void CHTTPRequest::SetDownloadCallback(DownloadCallback callback, void* user) {
    chunk_.callback = callback;
    chunk_.user = user;
}

void CHTTPRequest::SetProxy(const char* host, uint16_t port, const char* user, const char* password) {
    proxyHost_ = host != nullptr ? host : "";
    proxyPort_ = port;
    if (user == nullptr || password == nullptr || *user == '\0' || *password == '\0') {
        proxyAuthorization_.clear();
        return;
    }
    std::string encoded;
    // Credentials that do not fit leave the line as it was.
    if (EncodeCredentials(user, password, encoded))
        FormatStdString(proxyAuthorization_, "Proxy-Authorization: Basic %s\r\n", encoded.c_str());
}

void CHTTPRequest::SetProxyW(const wchar_t* host, uint16_t port, const wchar_t* user,
                             const wchar_t* password) {
    SetProxy(WideToAnsi(host).c_str(), port, WideToAnsi(user).c_str(), WideToAnsi(password).c_str());
}

void CHTTPRequest::AddBasicAuthorization(const char* user, const char* password) {
    std::string encoded;
    if (user == nullptr || password == nullptr || !EncodeCredentials(user, password, encoded)) {
        authorization_.clear();
        return;
    }
    FormatStdString(authorization_, "Authorization: Basic %s\r\n", encoded.c_str());
}

int CHTTPRequest::Connect(const char* host, uint16_t port, int secure) {
    Close();
    if (host == nullptr) return 0;
    const bool viaProxy = !proxyHost_.empty();

    std::vector<platform::net::Address> addresses;
    if (platform::net::ResolveAll(viaProxy ? proxyHost_.c_str() : host, viaProxy ? proxyPort_ : port,
                                  addresses) != 0)
        return 0;
    platform::net::Socket sock;
    platform::net::Address address;
    const auto timeout = static_cast<uint32_t>(timeoutMs_);
    if (platform::net::ConnectAny(addresses, timeout, sock, address) != 0) return 0;
    platform::net::SetZeroLinger(sock.Fd());
    platform::net::SetTimeouts(sock.Fd(), timeout, timeout);
    socket_ = sock.Release();

    if (viaProxy && ConnectThroughProxy(host, port) != 0) {
        Close();
        return 0;
    }
    if (secure) {
        // The pin belongs to the device, also when the socket is a tunnel.
        if (security_.Connect(socket_, host, port) != 1) {
            Close();
            return 0;
        }
    }
    tlsActive_ = secure ? 1 : 0;
    return 1;
}

int CHTTPRequest::ConnectThroughProxy(const char* host, uint16_t port) {
    platform::net::Address target;
    if (host == nullptr || platform::net::Resolve(host, port, target) != 0) return -1;
    const std::string numeric = platform::net::NumericText(target);
    if (numeric.empty()) return -1;

    std::string connect;
    FormatStdString(connect,
                    "CONNECT %s HTTP/1.0\r\nUser-Agent: %s\r\nProxy-Connection: Keep-Alive\r\n"
                    "Content-Length: 0\r\nHost: %s\r\nPragma: no-cache\r\n%s\r\n",
                    numeric.c_str(), userAgent_.c_str(), HostText(host).c_str(), proxyAuthorization_.c_str());
    request_.Assign(connect.data(), static_cast<uint32_t>(connect.size()));
    if (request_.GetLength() != connect.size() || Write(request_.GetData(), request_.GetLength()) != 0)
        return -1;

    const bool previous = headersOnly_;
    headersOnly_ = true;
    const int result = ReceiveResponse();
    headersOnly_ = previous;
    if (result != 0) return -1;
    return statusCode_ == 200 ? 0 : -1;
}

void CHTTPRequest::Close() {
    if (tlsActive_) {
        security_.Disconnect();
        tlsActive_ = 0;
    }
    if (socket_ >= 0) {
        platform::net::Socket(socket_).Close();
        socket_ = -1;
    }
}

int CHTTPRequest::ExecuteRequest(const char* host, const char* path, uint16_t port, const char* body,
                                 int bodyLength, int method, const char* user, const char* password,
                                 int secure, int timeoutMs) {
    if (timeoutMs > 0) timeoutMs_ = timeoutMs;
    if (host == nullptr || path == nullptr || method < kGet || method > kDelete) return 0;
    if (!Connect(host, port, secure)) return 0;

    AddBasicAuthorization(user, password);
    statusCode_ = 0;
    // A reply that brings no header block must not show the previous one.
    headerBlock_.Erase(0, ByteBuffer::kAll);

    std::string head;
    FormatStdString(
        head, "%s %s HTTP/1.1\r\nAccept: */*\r\nUser-Agent: %s\r\nHost: %s\r\n%sConnection: Keep-Alive\r\n%s",
        kMethodNames[method], path, userAgent_.c_str(), HostText(host).c_str(), authorization_.c_str(),
        contentTypeLine_.c_str());
    const bool withBody = body != nullptr && bodyLength > 0;
    if (withBody) {
        std::string length;
        FormatStdString(length, "Content-Length: %lu\r\n\r\n", static_cast<unsigned long>(bodyLength));
        head += length;
    } else {
        head += "\r\n";
    }
    request_.Assign(head.data(), static_cast<uint32_t>(head.size()));
    bool built = request_.GetLength() == head.size();
    if (built && withBody) built = request_.Append(body, static_cast<uint32_t>(bodyLength)) == 1;

    int result = 0;
    if (built && Write(request_.GetData(), request_.GetLength()) == 0)
        result = ReceiveResponse() == 0 ? 1 : 0;
    Close();
    return result;
}

int CHTTPRequest::ExecuteRequestW(const wchar_t* host, const wchar_t* path, uint16_t port, const char* body,
                                  int bodyLength, int method, const wchar_t* user, const wchar_t* password,
                                  int secure, int timeoutMs) {
    const Narrow h(host), p(path), u(user), w(password);
    return ExecuteRequest(h.Get(), p.Get(), port, body, bodyLength, method, u.Get(), w.Get(), secure,
                          timeoutMs);
}

int CHTTPRequest::Write(const void* data, uint32_t length) {
    return sendHook_(*this, data, length) == 0 ? 0 : -1;
}

int CHTTPRequest::SendRaw(const void* data, uint32_t length) {
    if (socket_ < 0) return -1;
    if (!tlsActive_) return platform::net::SendAll(socket_, data, length) == 0 ? 0 : -1;
    // One record holds at most kMaxRecordPlain bytes.
    const auto* p = static_cast<const uint8_t*>(data);
    do {
        const uint32_t piece = length < CSecurity::kMaxRecordPlain ? length : CSecurity::kMaxRecordPlain;
        if (security_.SendEncrypted(p, piece, tlsOutput_) != 0) return -1;
        if (platform::net::SendAll(socket_, tlsOutput_.GetData(), tlsOutput_.GetLength()) != 0) return -1;
        p += piece;
        length -= piece;
    } while (length > 0);
    return 0;
}

int CHTTPRequest::ReceiveResponse() {
    ResetReply();
    ByteBuffer raw(kReadSize);
    uint8_t segment[kReadSize];
    for (;;) {
        const ssize_t n = platform::net::Receive(socket_, segment, sizeof segment - 1);
        if (n < 0) return errno != 0 ? errno : -1;
        if (n == 0) return 0;  // the peer closed: the reply is whatever arrived

        int result;
        if (tlsActive_) {
            if (!raw.Append(segment, static_cast<uint32_t>(n))) return ENOMEM;
            const uint32_t before = received_.GetLength();
            const int status = security_.ReceiveDecrypted(raw, received_);
            if (status == CSecurity::kContextExpired) {
                if (received_.GetLength() > before) ParseReplyHeaders();
                return 0;
            }
            if (status != 0 && status != CSecurity::kMoreData) return -1;
            // Records of TLS's own (session tickets) or half a record bring no reply bytes.
            if (received_.GetLength() == before) continue;
            result = ParseReplyHeaders();
        } else {
            if (!received_.Append(segment, static_cast<uint32_t>(n))) return ENOMEM;
            result = ParseReplyHeaders();
        }
        if (result != kMoreData) return result;
        std::this_thread::sleep_for(kReadPause);
    }
}

void CHTTPRequest::ResetReply() {
    received_.Erase(0, ByteBuffer::kAll);
    body_.Erase(0, ByteBuffer::kAll);
    headersComplete_ = 0;
    chunked_ = 0;
    connectionClose_ = 0;
    contentLength_ = 0xFFFFFFFFu;
    chunk_.received = 0;
}

int CHTTPRequest::FeedReceived(const void* data, uint32_t length) {
    if (data != nullptr && length > 0 && !received_.Append(data, length)) return ENOMEM;
    return ParseReplyHeaders();
}

int CHTTPRequest::ParseReplyHeaders() {
    if (headersComplete_) return chunked_ ? ReadChunkedBody() : ReadBody();

    const HeadEnd end = FindHeadEnd(received_.GetText(), received_.GetLength());
    if (end.at < 0) return kMoreData;

    contentLength_ = 0;
    headersComplete_ = 1;
    const auto blockLength = static_cast<uint32_t>(end.at) + end.separator;
    headerBlock_.Assign(received_.GetData(), blockLength);
    if (headerBlock_.GetLength() != blockLength) return ENOMEM;
    received_.Erase(0, blockLength);

    bool sawLength = false;
    bool sawClose = false;
    scanner_.SetText(headerBlock_.GetText());
    do {
        if (scanner_.StartsWithNoCase("HTTP")) {
            scanner_.ReadUntilAny(WhiteSpaceClass());
            scanner_.ReadUntilAny(DigitClass());
            statusCode_ = scanner_.ReadInt();
        } else if (scanner_.StartsWithNoCase("Content-Length:")) {
            // The value is read exactly one blank after the colon.
            scanner_.Skip(16);
            contentLength_ = static_cast<uint32_t>(scanner_.ReadInt());
            sawLength = true;
        } else if (scanner_.StartsWithNoCase("Connection:")) {
            scanner_.Skip(12);
            scanner_.ReadUntilAny(LineEndClass());
            connectionClose_ = strcasecmp(scanner_.GetToken(), "close") == 0 ? 1 : 0;
            if (connectionClose_) sawClose = true;
        } else if (scanner_.StartsWithNoCase("Content-Type:")) {
            scanner_.ReadUntilAny(LineEndClass());
            const char* line = scanner_.GetToken();
            const ptrdiff_t at = SearchTextNoCase(line, std::strlen(line), "charset=", 8);
            if (at >= 0) {
                const char* value = line + at + 8;
                if (strncasecmp(value, "utf-8", 5) == 0) {
                    charset_ = kUtf8;
                } else if (strncasecmp(value, "utf-16", 6) == 0) {
                    charset_ = kUtf16;
                } else if (strncasecmp(value, "euc-kr", 6) == 0) {
                    charset_ = kEucKr;
                }
            }
        } else if (scanner_.StartsWithNoCase("Transfer-Encoding:")) {
            scanner_.Skip(19);
            scanner_.ReadUntilAny(WhiteSpaceClass());
            if (std::strcmp(scanner_.GetToken(), "chunked") == 0) chunked_ = 1;
        }
    } while (scanner_.NextLine());

    // Body bytes that came with the header block stay unread.
    if (headersOnly_) return 0;
    if (chunked_) return ReadChunkedBody();
    const int result = ReadBody();
    if (result != 0 && result != kMoreData) return result;
    // Without a length or a close, the reply ends with the next segment that brings data.
    if (!sawLength && !sawClose) return kMoreData;
    return result;
}

int CHTTPRequest::ReadBody() {
    int result = connectionClose_ ? kMoreData : 0;
    const uint32_t received = received_.GetLength();
    if (chunk_.callback == nullptr) {
        const uint64_t total = uint64_t{received} + body_.GetLength();
        if (contentLength_ > total) {
            result = kMoreData;
        } else if (contentLength_ != 0 && contentLength_ == total) {
            result = 0;
        }
        if (received > 0 && !body_.Append(received_.GetData(), received)) return ENOMEM;
    } else {
        chunk_.received += received;
        if (received > 0) {
            chunk_.data = received_.GetData();
            chunk_.length = received;
            chunk_.callback(&chunk_);
        }
        if (contentLength_ > chunk_.received) result = kMoreData;
    }
    received_.Erase(0, ByteBuffer::kAll);
    return result;
}

int CHTTPRequest::ReadChunkedBody() {
    while (received_.GetLength() > 0) {
        const char* text = received_.GetText();
        const uint32_t length = received_.GetLength();
        // Only the start of the buffer can hold the size line; the rest may be a large chunk.
        const size_t window = length < kMaxChunkSizeLine + 2 ? length : kMaxChunkSizeLine + 2;
        const ptrdiff_t lineEnd = SearchText(text, window, "\r\n", 2);
        if (lineEnd < 0) return kMoreData;

        char sizeText[kMaxChunkSizeLine + 1];
        std::memcpy(sizeText, text, static_cast<size_t>(lineEnd));
        sizeText[lineEnd] = '\0';
        errno = 0;
        const unsigned long long size = std::strtoull(sizeText, nullptr, 16);
        // A size no chunk can have leaves the reply to the peer's close or the time-out.
        if (errno == ERANGE || size > kMaxChunkSize) return kMoreData;
        if (size == 0) return length == 5 ? 0 : kMoreData;

        const uint64_t need = static_cast<uint64_t>(lineEnd) + 2 + size + 2;
        if (length < need) return kMoreData;
        const uint8_t* data = received_.GetData() + lineEnd + 2;
        const auto dataLength = static_cast<uint32_t>(size);
        if (chunk_.callback == nullptr) {
            if (!body_.Append(data, dataLength)) return ENOMEM;
        } else {
            chunk_.received += dataLength;
            chunk_.data = data;
            chunk_.length = dataLength;
            chunk_.callback(&chunk_);
        }
        received_.Erase(0, static_cast<uint32_t>(need));
    }
    return kMoreData;
}

const wchar_t* CHTTPRequest::GetReplyText() {
    const char* data = body_.GetText();
    const uint32_t length = body_.GetLength();
    switch (charset_) {
        case kUtf16: {
            // Up to the first zero code unit.
            size_t n = 0;
            while (n + 1 < length && (data[n] != 0 || data[n + 1] != 0))
                n += 2;
            replyText_ = platform::text::DecodeUtf16(std::string_view(data, n));
            break;
        }
        case kEucKr:
            replyText_ = platform::text::DecodeEucKr(std::string_view(data, strnlen(data, length)));
            break;
        default:
            replyText_ = platform::text::DecodeUtf8(std::string_view(data, strnlen(data, length)));
            break;
    }
    return replyText_.c_str();
}

const wchar_t* CHTTPRequest::GetReplyHeadersW() {
    headersText_ = AnsiToWide(headerBlock_.GetText());
    return headersText_.c_str();
}

}  // namespace protocol
