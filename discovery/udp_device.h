#pragma once
// The encoder searcher (kind 5, bit 0x20): an mDNS query for
// _enc2-video._tcp.local that carries a command record asking the encoders to
// describe themselves; each answers with "|"-separated key=value items.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "discovery/device_info.h"
#include "discovery/multi_cast_socket.h"
#include "discovery/vendor_searcher.h"

namespace scoutline {

constexpr int kUdpKind = 5;
constexpr size_t kEncoderQuerySize = 339;
constexpr size_t kEncoderPayloadOffset = 73;
extern const char kEncoderQuery[kEncoderQuerySize + 1];

// One encoder as it described itself; texts wide.
struct _UDP_DISCOVERY_MSG {
    std::wstring deviceid;
    std::wstring eth_hostname;
    std::wstring prod_sname;
    std::wstring eth_mac;
    std::wstring eth_ip;
    std::wstring eth_subnet;
    std::wstring eth_gateway;
    std::wstring eth_dns;
    std::wstring firmware;
    std::wstring description;
    std::wstring web_url;
    int32_t web_port = 0;
    int32_t rtsp_port = 0;
    int32_t update_port = 0;
};

// A datagram as an encoder's answer; false for anything else (our own query
// among them) and for an answer without "eth_mac".
bool ParseEncoderReply(const char* data, size_t length, _UDP_DISCOVERY_MSG& message);

class CUDPDevice : public _IDeviceInfo, public CMultiCastSocket {
public:
    // Beyond this many encoders, new MACs are still reported but no longer kept.
    static constexpr size_t kMaxDevices = 65536;

    explicit CUDPDevice(size_t maxDevices = kMaxDevices);
    ~CUDPDevice() override;

    int GetDeviceInfo(const DeviceQuery& query, int flags, DeviceQueryResult* result) override;
    int Start(unsigned interval, SearcherResultCallback collector, CScoutline* context) override;
    int Stop() override;
    int GetDeviceList(std::string& text) override;

    void OnReceive(const char* data, int length, int error) override;

private:
    const size_t maxDevices_;
    std::map<std::wstring, std::shared_ptr<_UDP_DISCOVERY_MSG>> devices_;
    VendorRun run_;
};

}  // namespace scoutline
