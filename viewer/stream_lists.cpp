#include "viewer/stream_lists.h"

#include <algorithm>

#include "app/devices/model_list_db.h"
#include "common/text.h"
#include "viewer/config_text.h"
#include "viewer/url_split.h"

namespace viewer {

namespace {

constexpr size_t kMostGivenStreams = 8;

// What "/config.txt" may ask for: counts above these are cut to them, a port
// outside 16 bits reads as missing.
constexpr int kMostConfigChannels = 32;
constexpr int kMostConfigStreamsPerChannel = 8;
// No list holds more streams than the numbered one can: a model's table of more is cut there.
constexpr size_t kMostListedStreams = kMostConfigChannels * kMostConfigStreamsPerChannel;
constexpr int kHighestPort = 65535;

int PortFrom(const ConfigText& config, const char* key) {
    const int port = config.GetInt(key);
    return port < 0 || port > kHighestPort ? 0 : port;
}

std::string HttpUri(const std::string& host, int port, const std::string& path) {
    return "http://" + HostForUrl(host) + ":" + std::to_string(port) + path;
}

// Lower case only, as the address splitter reads schemes.
bool HasScheme(const std::string& text, const char* scheme) {
    return text.rfind(scheme, 0) == 0;
}

// An "rtsp://" address is asked in RTSP at its own port (RTSP over TCP, as a
// caller's list is); only "http://" addresses take the tunnel through HTTP.
int TransportFor(const std::string& uri) {
    return HasScheme(uri, "rtsp://") ? kTransportTcp : kTransportHttp;
}

// A model's stream path that is a whole "rtsp://" or "http://" address keeps
// its scheme, port, path and query, aimed at the device's host.
std::string ModelStreamUri(const std::string& path, const std::string& host, uint16_t port) {
    if (HasScheme(path, "rtsp://") || HasScheme(path, "http://")) return AimAtHost(path, host);
    return HttpUri(host, port, path);
}

void ListModelStreams(const ConfigText& config, const devices::ModelListDB& models, const std::wstring& type,
                      const std::string& host, uint16_t port, std::vector<StreamChoice>& out) {
    const devices::CameraEntry* camera = models.FindCamera(common::AnsiToWide(config.Get("model")));
    if (camera == nullptr) return;
    const bool rtspOnly = type == L"Wistra";
    const bool recorder = type == L"Quorrin";
    const size_t channels = static_cast<size_t>(config.GetInt("total_ch"));
    const std::string rtsp =
        "rtsp://" + HostForUrl(host) + ":" + std::to_string(PortFrom(config, "rtsp_port"));
    for (const devices::ChannelStreams& channel : camera->Streams()) {
        for (const devices::StreamEntry& stream : channel.streams) {
            if (out.size() == kMostListedStreams) return;
            StreamChoice choice;
            choice.text = common::WideToAnsi(stream.name.c_str());
            choice.uri =
                rtspOnly ? rtsp : ModelStreamUri(common::WideToAnsi(stream.text.c_str()), host, port);
            choice.transport = TransportFor(choice.uri);
            out.push_back(std::move(choice));
        }
        if (recorder && out.size() >= channels) return;
    }
}

// Every entry starts from the device's host: only a bracketed IPv6 host in a
// value replaces it, and for that entry alone.
void ListNumberedStreams(const ConfigText& config, const std::string& host, std::vector<StreamChoice>& out) {
    const int channels = std::min(config.GetInt("total_ch"), kMostConfigChannels);
    const int streams = std::min(config.GetInt("total_strm"), kMostConfigStreamsPerChannel);
    for (int c = 1; c <= channels; ++c) {
        for (int s = 1; s <= streams; ++s) {
            UrlParts parts;
            parts.port = 80;
            const std::string key = "ch" + std::to_string(c) + "_strm" + std::to_string(s) + "_uri";
            if (config.Has(key)) SplitUrl(config.Get(key), parts);
            StreamChoice choice;
            choice.text = "Stream " + std::to_string(s);
            const std::string& entryHost = parts.ipv6 ? parts.host : host;
            if (HasScheme(config.Get(key), "rtsp://")) {
                choice.uri =
                    "rtsp://" + HostForUrl(entryHost) + ":" + std::to_string(parts.port) + parts.path;
                if (!parts.query.empty()) choice.uri += "?" + parts.query;
            } else {
                choice.uri = HttpUri(entryHost, parts.port, parts.path);
            }
            choice.transport = TransportFor(choice.uri);
            out.push_back(std::move(choice));
        }
    }
}

}  // namespace

ConfigListing ListConfigStreams(const ConfigText& config, const devices::ModelListDB& models,
                                const std::string& host, uint16_t port) {
    ConfigListing listing;
    if (!config.Has("model")) {
        listing.onvif = true;
        listing.onvifAddress = config.Has("onvif_service_uri") ? config.Get("onvif_service_uri")
                                                               : HttpUri(host, port, "/onvif/device_service");
        return listing;
    }
    const std::wstring type = models.GetModelType(common::AnsiToWide(config.Get("model")));
    if (!type.empty()) {
        ListModelStreams(config, models, type, host, port, listing.streams);
    } else {
        ListNumberedStreams(config, host, listing.streams);
    }
    return listing;
}

std::vector<StreamChoice> ListGivenStreams(const std::vector<std::string>& uris) {
    std::vector<StreamChoice> out;
    for (size_t i = 0; i < uris.size() && out.size() < kMostGivenStreams; ++i) {
        StreamChoice choice;
        choice.text = uris[i];
        choice.uri = uris[i];
        choice.transport = kTransportTcp;
        out.push_back(std::move(choice));
    }
    return out;
}

std::string AimAtHost(const std::string& uri, const std::string& deviceHost) {
    UrlParts parts;
    SplitUrl(uri, parts);
    if (parts.host == deviceHost) return uri;
    std::string out = uri.compare(0, 4, "http") == 0 ? (parts.secure ? "https://" : "http://") : "rtsp://";
    out += HostForUrl(deviceHost) + ":" + std::to_string(parts.port);
    out += parts.path;
    if (!parts.query.empty()) out += "?" + parts.query;
    return out;
}

}  // namespace viewer
