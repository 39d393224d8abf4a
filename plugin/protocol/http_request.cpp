/*
 * Carries out one HTTP request per connection and keeps the reply for the getters after the socket
 * is closed. ExecuteRequest connects, builds head and body in request_, sends them through the
 * send hook and has ReceiveResponse read the answer. Received bytes gather in received_, by way of
 * raw_ and decryption when TLS is on. framer_ consumes them from there and hands results back
 * through TakeHead and TakeBody. The CONNECT exchange with a proxy uses the same buffers and
 * framer, so its traces are cleared before the real request.
 */
#include "plugin/protocol/http_request.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/http/request_text.h"
#include "platform/net/socket.h"
#include "platform/text/text.h"
#include "plugin/protocol/request_text.h"
#include "plugin/protocol/text.h"

namespace protocol {

namespace {

const char* const kMethodNames[] = {"GET", "POST", "PUT", "DELETE"};

}  // namespace

using detail::Narrow;
using platform::http::ReplyFramer;

CHTTPRequest::CHTTPRequest() {
    // The hook gets the request itself, so a replacement can still call SendRaw to do the actual
    // sending.
    sendHook_ = [](CHTTPRequest& request, const void* data, uint32_t length) {
        return request.SendRaw(data, length);
    };
    framer_.SetBodyLimit(kMaxReplyBody);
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
    // A non-null callback diverts the body away from body_ until it is set to null again;
    // ResetReply does not remove it.
    chunk_.callback = callback;
    chunk_.user = user;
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

int CHTTPRequest::Connect(const char* host, uint16_t port, int secure) {
    Close();
    if (host == nullptr) return 0;
    // With the default time-out of 30000 ms the connection may take 5000; with one of 3000 both
    // values are 3000.
    socket_ = platform::http::ConnectSocket(host, port, credentials_,
                                            static_cast<uint32_t>(std::min(timeoutMs_, kConnectTimeoutMs)),
                                            static_cast<uint32_t>(timeoutMs_));
    if (socket_ < 0) return 0;

    // The tunnel comes before TLS, because the handshake has to reach the device through it.
    // tlsActive_ is still 0 here, so the CONNECT and its answer travel unencrypted.
    if (!credentials_.ProxyHost().empty() && ConnectThroughProxy(host, port) != 0) {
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
    std::string connect;
    if (!platform::http::ConnectHead(host, port, userAgent_, credentials_.ProxyAuthorizationLine(), connect))
        return -1;
    request_.Assign(connect.data(), static_cast<uint32_t>(connect.size()));
    // Assign returns nothing; a length that differs from the text's is how a failed allocation
    // shows.
    if (request_.GetLength() != connect.size() || Write(request_.GetData(), request_.GetLength()) != 0)
        return -1;

    // The answer to a CONNECT is read for its header block only. The caller's own setting is put
    // back afterwards, as it applies to the request that follows.
    const bool previous = framer_.HeadOnly();
    framer_.SetHeadOnly(true);
    const int result = ReceiveResponse();
    framer_.SetHeadOnly(previous);
    if (result != 0) return -1;
    return framer_.Status() == 200 ? 0 : -1;
}

void CHTTPRequest::Close() {
    // TLS is ended while the socket is still open. Both members are reset, so a second Close does
    // nothing.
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
    // Cleared ahead of the first return, so a request that fails early does not report the state
    // of the one before.
    requestSent_ = false;
    replyWhole_ = false;
    // The method indexes kMethodNames, so the range test must stay in step with that table.
    if (host == nullptr || path == nullptr || method < kGet || method > kDelete) return 0;
    if (!Connect(host, port, secure)) return 0;

    AddBasicAuthorization(user, password);
    // After a proxy tunnel the framer still holds the 200 of the CONNECT, and headerBlock_ the
    // proxy's headers; neither may pass for the device's answer.
    framer_.ClearStatus();
    // A reply that brings no header block must not show the previous one.
    headerBlock_.Erase(0, ByteBuffer::kAll);

    const bool withBody = body != nullptr && bodyLength > 0;
    const std::string head = platform::http::RequestHead(kMethodNames[method], path, userAgent_, host,
                                                         credentials_.AuthorizationLine(), contentTypeLine_,
                                                         withBody ? static_cast<uint64_t>(bodyLength) : 0);
    request_.Assign(head.data(), static_cast<uint32_t>(head.size()));
    bool built = request_.GetLength() == head.size();
    if (built && withBody) built = request_.Append(body, static_cast<uint32_t>(bodyLength)) == 1;

    int result = 0;
    // requestSent_ can be true while the result is 0: the peer may have acted on a request whose
    // reply was lost, which matters to a caller that thinks of repeating it.
    requestSent_ = built && Write(request_.GetData(), request_.GetLength()) == 0;
    if (requestSent_) result = ReceiveResponse() == 0 ? 1 : 0;
    Close();
    return result;
}

int CHTTPRequest::ExecuteRequestW(const wchar_t* host, const wchar_t* path, uint16_t port, const char* body,
                                  int bodyLength, int method, const wchar_t* user, const wchar_t* password,
                                  int secure, int timeoutMs) {
    // These objects hold the converted texts and must outlive the call that uses their pointers.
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
    // The test stands at the end, so a length of 0 still goes through SendEncrypted once. A length
    // of two and a half times the maximum takes three rounds.
    do {
        const uint32_t piece = length < CSecurity::kMaxRecordPlain ? length : CSecurity::kMaxRecordPlain;
        if (security_.SendEncrypted(p, piece, tlsOutput_) != 0) return -1;
        if (platform::net::SendAll(socket_, tlsOutput_.GetData(), tlsOutput_.GetLength()) != 0) return -1;
        p += piece;
        length -= piece;
    } while (length > 0);
    return 0;
}

int CHTTPRequest::ReceiveResponse(int wholeMs) {
    ResetReply();
    // ResetReply leaves raw_ alone. Half a record left from an earlier connection would spoil the
    // decryption of this one.
    raw_.Erase(0, ByteBuffer::kAll);
    // The time-out bounds the whole reply too: a peer that trickles never trips the one per receive.
    const int whole = wholeMs > 0 ? wholeMs : timeoutMs_;
    replyWhole_ = false;
    tlsEnded_ = false;
    // The peer's close ends the reply with whatever arrived; whether that is whole is kept apart.
    bool closed = false;
    const int result = platform::http::ReadReply(
        socket_, static_cast<uint32_t>(std::max(whole, 0)),
        [this](const uint8_t* data, size_t length) { return OnReceived(data, length); },
        [&closed] {
            closed = true;
            return 0;
        });
    // A result of 0 is not enough: a body announced as 100 bytes and cut at 60 by the peer's close
    // also returns 0, but is not whole.
    replyWhole_ = result == 0 && (!(closed || tlsEnded_) || framer_.WholeAtClose());
    return result;
}

int CHTTPRequest::OnReceived(const uint8_t* data, size_t length) {
    if (!tlsActive_) return FeedReceived(data, static_cast<uint32_t>(length));
    // Encrypted bytes wait in raw_ across receives, because a record may arrive in several parts.
    if (!raw_.Append(data, static_cast<uint32_t>(length))) return ENOMEM;
    const uint32_t before = received_.GetLength();
    const int status = security_.ReceiveDecrypted(raw_, received_);
    // The closing alert can come together with the last data, so new plain bytes are parsed first.
    // The parse result is dropped, since nothing more will follow; ReceiveResponse settles through
    // the framer whether the reply was whole.
    if (status == CSecurity::kContextExpired) {
        tlsEnded_ = true;
        if (received_.GetLength() > before) ParseReplyHeaders();
        return 0;
    }
    if (status != 0 && status != CSecurity::kMoreData) return -1;
    // Records of TLS's own (session tickets) or half a record bring no reply bytes.
    if (received_.GetLength() == before) return platform::http::kReadNow;
    return ParseReplyHeaders();
}

// Keeps headerBlock_, which ExecuteRequest erases itself, and the download callback; only the
// callback's byte count starts again.
void CHTTPRequest::ResetReply() {
    received_.Erase(0, ByteBuffer::kAll);
    body_.Erase(0, ByteBuffer::kAll);
    framer_.Reset();
    chunk_.received = 0;
}

int CHTTPRequest::FeedReceived(const void* data, uint32_t length) {
    if (data != nullptr && length > 0 && !received_.Append(data, length)) return ENOMEM;
    return ParseReplyHeaders();
}

// The step reads straight from received_, so the bytes it used are erased only after it returns.
// If it uses 200 of 300 bytes, the other 100 move up for the next call.
int CHTTPRequest::RunStep(Step step) {
    size_t used = 0;
    const int result = (framer_.*step)(received_.GetData(), received_.GetLength(), used);
    received_.Erase(0, static_cast<uint32_t>(used));
    return result;
}

// The receive path calls this step alone, so its 0 ends the reading of the whole reply, not just
// of the headers.
int CHTTPRequest::ParseReplyHeaders() {
    return RunStep(&ReplyFramer::Parse);
}

int CHTTPRequest::ReadBody() {
    return RunStep(&ReplyFramer::TakeBody);
}

int CHTTPRequest::ReadChunkedBody() {
    return RunStep(&ReplyFramer::TakeChunks);
}

bool CHTTPRequest::TakeHead(const char* data, size_t length) {
    headerBlock_.Assign(data, static_cast<uint32_t>(length));
    return headerBlock_.GetLength() == length;
}

bool CHTTPRequest::TakeBody(const uint8_t* data, size_t length) {
    if (chunk_.callback == nullptr) return body_.Append(data, static_cast<uint32_t>(length)) != 0;
    // Counted before the call, so the callback sees its own piece included: after pieces of 1000
    // and 500 bytes, received is 1500. The same chunk_ is reused for each piece.
    chunk_.received += length;
    chunk_.data = data;
    chunk_.length = static_cast<uint32_t>(length);
    chunk_.callback(&chunk_);
    return true;
}

const wchar_t* CHTTPRequest::GetReplyText() {
    const char* data = body_.GetText();
    const uint32_t length = body_.GetLength();
    switch (framer_.ReplyCharset()) {
        case kUtf16: {
            // Up to the first zero code unit.
            size_t n = 0;
            // Steps by whole units and stops only when both bytes are zero, since one zero byte is
            // normal in UTF-16. An odd last byte is left out: 5 bytes give at most 4.
            while (n + 1 < length && (data[n] != 0 || data[n + 1] != 0))
                n += 2;
            replyText_ = platform::text::DecodeUtf16(std::string_view(data, n));
            break;
        }
        case kEucKr:
            // strnlen ends the text at the first zero byte, or at length when there is none.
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
