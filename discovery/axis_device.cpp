/*
 * Finds Axis cameras through multicast DNS and queries a single one over HTTP. A datagram passes
 * through three steps in OnReceive: ParseAxisAnswer collects address, port and MAC from the
 * records into an AxisParseState, BuildAxisRecord turns that into the fixed record, and devices_
 * compares it with what is known under the same MAC before the collector is called. A message that
 * fails either of the first two steps is dropped without a report. GetDeviceInfo is independent of
 * this path and works from the camera's parameter list.
 */
#include "discovery/axis_device.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/text.h"
#include "discovery/vardex_packet.h"
#include "discovery/vendor_query.h"

namespace scoutline {

namespace {

constexpr uint16_t kTypeA = 1;
constexpr uint16_t kTypePtr = 12;
constexpr uint16_t kTypeTxt = 16;
constexpr uint16_t kTypeSrv = 33;

uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Steps over a name without following compression pointers; false when it
// runs past the message.
bool SkipName(const uint8_t* message, size_t length, size_t& pos) {
    while (pos < length) {
        uint8_t byte = message[pos];
        // A compression pointer takes two bytes and ends the name, so nothing behind it belongs to
        // the name.
        if (byte & 0xC0) {
            pos += 2;
            return pos <= length;
        }
        if (byte == 0) {
            pos += 1;
            return true;
        }
        // Length byte plus label: for "\x05local\0" pos moves by 6, then by 1 for the closing
        // zero. A label that overshoots the message ends the loop and gives false, so after true
        // pos is at most length and callers can subtract it without wrapping.
        pos += 1 + byte;
    }
    return false;
}

void CopyText(char (&field)[128], std::string_view text) {
    SetField(field, text.substr(0, sizeof field - 1));
}

// The PTR data's first label is the service instance, e.g. "AXIS M1011 - 00408C123456".
void ReadInstance(const uint8_t* data, size_t size, AxisParseState& state) {
    // The length byte takes one place itself, so a label of data[0] characters needs at least
    // data[0] + 1 bytes. Empty data and compression pointers are passed over without rejecting the
    // message.
    if (size == 0 || (data[0] & 0xC0) || data[0] >= size) return;
    std::string_view label(reinterpret_cast<const char*>(data + 1), data[0]);
    label = label.substr(0, label.find('\0'));
    CopyText(state.instance, label);
    if (label.find("AXIS") == std::string_view::npos) return;
    // In "AXIS M1011 - 00408C123456" the "A" is at 0 and the "-" at 11, so end is 10 and the model
    // is "AXIS M1011". Without a usable "-" the rest of the label is taken.
    size_t a = label.find('A');
    size_t dash = label.find('-');
    // Up to the character before the "-", so the blank of " - " is left out.
    size_t end = dash == std::string_view::npos || dash <= a + 1 ? label.size() : dash - 1;
    CopyText(state.instanceModel, label.substr(a, end - a));
}

// The TXT text (bounded by its data) holds "macaddress=" and the 12 characters after its first "=".
bool ReadMac(const uint8_t* data, size_t size, AxisParseState& state, bool& found) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    // A TXT record without a MAC is no error: true is returned and found stays false. False, which
    // rejects the whole message, is kept for a MAC that is cut short.
    if (text.find("macaddress") == std::string_view::npos) return true;
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) return true;
    // For "\x17macaddress=00408C123456" size is 24 and equals is 11, which leaves exactly the 12
    // characters needed. The copy is measured against size, not against the text cut at its first
    // zero.
    if (size - (equals + 1) < sizeof state.mac) return false;
    std::memcpy(state.mac, data + equals + 1, sizeof state.mac);
    found = true;
    return true;
}

void StripFieldLineEnds(char* text, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == '\r' || text[i] == '\n') text[i] = '\0';
    }
}

}  // namespace

