#include "streaming/kestrow/port_counter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace Live5 {
namespace {

// Used when the runtime folder cannot be; also keeps threads of one process
// apart, since flock does not separate users of one open file.
std::mutex g_processLock;
uint32_t g_processNext = PortCounter::kFirstPort;

bool PrivateFolder(const std::string& folder) {
    if (folder.empty() || folder[0] != '/') return false;
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

int OpenPrivateFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        return -1;
    }
    if ((st.st_mode & 077) != 0) fchmod(fd, 0600);
    return fd;
}

bool BindUdp(int family, const char* bindAddress, uint32_t port, platform::net::Socket& socket,
             bool shared = false) {
    if (port == 0 || port > 65535) return false;
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<uint16_t>(port));
        in6->sin6_addr = in6addr_any;
        if (bindAddress && inet_pton(AF_INET6, bindAddress, &in6->sin6_addr) != 1) return false;
        length = sizeof(sockaddr_in6);
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(static_cast<uint16_t>(port));
        in->sin_addr.s_addr = htonl(INADDR_ANY);
        if (bindAddress && inet_pton(AF_INET, bindAddress, &in->sin_addr) != 1) return false;
        length = sizeof(sockaddr_in);
        family = AF_INET;
    }
    platform::net::Socket s(::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!s.Valid()) return false;
    // Every session of one multicast stream binds the group's own port.
    int on = 1;
    if (shared && setsockopt(s.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return false;
    if (::bind(s.Fd(), reinterpret_cast<sockaddr*>(&storage), length) != 0) return false;
    socket = std::move(s);
    return true;
}

// Where the counter is shared when the session has no runtime folder (a
// service, a shell started without a login): a folder of the user's own under
// the temporary folder, made private. Without one, processes that run side by
// side would each count from 8000 and contend for the same first pairs.
std::string FallbackFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    dir += "/corvexa-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);  // an existing one must still pass PrivateFolder
    // A link there may have been planted by anyone: not followed.
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return dir;
}

}  // namespace

PortCounter::PortCounter(const std::string& folder) {
    std::string dir = folder;
    if (dir.empty()) {
        const char* env = std::getenv("XDG_RUNTIME_DIR");
        if (env) dir = env;
        if (!PrivateFolder(dir)) dir = FallbackFolder();
    }
    if (!PrivateFolder(dir)) return;
    lockFd_ = OpenPrivateFile(dir + "/LiveRTSP");
    if (lockFd_ >= 0) counterFd_ = OpenPrivateFile(dir + "/LiveRTSPMem");
    if (counterFd_ < 0) {
        if (lockFd_ >= 0) close(lockFd_);
        lockFd_ = -1;
        return;
    }
    std::lock_guard<std::mutex> guard(g_processLock);
    if (!Lock()) return;
    uint32_t value = 0;
    if (pread(counterFd_, &value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) {
        g_processNext = value;
    } else {
        Store(g_processNext);
    }
    Unlock();
}

PortCounter::~PortCounter() {
    if (counterFd_ >= 0) close(counterFd_);
    if (lockFd_ >= 0) close(lockFd_);
}

bool PortCounter::Lock() {
    if (lockFd_ < 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
    for (;;) {
        if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PortCounter::Unlock() {
    flock(lockFd_, LOCK_UN);
}

uint32_t PortCounter::Load() {
    uint32_t value = 0;
    if (pread(counterFd_, &value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        return g_processNext;
    return value;
}

void PortCounter::Store(uint32_t value) {
    if (pwrite(counterFd_, &value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        g_processNext = value;
}

uint32_t PortCounter::Peek() {
    std::lock_guard<std::mutex> guard(g_processLock);
    if (Shared() && Lock()) {
        uint32_t value = Load();
        Unlock();
        return value;
    }
    return g_processNext;
}

int PortCounter::AllocatePortPair(int family, const char* bindAddress, uint16_t multicastPort,
                                  PortPair& out) {
    std::lock_guard<std::mutex> guard(g_processLock);
    // A lock held too long by another process must not stall a session set-up:
    // the bind test below still keeps pairs apart.
    bool locked = Shared() && Lock();
    uint32_t candidate = (locked ? Load() : g_processNext) & 0xFFFFu;
    int result = -1;
    for (int i = 0; i < kTries; ++i) {
        if (candidate > kLastPort) candidate = kFirstPort;
        uint32_t port = multicastPort != 0 ? multicastPort : candidate;
        const bool shared = multicastPort != 0;
        if (BindUdp(family, bindAddress, port, out.rtp, shared) &&
            BindUdp(family, bindAddress, port + 1, out.rtcp, shared)) {
            out.port = static_cast<uint16_t>(port);
            result = 0;
            break;
        }
        out.rtp.Close();
        out.rtcp.Close();
        candidate += 2;
    }
    if (result == 0 && multicastPort == 0) {
        if (locked) {
            Store(candidate + 2);
        } else {
            g_processNext = candidate + 2;
        }
    }
    if (locked) Unlock();
    return result;
}

}  // namespace Live5
