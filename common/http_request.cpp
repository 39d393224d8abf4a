#include "common/http_request.h"

#include <netinet/in.h>
#include <strings.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "common/base64.h"
#include "common/text.h"
#include "platform/net/socket.h"

namespace common {

namespace {

const char* const kMethodNames[] = {"GET", "POST", "PUT", "DELETE"};

// The Base64 form of the credentials may hold at most this many characters.
constexpr size_t kMaxCredentialBase64 = 260;
// Chunks announced larger than this are taken as a malformed size line.
constexpr uint64_t kMaxChunkSize = 1ull << 30;
// Longest chunk-size line (digits and extension) that is looked at.
constexpr int kMaxChunkSizeLine = 16;
constexpr uint32_t kReadSize = 8192;

// "%s:%s" of user and password in Base64, or false when it would not fit.
bool EncodeCredentials(const char* user, const char* password, std::string& out) {
    std::string joined = std::string(user) + ":" + password;
    if ((joined.size() + 2) / 3 * 4 > kMaxCredentialBase64) return false;
    out = Base64Encode(joined.data(), joined.size());
    return out.size() <= kMaxCredentialBase64;
}

std::string HostText(const char* host, bool ipv6) {
    std::string text;
    if (ipv6 && std::strchr(host, ':') != nullptr) {
        FormatStdString(text, "[%s]", host);
    } else {
        text = host;
    }
    return text;
}

const char* FindHeadEnd(const char* data, uint32_t length, uint32_t& separator) {
    struct Candidate {
        const char* text;
        uint32_t size;
    };
    static constexpr Candidate kSeparators[] = {{"\r\n\r\n", 4}, {"\n\n", 2}, {"\n\r\n", 3}};
    for (const auto& c : kSeparators) {
        auto* hit = static_cast<const char*>(memmem(data, length, c.text, c.size));
        if (hit != nullptr) {
            separator = c.size;
            return hit;
        }
    }
    return nullptr;
}

}  // namespace

CHTTPRequest::CHTTPRequest() {
    sendHook_ = [this](const void* data, uint32_t length) { return Send(data, length); };
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    FormatStdString(boundary_, "------------------------%04d%02d%02d%02d%02d%02da", local.tm_year + 1900,
                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

CHTTPRequest::~CHTTPRequest() {
    Close();
}

int CHTTPRequest::ExecuteRequest(const char* path, const char* body, const char* host, uint16_t port,
                                 uint32_t bodyLength, int method, const char* user, const char* password,
                                 int https, uint32_t timeoutMs) {
    if (timeoutMs != 0) timeoutMs_ = timeoutMs;
    if (host == nullptr || path == nullptr || method < kGet || method > kDelete) return 0;
    if (!Connect(host, port, https)) return 0;

    AddBasicAuthorization(user, password);
    statusCode_ = 0;

    std::string head;
    FormatStdString(
        head, "%s %s HTTP/1.1\r\nAccept: */*\r\nUser-Agent: %s\r\nHost: %s\r\n%sConnection: Keep-Alive\r\n%s",
        kMethodNames[method], path, userAgent_.c_str(), HostText(host, ipv6_).c_str(), authorization_.c_str(),
        contentType_.c_str());
    if (body != nullptr && bodyLength > 0) {
        std::string length;
        FormatStdString(length, "Content-Length: %lu\r\n\r\n", static_cast<unsigned long>(bodyLength));
        head += length;
    } else {
        head += "\r\n";
    }
    request_.Assign(head.data(), static_cast<uint32_t>(head.size()));
    if (body != nullptr && bodyLength > 0) request_.Append(body, bodyLength);

    if (sendHook_(request_.Begin(), request_.Length()) != 0) {
        Close();
        return 0;
    }
    if (ReceiveResponse() != 0) {
        Close();
        return 0;
    }
    Close();
    return 1;
}

int CHTTPRequest::Connect(const char* host, uint16_t port, int https) {
    Close();
    if (host == nullptr) return 0;
    const bool viaProxy = !proxyHost_.empty();

    std::vector<platform::net::Address> addresses;
    if (platform::net::ResolveAll(viaProxy ? proxyHost_.c_str() : host, viaProxy ? proxyPort_ : port,
                                  addresses) != 0)
        return 0;
    platform::net::Socket sock;
    platform::net::Address address;
    if (platform::net::ConnectAny(addresses, timeoutMs_, sock, address) != 0) return 0;
    if (address.IsIpv6()) ipv6_ = 1;
    platform::net::SetZeroLinger(sock.Fd());
    if (timeoutMs_ != 0) platform::net::SetTimeouts(sock.Fd(), timeoutMs_, timeoutMs_);
    socket_ = sock.Release();

    if (viaProxy && ConnectProxy(host, port) != 0) {
        Close();
        return 0;
    }
    if (https) {
        if (security_.Connect(socket_, host, port) != 1) {
            security_.Disconnect();
            Close();
            return 0;
        }
        tlsActive_ = https;
    } else {
        tlsActive_ = 0;
    }
    return 1;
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

int CHTTPRequest::ConnectProxy(const char* host, uint16_t port) {
    platform::net::Address target;
    if (host == nullptr || platform::net::Resolve(host, port, target) != 0) return -1;
    std::string numeric = platform::net::NumericText(target);
    if (numeric.empty()) return -1;

    std::string connect;
    FormatStdString(connect,
                    "CONNECT %s HTTP/1.0\r\nUser-Agent: %s\r\nProxy-Connection: Keep-Alive\r\n"
                    "Content-Length: 0\r\nHost: %s\r\nPragma: no-cache\r\n%s\r\n",
                    numeric.c_str(), userAgent_.c_str(), HostText(host, target.IsIpv6()).c_str(),
                    proxyAuthorization_.c_str());
    request_.Assign(connect.data(), static_cast<uint32_t>(connect.size()));
    if (sendHook_(request_.Begin(), request_.Length()) != 0) return -1;

    const bool previous = headOnly_;
    headOnly_ = true;
    int result = ReceiveResponse();
    headOnly_ = previous;
    if (result != 0) return -1;
    return statusCode_ == 200 ? 0 : -1;
}

void CHTTPRequest::SetProxy(const char* host, uint16_t port, const char* user, const char* password) {
    proxyHost_ = host ? host : "";
    proxyPort_ = port;
    if (user == nullptr || password == nullptr || *user == '\0' || *password == '\0') {
        proxyAuthorization_.clear();
        return;
    }
    std::string encoded;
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

int CHTTPRequest::Send(const void* data, uint32_t length) {
    if (!tlsActive_) return platform::net::SendAll(socket_, data, length) == 0 ? 0 : -1;
    auto* p = static_cast<const uint8_t*>(data);
    // One record holds at most kMaxRecordPlain bytes.
    while (length > 0) {
        uint32_t piece = length < CSecurity::kMaxRecordPlain ? length : CSecurity::kMaxRecordPlain;
        if (security_.SendEncrypted(p, piece, tlsOutput_) != 0) return -1;
        if (platform::net::SendAll(socket_, tlsOutput_.Begin(), tlsOutput_.Length()) != 0) return -1;
        p += piece;
        length -= piece;
    }
    return 0;
}

int CHTTPRequest::ReceiveResponse() {
    try {
        return ReceiveReply();
    } catch (const std::bad_alloc&) {
        // A reply past what the buffers can hold (4 GiB) fails instead of ending the program.
        return ENOMEM;
    }
}

int CHTTPRequest::ReceiveReply() {
    ResetReply();
    ByteBuffer raw(kReadSize);
    uint8_t chunk[kReadSize];
    for (;;) {
        ssize_t n = platform::net::Receive(socket_, chunk, sizeof chunk - 1);
        if (n < 0) return errno != 0 ? errno : -1;
        if (n == 0) {
            // Plain bytes still waiting (after an incomplete TLS record) belong to the reply.
            if (!received_.Empty()) ParseHeaders();
            return 0;
        }
        int result;
        if (tlsActive_) {
            raw.Append(chunk, static_cast<uint32_t>(n));
            const uint32_t before = received_.Length();
            int status = security_.ReceiveDecrypted(raw, received_);
            if (status == CSecurity::kMoreData) continue;
            if (status == CSecurity::kContextExpired) {
                if (!received_.Empty()) ParseHeaders();
                return 0;
            }
            if (status != 0) return -1;
            // Records of TLS's own (session tickets) bring no reply data: read on at once.
            if (received_.Length() == before) continue;
            result = ParseHeaders();
        } else {
            result = FeedReceived(chunk, static_cast<uint32_t>(n));
        }
        if (result == 0) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CHTTPRequest::ResetReply() {
    received_.ConsumeFront(ByteBuffer::kAll);
    body_.ConsumeFront(ByteBuffer::kAll);
    headComplete_ = 0;
    closeFlag_ = 0;
    chunked_ = 0;
    bodyCounter_ = 0;
    contentLength_ = 0xFFFFFFFFu;
}

int CHTTPRequest::FeedReceived(const void* data, uint32_t length) {
    if (data != nullptr && length > 0) received_.Append(data, length);
    return ParseHeaders();
}

int CHTTPRequest::ParseHeaders() {
    if (headComplete_) return chunked_ ? DecodeChunks() : CheckBodyComplete();

    uint32_t separator = 0;
    const char* start = received_.Text();
    const char* end = FindHeadEnd(start, received_.Length(), separator);
    if (end == nullptr) return kMoreData;

    contentLength_ = 0;
    headComplete_ = 1;
    const uint32_t headLength = static_cast<uint32_t>(end - start) + separator;
    head_.Assign(start, headLength);
    received_.ConsumeFront(headLength);

    bool sawLength = false;
    bool sawClose = false;
    scanner_.SetText(head_.Text());
    do {
        if (scanner_.StartsWithNoCase(4, "HTTP")) {
            scanner_.ReadUntilAny(WhitespaceStops());
            scanner_.ReadUntilAny(DigitStops());
            statusCode_ = scanner_.ReadInt();
        } else if (scanner_.StartsWithNoCase(15, "Content-Length:")) {
            scanner_.Skip(16);
            contentLength_ = static_cast<uint32_t>(scanner_.ReadInt());
            sawLength = true;
        } else if (scanner_.StartsWithNoCase(11, "Connection:")) {
            scanner_.Skip(12);
            scanner_.ReadUntilAny(LineEndStops());
            closeFlag_ = strcasecmp(scanner_.token.c_str(), "close") == 0 ? 1 : 0;
            if (closeFlag_) sawClose = true;
        } else if (scanner_.StartsWithNoCase(13, "Content-Type:")) {
            scanner_.ReadUntilAny(LineEndStops());
            const std::string& line = scanner_.token;
            int at = FindCharsetNoCase(line.c_str(), static_cast<int>(line.size()));
            if (at >= 0) {
                const char* value = line.c_str() + at + 8;
                if (strncasecmp(value, "utf-8", 5) == 0) {
                    charset_ = kUtf8;
                } else if (strncasecmp(value, "utf-16", 6) == 0) {
                    charset_ = kUtf16;
                } else if (strncasecmp(value, "euc-kr", 6) == 0) {
                    charset_ = kEucKr;
                }
            }
        } else if (scanner_.StartsWithNoCase(18, "Transfer-Encoding:")) {
            scanner_.Skip(19);
            scanner_.ReadUntilAny(WhitespaceStops());
            if (scanner_.token == "chunked") chunked_ = 1;
        }
    } while (scanner_.NextLine());

    if (headOnly_) return 0;
    if (chunked_) return DecodeChunks();
    int result = CheckBodyComplete();
    // Without a length or a close, the reply ends with the next read that brings data.
    if (!sawLength && !sawClose) return kMoreData;
    return result;
}

int CHTTPRequest::CheckBodyComplete() {
    int result = closeFlag_ ? kMoreData : 0;
    const uint32_t received = received_.Length();
    if (!bodyCallback_) {
        const uint64_t total = static_cast<uint64_t>(received) + body_.Length();
        if (contentLength_ > total) {
            result = kMoreData;
        } else if (contentLength_ != 0 && contentLength_ == total) {
            result = 0;
        }
        if (received > 0) body_.Append(received_.Begin(), received);
    } else {
        bodyCounter_ += received;
        if (received > 0) bodyCallback_(BodyChunk{received_.Begin(), received});
        if (contentLength_ > bodyCounter_) result = kMoreData;
    }
    received_.ConsumeFront(ByteBuffer::kAll);
    return result;
}

int CHTTPRequest::DecodeChunks() {
    while (received_.Length() > 0) {
        const char* text = received_.Text();
        const uint32_t length = received_.Length();
        int lineEnd = FindLineEnd(text, static_cast<int>(length));
        if (lineEnd < 0 || lineEnd > kMaxChunkSizeLine) return kMoreData;

        char sizeText[kMaxChunkSizeLine + 1];
        std::memcpy(sizeText, text, static_cast<size_t>(lineEnd));
        sizeText[lineEnd] = '\0';
        errno = 0;
        const unsigned long long size = std::strtoull(sizeText, nullptr, 16);
        // A size beyond any sane chunk cannot be taken: wait for the peer to close.
        if (errno == ERANGE || size > kMaxChunkSize) return kMoreData;

        if (size == 0) return length == 5 ? 0 : kMoreData;

        const uint64_t need = static_cast<uint64_t>(lineEnd) + 2 + size + 2;
        if (length < need) return kMoreData;

        const uint8_t* data = received_.Begin() + lineEnd + 2;
        const uint32_t dataLength = static_cast<uint32_t>(size);
        if (bodyCallback_) {
            bodyCounter_ += dataLength;
            bodyCallback_(BodyChunk{data, dataLength});
        } else {
            body_.Append(data, dataLength);
        }
        received_.ConsumeFront(static_cast<uint32_t>(need));
    }
    return kMoreData;
}

}  // namespace common
