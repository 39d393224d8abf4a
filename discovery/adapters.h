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

// One datagram out of the given adapter with the given source address
// (IP_PKTINFO), so a socket bound to the any-address still sends as the
// adapter. Bytes sent, or -1 with errno set.
ssize_t SendFromAddress(int fd, const void* data, size_t length, const sockaddr_in& destination,
                        unsigned adapterIndex, in_addr source, int flags = 0);

}  // namespace scoutline
