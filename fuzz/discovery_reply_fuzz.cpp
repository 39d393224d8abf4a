// A datagram as the maker's searcher receives it: parsed as a reply, entered
// in a small device map, renamed for OEM firmware and formatted as the kind-0
// record and the device list. Every value must come back out of the record
// unchanged when it is read as XML.

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "discovery/vardex_packet.h"

namespace discovery_reply_fuzz {

using scoutline::DiscoveryPacket;
using scoutline::FieldText;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Attribute values come back from the parser with tabs as blanks.
std::string AsParsed(std::string_view value) {
    std::string text(value);
    for (char& c : text) {
        if (c == '\t') c = ' ';
    }
    return text;
}

}  // namespace discovery_reply_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace discovery_reply_fuzz;
    static const scoutline::OemTables oem{{"OEMA", "OEMB", "OEMC"},
                                          {{"VX-100", "AX-100", "BX-100"}, {"VX-200", "AX-200", "VX-200"}}};
    static scoutline::VardexDeviceMap devices(64);

    DiscoveryPacket packet;
    if (!scoutline::ParseReply(reinterpret_cast<const char*>(data), size, packet)) return 0;
    int state = devices.Update(packet);
    Check(state >= 1 && state <= 3);
    Check(devices.Size() <= 64);
    scoutline::ApplyOemRenaming(packet, oem);

    char text[8192];
    size_t length = scoutline::FormatVardexRecord(packet, text, sizeof text);
    Check(length < sizeof text && text[length] == '\0' && std::strlen(text) == length);

    pugi::xml_document document;
    Check(document.load_buffer(text, length));
    pugi::xml_node info = document.child("discovery").child("info");
    Check(info);
    struct {
        const char* name;
        std::string_view value;
    } fields[] = {
        {"ip", FieldText(packet.ip)},
        {"mac", FieldText(packet.mac)},
        {"name", FieldText(packet.name)},
        {"model", FieldText(packet.model)},
        {"customer_model", FieldText(packet.customerModel)},
        {"video_port", FieldText(packet.videoPort)},
        {"http_port", FieldText(packet.httpPort)},
        {"https_port", FieldText(packet.httpsPort)},
        {"ssl", FieldText(packet.ssl)},
        {"fw", FieldText(packet.firmware)},
        {"linklocal_ip", FieldText(packet.linkLocalIp)},
        {"cam_name", FieldText(packet.camName)},
        {"wireless_mac", FieldText(packet.wirelessMac)},
        {"wireless_ip", FieldText(packet.wirelessIp)},
        {"customer", FieldText(packet.customer)},
    };
    Check(std::strcmp(info.first_attribute().value(), "Vardex") == 0);
    for (const auto& field : fields)
        Check(AsParsed(field.value) == info.attribute(field.name).value());

    std::string list = devices.DeviceList();
    pugi::xml_document listDocument;
    Check(listDocument.load_buffer(list.data(), list.size()));
    if (devices.Size() >= 64) devices.Clear();
    return 0;
}
