// A datagram as the ONVIF searcher's receiver hands it to its reply filter:
// unauthenticated multicast bytes of any size up to the receive buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "discovery/onvif_device.h"

namespace probe_reply_filter_fuzz {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

constexpr char kProbe[] = "uuid:0b9e7a30-4f6e-4a8e-9c1d-2f5b3e6a7c81";
constexpr char kOlder[] = "uuid:6f1c2d3e-0000-4000-8000-00000000beef";

}  // namespace probe_reply_filter_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace probe_reply_filter_fuzz;
    // The receiver passes on nothing as large as its buffer.
    if (size >= scoutline::CUniCastSocket::kReceiveBufferSize) return 0;
    scoutline::ProbeReplyFilter filter;
    filter.Sent(kOlder);
    filter.Sent(kProbe);
    const char* text = reinterpret_cast<const char*>(data);
    bool accepted = filter.Accept(text, size);
    if (accepted) Check(size > 0 && std::memchr(text, 0, size) == nullptr);
    // Nothing is accepted once the probes are forgotten.
    filter.Clear();
    Check(!filter.Accept(text, size));
    return 0;
}
