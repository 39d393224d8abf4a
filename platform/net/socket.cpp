#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace platform::net {

int Resolve(const char* host, uint16_t port, Address& out, int type, int protocol) {
    if (host == nullptr) return EAI_NONAME;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    hints.ai_protocol = protocol;
    char service[8];
    std::snprintf(service, sizeof service, "%u", static_cast<unsigned>(port));
    addrinfo* list = nullptr;
    int rc = getaddrinfo(host, service, &hints, &list);
    if (rc != 0) return rc;
    if (list == nullptr || list->ai_addrlen > sizeof out.storage) {
        if (list) freeaddrinfo(list);
        return EAI_FAIL;
    }
    out = Address{};
    std::memcpy(&out.storage, list->ai_addr, list->ai_addrlen);
    out.length = list->ai_addrlen;
    out.family = list->ai_family;
    out.type = list->ai_socktype;
    out.protocol = list->ai_protocol;
    freeaddrinfo(list);
    return 0;
}

std::string NumericText(const Address& address) {
    char text[INET6_ADDRSTRLEN + 16];
    char ip[INET6_ADDRSTRLEN];
    if (address.family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(&address.storage);
        if (!inet_ntop(AF_INET, &in->sin_addr, ip, sizeof ip)) return {};
        std::snprintf(text, sizeof text, "%s:%u", ip, static_cast<unsigned>(ntohs(in->sin_port)));
        return text;
    }
    if (address.family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address.storage);
        if (!inet_ntop(AF_INET6, &in6->sin6_addr, ip, sizeof ip)) return {};
        std::snprintf(text, sizeof text, "[%s]:%u", ip, static_cast<unsigned>(ntohs(in6->sin6_port)));
        return text;
    }
    return {};
}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

bool Socket::Open(const Address& address) {
    Close();
    fd_ = ::socket(address.family, address.type | SOCK_CLOEXEC, address.protocol);
    return fd_ >= 0;
}

void Socket::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int Socket::Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

bool SetZeroLinger(int fd) {
    linger option{};
    option.l_onoff = 1;
    option.l_linger = 0;
    return setsockopt(fd, SOL_SOCKET, SO_LINGER, &option, sizeof option) == 0;
}

bool SetTimeouts(int fd, uint32_t receiveMs, uint32_t sendMs) {
    auto toTimeval = [](uint32_t ms) {
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(ms / 1000);
        tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
        return tv;
    };
    timeval receive = toTimeval(receiveMs);
    timeval send = toTimeval(sendMs);
    return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send) == 0;
}

bool SetBlocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

namespace {

int PendingError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno ? errno : EIO;
    return error;
}

}  // namespace

int Connect(int fd, const Address& address, uint32_t timeoutMs) {
    if (timeoutMs == 0) {
        if (::connect(fd, address.Raw(), address.length) == 0) return 0;
        if (errno != EINTR) return errno;
        // An interrupted blocking connect goes on in the background: wait for it.
        pollfd p{fd, POLLOUT, 0};
        while (::poll(&p, 1, -1) < 0) {
            if (errno != EINTR) return errno;
        }
        return PendingError(fd);
    }

    if (!SetBlocking(fd, false)) return errno ? errno : EIO;
    int result = 0;
    if (::connect(fd, address.Raw(), address.length) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) {
            result = errno;
        } else {
            using Clock = std::chrono::steady_clock;
            const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
            pollfd p{fd, POLLOUT | POLLIN, 0};
            for (;;) {
                auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) {
                    result = ETIMEDOUT;
                    break;
                }
                int n = ::poll(&p, 1, static_cast<int>(left));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    result = errno;
                } else if (n == 0) {
                    result = ETIMEDOUT;
                } else {
                    result = PendingError(fd);
                }
                break;
            }
        }
    }
    if (!SetBlocking(fd, true) && result == 0) result = errno ? errno : EIO;
    return result;
}

int SendAll(int fd, const void* data, size_t length) {
    auto* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        ssize_t n = ::send(fd, p, length, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno ? errno : EIO;
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return 0;
}

ssize_t Receive(int fd, void* data, size_t length) {
    for (;;) {
        ssize_t n = ::recv(fd, data, length, 0);
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace platform::net
