#pragma once
// The Sony searcher (kind 4, bit 0x10): the vendor's UDP broadcast enquiry
// from port 2381 to port 2380, and the direct query of one Sony camera over HTTP.

#include <cstddef>
#include <cstdint>
#include <string>

#include "discovery/broad_cast_socket.h"
#include "discovery/device_info.h"
#include "discovery/vendor_searcher.h"

namespace scoutline {

constexpr int kSonyKind = 4;
constexpr uint16_t kSonyLocalPort = 2381;
constexpr uint16_t kSonyDevicePort = 2380;
// STX, "ENQ:allinfo", field separator, ETX.
constexpr char kSonyProbe[] =
    "\x02"
    "ENQ:allinfo"
    "\xFF\x03";
constexpr size_t kSonyProbeSize = sizeof kSonyProbe - 1;
static_assert(kSonyProbeSize == 14);

struct SonyDiscoveryRecord {
    char name[128];
    char model[128];
    char serial[28];
    char ip[16];
    char mac[20];
    char firmware[24];
    uint16_t httpPort;
};

// A reply as the record; false when it is our own probe, empty, or lacks one
// of MAC, MODEL, SERIAL, IPADR, WEBPORT and SOFTVERSION.
bool ParseSonyReply(const char* data, size_t length, SonyDiscoveryRecord& record);

class CSonyDevice : public _IDeviceInfo, public CBroadCastSocket {
public:
    CSonyDevice();
    ~CSonyDevice() override;

    int GetDeviceInfo(const DeviceQuery& query, int flags, DeviceQueryResult* result) override;
    int Start(unsigned interval, SearcherResultCallback collector, CScoutline* context) override;
    int Stop() override;
    int GetDeviceList(std::string& text) override;

    void OnReceive(const char* data, int length, int error) override;

private:
    VendorDeviceTable<std::string, SonyDiscoveryRecord> devices_;
    VendorRun run_;
};

}  // namespace scoutline
