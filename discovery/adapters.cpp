/*
 * Lists the adapters worth probing and sends datagrams out of a chosen one. ActiveAdapters merges
 * the system's per-address entries into one Link per name, then filters the links and asks the
 * system for each index. SendFromAddress takes such an index and one of the adapter's addresses
 * and attaches both to the datagram, leaving the socket's own binding alone.
 */
#include "discovery/adapters.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstring>

#include "platform/net/socket.h"

namespace scoutline {

namespace {

constexpr unsigned long kWirelessNameIoctl = 0x8B01;  // SIOCGIWNAME: answered only by wireless drivers

bool IsWireless(int probeFd, const std::string& name) {
    if (probeFd < 0) return false;
    ifreq request{};
    // The request starts zeroed and the last byte is not written, so a long name is cut but still
    // terminated.
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    return ioctl(probeFd, kWirelessNameIoctl, &request) == 0;
}

struct Link {
    std::string name;
    unsigned flags = 0;
    // Stays -1 when the adapter has no AF_PACKET entry; it then passes the filter only if it is
    // wireless.
    int hardwareType = -1;
    std::vector<in_addr> addresses;
};

}  // namespace

std::vector<Adapter> ActiveAdapters() {
    std::vector<Adapter> adapters;
    ifaddrs* list = nullptr;
    // A failure looks to the caller like a machine without adapters.
    if (getifaddrs(&list) != 0) return adapters;

    std::vector<Link> links;
    // The returned reference is good only until the next call, since adding a link may move the
    // others.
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
        // Entries without an address still count for their name and flags.
        if (!entry->ifa_addr) continue;
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            link.hardwareType = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr)->sll_hatype;
        } else if (entry->ifa_addr->sa_family == AF_INET) {
            link.addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr);
        }
    }
    freeifaddrs(list);

    platform::net::Socket probe;
    probe.Open(AF_INET, SOCK_DGRAM, 0);
    for (Link& link : links) {
        // IFF_RUNNING is the operational state: a cable pulled or a veth whose peer is down clears it.
        if (!(link.flags & IFF_UP) || !(link.flags & IFF_RUNNING) || (link.flags & IFF_LOOPBACK)) continue;
        bool wireless = IsWireless(probe.Fd(), link.name);
        if (link.hardwareType != ARPHRD_ETHER && !wireless) continue;
        unsigned index = if_nametoindex(link.name.c_str());
        // Index 0 means the adapter has disappeared since the list was taken.
        if (index == 0) continue;
        // An adapter without an IPv4 address is still listed, with addresses empty, so callers
        // must check before taking the first one.
        adapters.push_back(Adapter{link.name, index, wireless, std::move(link.addresses)});
    }
    return adapters;
}

ssize_t SendFromAddress(int fd, const void* data, size_t length, const sockaddr_in& destination,
                        unsigned adapterIndex, in_addr source, int flags) {
    iovec io{const_cast<void*>(data), length};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&destination);
    message.msg_namelen = sizeof destination;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    // CMSG_LEN leaves out the padding behind the data, which CMSG_SPACE above includes: on 64-bit
    // Linux 28 against 32 bytes for the 12 bytes of in_pktinfo.
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(adapterIndex);
    // For sending, ipi_spec_dst is the source address, despite its name.
    info.ipi_spec_dst = source;
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    ssize_t sent;
    do {
        sent = sendmsg(fd, &message, flags | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

}  // namespace scoutline
