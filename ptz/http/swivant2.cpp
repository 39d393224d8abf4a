/*
 * Binds the general HTTP client to the library's own options and its shared keep-alive registry.
 * The constructor registers the object and the destructor unregisters it; the other methods
 * forward to the base class.
 */
#include "ptz/http/swivant2.h"

namespace ptz::http {

KeepAliveRegistry& LibraryKeepAliveRegistry() {
    // Built on the first call, then shared by every CSwivant2.
    static KeepAliveRegistry registry("PtzHttpAlive", std::chrono::milliseconds(15000), 15);
    return registry;
}

}  // namespace ptz::http

namespace {

// With both flags false, an empty proxy host still counts as a proxy, and a keep-alive on a closed
// client fails.
constexpr ptz::http::ClientOptions kOptions = {CSwivant2::kUserAgent, false, false};

}  // namespace

CSwivant2::CSwivant2() : HttpPtzClient(kOptions, ptz::http::LibraryKeepAliveRegistry()) {
    StartKeepAlive();
}

CSwivant2::~CSwivant2() {
    StopKeepAlive();
}

int CSwivant2::Connect(const char* host, uint16_t port, int tls, const char* proxyHost, uint16_t proxyPort,
                       const char* proxyUser, const char* proxyPassword) {
    // The qualification is needed: a plain Connect would call itself.
    return HttpPtzClient::Connect(host, port, tls, proxyHost, proxyPort, proxyUser, proxyPassword);
}

void CSwivant2::Disconnect() {
    HttpPtzClient::Disconnect();
}

int CSwivant2::IsConnected() const {
    return HttpPtzClient::IsConnected();
}

void CSwivant2::SetBaseUrl(const char* path, const char* user, const char* password) {
    HttpPtzClient::SetBaseUrl(path, user, password);
}

int CSwivant2::DoPtzControl(const char* query, _HTTP_METHOD method) {
    return HttpPtzClient::DoPtzControl(query, method);
}