// Walks the message once, front to back. Each length is checked before the bytes it covers are
// read, and state is reset first, so nothing from an earlier datagram survives. After false, state
// may be partly filled and must not be used.
bool ParseAxisAnswer(const uint8_t* message, size_t length, AxisParseState& state) {
    state = AxisParseState{};
    if (length < 12) return false;
    const uint16_t questions = Be16(message + 4);
    const uint16_t answers = Be16(message + 6);
    const uint16_t authorities = Be16(message + 8);
    const uint16_t additionals = Be16(message + 10);
    if (authorities != 0) return false;
    size_t pos = 12;
    for (unsigned i = 0; i < questions; ++i) {
        if (!SkipName(message, length, pos) || length - pos < 4) return false;
        // Type and class of the question, two bytes each.
        pos += 4;
    }
    unsigned services = 0, macs = 0;
    const unsigned records = answers + authorities + additionals;
    for (unsigned i = 0; i < records; ++i) {
        // The fixed part behind the name has 10 bytes: type and class with 2 each, time to live
        // with 4, data length with 2.
        if (!SkipName(message, length, pos) || length - pos < 10) return false;
        const uint16_t type = Be16(message + pos);
        const bool goodbye = Be16(message + pos + 4) == 0 && Be16(message + pos + 6) == 0;
        const size_t size = Be16(message + pos + 8);
        pos += 10;
        if (length - pos < size) return false;
        const uint8_t* data = message + pos;
        // Moved on before the data is looked at, so the goodbye case and unknown types land on the
        // next record too.
        pos += size;
        // A record with time to live 0 says the service is going away.
        if (goodbye) continue;
        switch (type) {
            case kTypeA:
                if (size < 4) return false;
                // The first address wins, whereas a later SRV record overwrites the port of an
                // earlier one.
                if (!state.haveAddress) {
                    std::memcpy(&state.address, data, 4);
                    state.haveAddress = true;
                }
                break;
            case kTypeTxt: {
                bool mac = false;
                if (!ReadMac(data, size, state, mac)) return false;
                macs += mac;
                break;
            }
            case kTypeSrv:
                if (size < 6) return false;
                // SRV data starts with priority and weight, two bytes each, and the port follows
                // at offset 4. It is copied unconverted; BuildAxisRecord swaps it.
                std::memcpy(&state.port, data + 4, 2);
                ++services;
                break;
            case kTypePtr:
                ReadInstance(data, size, state);
                break;
            default:
                break;
        }
    }
    // Responders such as avahi put the service's SRV, TXT and A records among the
    // answers, with their own address records at times; two services' records
    // in one message would mix two devices.
    return answers <= 1 || (services <= 1 && macs <= 1);
}

// Formats the MAC in pairs, "00408C123456" becoming "00:40:8C:12:34:56"; its 17 characters leave
// room for a zero in the 20-byte field. Name, model and firmware stay zero in the record.
bool BuildAxisRecord(const AxisParseState& state, AxisDiscoveryRecord& record) {
    record = AxisDiscoveryRecord{};
    std::string mac;
    for (size_t i = 0; i < sizeof state.mac; i += 2) {
        if (i) mac += ':';
        mac.append(state.mac + i, 2);
    }
    // Made by hand, not with SetField: the MAC characters may hold zero bytes.
    std::memcpy(record.mac, mac.data(), mac.size());
    record.address = ntohl(state.address);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&state.address);
    std::snprintf(record.ip, sizeof record.ip, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    record.port = ntohs(state.port);
    StripFieldLineEnds(record.mac, sizeof record.mac);
    // If no TXT record gave a MAC, its characters are still zeros and the first byte shows it.
    return record.mac[0] != '\0' && record.address != 0 && record.port != 0;
}

CAxisDevice::CAxisDevice()
    : _IDeviceInfo(kAxisKind),
      run_({[this] { Open(); }, [this] { return SendToAll(kAxisQuery, kAxisQuerySize) == 1; },
            [this] { return AdaptersChanged(); }, [this] { Close(); }}) {}

