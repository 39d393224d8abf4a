#pragma once
// One UDP socket per active adapter, broadcasting from the maker's port 20001
// to 255.255.255.255:20000, or (OpenMulticast) one per IPv4 address of every
// active adapter, sending to the WS-Discovery group 239.255.255.250:3702; one
// receive thread for the whole set.
//
// Linux does not deliver broadcasts to a socket bound to a unicast address, so
// each socket is bound to the any-address and tied to its adapter with
// SO_BINDTODEVICE; every send names the adapter's own address as its source
// (IP_PKTINFO), so each adapter still speaks from its own address.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "discovery/datagram_receiver.h"
#include "platform/net/socket.h"

namespace scoutline {

class CUniCastSocket {
public:
    // Large enough for a thousand replies arriving together.
    static constexpr int kReceiveBufferBytes = 4 << 20;
    static constexpr size_t kReceiveBufferSize =
        DatagramReceiver::kBufferSize;  // at most 8191 bytes are filled
    static constexpr const char* kWsDiscoveryGroup = "239.255.255.250";
    static constexpr uint16_t kWsDiscoveryPort = 3702;

    CUniCastSocket();
    virtual ~CUniCastSocket();
    CUniCastSocket(const CUniCastSocket&) = delete;
    CUniCastSocket& operator=(const CUniCastSocket&) = delete;

    // 1 opened (also with no adapter: an empty set), 0 failed and closed.
    int Open(bool sendOnly);
    // The WS-Discovery set: each socket bound to one address at a port the
    // system chooses, where the devices answer. 1 opened, 0 failed and closed.
    int OpenMulticast();
    // Joins the receive thread before closing the sockets; closing twice is harmless.
    void Close();
    // 1 when every socket sent; a failing socket does not keep the others from sending.
    int SendToAll(const void* data, size_t length, int flags);
    size_t SocketCount() const;
    // True when the active adapters (or their first addresses) differ from the open set's.
    bool AdaptersChanged() const;

    // On the receive thread, one datagram at a time; data is valid during the call only.
    virtual void OnReceive(const char* data, int length, int error) {}

protected:
    // The sender of the datagram being handed to OnReceive (receive thread only).
    const sockaddr_in& LastSender() const { return receiver_.Sender(); }

private:
    struct Member {
        platform::net::Socket socket;
        unsigned index = 0;
        in_addr local{};
    };

    // Hands the open set over and starts its receive thread; 0 when no thread could start.
    int StartReceiving(std::vector<Member> members);
    void CloseSockets();

    std::mutex ownerLock_;     // Open and Close
    mutable std::mutex lock_;  // the socket list
    std::vector<Member> sockets_;
    std::vector<std::pair<unsigned, in_addr_t>> adapters_;  // what the open set was made from
    bool broadcast_ = false;
    bool multicast_ = false;  // the set holds every address of each adapter
    sockaddr_in destination_{};
    DatagramReceiver receiver_;
};

}  // namespace scoutline
