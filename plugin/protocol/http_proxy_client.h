#pragma once
// Opens an HTTP CONNECT tunnel through a proxy on a socket that its owner has
// already connected to the proxy (the PTZ connection class does, then talks to
// the device through the socket, with TLS on top for HTTPS devices).

#include <cstdint>
#include <string>

namespace protocol {

class CHTTPProxyClient {
public:
    static constexpr int kReplyTimeoutMs = 20000;  // left on the socket afterwards

    CHTTPProxyClient();
    virtual ~CHTTPProxyClient();  // the socket is the owner's and stays open
    CHTTPProxyClient(const CHTTPProxyClient&) = delete;
    CHTTPProxyClient& operator=(const CHTTPProxyClient&) = delete;

    // Each non-null text replaces the stored one; both ports are stored. User and
    // password both non-null (empty counts): the Proxy-Authorization line; either null: none.
    void Configure(const char* targetHost, uint16_t targetPort, const char* proxyHost, uint16_t proxyPort,
                   const char* proxyUser, const char* proxyPassword);
    // Sends the CONNECT and reads the proxy's header block (only it: the bytes
    // after it stay on the socket). 0 when the tunnel is open, else -1.
    int OpenTunnel(int socket);
    // The User-Agent of the CONNECT request.
    void SetUserAgent(const char* userAgent) { userAgent_ = userAgent != nullptr ? userAgent : ""; }

    const std::string& GetProxyHost() const { return proxyHost_; }
    uint16_t GetProxyPort() const { return proxyPort_; }

private:
    int socket_ = -1;
    std::string userAgent_ = "Zelvo-HTTP Proxy/1.0";
    std::string targetHost_;
    uint16_t targetPort_ = 0;
    std::string proxyHost_;
    uint16_t proxyPort_ = 0;
    std::string proxyUser_;
    std::string proxyPassword_;
    std::string authorization_;
};

}  // namespace protocol
