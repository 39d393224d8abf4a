#pragma once
// Client of an encoder's serial bridge: one TCP connection (direct or through
// an HTTP proxy's CONNECT tunnel) over which framed commands reach the serial
// line of a dome, and from which one framed reply (the dome's position) can
// be read. While connected, the socket is in a process-wide registry whose
// thread sends a keep-alive frame to every registered socket every 30 s.
// The bridge has no authentication of its own: whoever reaches the encoder's
// port drives its serial line.

#include <cstdint>
#include <mutex>
#include <string>

#include "ptz/keepalive/periodic_registry.h"

namespace ptz::bridge {

class SerialBridgeClient {
public:
    static constexpr uint32_t kConnectTimeoutMs = 5000;
    static constexpr uint32_t kSendTimeoutMs = 10000;
    static constexpr uint32_t kProxyReplyTimeoutMs = 20000;
    static constexpr std::chrono::milliseconds kKeepAlivePeriod{30000};

    SerialBridgeClient();
    // An open socket gets the end and close frames before it is closed.
    ~SerialBridgeClient();
    SerialBridgeClient(const SerialBridgeClient&) = delete;
    SerialBridgeClient& operator=(const SerialBridgeClient&) = delete;

    // Each non-null text replaces the kept one, and the port is kept; an empty
    // host means a direct connection. The proxy account is sent only when user
    // and password are both non-empty.
    void SetProxy(const char* host, uint16_t port, const char* user, const char* password);
    // Closes an open socket (no frames), connects to the proxy or the target
    // (the first address the name resolves to), opens the tunnel, sends the
    // open frame and registers the socket. 0, or -1 (after a refused tunnel
    // the socket stays open until the next Connect or the destruction).
    int Connect(const char* host, uint16_t port);

    // Each send is one whole frame: 0, or -1 without a socket or when the send
    // failed, which closes the socket.
    int SendSetup(int first, int baudRate, int dataBits, int parity, int stopBits);
    int SendData(const uint8_t* command);  // a count byte and that many bytes
    int SendRelease();
    int SendEnd();
    int SendClose();  // the end frame, then the close frame
    // Leaves the registry and closes the socket.
    void Close();
    bool IsOpen() const;

    // Reads one frame into buffer within timeoutMs: its size (header and
    // payload), or -1 without a socket, at the time-out, when the peer closed
    // or when the frame does not fit.
    int ReadFrame(char* buffer, int size, unsigned long timeoutMs);

    // The process-wide keep-alive registry (tests shorten its period).
    using Registry = PeriodicRegistry<SerialBridgeClient>;
    static Registry& KeepAliveRegistry();

private:
    int SendFrame(const std::string& frame);
    void SendKeepAlive();
    int OpenTunnel(const char* host, uint16_t port);

    mutable std::mutex sendMutex_;  // the socket and its writes: frames never interleave
    int socket_ = -1;
    std::string proxyHost_;
    uint16_t proxyPort_ = 0;
    std::string proxyUser_;
    std::string proxyPassword_;
};

}  // namespace ptz::bridge
