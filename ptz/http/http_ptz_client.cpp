/*
 * Carries PTZ commands over one persistent connection: Connect opens the socket, the proxy tunnel
 * and TLS in that order, and SetBaseUrl then supplies the path and credentials that RequestText
 * puts into a request. Commands and keep-alives both go through Exchange, which discards leftover
 * input, sends, and reads one reply through ReplyReader. The socket, TLS state and buffers are
 * shared between callers and the registry's thread, so the private helpers that touch them run
 * with mutex_ held. Closing an open socket clears the path, so SetBaseUrl is needed again after a
 * reconnection.
 */
#include "ptz/http/http_ptz_client.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/http/request_text.h"
#include "platform/net/cancel.h"
#include "platform/net/socket.h"
#include "platform/text/helpers.h"
#include "plugin/protocol/codecs.h"

namespace ptz::http {

namespace {

constexpr size_t kReadSize = 16384;

}  // namespace

HttpPtzClient::HttpPtzClient(const ClientOptions& options, KeepAliveRegistry& registry)
    : options_{options.userAgent, options.emptyProxyHostIsDirect, options.keepAliveOnlyWhenOpen},
      registry_(registry) {}

HttpPtzClient::~HttpPtzClient() {
    // The registration goes before the connection, so the registry's thread cannot start a
    // keep-alive on an object being torn down. When the derived destructor has already stopped it,
    // this does nothing.
    StopKeepAlive();
    Disconnect();
}

void HttpPtzClient::StartKeepAlive() {
    if (!keepAlive_) keepAlive_ = std::make_unique<CPtzKeepAlive>(this, registry_);
}

void HttpPtzClient::StopKeepAlive() {
    keepAlive_.reset();
}

int HttpPtzClient::Connect(const char* host, uint16_t port, int tls, const char* proxyHost,
                           uint16_t proxyPort, const char* proxyUser, const char* proxyPassword) {
    // Disconnect takes mutex_ itself and the mutex is not recursive, so it must run before the
    // lock below. It also means that a null host or a failed attempt still ends the previous
    // connection.
    Disconnect();
    if (options_.emptyProxyHostIsDirect && proxyHost != nullptr && *proxyHost == '\0') proxyHost = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (host == nullptr) return 0;
    if (OpenSocket(host, port, proxyHost, proxyPort, proxyUser, proxyPassword) != 0) return 0;
    host_ = host;
    if (tls != 0 && security_.Connect(socket_, host, port) != 1) {
        // tls_ is still false here, so CloseLocked learns from security_.IsConnected() whether a
        // TLS session has to be ended.
        CloseLocked();
        return 0;
    }
    tls_ = tls != 0;
    return 1;
}

int HttpPtzClient::OpenSocket(const char* host, uint16_t port, const char* proxyHost, uint16_t proxyPort,
                              const char* proxyUser, const char* proxyPassword) {
    if (proxyHost != nullptr) {
        if (!proxy_) proxy_ = std::make_unique<protocol::CHTTPProxyClient>();
        proxy_->Configure(host, port, proxyHost, proxyPort, proxyUser, proxyPassword);
    } else {
        proxy_.reset();
    }
    platform::net::Address address;
    if (target_)
        address = *target_;
    else if (platform::net::Resolve(proxyHost != nullptr ? proxyHost : host,
                                    proxyHost != nullptr ? proxyPort : port, address) != 0)
        return -1;
    platform::net::Socket s;
    if (!s.Open(address)) return -1;
    platform::net::SetZeroLinger(s.Fd());
    if (platform::net::Connect(s.Fd(), address, kConnectTimeoutMs) != 0) return -1;
    if (proxy_ && proxy_->OpenTunnel(s.Fd()) != 0) return -1;
    platform::net::SetTimeouts(s.Fd(), kTimeoutMs, kTimeoutMs);
    // socket_ receives the descriptor only after connect and tunnel have succeeded; on the earlier
    // returns it stays -1, which the other methods read as not connected.
    socket_ = s.Release();
    return 0;
}

void HttpPtzClient::Disconnect() {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
}

void HttpPtzClient::CloseLocked() {
    // The TLS session ends before the socket is closed, since its closing notification has to
    // travel over that socket.
    if (tls_ || security_.IsConnected()) security_.Disconnect();
    if (socket_ >= 0) {
        // Forgotten before close, because the system may hand the same descriptor number to
        // another thread as soon as it is closed.
        platform::net::ForgetSocket(socket_);
        ::close(socket_);
        socket_ = -1;
        path_.clear();
    }
    tls_ = false;
    // Undecrypted bytes left from this connection would otherwise be taken for the start of the
    // next one's first TLS record.
    raw_.SetLength(0);
}

int HttpPtzClient::IsConnected() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return socket_ >= 0 ? 1 : 0;
}

