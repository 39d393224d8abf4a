/*
 * Asks a proxy for a tunnel over a socket that is already connected, and judges the answer by its
 * status code alone. Configure has to come first, since OpenTunnel builds its request from the
 * stored target and the prepared authorization line. The socket is only borrowed: after a failure
 * it is still open, and closing it is up to the caller.
 */
#include "plugin/protocol/http_proxy_client.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>

#include "platform/net/socket.h"
#include "plugin/protocol/request_text.h"
#include "plugin/protocol/search.h"
#include "plugin/protocol/text.h"

namespace protocol {

namespace {

constexpr size_t kReplyRoom = 8191;  // the proxy's header block must fit

ssize_t ReceiveFlags(int fd, void* data, size_t length, int flags) {
    for (;;) {
        const ssize_t n = recv(fd, data, length, flags);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

}  // namespace

CHTTPProxyClient::CHTTPProxyClient() = default;

CHTTPProxyClient::~CHTTPProxyClient() = default;

void CHTTPProxyClient::Configure(const char* targetHost, uint16_t targetPort, const char* proxyHost,
                                 uint16_t proxyPort, const char* proxyUser, const char* proxyPassword) {
    if (targetHost != nullptr) targetHost_ = targetHost;
    if (proxyHost != nullptr) proxyHost_ = proxyHost;
    if (proxyUser != nullptr) proxyUser_ = proxyUser;
    if (proxyPassword != nullptr) proxyPassword_ = proxyPassword;
    targetPort_ = targetPort;
    proxyPort_ = proxyPort;
    // The arguments of this call decide, not the stored texts: a null password drops the line even
    // if an earlier one is still stored.
    if (proxyUser == nullptr || proxyPassword == nullptr) {
        authorization_.clear();
        return;
    }
    // Credentials that do not fit leave the line as it was.
    platform::http::BasicLine("Proxy-Authorization", proxyUser, proxyPassword, authorization_);
}

int CHTTPProxyClient::OpenTunnel(int socket) {
    socket_ = socket;
    if (socket_ < 0) return -1;
    std::string request;
    // authorization_ is empty or a whole line with its own CR LF; the format's last CR LF is then
    // the blank line that ends the request.
    FormatStdString(request,
                    "CONNECT %s:%u HTTP/1.0\r\nUser-Agent: %s\r\nProxy-Connection: Keep-Alive\r\n"
                    "Content-Length: 0\r\nPragma: no-cache\r\n%s\r\n",
                    detail::HostText(targetHost_.c_str()).c_str(), static_cast<unsigned>(targetPort_),
                    userAgent_.c_str(), authorization_.c_str());
    if (platform::net::SendAll(socket_, request.data(), request.size()) != 0) return -1;
    // Bounds each receive, not the whole header block.
    timeval wait{kReplyTimeoutMs / 1000, (kReplyTimeoutMs % 1000) * 1000};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    // Peek first and take only the header block: whatever follows belongs to the tunnel.
    char reply[kReplyRoom + 1];
    size_t have = 0;
    for (;;) {
        if (have == kReplyRoom) return -1;
        const ssize_t n = ReceiveFlags(socket_, reply + have, kReplyRoom - have, MSG_PEEK);
        if (n < 1) return -1;
        const size_t seen = have + static_cast<size_t>(n);
        // Searching from the start of reply finds an end mark split over two receives. With 30
        // bytes taken, 50 peeked and the mark at 40, take is 40 + 4 - 30 = 14, and the other 36
        // stay on the socket.
        const ptrdiff_t end = SearchText(reply, seen, "\r\n\r\n", 4);
        const size_t take = end >= 0 ? static_cast<size_t>(end) + 4 - have : static_cast<size_t>(n);
        if (ReceiveFlags(socket_, reply + have, take, 0) != static_cast<ssize_t>(take)) return -1;
        have += take;
        if (end >= 0) break;
    }
    reply[have] = '\0';

    // The status follows "HTTP/1.x ".
    int status = 0;
    // In "HTTP/1.1 200 OK" index 9 is the "2". The bound of 1000 stops a long run of digits before
    // it can overflow.
    for (size_t i = 9; i < have && reply[i] >= '0' && reply[i] <= '9' && status < 1000; ++i)
        status = status * 10 + (reply[i] - '0');
    return status == 200 ? 0 : -1;
}

}  // namespace protocol
