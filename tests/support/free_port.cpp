#include "tests/support/process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace testsupport {
namespace {

// How many ports below the kernel's ephemeral range the test programs take turns with.
constexpr int kTestPortSpan = 12000;

struct PortSpan {
    int first;
    int last;
};

PortSpan TestPortSpan() {
    int ephemeralFirst = 32768;
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    range >> ephemeralFirst;
    const int last = ephemeralFirst - 1;
    const int first = last - kTestPortSpan + 1;
    return {first < 1024 ? 1024 : first, last};
}

// Binds a new socket to 127.0.0.1:port (0: a port the kernel picks) and gives the port it got, 0 when the
// bind failed. The socket is closed again.
uint16_t BindLoopback(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    close(fd);
    return bound ? ntohs(addr.sin_port) : 0;
}

// The next port of the span from the counter that every test program on this machine shares.
// -1 when the counter cannot be opened.
int NextSharedPort(const PortSpan& span) {
    const std::string path = "/tmp/corvexa-test-tcp-ports-" + std::to_string(getuid());
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    int locked;
    while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        close(fd);
        return -1;
    }
    char text[16] = {};
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    const int last = got > 0 ? std::atoi(text) : 0;
    const int next = last >= span.first && last < span.last ? last + 1 : span.first;
    const int length = std::snprintf(text, sizeof text, "%d", next);
    if (pwrite(fd, text, static_cast<size_t>(length), 0) == length) (void)ftruncate(fd, length);
    flock(fd, LOCK_UN);
    close(fd);
    return next;
}

}  // namespace

// Ports below the ephemeral range, from one counter: a port picked here cannot be taken, between the pick and
// the peer's bind, by a socket that binds port 0 or connects, nor picked by another test program at once.
uint16_t FreeTcpPort() {
    static const PortSpan span = TestPortSpan();
    for (int tries = span.last - span.first + 1; tries > 0; --tries) {
        const int port = NextSharedPort(span);
        if (port < 0) break;
        if (BindLoopback(static_cast<uint16_t>(port)) != 0) return static_cast<uint16_t>(port);
    }
    return BindLoopback(0);
}

}  // namespace testsupport
