#pragma once
// The viewer's stream lists: what "/config.txt" and the model database offer,
// the caller's own list, and ONVIF stream addresses aimed at the device's host.

#include <cstdint>
#include <string>
#include <vector>

namespace devices {
class ModelListDB;
}

namespace viewer {

// Stream types of the live client's connect record.
enum Transport { kTransportUdp = 1, kTransportTcp = 2, kTransportHttp = 3 };

struct StreamChoice {
    std::string text;   // the list's text
    std::string uri;    // handed to the live client
    std::string token;  // ONVIF profile token, else empty
    int encoding = -1;  // ONVIF encoding 0 JPEG, 1 MPEG4, 2 H.264, else -1
    int transport = kTransportHttp;
};

class ConfigText;

struct ConfigListing {
    std::vector<StreamChoice> streams;
    bool onvif = false;        // no "model": the device is asked by ONVIF instead
    std::string onvifAddress;  // its device service address
};

// The streams of a device whose "/config.txt" was read from host and port.
ConfigListing ListConfigStreams(const ConfigText& config, const devices::ModelListDB& models,
                                const std::string& host, uint16_t port);

// The first 8 addresses, over RTSP/TCP, each listed as itself.
std::vector<StreamChoice> ListGivenStreams(const std::vector<std::string>& uris);

// uri with its host replaced by deviceHost when they differ; scheme, port,
// path and query kept.
std::string AimAtHost(const std::string& uri, const std::string& deviceHost);

}  // namespace viewer
