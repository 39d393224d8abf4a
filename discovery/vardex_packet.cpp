/*
 * Reads, builds and prints the fixed-width discovery packet. ParseReply cleans a datagram into a
 * DiscoveryPacket, which VardexDeviceMap then classifies and stores, and from which
 * FormatVardexRecord and DeviceList make XML. Commands go the other way, from plain strings
 * through SetField into a zeroed packet. Nothing here locks, so users of a shared VardexDeviceMap
 * must serialise their calls.
 */
#include "discovery/vardex_packet.h"

#include <endian.h>

#include <algorithm>
#include <cstring>

#include "discovery/device_info.h"

namespace scoutline {

// The field holds wire order, so it is read and written through this pair: 1001 is stored as the
// bytes E9 03 00 00.
uint32_t PacketCommand(const DiscoveryPacket& packet) {
    return le32toh(packet.command);
}

void SetPacketCommand(DiscoveryPacket& packet, uint32_t command) {
    packet.command = htole32(command);
}

void TrimField(char* field, size_t size) {
    if (size == 0) return;
    field[size - 1] = '\0';
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(field[i]);
        // Bytes are zeroed in place, not removed, so a text ends at its first bad one: "Cam 1"
        // reads as "Cam". The unsigned value matters, since bytes from 128 up would be negative in
        // a signed char.
        if (c < 33 || c > 124) field[i] = '\0';
    }
}

bool ParseReply(const char* data, size_t length, DiscoveryPacket& packet) {
    // A datagram shorter than the packet leaves the remaining fields empty. On a false return the
    // packet may already hold copied bytes.
    std::memset(&packet, 0, sizeof packet);
    if (length == 0) return false;
    size_t n = std::min(length, kPacketSize);
    std::memcpy(&packet, data, n);
    if (PacketCommand(packet) != kReplyCommand) return false;

    // Line ends cut the texts short, as the devices' own parsers do.
    auto* bytes = reinterpret_cast<unsigned char*>(&packet);
    // The loop covers the command as well, which is harmless because no byte of 1001 is a line
    // end.
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') bytes[i] = 0;
    }
    // Ends a text that runs up to the end of the datagram; in a reply of 480 bytes this is the
    // last byte of customerModel.
    bytes[n - 1] = 0;

    // The MAC is the device map's key, so it is cleaned before any lookup. Fields not listed, such
    // as camName, may keep spaces.
    TrimField(packet.mac, sizeof packet.mac);
    TrimField(packet.ip, sizeof packet.ip);
    TrimField(packet.name, sizeof packet.name);
    TrimField(packet.firmware, sizeof packet.firmware);
    TrimField(packet.httpPort, sizeof packet.httpPort);
    TrimField(packet.model, sizeof packet.model);
    TrimField(packet.httpsPort, sizeof packet.httpsPort);
    return true;
}

// Each input character is looked at once, so the ampersands of inserted entities are not escaped
// again. Apostrophes pass, as AppendAttribute encloses values in double quotes.
std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void AppendAttribute(std::string& out, const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += XmlEscape(value);
    out += '"';
}

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

}  // namespace

size_t FormatVardexRecord(const DiscoveryPacket& p, char* out, size_t size) {
    if (size == 0) return 0;
    std::string text = kDeclaration;
    text += "<discovery ver=\"1.0\"><info mf=\"Vardex\"";
    AppendAttribute(text, "ip", FieldText(p.ip));
    AppendAttribute(text, "mac", FieldText(p.mac));
    AppendAttribute(text, "name", FieldText(p.name));
    AppendAttribute(text, "model", FieldText(p.model));
    AppendAttribute(text, "customer_model", FieldText(p.customerModel));
    AppendAttribute(text, "video_port", FieldText(p.videoPort));
    AppendAttribute(text, "http_port", FieldText(p.httpPort));
    AppendAttribute(text, "https_port", FieldText(p.httpsPort));
    AppendAttribute(text, "ssl", FieldText(p.ssl));
    AppendAttribute(text, "fw", FieldText(p.firmware));
    AppendAttribute(text, "linklocal_ip", FieldText(p.linkLocalIp));
    AppendAttribute(text, "cam_name", FieldText(p.camName));
    AppendAttribute(text, "wireless_mac", FieldText(p.wirelessMac));
    AppendAttribute(text, "wireless_ip", FieldText(p.wirelessIp));
    AppendAttribute(text, "customer", FieldText(p.customer));
    text += " /></discovery>";
    // A record that is too long is cut wherever the space ends, so it may not be complete XML.
    // With size 16, 15 characters are copied and out[15] becomes the zero.
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n;
}

