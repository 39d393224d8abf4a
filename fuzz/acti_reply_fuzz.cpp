// A datagram as the ACTi searcher receives it: parsed as the 268-byte reply
// and formatted as the ACTi discovery record.

#include <cstddef>
#include <cstdint>

#include "discovery/acti_device.h"
#include "discovery/scoutline.h"
#include "discovery/vardex_packet.h"
#include "fuzz/vendor_fuzz_common.h"

// Accepted replies must keep to a narrow character range in five text fields before anything is
// formatted; refused input simply ends the run. The pairs given to CheckRecord come from the same
// parsed reply, with both ports taken through the port helpers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using scoutline::FieldText;
    scoutline::ActiDiscoveryReply reply;
    if (!scoutline::ParseActiReply(reinterpret_cast<const char*>(data), size, reply)) return 0;
    for (std::string_view text : {FieldText(reply.name), FieldText(reply.model), FieldText(reply.ip),
                                  FieldText(reply.mac), FieldText(reply.firmware)}) {
        // A blank (32) or '}' (125) fails here, and so does a byte from 128 up, whether char is
        // signed (negative) or unsigned (above 124). An empty field passes.
        for (char c : text)
            vendorfuzz::Check(c >= 33 && c <= 124);
    }
    vendorfuzz::CheckRecord(3, &reply, sizeof reply, DiscoveryActi,
                            {{"mf", "ACTi"},
                             {"ip", std::string(FieldText(reply.ip))},
                             {"mac", std::string(FieldText(reply.mac))},
                             {"name", std::string(FieldText(reply.name))},
                             {"model", std::string(FieldText(reply.model))},
                             {"video_port", std::to_string(scoutline::ActiVideoPort(reply))},
                             {"http_port", std::to_string(scoutline::ActiHttpPort(reply))},
                             {"fw", std::string(FieldText(reply.firmware))}});
    return 0;
}
