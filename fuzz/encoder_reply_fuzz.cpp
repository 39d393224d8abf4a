// A datagram as the encoder searcher receives it: the answer's key=value
// items read into the encoder record, formatted as the "UDP" discovery record.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"
#include "discovery/scoutline.h"
#include "discovery/udp_device.h"
#include "fuzz/vendor_fuzz_common.h"

// Checks the encoder answer by building the expected attributes from the parsed message and
// passing both to CheckRecord. The message has one web port but the record has two port
// attributes, so the URL decides which one gets it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scoutline::_UDP_DISCOVERY_MSG m;
    if (!scoutline::ParseEncoderReply(reinterpret_cast<const char*>(data), size, m)) return 0;
    // With "https" anywhere in the URL and web port 8443, http_port must be 0 and https_port 8443;
    // without it the two swap and ssl is "0".
    const bool ssl = m.web_url.find(L"https") != std::wstring::npos;
    auto utf8 = [](const std::wstring& text) { return common::WideToUtf8(text); };
    // The short product name is expected twice, as model and as customer_model.
    vendorfuzz::CheckRecord(5, &m, sizeof m, DiscoveryUdp,
                            {{"mf", "UDP"},
                             {"ip", utf8(m.eth_ip)},
                             {"mac", utf8(m.eth_mac)},
                             {"name", utf8(m.description)},
                             {"model", utf8(m.prod_sname)},
                             {"customer_model", utf8(m.prod_sname)},
                             {"video_port", std::to_string(m.rtsp_port)},
                             {"ssl", ssl ? "1" : "0"},
                             {"http_port", std::to_string(ssl ? 0 : m.web_port)},
                             {"https_port", std::to_string(ssl ? m.web_port : 0)},
                             {"fw", utf8(m.firmware)}});
    return 0;
}
