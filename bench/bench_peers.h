#pragma once
// What the benchmarks' own local servers share: a listening loopback socket
// and (tests/support/self_signed.h) a self-signed certificate made for the run.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/support/self_signed.h"

namespace bench {

using testsupport::UseSelfSignedCertificate;

// A socket listening on 127.0.0.1 at a free port (type flags such as
// SOCK_NONBLOCK may be or-ed in); ends the program when that fails.
inline int ListenOnLoopback(uint16_t& port, int typeFlags = 0, int backlog = 16) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | typeFlags, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, backlog) != 0) {
        std::perror("bench server");
        std::exit(1);
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

}  // namespace bench
