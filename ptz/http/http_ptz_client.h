#pragma once
// The HTTP PTZ client: one kept-alive HTTP/1.1 connection to a device's PTZ
// CGI, plain or TLS, directly or through an HTTP proxy's CONNECT tunnel, with
// one GET or POST request per command and its whole reply read. A request and
// its reply are one unit under the client's own lock, so a keep-alive request
// from the registry's thread never mixes with a command. The library's
// CSwivant2 and the setup plug-in's CSwivantIV are this client with their own
// options and registries.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/socket.h"
#include "plugin/protocol/byte_buffer.h"
#include "plugin/protocol/http_proxy_client.h"
#include "plugin/protocol/security.h"
#include "ptz/http/keepalive_registry.h"
#include "ptz/http/reply_reader.h"
#include "ptz/ptz_types.h"

namespace ptz::http {

struct ClientOptions {
    const char* userAgent;
    bool emptyProxyHostIsDirect;  // a given but empty proxy host means no proxy
    bool keepAliveOnlyWhenOpen;   // an unconnected client answers a keep-alive with 0
};

class HttpPtzClient : public CPTZInterface {
public:
    static constexpr uint32_t kTimeoutMs = 10000;  // send and receive
    static constexpr uint32_t kConnectTimeoutMs = 5000;

    // 1 when connected (TLS shaken hands when asked), else 0 with the socket closed.
    int Connect(const char* host, uint16_t port, int tls, const char* proxyHost, uint16_t proxyPort,
                const char* proxyUser, const char* proxyPassword);
    // TLS close notification when TLS is on, the socket closed, the CGI path cleared.
    void Disconnect();
    int IsConnected() const;
    // Closes a connection whose far end the device has closed (its end read, or a
    // TLS close notification), so that IsConnected tells before a command whether
    // the kept connection can carry it.
    void DropClosedConnection();
    // Where the next connections go (the device, or the proxy with one), looked
    // up by the caller once for many connections; unset, each looks its name up.
    void SetTargetAddress(const platform::net::Address& address) { target_ = address; }
    // The CGI path, and the Basic authorization line when user and password are both given.
    void SetBaseUrl(const char* path, const char* user, const char* password);
    // GET (query after the path) or POST (query as body): 0 on a complete reply
    // with a 2xx status, -1 otherwise; any other method sends nothing and gives 0.
    int DoPtzControl(const char* query, _HTTP_METHOD method);

    const std::string& CgiPath() const { return path_; }
    const std::string& UserAgent() const { return options_.userAgent; }

protected:
    HttpPtzClient(const ClientOptions& options, KeepAliveRegistry& registry);
    // Unregisters (when the class above has not) and disconnects.
    ~HttpPtzClient();

    // The registry's thread calls DoKeepAlive through the object's table of
    // virtual operations, so the most derived class registers at the end of its
    // constructor and unregisters (waiting for a pass in progress) first thing
    // in its destructor, while that table is its own.
    void StartKeepAlive();
    void StopKeepAlive();

    // GET "keepalive=<now>"; any complete reply keeps the connection, a failure disconnects.
    int DoKeepAlive() override;

private:
    struct Options {
        std::string userAgent;
        bool emptyProxyHostIsDirect;
        bool keepAliveOnlyWhenOpen;
    };

    int OpenSocket(const char* host, uint16_t port, const char* proxyHost, uint16_t proxyPort,
                   const char* proxyUser, const char* proxyPassword);
    void CloseLocked();
    int Exchange(const std::string& request, bool anyStatus);
    int SendAll(const std::string& request);
    int ReadReply();
    // Drops what waits on the socket; true when the device has closed its end.
    bool DropWaitingBytes();
    std::string RequestText(const char* query, _HTTP_METHOD method) const;

    const Options options_;
    KeepAliveRegistry& registry_;
    std::unique_ptr<CPtzKeepAlive> keepAlive_;
    mutable std::mutex mutex_;  // one request and its reply at a time
    int socket_ = -1;
    std::optional<platform::net::Address> target_;
    std::string host_;
    std::string path_;
    std::string authorization_;
    bool tls_ = false;
    protocol::CSecurity security_;
    protocol::ByteBuffer record_{4096};  // an encrypted request
    protocol::ByteBuffer raw_{4096};     // received bytes not yet decrypted
    protocol::ByteBuffer plain_{4096};   // decrypted bytes
    ReplyReader reply_;
    std::unique_ptr<protocol::CHTTPProxyClient> proxy_;
};

}  // namespace ptz::http
