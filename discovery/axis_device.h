#pragma once
// The Axis searcher (kind 2, bit 0x4): an mDNS (DNS-SD) query for
// _axis-video._tcp.local to 224.0.0.251:5353, and the direct query of one Axis
// camera over HTTP (its parameter list).

#include <cstddef>
#include <cstdint>
#include <string>

#include "discovery/device_info.h"
#include "discovery/multi_cast_socket.h"
#include "discovery/vendor_searcher.h"

namespace scoutline {

constexpr int kAxisKind = 2;
constexpr size_t kAxisQuerySize = 40;
// Identifier 0, flags 0, one question: PTR, class IN.
constexpr char kAxisQuery[] =
    "\0\0\0\0\0\x01\0\0\0\0\0\0"
    "\x0b_axis-video\x04_tcp\x05local\0"
    "\0\x0c\0\x01";
static_assert(sizeof kAxisQuery - 1 == kAxisQuerySize);

// What the answer parser collects from one datagram.
struct AxisParseState {
    uint32_t address = 0;  // as received (network order)
    bool haveAddress = false;
    char mac[12] = {};
    uint16_t port = 0;             // as received (network order)
    char instance[128] = {};       // first label of the PTR data
    char instanceModel[128] = {};  // "AXIS ..." part of that label
};

struct AxisDiscoveryRecord {
    char name[128];
    char model[128];
    uint32_t address;  // host order
    char ip[16];
    char mac[20];
    char firmware[20];
    uint16_t port;  // host order
};
static_assert(sizeof(AxisDiscoveryRecord) == 320);

// The DNS answer parser: false when the message is rejected (more than one
// answer that is not one device's answer, an authority record, or anything
// that reaches past the datagram).
bool ParseAxisAnswer(const uint8_t* message, size_t length, AxisParseState& state);
// The record of an accepted answer; false without MAC, address or port.
bool BuildAxisRecord(const AxisParseState& state, AxisDiscoveryRecord& record);

class CAxisDevice : public _IDeviceInfo, public CMultiCastSocket {
public:
    CAxisDevice();
    ~CAxisDevice() override;

    int GetDeviceInfo(const DeviceQuery& query, int flags, DeviceQueryResult* result) override;
    int Start(unsigned interval, SearcherResultCallback collector, CScoutline* context) override;
    int Stop() override;
    int GetDeviceList(std::string& text) override;

    void OnReceive(const char* data, int length, int error) override;

private:
    VendorDeviceTable<std::string, AxisDiscoveryRecord> devices_;
    VendorRun run_;
};

}  // namespace scoutline
