#pragma once
// CSwivantIV: the setup plug-in's HTTP PTZ client (user agent "Ventora4
// Analytics CSwivantIV"). A given but empty proxy host connects directly, and
// an unconnected client answers its keep-alive with 0, so it stays
// registered. Its registry is the plug-in's own (every 30 s, clients idle for
// 30 s); its base CPTZInterface comes from libSwivant.so.

#include "ptz/http/http_ptz_client.h"

namespace plugin_ptz {
// The plug-in's registry, for the plug-in's lifetime; its period and clock are test seams.
ptz::http::KeepAliveRegistry& PluginKeepAliveRegistry();
}  // namespace plugin_ptz

class CSwivantIV : public ptz::http::HttpPtzClient {
public:
    static constexpr char kUserAgent[] = "Ventora4 Analytics CSwivantIV";

    CSwivantIV();
    ~CSwivantIV();
    CSwivantIV(const CSwivantIV&) = delete;
    CSwivantIV& operator=(const CSwivantIV&) = delete;
};