// Joins the receive thread while devices_ and run_ still exist, because OnReceive uses them.
CAxisDevice::~CAxisDevice() {
    Stop();
    Close();
}

int CAxisDevice::Start(unsigned, SearcherResultCallback collector, CScoutline* context) {
    return run_.Start(collector, context, [this] { devices_.Clear(); });
}

int CAxisDevice::Stop() {
    return run_.Stop([this] { devices_.Clear(); });
}

int CAxisDevice::GetDeviceList(std::string&) {
    return 0;
}

void CAxisDevice::OnReceive(const char* data, int length, int error) {
    // Our own query comes back from the group (40 bytes).
    if (error != 0 || length <= 0 || length == static_cast<int>(kAxisQuerySize)) return;
    AxisParseState state;
    if (!ParseAxisAnswer(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length), state)) return;
    AxisDiscoveryRecord record;
    if (!BuildAxisRecord(state, record)) return;
    run_.Collect([&](SearcherResultCallback collector, CScoutline* context) {
        int change = devices_.Update(std::string(FieldText(record.mac)), record,
                                     [](const AxisDiscoveryRecord& a, const AxisDiscoveryRecord& b) {
                                         // The MAC is the key, so a camera that moves to another
                                         // address or port is a change of a known device, not a
                                         // new one.
                                         return FieldText(a.ip) == FieldText(b.ip) && a.port == b.port;
                                     });
        collector(kAxisKind, &record, sizeof record, change, context);
    });
}

int CAxisDevice::GetDeviceInfo(const DeviceQuery& query, int, DeviceQueryResult* result) {
    SetDefaultPorts(*result, 554, 80, 443, 7000);
    VendorHttpQuery http(query);
    std::string body;
    int rc = http.Get("/axis-cgi/admin/param.cgi?action=list", body);
    if (rc != kQueryOk) return rc;
    ReplyTable params;
    ParseReplyLines(body, 0, params);
    // With every key confirmed here, the params[...] reads below cannot insert empty entries. The
    // two HTTPS keys are optional and go through find instead.
    for (const char* key :
         {"root.Brand.Brand", "root.Brand.ProdFullName", "root.Brand.ProdNbr", "root.System.BoaPort",
          "root.Properties.API.HTTP.Version", "root.Properties.Firmware.Version",
          "root.Properties.Image.Format", "root.Network.RTSP.Port", "root.Brand.ProdShortName",
          "root.Network.eth0.MACAddress", "root.Network.eth0.IPAddress"}) {
        if (!params.count(key)) return kQueryRequestFailed;
    }
    if (params["root.Properties.Firmware.Version"].find("4.") == std::string::npos ||
        params["root.Properties.Image.Format"].find("mpeg4") == std::string::npos) {
        return kQueryUnsupported;
    }
    SetText(result->streamPath, L"/mpeg4/media.amp");
    result->rtspPort = static_cast<uint16_t>(DecimalValue(params["root.Network.RTSP.Port"]));
    result->httpPort = static_cast<uint16_t>(DecimalValue(params["root.System.BoaPort"]));
    auto httpsPort = params.find("root.HTTPS.Port");
    // Without the key, the port keeps what SetDefaultPorts put there.
    if (httpsPort != params.end()) result->httpsPort = static_cast<uint16_t>(DecimalValue(httpsPort->second));
    auto enabled = params.find("root.HTTPS.Enabled");
    // "yes" gives 1; "no" or a missing key gives 0.
    result->https = enabled != params.end() && enabled->second.compare(0, 2, "no") != 0 ? 1 : 0;
    SetText(result->model, common::AnsiToWide(params["root.Brand.ProdShortName"]));
    StoreMac(common::AnsiToWide(params["root.Network.eth0.MACAddress"]), L":", *result);
    SetQueryTexts(query, *result);
    return http.CheckAddress(params["root.Network.eth0.IPAddress"]);
}

}  // namespace scoutline
