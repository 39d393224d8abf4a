/*
 * Finds Sony cameras by a broadcast enquiry and queries a single one over HTTP. Each received
 * datagram passes through ParseSonyReply, is compared with the device table under its MAC, and
 * goes to the collector with the resulting state. The run object drives opening, probing and
 * closing through the functions given to it in the constructor. The direct query uses neither the
 * table nor the run.
 */
#include "discovery/sony_device.h"

#include <cwctype>
#include <map>
#include <string_view>

#include "common/text.h"
#include "discovery/vardex_packet.h"
#include "discovery/vendor_query.h"

namespace scoutline {

namespace {

// A longer field is cut: of 300 bytes without a separator, 0 to 258 form one field, byte 259 is
// dropped, and parsing resumes at 260 as a new field.
constexpr size_t kMaxField = 259;
constexpr char kFieldSeparator = '\xFF';
constexpr char kEtx = '\x03';

// KEY:value fields between 0xFF bytes, read only within the datagram.
std::map<std::string, std::string> ReplyFields(std::string_view data) {
    std::map<std::string, std::string> fields;
    size_t pos = 0;
    while (pos < data.size() && data[pos] != '\0') {
        size_t end = pos;
        while (end < data.size() && end - pos < kMaxField && data[end] != kFieldSeparator &&
               data[end] != '\0')
            ++end;
        std::string_view field = data.substr(pos, end - pos);
        bool last = end >= data.size() || data[end] == '\0';
        pos = end + 1;  // the separator, or the byte at a cut
        // An ETX field carries no value and is skipped.
        if (!field.empty() && field[0] == kEtx) {
            if (last) break;
            continue;
        }
        size_t colon = field.find(':');
        // A field without a colon, including an empty one between two separators, ends the parse;
        // the fields read so far are kept.
        if (colon == std::string_view::npos) break;
        std::string_view key = field.substr(0, colon);
        if (!key.empty() && key.back() == '\r') key.remove_suffix(1);
        // The first value of a repeated key wins. Only the first colon splits, so MAC:00:1A gives
        // the value 00:1A.
        fields.try_emplace(std::string(key), std::string(field.substr(colon + 1)));
        if (last) break;
    }
    return fields;
}

// Tells the device table whether a known MAC still has the same address, firmware and port; other
// fields do not count.
bool SameSonyDevice(const SonyDiscoveryRecord& a, const SonyDiscoveryRecord& b) {
    return FieldText(a.ip) == FieldText(b.ip) && FieldText(a.firmware) == FieldText(b.firmware) &&
           a.httpPort == b.httpPort;
}

}  // namespace

bool ParseSonyReply(const char* data, size_t length, SonyDiscoveryRecord& record) {
    record = SonyDiscoveryRecord{};
    // Our own broadcast can come back to us and is recognised by its length of 14 alone. The
    // length test must precede the read of data[1].
    if (length == kSonyProbeSize || length < 2 || data[1] == '\0') return false;
    auto fields = ReplyFields(std::string_view(data + 1, length - 1));
    for (const char* key : {"MAC", "MODEL", "SERIAL", "IPADR", "WEBPORT", "SOFTVERSION"}) {
        // Only presence is required; an empty value passes.
        if (!fields.count(key)) return false;
    }
    SetField(record.name, fields["MODEL"]);
    SetField(record.model, fields["MODEL"]);
    SetField(record.serial, fields["SERIAL"]);
    SetField(record.ip, fields["IPADR"]);
    SetField(record.firmware, fields["SOFTVERSION"]);
    record.httpPort = static_cast<uint16_t>(DecimalValue(fields["WEBPORT"]));
    std::string mac = fields["MAC"];
    // Brings the MAC to one spelling, 00-1a becoming 00:1A, because OnReceive uses it as the table
    // key.
    for (char& c : mac) {
        if (c == '-') c = ':';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    SetField(record.mac, mac);
    return true;
}

CSonyDevice::CSonyDevice()
    : _IDeviceInfo(kSonyKind),
      run_({[this] { Open(kSonyLocalPort, kSonyDevicePort); },
            [this] { return SendTo(kSonyProbeSize, kSonyProbe) == 1; }, [] { return false; },
            [this] { Close(); }}) {}

CSonyDevice::~CSonyDevice() {
    // Ends the run while devices_ and run_ still exist, since OnReceive uses both.
    Stop();
    Close();
}

int CSonyDevice::Start(unsigned, SearcherResultCallback collector, CScoutline* context) {
    return run_.Start(collector, context, [this] { devices_.Clear(); });
}

int CSonyDevice::Stop() {
    return run_.Stop([this] { devices_.Clear(); });
}

int CSonyDevice::GetDeviceList(std::string&) {
    return 0;
}

void CSonyDevice::OnReceive(const char* data, int length, int error) {
    if (error != 0 || length <= 0) return;
    SonyDiscoveryRecord record;
    if (!ParseSonyReply(data, static_cast<size_t>(length), record)) return;
    run_.Collect([&](SearcherResultCallback collector, CScoutline* context) {
        int state = devices_.Update(std::string(FieldText(record.mac)), record, SameSonyDevice);
        // The record lives on this stack frame, so the collector must finish with it during the
        // call.
        collector(kSonyKind, &record, sizeof record, state, context);
    });
}

int CSonyDevice::GetDeviceInfo(const DeviceQuery& query, int, DeviceQueryResult* result) {
    SetDefaultPorts(*result, 7070, 80, 443, 7000);
    // Set before the request, so that these defaults remain when the query fails early.
    result->unicastVideoPort = 50000;
    result->unicastAudioPort = 50002;
    VendorHttpQuery http(query);
    std::string body;
    int rc = http.Get("/command/inquiry.cgi?inqjs=system&inqjs=camera&inqjs=network", body);
    if (rc != kQueryOk) return rc;
    ReplyTable page;
    ParseReplyLines(body, '"', page);
    for (const char* key : {"var SoftVersion", "var ModelName", "var MacAddress", "var ImageCodec",
                            "var HttpPort", "var UcVideoPort", "var UcAudioPort", "var Ip"}) {
        if (!page.count(key)) return kQueryRequestFailed;
    }
    std::wstring mac = common::AnsiToWide(page["var MacAddress"]);
    for (wchar_t& c : mac)
        c = static_cast<wchar_t>(std::towupper(c));
    StoreMac(mac, L" :", *result);
    SetText(result->model, common::AnsiToWide(page["var ModelName"]));
    // Any codec text starting with mpeg4 passes. MAC and model are already stored, so an
    // unsupported camera can still be identified.
    if (page["var ImageCodec"].compare(0, 5, "mpeg4") != 0) return kQueryUnsupported;
    result->httpPort = static_cast<uint16_t>(DecimalValue(page["var HttpPort"]));
    result->unicastVideoPort = static_cast<uint16_t>(DecimalValue(page["var UcVideoPort"]));
    result->unicastAudioPort = static_cast<uint16_t>(DecimalValue(page["var UcAudioPort"]));
    // The camera's HTTP port also serves as its RTSP port, replacing the default.
    result->rtspPort = result->httpPort;
    result->https = 0;
    SetQueryTexts(query, *result);
    // The result is complete by now; the address check only decides the return code.
    return http.CheckAddress(page["var Ip"]);
}

}  // namespace scoutline
