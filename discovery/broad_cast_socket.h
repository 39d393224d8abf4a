#pragma once
// One UDP socket on the any-address at a fixed local port, broadcasting to
// 255.255.255.255 at the remote port (the ACTi and Sony probes).
//
// Linux sends a limited broadcast only where the routing table points (and not
// at all without a default route), so every send goes out once on each active
// adapter, named with IP_PKTINFO, from that adapter's first address.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "discovery/datagram_receiver.h"
#include "platform/net/socket.h"

namespace scoutline {

class CBroadCastSocket {
public:
    CBroadCastSocket() = default;
    virtual ~CBroadCastSocket();
    CBroadCastSocket(const CBroadCastSocket&) = delete;
    CBroadCastSocket& operator=(const CBroadCastSocket&) = delete;

    // 1 opened (with its receive thread), 0 failed and closed. Opens anew when open.
    int Open(uint16_t localPort, uint16_t remotePort);
    // Joins the receive thread, then closes the socket; closing twice is harmless.
    void Close();
    // 1 when the datagram left on every active adapter (and there was one), else 0.
    int SendTo(size_t length, const void* data);
    bool IsOpen() const;

    // On the receive thread, one datagram at a time; data is valid during the
    // call only and has a zero byte behind it. error is EMSGSIZE for a datagram
    // over 8191 bytes (its data then holds the first 8191), else 0.
    virtual void OnReceive(const char* data, int length, int error) {}

private:
    std::mutex ownerLock_;     // Open and Close
    mutable std::mutex lock_;  // the socket, for the senders
    platform::net::Socket socket_;
    uint16_t remotePort_ = 0;
    DatagramReceiver receiver_;
};

}  // namespace scoutline
