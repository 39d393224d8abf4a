/*
 * Finds ACTi cameras by probe and queries a single one over HTTP. The constructor gives run_ the
 * functions that open the socket, send the probe and close it. Each reply reaches OnReceive on the
 * receive thread, is parsed into a fixed record, looked up in devices_ by its MAC and passed to
 * the collector with the resulting state. GetDeviceInfo goes its own way: it touches neither the
 * socket nor devices_ and fills the result from two pages of the device.
 */
#include "discovery/acti_device.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "discovery/vardex_packet.h"
#include "discovery/vendor_query.h"

namespace scoutline {

namespace {

void StripReplyLineEnds(unsigned char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') bytes[i] = 0;
    }
    // The record ends in a zero whatever was received there. The test keeps a length of 0 from
    // wrapping to a huge index.
    if (length) bytes[length - 1] = 0;
}

// Tells whether a MAC already in the table still stands for the same data. A new name, model or
// video port alone does not count as a change.
bool SameActiDevice(const ActiDiscoveryReply& a, const ActiDiscoveryReply& b) {
    return FieldText(a.ip) == FieldText(b.ip) && FieldText(a.firmware) == FieldText(b.firmware) &&
           ActiHttpPort(a) == ActiHttpPort(b);
}

}  // namespace

// Joined byte by byte, so the host's byte order does not matter: 0x90, 0x1F gives 0x1F90, port
// 8080.
uint16_t ActiHttpPort(const ActiDiscoveryReply& reply) {
    return static_cast<uint16_t>(reply.httpPort[0] | reply.httpPort[1] << 8);
}

uint16_t ActiVideoPort(const ActiDiscoveryReply& reply) {
    return static_cast<uint16_t>(reply.videoPort[0] | reply.videoPort[1] << 8);
}

bool ParseActiReply(const char* data, size_t length, ActiDiscoveryReply& reply) {
    if (length != sizeof reply) return false;
    std::memcpy(&reply, data, sizeof reply);
    StripReplyLineEnds(reinterpret_cast<unsigned char*>(&reply), sizeof reply);
    TrimField(reply.mac, sizeof reply.mac);
    TrimField(reply.ip, sizeof reply.ip);
    TrimField(reply.text0, sizeof reply.text0);
    TrimField(reply.name, sizeof reply.name);
    TrimField(reply.firmware, sizeof reply.firmware);
    TrimField(reply.model, sizeof reply.model);
    TrimField(reply.text76, sizeof reply.text76);
    TrimField(reply.text192, sizeof reply.text192);
    return true;
}

CActiDevice::CActiDevice()
    : _IDeviceInfo(kActiKind),
      run_({[this] { Open(kActiPort, kActiPort); },
            [this] { return SendTo(sizeof kActiProbe - 1, kActiProbe) == 1; }, [] { return false; },
            [this] { Close(); }}) {}

// The base class destructor closes too, but only after devices_ and run_ are destroyed, and
// OnReceive uses both. The receive thread therefore has to be joined here.
CActiDevice::~CActiDevice() {
    Stop();
    Close();
}

int CActiDevice::Start(unsigned, SearcherResultCallback collector, CScoutline* context) {
    return run_.Start(collector, context, [this] { devices_.Clear(); });
}

int CActiDevice::Stop() {
    return run_.Stop([this] { devices_.Clear(); });
}

int CActiDevice::GetDeviceList(std::string&) {
    return 0;
}

void CActiDevice::OnReceive(const char* data, int length, int error) {
    // Our own probe comes back too (8 bytes).
    if (error != 0 || length != static_cast<int>(sizeof(ActiDiscoveryReply))) return;
    ActiDiscoveryReply reply;
    if (!ParseActiReply(data, static_cast<size_t>(length), reply)) return;
    run_.Collect([&](SearcherResultCallback collector, CScoutline* context) {
        int state = devices_.Update(std::string(FieldText(reply.mac)), reply, SameActiDevice);
        // The collector gets a pointer to reply on this stack, valid during the call only.
        collector(kActiKind, &reply, sizeof reply, state, context);
    });
}

int CActiDevice::GetDeviceInfo(const DeviceQuery& query, int, DeviceQueryResult* result) {
    SetDefaultPorts(*result, 7070, 80, 443, 7000);
    VendorHttpQuery http(query);
    std::string body;
    // The credentials go into the query string as the device expects them, encoded.
    int rc = http.Get("/cgi-bin/system?USER=" + PercentEncode(http.User()) +
                          "&PWD=" + PercentEncode(http.Password()) + "&SYSTEM_INFO",
                      body);
    if (rc != kQueryOk) return rc;
    // Tested before parsing: an error page without the keys would otherwise end as
    // kQueryRequestFailed.
    if (body.find("ERROR") != std::string::npos) return kQueryRejected;
    ReplyTable system;
    ParseReplyLines(body, 0, system);
    auto firmware = system.find("Firmware Version ");
    auto mac = system.find("MAC Address ");
    auto production = system.find("Production ID ");
    if (firmware == system.end() || mac == system.end() || production == system.end())
        return kQueryRequestFailed;
    StoreMac(common::AnsiToWide(mac->second), L" :", *result);

    // The model is the production id from its first "A" up to its first "-".
    const std::string& id = production->second;
    // With "0ACM1231-08", a is 1 and dash is 8, so the model is "ACM1231". Without a "-" it runs
    // to the end of the id, 127 characters at most. It stays empty when there is no "A", when the
    // id begins with it, or when the first "-" comes before it.
    size_t a = id.find('A');
    size_t dash = id.find('-');
    if (a == std::string::npos) a = id.size();
    if (dash == std::string::npos) dash = id.size();
    std::string model;
    if (a != 0 && a < id.size() && dash >= a) model = id.substr(a, std::min<size_t>(dash - a, 127));
    SetText(result->model, common::AnsiToWide(model));

    rc = http.Get("/update.conf", body);
    if (rc != kQueryOk) return kQueryRequestFailed;
    ReplyTable update;
    ParseReplyLines(body, '\'', update);
    auto httpPort = update.find("PORT_HTTP");
    auto rtspPort = update.find("V2_PORT_RTSP");
    auto wanIp = update.find("WAN_IP");
    if (httpPort == update.end() || rtspPort == update.end() || wanIp == update.end())
        return kQueryRequestFailed;
    result->httpPort = static_cast<uint16_t>(DecimalValue(httpPort->second));
    result->rtspPort = static_cast<uint16_t>(DecimalValue(rtspPort->second));
    result->https = 0;
    SetQueryTexts(query, *result);
    return http.CheckAddress(wanIp->second);
}

}  // namespace scoutline
