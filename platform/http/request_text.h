#pragma once
// The request texts and the read loop that both request clients share.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::http {

// The Host header's text: an IPv6 literal in brackets, whatever the socket's
// family (it may be an IPv4 proxy's); no other host text holds a colon.
std::string HostText(const char* host);

// A request head in the fixed header order devices expect, with the
// Content-Length line only when there is a body, ending with the empty line.
// The authorization and content-type lines come whole, with their CR LF, or empty.
std::string RequestHead(const char* method, const char* path, const std::string& userAgent, const char* host,
                        const std::string& authorizationLine, const std::string& contentTypeLine,
                        uint64_t bodyLength);
// The CONNECT head for a tunnel to host's address and port (resolved here);
// false when host does not resolve.
bool ConnectHead(const char* host, uint16_t port, const std::string& userAgent,
                 const std::string& proxyAuthorizationLine, std::string& head);

class Credentials;
// A socket connected within connectMs (0: the system's wait) to the proxy of
// credentials when one is set, else to host and port (each address of the
// name in turn), with send and receive time-outs of ioMs (none for 0); -1 on
// failure.
int ConnectSocket(const char* host, uint16_t port, const Credentials& credentials, uint32_t connectMs,
                  uint32_t ioMs);

// What a read step answers besides a result to return: read on, the reply is
// incomplete (kReadOn) or the bytes held no reply data (kReadNow).
constexpr int kReadOn = 234;
constexpr int kReadNow = -234;
// 64 KiB a read: a download in 8 KiB reads spent more on the receive calls than libcurl's whole transfer.
constexpr size_t kReadSize = 65536;
// Reads the socket (up to kReadSize - 1 bytes at a time) and hands each read
// to onData until it answers something other than kReadOn or kReadNow, which
// is returned. Each wait for bytes lasts at most the socket's receive time-out
// (EAGAIN when a whole one passes in silence), and the whole reply must have
// come within wholeMs (ETIMEDOUT after it; 0: no such bound), so a peer that
// trickles a byte now and then cannot hold the reader longer. Another read
// error returns its errno (-1 when none is set); the peer's close returns onClose().
int ReadReply(int socket, uint32_t wholeMs,
              const std::function<int(const uint8_t* data, size_t length)>& onData,
              const std::function<int()>& onClose);

}  // namespace platform::http

namespace platform::http {

// The proxy and the Basic credentials of a request client.
class Credentials {
public:
    // An empty host means no proxy. The account is sent only when user and
    // password are both non-empty; credentials too long to send leave the line as it was.
    void SetProxy(const char* host, uint16_t port, const char* user, const char* password);
    // The same in the legacy encoding.
    void SetProxyW(const wchar_t* host, uint16_t port, const wchar_t* user, const wchar_t* password);
    // Both non-null (empty counts) and short enough: the Authorization line; else none.
    void SetAccount(const char* user, const char* password);

    const std::string& ProxyHost() const { return proxyHost_; }
    uint16_t ProxyPort() const { return proxyPort_; }
    const std::string& ProxyAuthorizationLine() const { return proxyLine_; }
    const std::string& AuthorizationLine() const { return accountLine_; }

private:
    std::string proxyHost_;
    uint16_t proxyPort_ = 0;
    std::string proxyLine_;
    std::string accountLine_;
};

// "<name>: Basic <Base64 of user:password>" and CR LF into line; false (line
// untouched) when the Base64 text would pass 260 characters.
bool BasicLine(const char* name, const char* user, const char* password, std::string& line);

}  // namespace platform::http
