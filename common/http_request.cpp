/*
 * Runs an HTTP request over a connection of its own: connect, through a proxy and TLS if asked,
 * send head and body, read the reply, close. Received bytes collect in received_, under TLS after
 * waiting in raw_ for decryption, and the framer takes them from there. The proxy's answer to
 * CONNECT passes through the same buffers and framer as the real reply, so their state is reset
 * between the two. ExecuteRequest and Connect return 1 for success, while the sending and
 * receiving methods return 0 for it.
 */
#include "common/http_request.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <string>

#include "common/text.h"
#include "platform/http/request_text.h"
#include "platform/net/socket.h"

namespace common {

namespace {

// Indexed by the method argument, so the order must match the constants from kGet to kDelete.
const char* const kMethodNames[] = {"GET", "POST", "PUT", "DELETE"};

}  // namespace

using platform::http::ReplyFramer;

CHTTPRequest::CHTTPRequest() {
    // Both the request and the proxy's CONNECT go out through this hook. It captures this, so it
    // holds only while the object stays at its address.
    sendHook_ = [this](const void* data, uint32_t length) { return Send(data, length); };
    framer_.SetBodyLimit(kMaxReplyBody);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    FormatStdString(boundary_, "------------------------%04d%02d%02d%02d%02d%02da", local.tm_year + 1900,
                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

CHTTPRequest::~CHTTPRequest() {
    Close();
}

// Returns 1 once the reply was read and 0 on failure. The HTTP status is not looked at here;
// callers must check it themselves.
int CHTTPRequest::ExecuteRequest(const char* path, const char* body, const char* host, uint16_t port,
                                 uint32_t bodyLength, int method, const char* user, const char* password,
                                 int https, uint32_t timeoutMs) {
    // A nonzero time-out also stays in force for later requests; 0 keeps the one already set.
    if (timeoutMs != 0) timeoutMs_ = timeoutMs;
    if (host == nullptr || path == nullptr || method < kGet || method > kDelete) return 0;
    if (!Connect(host, port, https)) return 0;

    AddBasicAuthorization(user, password);
    // Connect may have left the proxy's 200 in the framer, which must not pass for this request's
    // status if sending fails.
    framer_.ClearStatus();

    // A null body sends none, whatever bodyLength says, and the head then announces length 0.
    const uint32_t length = body != nullptr ? bodyLength : 0;
    const std::string head = platform::http::RequestHead(
        kMethodNames[method], path, userAgent_, host, credentials_.AuthorizationLine(), contentType_, length);
    request_.Assign(head.data(), static_cast<uint32_t>(head.size()));
    if (length > 0) request_.Append(body, length);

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

// Any earlier connection is closed first, even when host is null. The proxy tunnel has to stand
// before the TLS handshake, because the handshake is with the host at its far end.
int CHTTPRequest::Connect(const char* host, uint16_t port, int https) {
    Close();
    if (host == nullptr) return 0;
    socket_ = platform::http::ConnectSocket(host, port, credentials_, std::min(timeoutMs_, kConnectTimeoutMs),
                                            timeoutMs_);
    if (socket_ < 0) return 0;

    if (!credentials_.ProxyHost().empty() && ConnectProxy(host, port) != 0) {
        Close();
        return 0;
    }
    if (https) {
        // tlsActive_ is still 0 when the handshake fails, so Close would skip the TLS state; it is
        // dropped explicitly here.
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

// TLS is ended before the socket under it is closed. Both fields are reset, so a second call does
// nothing.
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

// Changes the open socket only: timeoutMs_ keeps its value and applies again to the next
// connection. Returns false when nothing is connected.
bool CHTTPRequest::SetReceiveTimeout(uint32_t timeoutMs) {
    return socket_ >= 0 && platform::net::SetTimeouts(socket_, timeoutMs, timeoutMs_);
}

// Returns 0 only when the proxy answers 200. The exchange is in plain text, since Connect calls
// this while tlsActive_ is 0.
int CHTTPRequest::ConnectProxy(const char* host, uint16_t port) {
    std::string connect;
    if (!platform::http::ConnectHead(host, port, userAgent_, credentials_.ProxyAuthorizationLine(), connect))
        return -1;
    request_.Assign(connect.data(), static_cast<uint32_t>(connect.size()));
    if (sendHook_(request_.Begin(), request_.Length()) != 0) return -1;

    // After a CONNECT reply's head the tunnel begins, so no body may be awaited. The earlier
    // setting is put back before the result is checked, so a failure restores it too.
    const bool previous = framer_.HeadOnly();
    framer_.SetHeadOnly(true);
    int result = ReceiveResponse();
    framer_.SetHeadOnly(previous);
    if (result != 0) return -1;
    return framer_.Status() == 200 ? 0 : -1;
}

void CHTTPRequest::SetProxy(const char* host, uint16_t port, const char* user, const char* password) {
    credentials_.SetProxy(host, port, user, password);
}

void CHTTPRequest::SetProxyW(const wchar_t* host, uint16_t port, const wchar_t* user,
                             const wchar_t* password) {
    credentials_.SetProxyW(host, port, user, password);
}

void CHTTPRequest::AddBasicAuthorization(const char* user, const char* password) {
    credentials_.SetAccount(user, password);
}

int CHTTPRequest::Send(const void* data, uint32_t length) {
    if (!tlsActive_) return platform::net::SendAll(socket_, data, length) == 0 ? 0 : -1;
    auto* p = static_cast<const uint8_t*>(data);
    // One record holds at most kMaxRecordPlain bytes.
    while (length > 0) {
        uint32_t piece = length < CSecurity::kMaxRecordPlain ? length : CSecurity::kMaxRecordPlain;
        if (security_.SendEncrypted(p, piece, tlsOutput_) != 0) return -1;
        // Each record is sent before the next piece is encrypted, because tlsOutput_ is used again
        // for every piece.
        if (platform::net::SendAll(socket_, tlsOutput_.Begin(), tlsOutput_.Length()) != 0) return -1;
        p += piece;
        length -= piece;
    }
    return 0;
}

int CHTTPRequest::ReceiveResponse(uint32_t wholeMs) {
    try {
        return ReceiveReply(wholeMs);
    } catch (const std::bad_alloc&) {
        // A reply past what the buffers can hold (4 GiB) fails instead of ending the program.
        return ENOMEM;
    }
}

// Leftovers of an earlier reply, decrypted or not, are dropped before reading, or they would be
// parsed as the start of this one. A wholeMs of 0 means timeoutMs_.
int CHTTPRequest::ReceiveReply(uint32_t wholeMs) {
    ResetReply();
    raw_.ConsumeFront(ByteBuffer::kAll);
    // The time-out bounds the whole reply too: a peer that trickles never trips the one per receive.
    return platform::http::ReadReply(
        socket_, wholeMs != 0 ? wholeMs : timeoutMs_,
        [this](const uint8_t* data, size_t length) { return OnReceived(data, length); },
        [this] { return OnClosed(); });
}

int CHTTPRequest::OnReceived(const uint8_t* data, size_t length) {
    if (!tlsActive_) return FeedReceived(data, static_cast<uint32_t>(length));
    raw_.Append(data, static_cast<uint32_t>(length));
    // Compared after decryption to tell whether the records added any reply data.
    const uint32_t before = received_.Length();
    const int status = security_.ReceiveDecrypted(raw_, received_);
    // Plain bytes that came before an incomplete record wait for it.
    if (status == CSecurity::kMoreData) return platform::http::kReadNow;
    // The end of the TLS session is handled like a closed connection, so plain bytes still waiting
    // are parsed first.
    if (status == CSecurity::kContextExpired) return OnClosed();
    if (status != 0) return -1;
    // Records of TLS's own (session tickets) bring no reply data: read on at once.
    if (received_.Length() == before) return platform::http::kReadNow;
    return ParseHeaders();
}

// Plain bytes still waiting (after an incomplete TLS record) belong to the reply.
int CHTTPRequest::OnClosed() {
    if (!received_.Empty()) ParseHeaders();
    return 0;
}

// raw_ is not touched here; ReceiveReply empties it separately.
void CHTTPRequest::ResetReply() {
    received_.ConsumeFront(ByteBuffer::kAll);
    body_.ConsumeFront(ByteBuffer::kAll);
    framer_.Reset();
}

// With null or no data this just parses what is already waiting.
int CHTTPRequest::FeedReceived(const void* data, uint32_t length) {
    if (data != nullptr && length > 0) received_.Append(data, length);
    return ParseHeaders();
}

// The step reports in used how many bytes it took, and only those are removed afterwards: of 100
// waiting bytes with used = 60, the last 40 stay in front of what arrives next.
int CHTTPRequest::RunStep(Step step) {
    size_t used = 0;
    const int result = (framer_.*step)(received_.Begin(), received_.Length(), used);
    received_.ConsumeFront(static_cast<uint32_t>(used));
    return result;
}

// Runs after each batch of received bytes, so it also carries on with a body begun in an earlier
// batch.
int CHTTPRequest::ParseHeaders() {
    return RunStep(&ReplyFramer::Parse);
}

int CHTTPRequest::CheckBodyComplete() {
    return RunStep(&ReplyFramer::TakeBody);
}

int CHTTPRequest::DecodeChunks() {
    return RunStep(&ReplyFramer::TakeChunks);
}

bool CHTTPRequest::TakeHead(const char* data, size_t length) {
    // Replaces the earlier head, so the proxy's answer does not stay in front of the server's.
    head_.Assign(data, static_cast<uint32_t>(length));
    return true;
}

bool CHTTPRequest::TakeBody(const uint8_t* data, size_t length) {
    // With a callback set, the body is handed over piece by piece and body_ stays empty; otherwise
    // the pieces are joined in body_.
    if (bodyCallback_) {
        bodyCallback_(BodyChunk{data, static_cast<uint32_t>(length)});
    } else {
        body_.Append(data, static_cast<uint32_t>(length));
    }
    return true;
}

}  // namespace common
