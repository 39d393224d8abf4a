/*
 * Keeps one UDP socket per usable adapter in the mDNS group, sends queries through all of them and
 * passes what arrives to OnReceive. Open builds the set, notes the adapters it was made from and
 * starts the receive thread; AdaptersChanged compares that note with the present state, so a
 * caller knows when to call Open again. ownerLock_ is taken before lock_ where both are needed.
 * OnReceive must not call Open or Close, since both join the thread it runs on.
 */
#include "discovery/multi_cast_socket.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "discovery/adapters.h"
#include "platform/net/socket.h"

namespace scoutline {

using platform::net::SetFlag;

namespace {

in_addr Group() {
    in_addr group{};
    inet_pton(AF_INET, CMultiCastSocket::kMdnsGroup, &group);
    return group;
}

// Order counts when two signatures are compared. Adapters without an address are left out, just as
// Open skips them.
std::vector<std::pair<unsigned, std::vector<in_addr_t>>> Signature(const std::vector<Adapter>& adapters) {
    std::vector<std::pair<unsigned, std::vector<in_addr_t>>> signature;
    for (const Adapter& adapter : adapters) {
        std::vector<in_addr_t> addresses;
        for (const in_addr& address : adapter.addresses)
            addresses.push_back(address.s_addr);
        if (!addresses.empty()) signature.emplace_back(adapter.index, std::move(addresses));
    }
    return signature;
}

// A socket on 0.0.0.0:5353 that hears the group on this adapter only; none
// (not Valid) when the adapter cannot be used.
platform::net::Socket OpenMember(const Adapter& adapter) {
    platform::net::Socket socket;
    if (!socket.Open(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) return socket;
    const int fd = socket.Fd();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(CMultiCastSocket::kMdnsPort);
    ip_mreqn membership{};
    membership.imr_multiaddr = Group();
    membership.imr_address = adapter.addresses.front();
    membership.imr_ifindex = static_cast<int>(adapter.index);
    ip_mreqn sendVia{};
    sendVia.imr_address = adapter.addresses.front();
    sendVia.imr_ifindex = static_cast<int>(adapter.index);
    // The chain stops at the first call that fails. Both reuse flags have to be set before bind,
    // or it fails while another program holds port 5353.
    bool ok = SetFlag(fd, SOL_SOCKET, SO_REUSEADDR, 1) && SetFlag(fd, SOL_SOCKET, SO_REUSEPORT, 1) &&
              setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, adapter.name.c_str(),
                         static_cast<socklen_t>(adapter.name.size())) == 0 &&
              bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
              // Only the groups joined on this socket, not every group of the computer.
              SetFlag(fd, IPPROTO_IP, IP_MULTICAST_ALL, 0) &&
              setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0 &&
              setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &sendVia, sizeof sendVia) == 0;
    if (!ok) socket.Close();
    return socket;
}

}  // namespace

// A derived class that overrides OnReceive has to call Close in its own destructor: when this one
// runs, the derived part is already gone while datagrams may still be arriving.
CMultiCastSocket::~CMultiCastSocket() {
    Close();
}

int CMultiCastSocket::Open() {
    // Close takes ownerLock_ itself, so it has to run before the lock is taken here.
    Close();
    std::lock_guard owner(ownerLock_);
    std::vector<Adapter> adapters = ActiveAdapters();
    std::vector<Member> members;
    std::vector<int> fds;
    for (const Adapter& adapter : adapters) {
        if (adapter.addresses.empty()) continue;
        platform::net::Socket socket = OpenMember(adapter);
        if (!socket.Valid()) continue;
        fds.push_back(socket.Fd());
        members.push_back(Member{std::move(socket), adapter.index, adapter.addresses});
    }
    {
        std::lock_guard guard(lock_);
        sockets_ = std::move(members);
        // Adapters whose socket could not be opened are included, so they do not read as a change
        // at every check.
        adapters_ = Signature(adapters);
    }
    auto handler = [this](const char* data, int length, int error) { OnReceive(data, length, error); };
    if (!receiver_.Start(fds, handler, "scoutline-mdns", false)) {
        CloseSockets();
        return 0;
    }
    return 1;
}

void CMultiCastSocket::Close() {
    std::lock_guard owner(ownerLock_);
    // The thread waits on these descriptors, so it has to end before they are closed and their
    // numbers can be reused.
    receiver_.Stop();
    CloseSockets();
}

void CMultiCastSocket::CloseSockets() {
    std::lock_guard guard(lock_);
    for (Member& m : sockets_) {
        ip_mreqn membership{};
        membership.imr_multiaddr = Group();
        membership.imr_address = m.addresses.front();
        membership.imr_ifindex = static_cast<int>(m.index);
        setsockopt(m.socket.Fd(), IPPROTO_IP, IP_DROP_MEMBERSHIP, &membership, sizeof membership);
    }
    sockets_.clear();  // closes every socket
    adapters_.clear();
}

int CMultiCastSocket::SendToAll(const void* data, size_t length) {
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr = Group();
    destination.sin_port = htons(kMdnsPort);
    std::lock_guard guard(lock_);
    for (const Member& m : sockets_) {
        // An adapter with two addresses sends the query twice, once from each.
        for (const in_addr& address : m.addresses) {
            SendFromAddress(m.socket.Fd(), data, length, destination, m.index, address);
        }
    }
    return 1;
}

size_t CMultiCastSocket::SocketCount() const {
    std::lock_guard guard(lock_);
    return sockets_.size();
}

bool CMultiCastSocket::AdaptersChanged() const {
    // The adapters are listed before the lock is taken, so senders do not wait for it.
    auto now = Signature(ActiveAdapters());
    std::lock_guard guard(lock_);
    return now != adapters_;
}

}  // namespace scoutline
