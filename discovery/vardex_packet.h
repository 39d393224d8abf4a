#pragma once
// The maker's 740-byte discovery packet (probe, reply and commands alike),
// its cleaning rules, the device map and the texts made from a reply.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace scoutline {

// Texts are fixed-width and zero-terminated, except one that fills its field.
struct DiscoveryPacket {
    uint32_t command;  // little-endian on the wire
    char name[128];
    char mac[20];
    char ip[32];
    char httpPort[8];
    char videoPort[8];
    char unused1[40];
    char firmware[64];
    char unused2[64];
    char newIp[32];
    char ssl[8];
    char httpsPort[8];
    char model[32];
    char customerModel[32];
    char camName[64];
    char linkLocalIp[32];
    char wirelessMac[20];
    char wirelessIp[32];
    char customer[48];
    char subnetMask[32];
    char gateway[32];
};
static_assert(sizeof(DiscoveryPacket) == 740);

constexpr size_t kPacketSize = 740;
constexpr size_t kProbeSize = 480;  // only the first part of a probe is sent
constexpr uint16_t kDevicePort = 20000;
constexpr uint16_t kClientPort = 20001;

enum VardexCommand : uint32_t {
    kProbeCommand = 1000,
    kReplyCommand = 1001,
    kAssignIpCommand = 1004,
};

uint32_t PacketCommand(const DiscoveryPacket& packet);
void SetPacketCommand(DiscoveryPacket& packet, uint32_t command);

// Text of a field, never reaching past its width.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0')
        ++n;
    return std::string_view(field, n);
}

// Writes text cut to the field's width less one byte, so it stays terminated.
template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < N; ++i)
        field[i] = i < n ? text[i] : '\0';
}

// Zeroes the field's last byte and every byte outside 33..124.
void TrimField(char* field, size_t size);

// Reads a datagram as a reply: false for anything but a discovery reply.
// The returned packet has its line ends stripped and its key fields trimmed.
bool ParseReply(const char* data, size_t length, DiscoveryPacket& packet);

// Characters that would end or break an attribute value become entities.
std::string XmlEscape(std::string_view text);
// Appends ' name="value"' with the value escaped.
void AppendAttribute(std::string& out, const char* name, std::string_view value);

// The kind-0 discovery record. Writes at most size - 1 characters and the
// terminating zero; returns the length written.
size_t FormatVardexRecord(const DiscoveryPacket& packet, char* out, size_t size);

// "AABBCCDDEEFF" goes out as "AA:BB:CC:DD:EE:FF"; any other form as given.
std::string CommandMacText(const char* mac);
DiscoveryPacket BuildMaintenancePacket(int command, const char* mac, const char* presentAddress);
DiscoveryPacket BuildAssignIpPacket(const char* mac, const char* presentAddress, const char* newAddress,
                                    const char* subnetMask, const char* gateway);

// Product data of the OEM customers: three firmware markers (the first two
// select a renaming column, the third none) and rows of model names.
struct OemModelRow {
    std::string model;
    std::string firstCustomerModel;
    std::string secondCustomerModel;
};
struct OemTables {
    std::vector<std::string> markers;
    std::vector<OemModelRow> rows;
};
const OemTables& BuiltInOemTables();
void ApplyOemRenaming(DiscoveryPacket& packet, const OemTables& tables);

// Devices heard so far, keyed by MAC text; decides the change state of a reply.
class VardexDeviceMap {
public:
    // Beyond this many devices, new MACs are reported but no longer stored.
    static constexpr size_t kMaxDevices = 65536;

    explicit VardexDeviceMap(size_t maxDevices = kMaxDevices) : maxDevices_(maxDevices) {}
    // 1 new, 2 changed (stored packet replaced), 3 unchanged (stored packet kept).
    int Update(const DiscoveryPacket& packet);
    void Clear() { devices_.clear(); }
    size_t Size() const { return devices_.size(); }
    const DiscoveryPacket* Find(const std::string& mac) const;
    // The <root> list of every stored device in key order.
    std::string DeviceList() const;

private:
    size_t maxDevices_;
    std::map<std::string, DiscoveryPacket> devices_;
};

}  // namespace scoutline
