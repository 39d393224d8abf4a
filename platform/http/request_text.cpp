/*
 * Prepares and carries out the steps of an HTTP exchange over a plain socket: connect, write the
 * request head, read the reply. Credentials turns accounts into finished header lines ahead of
 * time, and the head builders paste those lines in as they are. ConnectSocket goes to the proxy
 * when the credentials name one, and ConnectHead then gives the text that asks the proxy for a
 * tunnel to the target. ReadReply only moves bytes and watches the time; its callbacks decide when
 * a reply is complete.
 */
#include "platform/http/request_text.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include <openssl/evp.h>

#include "platform/net/socket.h"
#include "platform/text/helpers.h"

namespace platform::http {

using platform::text::FormatStdString;

// An IPv6 literal needs brackets in a Host header: ::1 becomes [::1]. Any colon counts as a sign
// of one, so host must come without a port.
std::string HostText(const char* host) {
    if (std::strchr(host, ':') == nullptr) return host;
    std::string text;
    FormatStdString(text, "[%s]", host);
    return text;
}

// The authorization and content type lines must each be empty or end in their own CR LF, since
// nothing is put after them here.
std::string RequestHead(const char* method, const char* path, const std::string& userAgent, const char* host,
                        const std::string& authorizationLine, const std::string& contentTypeLine,
                        uint64_t bodyLength) {
    std::string head;
    FormatStdString(
        head, "%s %s HTTP/1.1\r\nAccept: */*\r\nUser-Agent: %s\r\nHost: %s\r\n%sConnection: Keep-Alive\r\n%s",
        method, path, userAgent.c_str(), HostText(host).c_str(), authorizationLine.c_str(),
        contentTypeLine.c_str());
    // Both branches finish with the empty line that ends the head; a request without a body
    // carries no Content-Length at all.
    if (bodyLength > 0) {
        std::string length;
        FormatStdString(length, "Content-Length: %llu\r\n\r\n", static_cast<unsigned long long>(bodyLength));
        head += length;
    } else {
        head += "\r\n";
    }
    return head;
}

// The target is resolved on this side, so the proxy gets a numeric address in the CONNECT line
// while the Host line keeps the name as given. False when the name does not resolve or has no
// numeric text.
bool ConnectHead(const char* host, uint16_t port, const std::string& userAgent,
                 const std::string& proxyAuthorizationLine, std::string& head) {
    platform::net::Address target;
    if (host == nullptr || platform::net::Resolve(host, port, target) != 0) return false;
    const std::string numericTarget = platform::net::NumericText(target);
    if (numericTarget.empty()) return false;
    FormatStdString(head,
                    "CONNECT %s HTTP/1.0\r\nUser-Agent: %s\r\nProxy-Connection: Keep-Alive\r\n"
                    "Content-Length: 0\r\nHost: %s\r\nPragma: no-cache\r\n%s\r\n",
                    numericTarget.c_str(), userAgent.c_str(), HostText(host).c_str(),
                    proxyAuthorizationLine.c_str());
    return true;
}

int ConnectSocket(const char* host, uint16_t port, const Credentials& credentials, uint32_t connectMs,
                  uint32_t ioMs) {
    // With a proxy, host and port go unused here; the target is named later, in the CONNECT
    // request.
    const bool viaProxy = !credentials.ProxyHost().empty();
    std::vector<platform::net::Address> addresses;
    if (platform::net::ResolveAll(viaProxy ? credentials.ProxyHost().c_str() : host,
                                  viaProxy ? credentials.ProxyPort() : port, addresses) != 0)
        return -1;
    // Every address in turn within the one time-out, so a name that gives ::1
    // first still reaches a server that listens on IPv4 only.
    platform::net::Socket sock;
    platform::net::Address used;
    if (platform::net::ConnectAny(addresses, connectMs, sock, used) != 0) return -1;
    platform::net::SetZeroLinger(sock.Fd());
    if (ioMs != 0) platform::net::SetTimeouts(sock.Fd(), ioMs, ioMs);
    // The descriptor leaves its owner here, so closing it is now up to the caller.
    return sock.Release();
}

int ReadReply(int socket, uint32_t wholeMs,
              const std::function<int(const uint8_t* data, size_t length)>& onData,
              const std::function<int()>& onClose) {
    using Clock = std::chrono::steady_clock;
    // Two limits run together: eachWaitMs bounds the wait for the next bytes, wholeMs the entire
    // reply, and zero switches either off. With 5000 and 12000, a silent socket ends the first
    // wait after 5000 ms with EAGAIN; if bytes keep coming until 9000 ms, the next wait gets only
    // the 3000 ms left and ends with ETIMEDOUT.
    const uint32_t eachWaitMs = platform::net::ReceiveTimeoutMs(socket);
    const auto deadline = Clock::now() + std::chrono::milliseconds(wholeMs);
    uint8_t segment[kReadSize];
    for (bool first = true;; first = false) {
        uint32_t wait = eachWaitMs;  // 0: the receive blocks
        bool silence = eachWaitMs != 0;
        if (wholeMs != 0) {
            // The first wait takes the whole time as given, so that a reply bound equal to the
            // receive time-out still reads as the socket's silence.
            const long long left =
                first ? wholeMs
                      : std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // The remainder is rounded up, so a last fraction of a millisecond still counts as 1
            // and not as time run out.
            if (left <= 0) return ETIMEDOUT;
            if (eachWaitMs == 0 || left < eachWaitMs) {
                wait = static_cast<uint32_t>(left);
                silence = false;
            }
        }
        if (wait != 0) {
            const int ready = platform::net::WaitReadable(socket, wait);
            // An unset errno becomes -1, so a failure is never returned as 0.
            if (ready < 0) return errno != 0 ? errno : -1;
            if (ready == 0) return silence ? EAGAIN : ETIMEDOUT;
        }
        const ssize_t n = platform::net::Receive(socket, segment, sizeof segment - 1);
        if (n < 0) return errno != 0 ? errno : -1;
        if (n == 0) return onClose();
        // The next receive waits on the socket for the rest, so bytes are read as soon as they arrive.
        const int result = onData(segment, static_cast<size_t>(n));
        // Any other value from onData ends the reading and goes to the caller unchanged, be it
        // success or an error.
        if (result != kReadOn && result != kReadNow) return result;
    }
}

}  // namespace platform::http

