#pragma once
// The ACTi searcher (kind 3, bit 0x8): the vendor's UDP broadcast probe on
// port 6005 and the direct query of one ACTi device over HTTP.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "discovery/broad_cast_socket.h"
#include "discovery/device_info.h"
#include "discovery/vendor_searcher.h"

namespace scoutline {

constexpr int kActiKind = 3;
constexpr uint16_t kActiPort = 6005;
constexpr char kActiProbe[] = "80503736";  // sent without its terminator

// The 268-byte reply, used in place as the device record. Texts are 8-bit and
// zero-padded, ports little-endian.
struct ActiDiscoveryReply {
    char text0[8];
    char unused0[4];
    char name[24];
    char model[8];
    char ip[16];
    char unused1[16];
    char text76[16];
    char mac[20];
    char unused2[16];
    char firmware[20];
    char unused3[12];
    uint8_t httpPort[2];
    char unused4[8];
    uint8_t videoPort[2];
    char unused5[20];
    char text192[20];
    char unused6[56];
};
static_assert(sizeof(ActiDiscoveryReply) == 268);

uint16_t ActiHttpPort(const ActiDiscoveryReply& reply);
uint16_t ActiVideoPort(const ActiDiscoveryReply& reply);

// A datagram as a reply: exactly 268 bytes, line ends and the text fields cleaned.
bool ParseActiReply(const char* data, size_t length, ActiDiscoveryReply& reply);

class CActiDevice : public _IDeviceInfo, public CBroadCastSocket {
public:
    CActiDevice();
    ~CActiDevice() override;

    int GetDeviceInfo(const DeviceQuery& query, int flags, DeviceQueryResult* result) override;
    int Start(unsigned interval, SearcherResultCallback collector, CScoutline* context) override;
    int Stop() override;
    int GetDeviceList(std::string& text) override;

    void OnReceive(const char* data, int length, int error) override;

private:
    VendorDeviceTable<std::string, ActiDiscoveryReply> devices_;
    VendorRun run_;
};

}  // namespace scoutline
