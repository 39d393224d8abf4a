/*
 * Runs a test body in a forked child whose /etc/hosts, and in one case name server, differ from
 * the machine's. The child first enters its own mount namespace, then binds temporary files over
 * the system's, and only then calls the body; its exit code carries the result back. The parent's
 * files and network stay as they were, and changes the body makes in memory are lost with the
 * child.
 */
#include "tests/support/hosts_file.h"

#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

// Marks a failed preparation in the exit code, so a body must not return 255 itself: it would be
// reported as -1.
constexpr int kNoNamespace = 255;

// In the child: text bound over target, in the child's own mount namespace.
bool BindPrivateFile(const std::string& text, const char* target) {
    char path[] = "/tmp/corvexa-etc-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return false;
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    bool ok = written && mount(path, target, nullptr, MS_BIND, nullptr) == 0;
    unlink(path);  // the bind mount keeps the file alive
    return ok;
}

// The new namespace starts with the parent's propagation settings. Making every mount private
// keeps the later binds from spreading back to the rest of the system.
bool UsePrivateMounts(int more) {
    return unshare(CLONE_NEWNS | more) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// In the child's own network namespace: loopback up and a name server on it
// that reads nothing (its socket stays open until the child ends).
bool UseSilentNameServer() {
    int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    // The current flags are read first so that IFF_UP is added to them rather than replacing them.
    bool up = control >= 0 && ioctl(control, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(control, SIOCSIFFLAGS, &request) == 0;
    if (control >= 0) close(control);
    int server = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The bound socket matters: queries to a closed port would be refused at once, whereas here
    // they go unanswered and the resolver waits out its timeout.
    return up && server >= 0 && bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           BindPrivateFile("nameserver 127.0.0.1\noptions timeout:30 attempts:5\n", "/etc/resolv.conf");
}

int RunInChild(const std::function<bool()>& prepare, const std::function<int()>& body) {
    // Output still buffered at the fork would exist in both processes and be printed twice. The
    // child flushes again after the body because _exit does not.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        int result = prepare() ? body() : kNoNamespace;
        std::fflush(nullptr);
        _exit(result & 0xFF);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child ended by a signal, such as a crash in the body, has no exit code and also gives -1.
    if (!WIFEXITED(status)) return -1;
    int code = WEXITSTATUS(status);
    return code == kNoNamespace ? -1 : code;
}

}  // namespace

int RunWithHostsFile(const std::string& hostsText, const std::function<int()>& body) {
    // The order matters: if the private mounts fail, && stops before anything is bound over the
    // machine's real /etc/hosts.
    return RunInChild([&] { return UsePrivateMounts(0) && BindPrivateFile(hostsText, "/etc/hosts"); }, body);
}

int RunWithSilentNameServer(const std::string& hostsText, const std::function<int()>& body) {
    return RunInChild(
        [&] {
            // CLONE_NEWNET adds an empty network namespace, where port 53 on loopback is free and
            // no real name server can be reached.
            return UsePrivateMounts(CLONE_NEWNET) && BindPrivateFile(hostsText, "/etc/hosts") &&
                   UseSilentNameServer();
        },
        body);
}

}  // namespace testsupport
