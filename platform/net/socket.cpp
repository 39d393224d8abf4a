/*
 * Turns a host name into addresses, connects a socket to one of them and moves bytes over it.
 * Names are looked up on detached threads that hand their answer over in a shared, locked record,
 * so a caller may leave early. ConnectAny shares its time out among the addresses and gives each
 * part to Connect. The connecting, sending and reading calls register their descriptor with the
 * calling thread's request, and Socket::Close takes it off again. Deadlines run on the steady
 * clock, so a change of the system time does not move them.
 */
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/net/cancel.h"

namespace platform::net {

namespace {

int LookUp(const char* host, const char* service, const addrinfo& hints, std::vector<Address>& out) {
    addrinfo* list = nullptr;
    int rc = getaddrinfo(host, service, &hints, &list);
    if (rc != 0) return rc;
    for (const addrinfo* a = list; a != nullptr && out.size() < kMaxAddresses; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address address;
        std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        address.family = a->ai_family;
        address.type = a->ai_socktype;
        address.protocol = a->ai_protocol;
        out.push_back(address);
    }
    freeaddrinfo(list);
    // A successful look-up with no usable entry becomes an error, so 0 means at least one address
    // and callers may take front() unchecked.
    return out.empty() ? EAI_FAIL : 0;
}

// The in6_addr is only scratch room, large enough for either family. Text that inet_pton refuses
// counts as a name and goes through a look-up thread.
bool IsNumericHost(const char* host) {
    in6_addr any{};
    return inet_pton(AF_INET, host, &any) == 1 || inet_pton(AF_INET6, host, &any) == 1;
}

// A look-up the caller may stop waiting for: the thread finishes it alone.
struct PendingLookUp {
    std::string asked;  // name, service and hints
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int rc = EAI_AGAIN;
    std::vector<Address> found;
};

// The look-ups whose threads still run: a caller asking the same again (a try
// after one given up) waits for that one, so a name server that never answers
// holds one thread per question, not one per try. Never freed: a thread may
// outlive the program's statics.
struct RunningLookUps {
    // Guards the list only. No code holds it together with a look-up's own mutex, so the two
    // cannot deadlock.
    std::mutex mutex;
    std::vector<std::shared_ptr<PendingLookUp>> running;
};

RunningLookUps& Running() {
    static auto* running = new RunningLookUps;
    return *running;
}

// Joins a running look-up with the same key or starts a new one. The line breaks keep the key's
// fields apart: host "camera" with port 80, any family and stream over TCP gives "camera", "80"
// and "0 1 6". Throws std::system_error when no thread can be started.
std::shared_ptr<PendingLookUp> StartLookUp(const char* host, const char* service, const addrinfo& hints) {
    const std::string asked = std::string(host) + '\n' + service + '\n' + std::to_string(hints.ai_family) +
                              ' ' + std::to_string(hints.ai_socktype) + ' ' +
                              std::to_string(hints.ai_protocol);
    RunningLookUps& all = Running();
    std::lock_guard<std::mutex> lock(all.mutex);
    for (const auto& pending : all.running)
        if (pending->asked == asked) return pending;
    auto pending = std::make_shared<PendingLookUp>();
    pending->asked = asked;
    // Listed before its thread starts, which takes it off the list when done (once this lock is free).
    all.running.push_back(pending);
    // Host and service are copied because the caller may have given up, and its pointers be gone,
    // while the thread still runs. The captured shared_ptr keeps the record alive just as long.
    const auto lookUp = [pending, name = std::string(host), port = std::string(service), hints] {
        std::vector<Address> found;
        const int rc = LookUp(name.c_str(), port.c_str(), hints, found);
        {
            RunningLookUps& registry = Running();
            std::lock_guard<std::mutex> listed(registry.mutex);
            // Off the list before the answer is published: a later caller starts a fresh look-up,
            // while those who joined hold the record and still get this answer.
            registry.running.erase(std::find(registry.running.begin(), registry.running.end(), pending));
        }
        std::lock_guard<std::mutex> answered(pending->mutex);
        pending->rc = rc;
        pending->found = std::move(found);
        pending->done = true;
        pending->ended.notify_all();
    };
    try {
        std::thread(lookUp).detach();
    } catch (const std::system_error&) {
        // The list lock has been held since the push, so the last entry is still this one. Left
        // there, it would make later callers wait on a look-up that never runs.
        all.running.pop_back();
        throw;
    }
    return pending;
}

int LookUpWithin(const char* host, const char* service, const addrinfo& hints, std::vector<Address>& out) {
    if (IsNumericHost(host)) return LookUp(host, service, hints, out);
    if (CancelRequested()) return EAI_CANCELED;
    std::shared_ptr<PendingLookUp> pending;
    try {
        pending = StartLookUp(host, service, hints);
    } catch (const std::system_error&) {
        return EAI_AGAIN;  // no thread to spare: as busy as a resolver that does not answer
    }
    using Clock = std::chrono::steady_clock;
    // Each caller counts its own time from here, even when it joins a look-up that began earlier.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kResolveTimeoutMs);
    // A given-up request has no socket to shut here, so it is looked for between short waits.
    constexpr std::chrono::milliseconds kCancelLook{50};
    std::unique_lock<std::mutex> lock(pending->mutex);
    // done is tested first, so an answer that is already there wins over a cancellation or a
    // passed deadline. The loop also absorbs spurious wake-ups.
    while (!pending->done) {
        if (CancelRequested()) return EAI_CANCELED;
        const auto now = Clock::now();
        if (now >= deadline) return EAI_AGAIN;
        // The wait ends at the nearer of the two: with 20 ms left it lasts 20 ms, not 50. The
        // mutex is released meanwhile, so the look-up thread can publish.
        pending->ended.wait_until(lock, std::min(deadline, now + kCancelLook));
    }
    if (pending->rc == 0) out = pending->found;  // others may wait for the same
    return pending->rc;
}

}  // namespace

int ResolveAll(const char* host, uint16_t port, std::vector<Address>& out, int type, int protocol) {
    // Emptied before anything can fail, so a caller never finds addresses of an earlier call after
    // an error.
    out.clear();
    if (host == nullptr) return EAI_NONAME;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    hints.ai_protocol = protocol;
    // Room enough for the longest port, "65535", and its terminator.
    char service[8];
    std::snprintf(service, sizeof service, "%u", static_cast<unsigned>(port));
    return LookUpWithin(host, service, hints, out);
}

std::string FirstIpv4Text(const char* host) {
    if (host == nullptr) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    std::vector<Address> found;
    // The "0" only fills the service argument, as the port is not used. The AF_INET hint is what
    // makes the cast to sockaddr_in below valid.
    if (LookUpWithin(host, "0", hints, found) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(&found.front().storage);
    return inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr ? text : std::string();
}

int Resolve(const char* host, uint16_t port, Address& out, int type, int protocol) {
    std::vector<Address> all;
    int rc = ResolveAll(host, port, all, type, protocol);
    // On failure out keeps what it held.
    if (rc == 0) out = all.front();
    return rc;
}

std::string NumericText(const Address& address) {
    // INET6_ADDRSTRLEN already counts the terminator; the brackets, the colon and a five-digit
    // port need 8 of the 16 extra bytes.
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
    // Without this test a self-move would close the socket's own descriptor. Release leaves other
    // at -1, so its destructor closes nothing.
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

bool Socket::Open(const Address& address) {
    return Open(address.family, address.type, address.protocol);
}

bool Socket::Open(int family, int type, int protocol) {
    Close();
    // Setting close-on-exec at creation leaves no moment in which another thread's fork and exec
    // could inherit the descriptor.
    fd_ = ::socket(family, type | SOCK_CLOEXEC, protocol);
    return fd_ >= 0;
}

void Socket::Close() {
    if (fd_ >= 0) {
        // Must come before the close: once the number is free another thread may get it, and
        // forgetting it then would drop that thread's watch.
        ForgetSocket(fd_);
        ::close(fd_);
        fd_ = -1;
    }
}

int Socket::Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

bool SetFlag(int fd, int level, int option, int value) {
    return setsockopt(fd, level, option, &value, sizeof value) == 0;
}

bool SetZeroLinger(int fd) {
    linger option{};
    option.l_onoff = 1;
    option.l_linger = 0;
    return setsockopt(fd, SOL_SOCKET, SO_LINGER, &option, sizeof option) == 0;
}

bool SetNoDelay(int fd) {
    return SetFlag(fd, IPPROTO_TCP, TCP_NODELAY, 1);
}

bool SetTimeouts(int fd, uint32_t receiveMs, uint32_t sendMs) {
    auto toTimeval = [](uint32_t ms) {
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(ms / 1000);
        // The remainder goes to microseconds: 2500 ms becomes 2 s and 500000 µs.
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

// The outcome of a connect that finished in the background: 0 when it succeeded. Reading SO_ERROR
// also clears it, so it can be asked only once.
int PendingError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno ? errno : EIO;
    return error;
}

int ConnectWatched(int fd, const Address& address, uint32_t timeoutMs) {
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

    // Non-blocking, connect returns at once with EINPROGRESS and the wait moves to poll, which can
    // be given a limit.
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
                // Worked out anew after each interrupted poll, so signals do not lengthen the
                // wait. Rounded up, as 0.4 ms cut to 0 would count as timed out too early.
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
    // Callers expect a blocking socket even after a failure. An error in restoring it is reported
    // only when the connect had none of its own.
    if (!SetBlocking(fd, true) && result == 0) result = errno ? errno : EIO;
    return result;
}

}  // namespace

int Connect(int fd, const Address& address, uint32_t timeoutMs) {
    if (CancelRequested()) return ECANCELED;
    // A request given up meanwhile shuts the socket, which ends the wait.
    WatchSocket(fd);
    const int result = ConnectWatched(fd, address, timeoutMs);
    // Asked again because a shut socket may end the wait with some other result; the caller must
    // see ECANCELED, which stops ConnectAny from trying further addresses.
    return CancelRequested() ? ECANCELED : result;
}

int ConnectAny(const std::vector<Address>& addresses, uint32_t timeoutMs, Socket& out, Address& used) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The answer for an empty list.
    int result = EADDRNOTAVAIL;
    for (size_t i = 0; i < addresses.size(); ++i) {
        uint32_t budget = 0;  // without limit
        if (timeoutMs != 0) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return ETIMEDOUT;
            const bool last = i + 1 == addresses.size();
            // With 8000 ms and three silent addresses the shares are about 4000, 2000 and 2000 ms.
            // The added 1 turns a last single millisecond into 1 rather than 0, which Connect
            // would take as no limit.
            budget = static_cast<uint32_t>(last ? left : (left + 1) / 2);
        }
        // A fresh socket for each address; a failed one is closed at the end of its turn.
        Socket socket;
        if (!socket.Open(addresses[i])) {
            result = errno ? errno : EIO;
            continue;
        }
        result = Connect(socket.Fd(), addresses[i], budget);
        if (result == ECANCELED) return result;
        if (result == 0) {
            out = std::move(socket);
            used = addresses[i];
            return 0;
        }
    }
    return result;
}

int SendAll(int fd, const void* data, size_t length) {
    // A kept connection made before this request is given up with it too.
    WatchSocket(fd);
    auto* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        // send may take only part of the data, so the loop goes on from the first unsent byte.
        // After an error the caller is not told how much went out.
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
    WatchSocket(fd);
    for (;;) {
        ssize_t n = ::recv(fd, data, length, 0);
        if (n >= 0 || errno != EINTR) return n;
    }
}

int WaitReadable(int fd, uint32_t timeoutMs) {
    // A socket shut by a cancelled request reads as ended, which wakes the wait.
    WatchSocket(fd);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Kept from going below 0, since poll takes a negative time as endless. Here a timeoutMs
        // of 0 is a single look, unlike in Connect.
        const int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (n >= 0) return n > 0 ? 1 : 0;
        if (errno != EINTR) return -1;
    }
}

uint32_t ReceiveTimeoutMs(int fd) {
    timeval tv{};
    socklen_t length = sizeof tv;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, &length) != 0) return 0;
    // The reverse of SetTimeouts: 2 s and 500000 µs give 2500. A failed query also gives 0, the
    // same as no limit.
    return static_cast<uint32_t>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
}

}  // namespace platform::net
