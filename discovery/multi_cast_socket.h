#pragma once
// The mDNS sockets of the Axis and encoder searchers: one UDP socket per active
// adapter on port 5353, joined to 224.0.0.251 there, sending the query to the
// group from every IPv4 address of the adapter.
//
// Linux delivers no datagram sent to the group to a socket bound to a unicast
// address, so each socket is bound to the any-address at 5353, tied to its
// adapter with SO_BINDTODEVICE and shares the port (SO_REUSEADDR and
// SO_REUSEPORT) with a running mDNS responder such as avahi-daemon.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "discovery/datagram_receiver.h"
#include "platform/net/socket.h"

namespace scoutline {

class CMultiCastSocket {
public:
    static constexpr uint16_t kMdnsPort = 5353;
    static constexpr const char* kMdnsGroup = "224.0.0.251";

    CMultiCastSocket() = default;
    virtual ~CMultiCastSocket();
    CMultiCastSocket(const CMultiCastSocket&) = delete;
    CMultiCastSocket& operator=(const CMultiCastSocket&) = delete;

    // 1 opened (also with no adapter: an empty set), 0 failed and closed. An
    // adapter whose socket cannot be bound or joined is left out.
    int Open();
    // Joins the receive thread, then leaves the group and closes every socket.
    void Close();
    // Always 1: one datagram to the group from every address of every socket's adapter.
    int SendToAll(const void* data, size_t length);
    size_t SocketCount() const;
    // True when the active adapters or their addresses differ from the open set's.
    bool AdaptersChanged() const;

    // On the receive thread, one datagram at a time; data is valid during the
    // call only, has a zero byte behind it and holds at most 8191 bytes.
    virtual void OnReceive(const char* data, int length, int error) {}

private:
    struct Member {
        platform::net::Socket socket;
        unsigned index = 0;
        std::vector<in_addr> addresses;
    };

    void CloseSockets();

    std::mutex ownerLock_;     // Open and Close
    mutable std::mutex lock_;  // the socket list, for the senders
    std::vector<Member> sockets_;
    std::vector<std::pair<unsigned, std::vector<in_addr_t>>> adapters_;  // what the set was made from
    DatagramReceiver receiver_;
};

}  // namespace scoutline
