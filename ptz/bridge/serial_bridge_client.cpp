/*
 * Keeps one TCP connection to a serial bridge and moves whole frames over it. Connect sets up the
 * socket, an optional proxy tunnel and the open frame, then registers the client for keep-alives.
 * From then on two threads write: the caller through SendFrame and the registry's thread through
 * SendKeepAlive, with sendMutex_ keeping their frames apart. Connecting, closing and reading
 * belong to one thread, which is why ReadFrame may use the descriptor without the lock.
 */
#include "ptz/bridge/serial_bridge_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/net/cancel.h"
#include "platform/net/socket.h"
#include "platform/text/helpers.h"
#include "plugin/protocol/http_proxy_client.h"
#include "ptz/bridge/bridge_frame.h"

namespace ptz::bridge {

namespace {

constexpr char kUserAgent[] = "Vardex PTZ";

const char* NonEmptyOrNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

// Whether the encoder has ended the connection (its end is waiting, or a reset):
// a frame sent now would reach nobody, though the send itself succeeds.
bool BridgePeerEnded(int fd) {
    char byte = 0;
    // Peeking leaves a waiting reply byte in place for ReadFrame, and MSG_DONTWAIT keeps an idle
    // line from blocking the send. EAGAIN therefore means a live, quiet connection, and 0 an
    // orderly end.
    const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace

SerialBridgeClient::Registry& SerialBridgeClient::KeepAliveRegistry() {
    static Registry registry("PtzBridgeAlive", kKeepAlivePeriod, [](std::set<SerialBridgeClient*>& clients) {
        for (SerialBridgeClient* client : clients)
            client->SendKeepAlive();
    });
    return registry;
}

SerialBridgeClient::SerialBridgeClient() {
    // Join and Leave span the object's life, while Add and Remove follow the connection.
    KeepAliveRegistry().Join();
}

// Leave comes last because Close still uses the registry.
SerialBridgeClient::~SerialBridgeClient() {
    if (IsOpen()) SendClose();
    Close();
    KeepAliveRegistry().Leave();
}

void SerialBridgeClient::SetProxy(const char* host, uint16_t port, const char* user, const char* password) {
    if (host != nullptr) proxyHost_ = host;
    if (user != nullptr) proxyUser_ = user;
    if (password != nullptr) proxyPassword_ = password;
    proxyPort_ = port;
}

bool SerialBridgeClient::IsOpen() const {
    std::lock_guard<std::mutex> lock(sendMutex_);
    return socket_ >= 0;
}

int SerialBridgeClient::Connect(const char* host, uint16_t port) {
    if (IsOpen()) Close();
    if (host == nullptr) return -1;
    const bool proxied = !proxyHost_.empty();
    platform::net::Address address;
    // With a proxy only its own name is resolved here; the target's name is passed on to the
    // tunnel as text.
    if (platform::net::Resolve(proxied ? proxyHost_.c_str() : host, proxied ? proxyPort_ : port, address) !=
        0)
        return -1;
    platform::net::Socket s;
    if (!s.Open(address)) return -1;
    platform::net::SetZeroLinger(s.Fd());
    // Release, end and close leave right before the reset: none may be held back.
    platform::net::SetNoDelay(s.Fd());
    if (platform::net::Connect(s.Fd(), address, kConnectTimeoutMs) != 0) return -1;
    platform::net::SetTimeouts(s.Fd(), 0, kSendTimeoutMs);
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        // From here the member owns the descriptor, so later failures leave it to Close. The lock
        // is needed because IsOpen may read the member from another thread.
        socket_ = s.Release();
    }
    // The tunnel must stand before the open frame goes out, or the proxy would receive frame bytes
    // where it expects an HTTP request.
    if (proxied && OpenTunnel(host, port) != 0) return -1;
    if (SendFrame(MakeFrame(kBridgeOpen)) != 0) return -1;
    // Registered last, so that no keep-alive can land inside the CONNECT exchange or ahead of the
    // open frame.
    KeepAliveRegistry().Add(this);
    return 0;
}

int SerialBridgeClient::OpenTunnel(const char* host, uint16_t port) {
    protocol::CHTTPProxyClient tunnel;
    tunnel.SetUserAgent(kUserAgent);
    tunnel.Configure(host, port, proxyHost_.c_str(), proxyPort_, NonEmptyOrNull(proxyUser_),
                     NonEmptyOrNull(proxyPassword_));
    const int fd = socket_;  // only this thread replaces it
    if (tunnel.OpenTunnel(fd) != 0) return -1;
    // The tunnel's wait for the proxy bounded the receive; frames are read with their own wait.
    platform::net::SetTimeouts(fd, 0, kSendTimeoutMs);
    return 0;
}

int SerialBridgeClient::SendFrame(const std::string& frame) {
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        if (socket_ < 0) return -1;
        if (!BridgePeerEnded(socket_) && platform::net::SendAll(socket_, frame.data(), frame.size()) == 0)
            return 0;
    }
    // Outside the lock on purpose: Close takes sendMutex_ itself, and it waits for a running
    // keep-alive pass that may be waiting for the same mutex. Calling it with the lock held would
    // deadlock.
    Close();
    return -1;
}

// A failed send is ignored here; the caller's next SendFrame finds the dead connection and closes
// it. Closing from this thread would make the registry wait for its own pass.
void SerialBridgeClient::SendKeepAlive() {
    static const std::string frame = MakeFrame(kBridgeKeepAlive);
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (socket_ >= 0) platform::net::SendAll(socket_, frame.data(), frame.size());
}

int SerialBridgeClient::SendSetup(int first, int baudRate, int dataBits, int parity, int stopBits) {
    std::string text;
    // The text starts with a space and goes out without a terminating zero: 1, 9600, 8, 0, 1
    // becomes " 1 9600 8 0 1", a payload of 13 bytes in a frame of 25.
    platform::text::FormatStdString(text, " %d %d %d %d %d", first, baudRate, dataBits, parity, stopBits);
    return SendFrame(MakeFrame(kBridgeSerialSetup, text.data(), text.size()));
}

int SerialBridgeClient::SendData(const uint8_t* command) {
    if (command == nullptr) return -1;
    // The count byte itself is not sent: a count of 3 gives a 15-byte frame, and a count of 0 a
    // bare header.
    return SendFrame(MakeFrame(kBridgeSerialData, command + 1, command[0]));
}

int SerialBridgeClient::SendRelease() {
    return SendFrame(MakeFrame(kBridgeRelease));
}

int SerialBridgeClient::SendEnd() {
    return SendFrame(MakeFrame(kBridgeEnd));
}

int SerialBridgeClient::SendClose() {
    const int end = SendEnd();
    const int close = SendFrame(MakeFrame(kBridgeClose));
    // The first failure wins. If the end frame fails, its SendFrame has closed the socket and the
    // close frame returns -1 without sending.
    return end != 0 ? end : close;
}

void SerialBridgeClient::Close() {
    // Out of the registry first: a keep-alive pass in progress ends before the socket goes.
    KeepAliveRegistry().Remove(this);
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (socket_ >= 0) {
        // Must precede ::close, after which the system may give the same descriptor number to
        // another socket.
        platform::net::ForgetSocket(socket_);
        ::close(socket_);
    }
    socket_ = -1;
}

int SerialBridgeClient::ReadFrame(char* buffer, int size, unsigned long timeoutMs) {
    const int fd = socket_;  // only this thread replaces it
    if (fd < 0 || buffer == nullptr || size <= 0) return -1;
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole frame, so a peer that trickles bytes cannot stretch the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int total = 0;
    for (;;) {
        // The buffer is full and the frame still incomplete: a header announcing 8 bytes needs 20,
        // so a 16-byte buffer ends here.
        if (total >= size) return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        // A remainder of zero or less must not reach poll, which takes a negative time-out as
        // waiting without end.
        const int ready = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        const ssize_t n = platform::net::Receive(fd, buffer + total, static_cast<size_t>(size - total));
        if (n <= 0) return -1;
        total += static_cast<int>(n);
        // The length field can be trusted to be there only once 12 bytes have arrived; TCP may
        // deliver the header in pieces.
        if (total >= static_cast<int>(kFrameHeaderSize) &&
            static_cast<uint64_t>(total) >=
                kFrameHeaderSize + PayloadLength(reinterpret_cast<const uint8_t*>(buffer)))
            return total;
    }
}

}  // namespace ptz::bridge
