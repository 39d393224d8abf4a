// A WS-Discovery ProbeMatch as the discovery client reads it: the input is the
// datagram text, a zero byte and the sender's address, as the library hands it over.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/devices/device_finder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t zero = input.find('\0');
    std::string text = input.substr(0, zero);
    std::string sender = zero == std::string::npos ? "10.0.0.1" : input.substr(zero + 1);
    sender = sender.substr(0, sender.find('\0'));
    devices::ProbeMatchInfo m;
    if (devices::ReadProbeMatch(text, sender, m)) {
        // Accepted only for an address on the sender's host.
        if (m.host != sender || m.serviceUrl.empty()) __builtin_trap();
    }
    devices::IsVendorEndpoint(m.endpoint);
    return 0;
}
