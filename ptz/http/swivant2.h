#pragma once
// CSwivant2: the library's HTTP PTZ client (user agent "Vardex PTZ2"),
// registered with the library's keep-alive registry (every 15 s, clients idle
// for 15 s) from its construction to its destruction.

#include "ptz/http/http_ptz_client.h"

namespace ptz::http {
// The library's registry; its period and clock are test seams.
KeepAliveRegistry& LibraryKeepAliveRegistry();
}  // namespace ptz::http

class CSwivant2 final : public ptz::http::HttpPtzClient {
public:
    static constexpr char kUserAgent[] = "Vardex PTZ2";

    CSwivant2();
    ~CSwivant2();
    CSwivant2(const CSwivant2&) = delete;
    CSwivant2& operator=(const CSwivant2&) = delete;

    // The client's operations under this class's own names (see HttpPtzClient).
    int Connect(const char* host, uint16_t port, int tls, const char* proxyHost, uint16_t proxyPort,
                const char* proxyUser, const char* proxyPassword);
    void Disconnect();
    int IsConnected() const;
    void SetBaseUrl(const char* path, const char* user, const char* password);
    int DoPtzControl(const char* query, _HTTP_METHOD method);
};
