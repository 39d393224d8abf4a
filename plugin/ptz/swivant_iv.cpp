/*
 * Gives an HTTP PTZ client its options and the plug-in's own keep-alive registry, running
 * keep-alive from construction to destruction.
 */
#include "plugin/ptz/swivant_iv.h"

namespace plugin_ptz {

ptz::http::KeepAliveRegistry& PluginKeepAliveRegistry() {
    static ptz::http::KeepAliveRegistry registry("KeepAliveThread", std::chrono::milliseconds(30000), 30);
    return registry;
}

}  // namespace plugin_ptz

namespace {

constexpr ptz::http::ClientOptions kOptions = {CSwivantIV::kUserAgent, true, true};

}  // namespace

CSwivantIV::CSwivantIV() : HttpPtzClient(kOptions, plugin_ptz::PluginKeepAliveRegistry()) {
    StartKeepAlive();
}

// Runs before the base class is destroyed.
CSwivantIV::~CSwivantIV() {
    StopKeepAlive();
}
