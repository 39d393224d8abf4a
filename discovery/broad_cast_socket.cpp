/*
 * Runs one broadcast socket together with the thread that receives on it. Open and Close take
 * turns under ownerLock_ and own the receiver, while lock_ guards the socket against concurrent
 * senders; where both are needed, ownerLock_ comes first. Received datagrams go from the receiver
 * straight to the virtual OnReceive.
 */
#include "discovery/broad_cast_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "discovery/adapters.h"
#include "platform/net/socket.h"

namespace scoutline {

using platform::net::SetFlag;

namespace {}  // namespace

CBroadCastSocket::~CBroadCastSocket() {
    Close();
}

int CBroadCastSocket::Open(uint16_t localPort, uint16_t remotePort) {
    // Has to come before the lock: Close takes ownerLock_ itself, and a std::mutex cannot be
    // locked twice by one thread.
    Close();
    std::lock_guard owner(ownerLock_);
    platform::net::Socket socket;
    if (!socket.Open(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) return 0;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(localPort);
    const int fd = socket.Fd();
    if (!SetFlag(fd, SOL_SOCKET, SO_REUSEADDR, 1) || !SetFlag(fd, SOL_SOCKET, SO_BROADCAST, 1) ||
        bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return 0;
    }
    {
        std::lock_guard guard(lock_);
        socket_ = std::move(socket);
        remotePort_ = remotePort;
    }
    auto handler = [this](const char* data, int length, int error) { OnReceive(data, length, error); };
    if (!receiver_.Start({fd}, handler, "scoutline-bcast", true)) {
        std::lock_guard guard(lock_);
        socket_.Close();
        return 0;
    }
    return 1;
}

void CBroadCastSocket::Close() {
    std::lock_guard owner(ownerLock_);
    // Joined before the descriptor is closed, so the thread never polls a reused one, and without
    // lock_, so an OnReceive that is sending can finish. Calling Close from OnReceive would make
    // the thread join itself.
    receiver_.Stop();
    std::lock_guard guard(lock_);
    if (socket_.Valid()) SetFlag(socket_.Fd(), SOL_SOCKET, SO_BROADCAST, 0);
    socket_.Close();
}

bool CBroadCastSocket::IsOpen() const {
    std::lock_guard guard(lock_);
    return socket_.Valid();
}

int CBroadCastSocket::SendTo(size_t length, const void* data) {
    std::vector<Adapter> adapters = ActiveAdapters();
    // Held across the sends so the descriptor is not closed (and reused) under them.
    std::lock_guard guard(lock_);
    if (!socket_.Valid()) return 0;
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    destination.sin_port = htons(remotePort_);
    int result = 0;
    for (const Adapter& adapter : adapters) {
        if (adapter.addresses.empty()) continue;
        // Only 0 turns into 1, so one failure sticks: if the first of two adapters fails and the
        // second sends, the result stays -1 and 0 is returned. Adapters without an address count
        // neither way.
        if (result == 0) result = 1;
        ssize_t sent = SendFromAddress(socket_.Fd(), data, length, destination, adapter.index,
                                       adapter.addresses.front());
        if (sent != static_cast<ssize_t>(length)) result = -1;
    }
    return result == 1 ? 1 : 0;
}

}  // namespace scoutline