std::string CommandMacText(const char* mac) {
    std::string text = mac ? mac : "";
    // Only the length is tested, not whether the characters are hex digits. Twelve characters
    // become 17 with five colons, which fits the 20-byte field.
    if (text.size() != 12) return text;
    std::string out;
    for (size_t i = 0; i < 12; i += 2) {
        if (i) out += ':';
        out.append(text, i, 2);
    }
    return out;
}

DiscoveryPacket BuildMaintenancePacket(int command, const char* mac, const char* presentAddress) {
    // Zeroed first, so fields that a command does not use go out as zeros.
    DiscoveryPacket packet{};
    SetPacketCommand(packet, static_cast<uint32_t>(command));
    SetField(packet.mac, CommandMacText(mac));
    SetField(packet.ip, presentAddress ? presentAddress : "");
    return packet;
}

DiscoveryPacket BuildAssignIpPacket(const char* mac, const char* presentAddress, const char* newAddress,
                                    const char* subnetMask, const char* gateway) {
    // The mac and ip fields still name the device as it is now; the new settings go into fields of
    // their own.
    DiscoveryPacket packet = BuildMaintenancePacket(kAssignIpCommand, mac, presentAddress);
    SetField(packet.newIp, newAddress ? newAddress : "");
    SetField(packet.subnetMask, subnetMask ? subnetMask : "");
    SetField(packet.gateway, gateway ? gateway : "");
    return packet;
}

const OemTables& BuiltInOemTables() {
    // The maker supplies the OEM markers and model rows with the product;
    // without them no firmware is recognised and nothing is renamed.
    static const OemTables tables;
    return tables;
}

void ApplyOemRenaming(DiscoveryPacket& packet, const OemTables& tables) {
    std::string_view firmware = FieldText(packet.firmware);
    // The order of the list decides, not the position in the firmware text. If only the second
    // marker occurs, marker is 1 and secondCustomerModel is used; a match at index 2 or above ends
    // without renaming.
    size_t marker = 0;
    while (marker < tables.markers.size() &&
           firmware.find(tables.markers[marker]) == std::string_view::npos) {
        ++marker;
    }
    if (marker >= tables.markers.size() || marker >= 2) return;
    std::string_view model = FieldText(packet.model);
    // The first row with exactly this model wins; without one, customerModel stays as the device
    // sent it.
    for (const OemModelRow& row : tables.rows) {
        if (row.model == model) {
            SetField(packet.customerModel, marker == 0 ? row.firstCustomerModel : row.secondCustomerModel);
            return;
        }
    }
}

int VardexDeviceMap::Update(const DiscoveryPacket& packet) {
    // Replies with an empty MAC all share one entry.
    std::string mac(FieldText(packet.mac));
    auto it = devices_.find(mac);
    if (it == devices_.end()) {
        // When the map is full, an unknown MAC is not stored and so is reported as new each time
        // it answers.
        if (devices_.size() < maxDevices_) devices_.emplace(std::move(mac), packet);
        return kNewDevice;
    }
    const DiscoveryPacket& stored = it->second;
    // Only these four fields count. A reply that differs in name alone is unchanged, and the
    // stored packet keeps the old name.
    if (FieldText(stored.ip) == FieldText(packet.ip) &&
        FieldText(stored.firmware) == FieldText(packet.firmware) &&
        FieldText(stored.httpPort) == FieldText(packet.httpPort) &&
        FieldText(stored.videoPort) == FieldText(packet.videoPort)) {
        return kUnchangedDevice;
    }
    it->second = packet;
    return kChangedDevice;
}

// The pointer leads into the map: Clear makes it invalid, and a later Update may overwrite the
// packet behind it.
const DiscoveryPacket* VardexDeviceMap::Find(const std::string& mac) const {
    auto it = devices_.find(mac);
    return it == devices_.end() ? nullptr : &it->second;
}

std::string VardexDeviceMap::DeviceList() const {
    std::string text = kDeclaration;
    text += "<root>";
    for (const auto& [mac, p] : devices_) {
        text += "<message cmd=\"discovery\" error=\"0\"";
        AppendAttribute(text, "mac", FieldText(p.mac));
        AppendAttribute(text, "ip", FieldText(p.ip));
        // The videoPort field goes out as rtsp_port here, but as video_port in FormatVardexRecord.
        AppendAttribute(text, "rtsp_port", FieldText(p.videoPort));
        AppendAttribute(text, "http_port", FieldText(p.httpPort));
        AppendAttribute(text, "https_port", FieldText(p.httpsPort));
        AppendAttribute(text, "ssl", FieldText(p.ssl));
        AppendAttribute(text, "model", FieldText(p.model));
        AppendAttribute(text, "name", FieldText(p.name));
        text += " msg=\"\" do=\"\" />";
    }
    text += "</root>";
    return text;
}

}  // namespace scoutline