void HttpPtzClient::SetBaseUrl(const char* path, const char* user, const char* password) {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = path != nullptr ? path : "";
    // Cleared before the null test, so a call without user or password also removes credentials
    // set earlier.
    authorization_.clear();
    if (user == nullptr || password == nullptr) return;
    const std::string account = std::string(user) + ":" + password;
    // User "a" with password "b" encodes "a:b" as "YTpi". The line carries its own line end, so
    // RequestText can insert it as it is, and an empty one leaves no blank line that would end the
    // head early.
    authorization_ = "Authorization: Basic " + protocol::Base64Line(account.data(), account.size()) + "\r\n";
}

// Reads host_, path_ and authorization_, so the caller holds mutex_. With path "/ptz/control.php"
// and query "ch=1&zoom=tele", GET asks for "/ptz/control.php?ch=1&zoom=tele", while POST asks for
// the bare path and sends the 14 query bytes as body with "Content-Length: 14". A null query
// counts as empty.
std::string HttpPtzClient::RequestText(const char* query, _HTTP_METHOD method) const {
    const std::string host = platform::http::HostText(host_.c_str());
    const char* q = query != nullptr ? query : "";
    std::string text;
    if (method == HTTP_GET) {
        platform::text::FormatStdString(text,
                                        "GET %s?%s HTTP/1.1\r\nAccept: */*\r\nUser-Agent: %s\r\nHost: "
                                        "%s\r\n%sConnection: Keep-Alive\r\n\r\n",
                                        path_.c_str(), q, options_.userAgent.c_str(), host.c_str(),
                                        authorization_.c_str());
    } else {
        platform::text::FormatStdString(text,
                                        "POST %s HTTP/1.1\r\nAccept: */*\r\nUser-Agent: %s\r\nHost: %s\r\n%s"
                                        "Content-Length: %zu\r\nConnection: Keep-Alive\r\n\r\n%s",
                                        path_.c_str(), options_.userAgent.c_str(), host.c_str(),
                                        authorization_.c_str(), std::string(q).size(), q);
    }
    return text;
}

int HttpPtzClient::DoPtzControl(const char* query, _HTTP_METHOD method) {
    // RequestText builds a POST for whatever is not HTTP_GET, so other values have to be stopped
    // here.
    if (method != HTTP_GET && method != HTTP_POST) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    return Exchange(RequestText(query, method), false);
}

int HttpPtzClient::DoKeepAlive() {
    int result;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Without this option a closed client goes on to Exchange, gets -1 there, and is then
        // dropped by the registry.
        if (options_.keepAliveOnlyWhenOpen && socket_ < 0) return 0;
        // A command that held the lock while the registry decided has just kept the connection.
        if (GetKeepTime() >= registry_.Now() - registry_.IdleSeconds()) return 0;
        std::string query;
        platform::text::FormatStdString(query, "keepalive=%d", static_cast<int>(registry_.Now()));
        // A device need not know the key: any complete reply keeps the connection.
        result = Exchange(RequestText(query.c_str(), HTTP_GET), true);
        if (result != 0) CloseLocked();
    }
    return result;
}

