/*
 * Creates the searcher object for a device kind and turns the raw record of such a kind into a
 * short XML document. FormatVendorRecord starts from the common head, adds the manufacturer and
 * the attributes that the kind's record offers, and lets Finish close and copy the text.
 * Fixed-layout records are first copied into a zeroed local, while the encoder's record is read in
 * place.
 */
#include "discovery/vendor_records.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "common/text.h"
#include "discovery/acti_device.h"
#include "discovery/axis_device.h"
#include "discovery/scoutline.h"
#include "discovery/sony_device.h"
#include "discovery/udp_device.h"
#include "discovery/vardex_packet.h"

namespace scoutline {

namespace {

// The head ends inside the mf value, so each case has to append the manufacturer's name together
// with the closing quote before it adds attributes.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><discovery ver=\"1.0\"><info mf=\"";

void Attribute(std::string& out, const char* name, std::string_view value) {
    AppendAttribute(out, name, value);
}

void Attribute(std::string& out, const char* name, unsigned value) {
    Attribute(out, name, std::to_string(value));
}

// Wide texts become UTF-8, the encoding that the head declares.
void Attribute(std::string& out, const char* name, const std::wstring& value) {
    Attribute(out, name, common::WideToUtf8(value));
}

// A copy of the searcher's record, completed with zeros when it came short.
template <typename Record>
Record Copy(const void* data, unsigned length) {
    // Bytes beyond the record's size are ignored, and fields past a short input read as zero. The
    // byte copy also frees data from any alignment need, but it requires a Record without owning
    // members such as strings.
    Record record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, data, std::min<size_t>(length, sizeof record));
    return record;
}

size_t Finish(std::string& text, char* out, size_t size) {
    text += " /></discovery>";
    // size must be at least 1, or size - 1 would wrap around; FormatVendorRecord rejects 0
    // beforehand. With size 100 at most 99 characters are copied, and a longer document loses its
    // end, closing tags included.
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n;
}

// ip, mac, name and model: the first attributes of every fixed-layout vendor record.
template <typename Record>
void IdentityAttributes(std::string& text, const Record& r) {
    Attribute(text, "ip", FieldText(r.ip));
    Attribute(text, "mac", FieldText(r.mac));
    Attribute(text, "name", FieldText(r.name));
    Attribute(text, "model", FieldText(r.model));
}

}  // namespace

// The object comes from new and no reference to it is kept here, so the caller has to release it.
_IDeviceInfo* CreateVendorSearcher(int kind) {
    switch (kind) {
        case kAxisKind:
            return new (std::nothrow) CAxisDevice();
        case kActiKind:
            return new (std::nothrow) CActiDevice();
        case kSonyKind:
            return new (std::nothrow) CSonyDevice();
        case kUdpKind:
            return new (std::nothrow) CUDPDevice();
        default:
            return nullptr;
    }
}

// Whenever 0 is returned, out has not been written, not even a terminating zero. A document cut to
// fit still returns its kind's bit, so the return value does not reveal the cut.
unsigned FormatVendorRecord(int kind, const void* data, unsigned length, char* out, size_t size) {
    if (!data || !out || size == 0) return 0;
    std::string text = kHead;
    switch (kind) {
        case kAxisKind: {
            auto r = Copy<AxisDiscoveryRecord>(data, length);
            text += "Axis\"";
            IdentityAttributes(text, r);
            Attribute(text, "video_port", r.port);
            Attribute(text, "fw", FieldText(r.firmware));
            Finish(text, out, size);
            return DiscoveryAxis;
        }
        case kActiKind: {
            auto r = Copy<ActiDiscoveryReply>(data, length);
            text += "ACTi\"";
            IdentityAttributes(text, r);
            Attribute(text, "video_port", ActiVideoPort(r));
            Attribute(text, "http_port", ActiHttpPort(r));
            Attribute(text, "fw", FieldText(r.firmware));
            Finish(text, out, size);
            return DiscoveryActi;
        }
        case kSonyKind: {
            auto r = Copy<SonyDiscoveryRecord>(data, length);
            text += "SONY\"";
            IdentityAttributes(text, r);
            Attribute(text, "http_port", r.httpPort);
            Attribute(text, "fw", FieldText(r.firmware));
            Finish(text, out, size);
            return DiscoverySony;
        }
        case kUdpKind: {
            // The encoder's record holds texts by value: it is used in place, never copied in part.
            if (length != sizeof(_UDP_DISCOVERY_MSG)) return 0;
            // The cast needs data to point at a live, aligned _UDP_DISCOVERY_MSG, since its string
            // members are read directly; a byte image of one would not do.
            const auto& m = *static_cast<const _UDP_DISCOVERY_MSG*>(data);
            // The record has a single web port, and the URL decides which attribute receives it
            // while the other gets 0. With "https" in the URL and port 8443, ssl is 1, http_port 0
            // and https_port 8443.
            const bool ssl = m.web_url.find(L"https") != std::wstring::npos;
            text += "UDP\"";
            Attribute(text, "ip", m.eth_ip);
            Attribute(text, "mac", m.eth_mac);
            Attribute(text, "name", m.description);
            Attribute(text, "model", m.prod_sname);
            Attribute(text, "customer_model", m.prod_sname);
            Attribute(text, "video_port", std::to_string(m.rtsp_port));
            Attribute(text, "ssl", ssl ? 1u : 0u);
            Attribute(text, "http_port", std::to_string(ssl ? 0 : m.web_port));
            Attribute(text, "https_port", std::to_string(ssl ? m.web_port : 0));
            Attribute(text, "fw", m.firmware);
            Finish(text, out, size);
            return DiscoveryUdp;
        }
        default:
            return 0;
    }
}

}  // namespace scoutline
