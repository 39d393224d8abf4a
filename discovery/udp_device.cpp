/*
 * Finds encoders by sending one fixed query datagram and turning each answer into a
 * _UDP_DISCOVERY_MSG. run_ is given the callbacks that open, send, check the adapters and close.
 * Answers enter through OnReceive, pass ParseEncoderReply and are compared with devices_, keyed by
 * MAC, so that the collector hears of new and changed encoders only. Start and Stop both pass run_
 * a callback that empties that map.
 */
#include "discovery/udp_device.h"

#include <cstring>
#include <string_view>

#include "discovery/key_value_map.h"
#include "discovery/vendor_query.h"

namespace scoutline {

// The literal is split after \x07 and \x18 because the next letters, C and c, are hex digits and
// would join the escape. The data length 0x0118 is 280, and 59 bytes before it make 339; editing
// the text means changing both numbers.
const char kEncoderQuery[kEncoderQuerySize + 1] =
    // Identifier 0, flags 0, one question, one additional record.
    "\0\0\0\0\0\x01\0\0\0\0\0\x01"
    // PTR _enc2-video._tcp.local, class IN.
    "\x0b_enc2-video\x04_tcp\x05local\0"
    "\0\x0c\0\x01"
    // The command record: name "Command", type 50, class 1, TTL 240, 280 bytes of data.
    "\x07"
    "Command\0"
    "\0\x32\0\x01\0\0\0\xf0\x01\x18"
    "cmd=query|req_id=Admin1.1|request=devicetype,prod_sname,eth_hostname,eth_count,eth_interface,eth_ip,"
    "eth_mac,eth_subnet,eth_gateway,eth_ipmode,eth_dns,bootmode,safe_ver,firmware,bootloader,web_url,"
    "web_port,rtsp_port,update_port,sys_uptime,sys_key,sys_serialno,rack_info,description";

namespace {

int32_t Number(const KeyValueMap& map, const wchar_t* key) {
    return static_cast<int32_t>(DecimalValue(map.Get(key)));
}

// Must name the same fields that OnReceive copies into the stored message: one compared but not
// copied would make every later answer look changed.
bool SameReport(const _UDP_DISCOVERY_MSG& a, const _UDP_DISCOVERY_MSG& b) {
    return a.eth_ip == b.eth_ip && a.firmware == b.firmware && a.web_url == b.web_url &&
           a.web_port == b.web_port && a.rtsp_port == b.rtsp_port && a.description == b.description;
}

}  // namespace

bool ParseEncoderReply(const char* data, size_t length, _UDP_DISCOVERY_MSG& message) {
    // At least 74 bytes, which also keeps the fixed reads below inside the datagram.
    if (length < kEncoderPayloadOffset + 1) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    // Either sign of an answer is enough. Our own query has zero flags and an answer count of 0,
    // so it fails both.
    const bool authoritative = bytes[2] == 0x84 && bytes[3] == 0x00;
    const bool oneAnswer = bytes[6] == 0 && bytes[7] == 1;
    if ((!authoritative && !oneAnswer) || std::memcmp(data + 13, "_enc2-video", 11) != 0) return false;
    // The payload runs to the end of the datagram, or to a zero byte before it.
    std::string payload(data + kEncoderPayloadOffset, length - kEncoderPayloadOffset);
    KeyValueMap map(payload.c_str());
    std::wstring mac;
    if (!map.TryGetEthMac(mac)) return false;
    // Reset only once a MAC is found; a rejected datagram leaves the caller's message as it was.
    message = _UDP_DISCOVERY_MSG{};
    message.deviceid = map.Get(L"deviceid");
    message.eth_hostname = map.Get(L"eth_hostname");
    message.prod_sname = map.Get(L"prod_sname");
    message.eth_mac = mac;
    message.eth_ip = map.Get(L"eth_ip");
    message.eth_subnet = map.Get(L"eth_subnet");
    message.eth_gateway = map.Get(L"eth_gateway");
    message.eth_dns = map.Get(L"eth_dns");
    message.firmware = map.Get(L"firmware");
    message.description = map.Get(L"description");
    message.web_url = map.Get(L"web_url");
    message.web_port = Number(map, L"web_port");
    message.rtsp_port = Number(map, L"rtsp_port");
    message.update_port = Number(map, L"update_port");
    return true;
}

CUDPDevice::CUDPDevice(size_t maxDevices)
    : _IDeviceInfo(kUdpKind),
      maxDevices_(maxDevices),
      run_({[this] { Open(); }, [this] { return SendToAll(kEncoderQuery, kEncoderQuerySize) == 1; },
            [this] { return AdaptersChanged(); }, [this] { Close(); }}) {}

CUDPDevice::~CUDPDevice() {
    // The callbacks in run_ capture this, so the run is stopped while the members still exist.
    Stop();
    Close();
}

int CUDPDevice::GetDeviceInfo(const DeviceQuery&, int, DeviceQueryResult*) {
    return kQueryNone;
}

int CUDPDevice::Start(unsigned, SearcherResultCallback collector, CScoutline* context) {
    return run_.Start(collector, context, [this] { devices_.clear(); });
}

int CUDPDevice::Stop() {
    return run_.Stop([this] { devices_.clear(); });
}

int CUDPDevice::GetDeviceList(std::string&) {
    return 0;
}

void CUDPDevice::OnReceive(const char* data, int length, int error) {
    if (error != 0 || length <= 0) return;
    _UDP_DISCOVERY_MSG received;
    if (!ParseEncoderReply(data, static_cast<size_t>(length), received)) return;
    run_.Collect([&](SearcherResultCallback collector, CScoutline* context) {
        auto it = devices_.find(received.eth_mac);
        if (it == devices_.end()) {
            auto message = std::make_shared<_UDP_DISCOVERY_MSG>(received);
            // With the map full the message lives only until the collector returns, and the same
            // MAC counts as new again next time.
            if (devices_.size() < maxDevices_) devices_.emplace(received.eth_mac, message);
            collector(kUdpKind, message.get(), sizeof *message, kNewDevice, context);
            return;
        }
        _UDP_DISCOVERY_MSG& stored = *it->second;
        // Unchanged answers are not reported again.
        if (SameReport(stored, received)) return;
        // The other fields, such as eth_hostname and update_port, keep the values of the first
        // answer.
        stored.eth_ip = received.eth_ip;
        stored.firmware = received.firmware;
        stored.web_url = received.web_url;
        stored.web_port = received.web_port;
        stored.rtsp_port = received.rtsp_port;
        stored.description = received.description;
        collector(kUdpKind, &stored, sizeof stored, kChangedDevice, context);
    });
}

}  // namespace scoutline