void HttpPtzClient::DropClosedConnection() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (socket_ >= 0 && DropWaitingBytes()) CloseLocked();
}

int HttpPtzClient::Exchange(const std::string& request, bool anyStatus) {
    if (socket_ < 0) return -1;
    // A request on a connection the device closed would never be read.
    if (DropWaitingBytes()) {
        CloseLocked();
        return -1;
    }
    if (SendAll(request) != 0) return -1;
    // Set once the request is out, before the reply is known: a command whose reply fails still
    // counts as activity, while a failed send leaves the time unchanged.
    SetKeepTime(registry_.Now());
    const int read = ReadReply();
    if (read != 0) return -1;
    const int status = reply_.Status();
    // The whole "or" is the condition of the ?: operator. A complete 404 reply thus gives 0 for a
    // keep-alive and -1 for a command.
    return anyStatus || (status >= 200 && status <= 299) ? 0 : -1;
}

int HttpPtzClient::SendAll(const std::string& request) {
    if (!tls_) return platform::net::SendAll(socket_, request.data(), request.size()) == 0 ? 0 : -1;
    for (size_t sent = 0; sent < request.size();) {
        // A TLS record holds a limited amount of plain text, so a long request goes out as several
        // records, each sent before the next piece is encrypted to keep them in order.
        const size_t piece =
            std::min(request.size() - sent, static_cast<size_t>(protocol::CSecurity::kMaxRecordPlain));
        if (security_.SendEncrypted(request.data() + sent, static_cast<uint32_t>(piece), record_) != 0)
            return -1;
        if (platform::net::SendAll(socket_, record_.GetData(), record_.GetLength()) != 0) return -1;
        sent += piece;
    }
    return 0;
}

// Reads until the reply is complete: 0, or -1 on an error, the peer's close,
// the receive time-out, or a reply beyond the size limit (which disconnects).
int HttpPtzClient::ReadReply() {
    reply_.Clear();
    char buffer[kReadSize];
    for (;;) {
        const ssize_t n = platform::net::Receive(socket_, buffer, sizeof buffer);
        if (n <= 0) return -1;
        ReplyReader::Result result;
        int status = 0;
        if (tls_) {
            // A TLS record may arrive over several reads, so raw_ keeps its bytes between rounds.
            // plain_ is emptied each time because reply_ already holds what was decrypted before.
            raw_.Append(buffer, static_cast<uint32_t>(n));
            plain_.SetLength(0);
            // What came before a close_notify or a bad record still counts.
            status = security_.ReceiveDecrypted(raw_, plain_);
            result = reply_.Add(plain_.GetText(), plain_.GetLength());
        } else {
            result = reply_.Add(buffer, static_cast<size_t>(n));
        }
        if (result == ReplyReader::kComplete) return 0;
        if (result == ReplyReader::kTooLarge || result == ReplyReader::kMalformed) {
            CloseLocked();
            return -1;
        }
        // Tested after the result, so a reply completed by the last decrypted bytes still
        // succeeds. kMoreData only means that a record is not whole yet, and the loop reads on.
        if (status != 0 && status != protocol::CSecurity::kMoreData) return -1;
    }
}

// What a device sent after the last reply (stray bytes, an unread body) is
// not the next reply's beginning.
bool HttpPtzClient::DropWaitingBytes() {
    char buffer[kReadSize];
    for (;;) {
        const ssize_t n = recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) return true;
        // EAGAIN or EWOULDBLOCK means that nothing more is waiting and the connection is still
        // open; other errors except EINTR count as closed.
        if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        if (!tls_) continue;
        // Under TLS the stray bytes must be decrypted even though their text is dropped: both ends
        // count records, and a skipped one would make the following records fail. A partly
        // received record stays in raw_ for ReadReply to complete.
        raw_.Append(buffer, static_cast<uint32_t>(n));
        plain_.SetLength(0);
        if (security_.ReceiveDecrypted(raw_, plain_) == protocol::CSecurity::kContextExpired) return true;
    }
}

}  // namespace ptz::http
