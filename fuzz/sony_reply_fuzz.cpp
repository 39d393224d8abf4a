// A datagram as the Sony searcher receives it: its KEY:value fields read into
// the record, which is formatted as the Sony discovery record.

#include <cstddef>
#include <cstdint>

#include "discovery/scoutline.h"
#include "discovery/sony_device.h"
#include "discovery/vardex_packet.h"
#include "fuzz/vendor_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using scoutline::FieldText;
    scoutline::SonyDiscoveryRecord record;
    // A refused datagram ends the run here; the checks below hold only for a record that was
    // accepted.
    if (!scoutline::ParseSonyReply(reinterpret_cast<const char*>(data), size, record)) return 0;
    // The address must hold no dash and no lower-case letter, so 00-1a fails on both counts.
    for (char c : FieldText(record.mac))
        vendorfuzz::Check(c != '-' && !(c >= 'a' && c <= 'z'));
    vendorfuzz::Check(FieldText(record.name) == FieldText(record.model));
    // The expected values come from the parsed record, apart from the fixed mf, so this compares
    // the formatted output with the record and not with the datagram's text.
    vendorfuzz::CheckRecord(4, &record, sizeof record, DiscoverySony,
                            {{"mf", "SONY"},
                             {"ip", std::string(FieldText(record.ip))},
                             {"mac", std::string(FieldText(record.mac))},
                             {"name", std::string(FieldText(record.name))},
                             {"model", std::string(FieldText(record.model))},
                             {"http_port", std::to_string(record.httpPort)},
                             {"fw", std::string(FieldText(record.firmware))}});
    return 0;
}
