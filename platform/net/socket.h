#pragma once
// POSIX sockets with millisecond time-outs, for the clients that open one TCP
// connection per exchange. Every call restarts after EINTR; errors come back
// as errno values (never 0) so callers can pass them on.

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::net {

// One resolved address with what is needed to open a socket for it.
struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_UNSPEC;
    int type = SOCK_STREAM;
    int protocol = 0;

    const sockaddr* Raw() const { return reinterpret_cast<const sockaddr*>(&storage); }
    bool IsIpv6() const { return family == AF_INET6; }
};

// getaddrinfo over any family with the port as decimal text: every result in
// the order the system prefers (at most kMaxAddresses). type/protocol select
// stream+TCP or datagram+UDP. 0 or an EAI_* code.
//
// A name is looked up on a thread of its own, which its caller stops waiting
// for after kResolveTimeoutMs (EAI_AGAIN, as a name server that never answers
// ends anyway, only later) or as soon as its request is given up (cancel.h,
// EAI_CANCELED): a silent name server holds no caller for the resolver's own
// tries. A caller asking what a look-up still running asks (a try after one
// given up) waits for that one: one thread per name at a time. Numeric
// addresses are read at once.
constexpr size_t kMaxAddresses = 16;
constexpr uint32_t kResolveTimeoutMs = 5000;
int ResolveAll(const char* host, uint16_t port, std::vector<Address>& out, int type = SOCK_STREAM,
               int protocol = IPPROTO_TCP);
// The first IPv4 address of host as dotted text, looked up as above; empty when there is none.
std::string FirstIpv4Text(const char* host);
// The first of those only, for a name that is only shown or sent (a CONNECT
// target), never connected to: a connection tries them all (ConnectAny).
int Resolve(const char* host, uint16_t port, Address& out, int type = SOCK_STREAM,
            int protocol = IPPROTO_TCP);

// Numeric text with the port: "1.2.3.4:80" or "[::1]:80"; empty when the family is unknown.
std::string NumericText(const Address& address);

// Owns one descriptor; closing it discards anything unsent when zero linger was set.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { Close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept : fd_(other.Release()) {}
    Socket& operator=(Socket&& other) noexcept;

    // A close-on-exec socket for the address's family, type and protocol; false with errno set.
    bool Open(const Address& address);
    // The same for a family, a type (SOCK_NONBLOCK may be or-ed in) and a protocol.
    bool Open(int family, int type, int protocol);
    void Close();
    int Release();  // gives up ownership, returns the descriptor
    int Fd() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Closing the socket then resets the connection instead of lingering in TIME_WAIT.
bool SetZeroLinger(int fd);
// Small writes go out at once instead of waiting for the peer's acknowledgement
// of the one before; with a zero linger, a held write would die in the reset.
bool SetNoDelay(int fd);
// Sets an integer socket option; false when the system refuses it.
bool SetFlag(int fd, int level, int option, int value);
// SO_RCVTIMEO / SO_SNDTIMEO in milliseconds; 0 means wait without limit.
bool SetTimeouts(int fd, uint32_t receiveMs, uint32_t sendMs);
bool SetBlocking(int fd, bool blocking);

// Connects within timeoutMs (0: blocking connect without limit). The socket is
// blocking again afterwards. 0 on success, else an errno value (ETIMEDOUT when
// the time ran out).
int Connect(int fd, const Address& address, uint32_t timeoutMs);

// Opens a socket and connects it to the first of the addresses that accepts,
// in order, all within timeoutMs, as curl does: an address before the last
// may take half the time left, so one that never answers leaves time for the
// next, and a refusal moves on at once. 0 ms waits without limit for each.
// 0 with the connected (blocking) socket in out and its address in used,
// else the errno value of the last attempt (ETIMEDOUT when the time ran out).
int ConnectAny(const std::vector<Address>& addresses, uint32_t timeoutMs, Socket& out, Address& used);

// Writes every byte (no SIGPIPE). 0 when all went out, else an errno value.
int SendAll(int fd, const void* data, size_t length);
// One recv: bytes read, 0 when the peer closed, -1 with errno set (EAGAIN after SO_RCVTIMEO).
ssize_t Receive(int fd, void* data, size_t length);
// Waits up to timeoutMs for fd to have bytes to read, its peer's close or an
// error: 1 then, 0 when the time ran out, -1 with errno set.
int WaitReadable(int fd, uint32_t timeoutMs);
// The socket's SO_RCVTIMEO in milliseconds; 0 when none is set.
uint32_t ReceiveTimeoutMs(int fd);

}  // namespace platform::net
