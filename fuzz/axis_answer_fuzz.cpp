// A datagram as the Axis searcher receives it: the DNS answer parser, the
// record built from an accepted answer and the Axis discovery record.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "discovery/axis_device.h"
#include "discovery/scoutline.h"
#include "discovery/vardex_packet.h"
#include "fuzz/vendor_fuzz_common.h"

// Takes a datagram through two stages that can each turn it down: the parser fills the state, and
// the builder makes a record from it. Each stage's result is checked before the next step uses it,
// and CheckRecord gets the finished record last.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using scoutline::FieldText;
    scoutline::AxisParseState state;
    if (!scoutline::ParseAxisAnswer(data, size, state)) return 0;
    // The last byte must be zero however long the received name was, so that reading the array as
    // text stops inside it.
    vendorfuzz::Check(state.instance[sizeof state.instance - 1] == '\0');
    vendorfuzz::Check(state.instanceModel[sizeof state.instanceModel - 1] == '\0');
    scoutline::AxisDiscoveryRecord record;
    if (!scoutline::BuildAxisRecord(state, record)) return 0;
    vendorfuzz::Check(record.port != 0 && record.address != 0 && record.mac[0] != '\0');
    vendorfuzz::Check(FieldText(record.mac).size() <= 17 && std::strlen(record.ip) <= 15);
    vendorfuzz::CheckRecord(2, &record, sizeof record, DiscoveryAxis,
                            {{"mf", "Axis"},
                             {"ip", std::string(FieldText(record.ip))},
                             {"mac", std::string(FieldText(record.mac))},
                             {"name", ""},
                             {"model", ""},
                             {"video_port", std::to_string(record.port)},
                             {"fw", ""}});
    return 0;
}
