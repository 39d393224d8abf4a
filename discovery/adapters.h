#pragma once
// The network adapters that discovery probes on: up and running, not loopback,
// Ethernet (veth included) or wireless, with their IPv4 addresses in the
// system's order.

#include <netinet/in.h>

#include <string>
#include <vector>

namespace scoutline {

struct Adapter {
    std::string name;
    unsigned index = 0;
    bool wireless = false;
    std::vector<in_addr> addresses;
};

std::vector<Adapter> ActiveAdapters();

}  // namespace scoutline
