#include "tests/support/hosts_file.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace testsupport {

namespace {

constexpr int kNoNamespace = 255;

// In the child: a mount namespace of its own with the text bound over /etc/hosts.
bool UsePrivateHosts(const std::string& hostsText) {
    char path[] = "/tmp/corvexa-hosts-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return false;
    bool written = write(fd, hostsText.data(), hostsText.size()) == static_cast<ssize_t>(hostsText.size());
    close(fd);
    bool ok = written && unshare(CLONE_NEWNS) == 0 &&
              mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
              mount(path, "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
    unlink(path);  // the bind mount keeps the file alive
    return ok;
}

}  // namespace

int RunWithHostsFile(const std::string& hostsText, const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        int result = UsePrivateHosts(hostsText) ? body() : kNoNamespace;
        std::fflush(nullptr);
        _exit(result & 0xFF);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (!WIFEXITED(status)) return -1;
    int code = WEXITSTATUS(status);
    return code == kNoNamespace ? -1 : code;
}

}  // namespace testsupport
