/*
 * Builds a set of UDP sockets from the active adapters, sends a datagram from each of them and
 * passes what arrives to OnReceive. Open and OpenMulticast first close the old set, collect the
 * new sockets in a local list and publish it only when complete. ownerLock_ serialises opening and
 * closing, while lock_ guards the list, the destination and the adapter signature against
 * concurrent senders. AdaptersChanged compares that signature with the present adapters, so that
 * the owner knows when to open again.
 */
#include "discovery/uni_cast_socket.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "discovery/adapters.h"
#include "discovery/vardex_packet.h"
#include "platform/net/socket.h"

namespace scoutline {

using platform::net::SetFlag;

namespace {

std::vector<std::pair<unsigned, in_addr_t>> AdapterSignature(const std::vector<Adapter>& adapters) {
    std::vector<std::pair<unsigned, in_addr_t>> signature;
    for (const Adapter& adapter : adapters) {
        if (!adapter.addresses.empty())
            signature.emplace_back(adapter.index, adapter.addresses.front().s_addr);
    }
    return signature;
}

// Every address of every adapter, for the multicast set.
std::vector<std::pair<unsigned, in_addr_t>> AddressSignature(const std::vector<Adapter>& adapters) {
    std::vector<std::pair<unsigned, in_addr_t>> signature;
    for (const Adapter& adapter : adapters) {
        for (const in_addr& address : adapter.addresses)
            signature.emplace_back(adapter.index, address.s_addr);
    }
    return signature;
}

// The address is expected in network byte order, the port in host order.
sockaddr_in Destination(in_addr_t address, uint16_t port) {
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = address;
    destination.sin_port = htons(port);
    return destination;
}

// Asks for the receive buffer a burst of replies needs. The system caps it at
// net.core.rmem_max; when it does, one line on stderr says so (once per process),
// since a large burst may then be dropped.
void ReserveReceiveBuffer(int fd, int wanted) {
    // The result is not checked here, since a capped request still succeeds; reading the size back
    // shows what was granted. Wanting 4194304 under a cap of 212992 reads back 425984, and half of
    // that is too little, so the warning is due.
    SetFlag(fd, SOL_SOCKET, SO_RCVBUF, wanted);
    int granted = 0;  // the kernel reports twice the usable size
    socklen_t length = sizeof granted;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0 || granted / 2 >= wanted) return;
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return;
    std::fprintf(stderr,
                 "libScoutline: the system caps the discovery receive buffer at %d of %d bytes "
                 "(net.core.rmem_max); replies of a large burst may be lost\n",
                 granted / 2, wanted);
}

}  // namespace

CUniCastSocket::CUniCastSocket() {
    destination_.sin_family = AF_INET;
    destination_.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    destination_.sin_port = htons(kDevicePort);
}

CUniCastSocket::~CUniCastSocket() {
    // A derived OnReceive is already out of reach here, so a derived class that overrides it has
    // to call Close in its own destructor.
    Close();
}

int CUniCastSocket::Open(bool sendOnly) {
    // Close takes ownerLock_ itself, and the mutex is not recursive, so it has to run before the
    // next line.
    Close();
    std::lock_guard owner(ownerLock_);
    std::vector<Adapter> adapters = ActiveAdapters();
    std::vector<Member> members;
    for (const Adapter& adapter : adapters) {
        // One socket per adapter, speaking from its first address.
        if (adapter.addresses.empty()) continue;
        platform::net::Socket socket;
        // Failing to create or configure a socket fails the whole call, and the set stays empty
        // after the Close above. A failed bind further down only skips the adapter.
        if (!socket.Open(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) return 0;
        const int fd = socket.Fd();
        if (!SetFlag(fd, SOL_SOCKET, SO_REUSEADDR, 1) || !SetFlag(fd, SOL_SOCKET, SO_BROADCAST, 1)) return 0;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(kClientPort);
        if (setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, adapter.name.c_str(),
                       static_cast<socklen_t>(adapter.name.size())) != 0 ||
            bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            continue;  // this adapter cannot be used; the others still can
        }
        // A thousand devices answer within milliseconds.
        if (!sendOnly) ReserveReceiveBuffer(fd, kReceiveBufferBytes);
        members.push_back(Member{std::move(socket), adapter.index, adapter.addresses.front()});
    }
    {
        // Held for this block only, because StartReceiving locks lock_ again.
        std::lock_guard guard(lock_);
        // Taken from all adapters found, including those skipped above; otherwise an unusable
        // adapter would look like a change at every check and force endless reopening.
        adapters_ = AdapterSignature(adapters);
        broadcast_ = true;
        multicast_ = false;
        destination_ = Destination(htonl(INADDR_BROADCAST), kDevicePort);
    }
    // No receive thread is started for such a set, so OnReceive is not called.
    if (sendOnly) {
        std::lock_guard guard(lock_);
        sockets_ = std::move(members);
        return 1;
    }
    return StartReceiving(std::move(members));
}

