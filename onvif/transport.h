#pragma once
// One HTTP(S) connection to a device through libcurl, kept alive between
// requests. TLS trust follows the platform rule: the system store with the
// host name, else the certificate pinned for host and port on first use; a
// changed certificate is refused.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <openssl/types.h>

#include "onvif/http_digest.h"

typedef void CURL;

namespace onvif {

struct HttpReply {
    long status = 0;
    std::string body;
};

class Transport {
public:
    // The longest wait for a connection, also when the time-out is longer.
    static constexpr long kConnectTimeoutMs = 5000;
    // The same for https, whose connection phase includes the TLS handshake: a
    // slow device's key exchange may take longer than the connect itself.
    static constexpr long kTlsConnectTimeoutMs = 20000;

    explicit Transport(int timeoutSeconds);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // An empty host means no proxy (also none from the environment).
    void SetProxy(const std::string& host, uint16_t port, const std::string& user,
                  const std::string& password);
    // Answers an HTTP Digest challenge (never Basic); an empty user answers none.
    void SetAccount(const std::string& user, const std::string& password);

    // One SOAP 1.2 POST. Returns an OnvifResult: kOnvifOk once an HTTP reply
    // (of any status) was read whole; error says what failed otherwise.
    int Post(const std::string& url, const std::string& action, const std::string& body, HttpReply& reply,
             std::string& error);
    // The same, ended by every Abort after mark was taken (AbortMark), also one
    // made before the POST began: a POST run on a worker is given up from the
    // moment its caller asked for it.
    int Post(const std::string& url, const std::string& action, const std::string& body, HttpReply& reply,
             std::string& error, unsigned mark);
    unsigned AbortMark() const { return abortGeneration_.load(); }

    // From any thread: ends the transfer in progress and shuts its connection.
    void Abort();

private:
    friend struct TransportCallbacks;
    int Verify(X509_STORE_CTX* store);
    // One HTTP exchange, with authorization (a Digest answer) when not empty.
    int Perform(const std::string& url, const std::string& action, const std::string& body,
                const std::string& authorization, HttpReply& reply, std::string& error);

    const long timeoutMs_;
    CURL* curl_ = nullptr;
    std::string proxyHost_;
    uint16_t proxyPort_ = 0;
    std::string proxyUser_;
    std::string proxyPassword_;
    std::string user_;
    std::string password_;
    DigestAccount digest_;  // the device's last Digest challenge

    // The transfer in progress (owner thread only).
    std::string* replyBody_ = nullptr;
    std::vector<std::string> challenges_;  // WWW-Authenticate values of the reply
    bool tooLarge_ = false;
    unsigned postGeneration_ = 0;
    std::string tlsHost_;
    uint16_t tlsPort_ = 0;
    std::string pendingPin_;
    std::string tlsError_;

    // Shared with Abort.
    std::atomic<unsigned> abortGeneration_{0};
    std::mutex socketLock_;
    std::vector<int> sockets_;
};

}  // namespace onvif