namespace platform::http {

namespace {

// The Base64 form of the credentials may hold at most this many characters.
constexpr size_t kMaxCredentialBase64 = 260;

}  // namespace

bool BasicLine(const char* name, const char* user, const char* password, std::string& line) {
    const std::string joined = std::string(user) + ":" + password;
    // Base64 turns each started group of 3 bytes into 4 characters: 9 bytes give 12. The limit
    // therefore admits up to 195 bytes of user, colon and password; 196 would need 264 characters.
    const size_t encodedLength = (joined.size() + 2) / 3 * 4;
    if (encodedLength > kMaxCredentialBase64) return false;
    std::string encoded(encodedLength, '\0');
    // The encoder also writes a closing zero byte, which falls on the string's own terminator.
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                    reinterpret_cast<const unsigned char*>(joined.data()), static_cast<int>(joined.size()));
    platform::text::FormatStdString(line, "%s: Basic %s\r\n", name, encoded.c_str());
    return true;
}

void Credentials::SetProxy(const char* host, uint16_t port, const char* user, const char* password) {
    proxyHost_ = host != nullptr ? host : "";
    proxyPort_ = port;
    // A proxy may be used without an account; dropping the line keeps an earlier proxy's
    // credentials from going to this one.
    if (user == nullptr || password == nullptr || *user == '\0' || *password == '\0') {
        proxyLine_.clear();
        return;
    }
    BasicLine("Proxy-Authorization", user, password, proxyLine_);
}

void Credentials::SetProxyW(const wchar_t* host, uint16_t port, const wchar_t* user,
                            const wchar_t* password) {
    using platform::text::WideToAnsi;
    SetProxy(WideToAnsi(host).c_str(), port, WideToAnsi(user).c_str(), WideToAnsi(password).c_str());
}

void Credentials::SetAccount(const char* user, const char* password) {
    // An account that is absent or too long to encode leaves no line, so requests go out without
    // authorization rather than with the previous account.
    if (user == nullptr || password == nullptr || !BasicLine("Authorization", user, password, accountLine_))
        accountLine_.clear();
}

}  // namespace platform::http
