#include "discovery/adapters.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace scoutline {

namespace {

constexpr unsigned long kWirelessNameIoctl = 0x8B01;  // SIOCGIWNAME: answered only by wireless drivers

bool IsWireless(int probeFd, const std::string& name) {
    if (probeFd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    return ioctl(probeFd, kWirelessNameIoctl, &request) == 0;
}

struct Link {
    std::string name;
    unsigned flags = 0;
    int hardwareType = -1;
    std::vector<in_addr> addresses;
};

}  // namespace

std::vector<Adapter> ActiveAdapters() {
    std::vector<Adapter> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return adapters;

    std::vector<Link> links;
    auto linkOf = [&links](const char* name) -> Link& {
        for (Link& link : links) {
            if (link.name == name) return link;
        }
        links.emplace_back();
        links.back().name = name;
        return links.back();
    };
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name) continue;
        Link& link = linkOf(entry->ifa_name);
        link.flags = entry->ifa_flags;
        if (!entry->ifa_addr) continue;
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            link.hardwareType = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr)->sll_hatype;
        } else if (entry->ifa_addr->sa_family == AF_INET) {
            link.addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr);
        }
    }
    freeifaddrs(list);

    int probeFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    for (Link& link : links) {
        // IFF_RUNNING is the operational state: a cable pulled or a veth whose peer is down clears it.
        if (!(link.flags & IFF_UP) || !(link.flags & IFF_RUNNING) || (link.flags & IFF_LOOPBACK)) continue;
        bool wireless = IsWireless(probeFd, link.name);
        if (link.hardwareType != ARPHRD_ETHER && !wireless) continue;
        unsigned index = if_nametoindex(link.name.c_str());
        if (index == 0) continue;
        adapters.push_back(Adapter{link.name, index, wireless, std::move(link.addresses)});
    }
    if (probeFd >= 0) close(probeFd);
    return adapters;
}

}  // namespace scoutline