int CUniCastSocket::OpenMulticast() {
    Close();
    std::lock_guard owner(ownerLock_);
    std::vector<Adapter> adapters = ActiveAdapters();
    std::vector<Member> members;
    for (const Adapter& adapter : adapters) {
        for (const in_addr& address : adapter.addresses) {
            platform::net::Socket socket;
            if (!socket.Open(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) return 0;
            const int fd = socket.Fd();
            // Port 0 lets the system choose. Binding to the unicast address works here because the
            // devices answer straight to it.
            sockaddr_in local = Destination(address.s_addr, 0);
            if (!SetFlag(fd, SOL_SOCKET, SO_REUSEADDR, 1) ||
                bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
                // Unlike in Open, one address that cannot be bound fails the whole set.
                return 0;
            }
            ReserveReceiveBuffer(fd, kReceiveBufferBytes);
            members.push_back(Member{std::move(socket), adapter.index, address});
        }
    }
    {
        std::lock_guard guard(lock_);
        adapters_ = AddressSignature(adapters);
        broadcast_ = false;
        multicast_ = true;
        destination_ = Destination(inet_addr(kWsDiscoveryGroup), kWsDiscoveryPort);
    }
    return StartReceiving(std::move(members));
}

int CUniCastSocket::StartReceiving(std::vector<Member> members) {
    // The descriptors are collected before the move below empties members.
    std::vector<int> fds;
    for (const Member& m : members)
        fds.push_back(m.socket.Fd());
    {
        std::lock_guard guard(lock_);
        // Published before the thread starts, so that an OnReceive which sends already finds the
        // sockets.
        sockets_ = std::move(members);
    }
    // A datagram over 8191 bytes arrives cut.
    auto deliver = [this](const char* data, int length, int error) { OnReceive(data, length, error); };
    if (!receiver_.Start(std::move(fds), deliver, "scoutline-recv", false)) {
        // Not Close: the caller holds ownerLock_.
        CloseSockets();
        return 0;
    }
    return 1;
}

void CUniCastSocket::Close() {
    std::lock_guard owner(ownerLock_);
    // The thread ends before its descriptors are closed and can be reused. lock_ is not held here,
    // so an OnReceive busy sending can finish. Callers must not hold a lock that OnReceive needs.
    receiver_.Stop();
    CloseSockets();
}

void CUniCastSocket::CloseSockets() {
    std::lock_guard guard(lock_);
    if (broadcast_) {
        for (Member& m : sockets_)
            SetFlag(m.socket.Fd(), SOL_SOCKET, SO_BROADCAST, 0);
    }
    sockets_.clear();  // closes every socket
    adapters_.clear();
    broadcast_ = false;
    multicast_ = false;
}

int CUniCastSocket::SendToAll(const void* data, size_t length, int flags) {
    // The lock is held across the sends so that no socket is closed (and its
    // descriptor reused) while a pass is still using it.
    std::lock_guard guard(lock_);
    // An empty set counts as success, so 1 does not prove that anything was sent.
    int result = 1;
    for (const Member& m : sockets_) {
        ssize_t sent = SendFromAddress(m.socket.Fd(), data, length, destination_, m.index, m.local, flags);
        if (sent != static_cast<ssize_t>(length)) result = 0;
    }
    return result;
}

size_t CUniCastSocket::SocketCount() const {
    std::lock_guard guard(lock_);
    return sockets_.size();
}

bool CUniCastSocket::AdaptersChanged() const {
    // Listed before locking, so that senders do not wait for it. After a failed Open adapters_ is
    // empty, and any adapter with an address then counts as a change.
    std::vector<Adapter> adapters = ActiveAdapters();
    std::lock_guard guard(lock_);
    return (multicast_ ? AddressSignature(adapters) : AdapterSignature(adapters)) != adapters_;
}

}  // namespace scoutline
