/*
 * Hands the start of a Python fake to a helper interpreter over a Unix socket. LauncherCanStart
 * decides whether a command qualifies; LaunchFake then sends the arguments, environment, working
 * folder and status path in one message, with the two descriptors attached, and reads back a pid.
 * All callers share one Launcher, whose mutex covers a request and its answer together, so answers
 * cannot be mixed up. After a failed exchange it is marked broken and LauncherCanStart refuses
 * from then on.
 */
#include "tests/support/fake_launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tests/support/netns.h"
#include "tests/support/process.h"

extern char** environ;

namespace testsupport {

namespace {

// The launcher of this process: started on first use, ended by the end of
// file on its socket when the process goes.
class Launcher {
public:
    int Start(const std::vector<std::string>& argv, int stdinFd, int logFd, const std::string& statusPath) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A forked child inherits this object with the parent's socket in it. Comparing the pid
        // makes the child spawn its own launcher rather than mix its requests into the parent's. A
        // failed Spawn does not set broken_, so a later call tries again.
        if (owner_ != getpid() && !Spawn()) return -1;
        // Strings end in a zero byte and each list is preceded by its count: {"python3", "a.py"}
        // begins "2\0python3\0a.py\0". The status path comes last and needs no terminator, as the
        // message's end closes it.
        std::string message = std::to_string(argv.size());
        message += '\0';
        for (const std::string& arg : argv)
            message += arg + '\0';
        size_t count = 0;
        for (char** e = environ; *e != nullptr; ++e)
            ++count;
        message += std::to_string(count) + '\0';
        for (char** e = environ; *e != nullptr; ++e)
            message += std::string(*e) + '\0';
        char folder[PATH_MAX];
        message += std::string(getcwd(folder, sizeof folder) != nullptr ? folder : "/") + '\0';
        message += statusPath;
        if (!Send(message, stdinFd, logFd)) return Fail();
        char answer[256];
        const ssize_t n = recv(socket_, answer, sizeof answer - 1, 0);
        if (n <= 0) return Fail();
        answer[n] = '\0';
        const int pid = std::atoi(answer);
        return pid > 0 ? pid : -1;
    }

private:
    bool Spawn() {
        int pair[2];
        // SOCK_SEQPACKET keeps message boundaries, so one send is one request and one recv one
        // answer. SOCK_CLOEXEC keeps our end out of other programs started from here; a copy held
        // there would delay the end of file that stops the launcher.
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicate does not inherit close-on-exec, so the script finds its end of the socket
        // as descriptor 3.
        posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const std::string python = Python();
        const std::string script = SourcePath("tests/support/fake_launcher.py");
        std::vector<char*> args = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                                   nullptr};
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, python.c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // With our copy of the launcher's end closed, recv in Start returns instead of blocking if
        // the launcher dies.
        close(pair[1]);
        if (rc != 0) {
            close(pair[0]);
            return false;
        }
        socket_ = pair[0];
        owner_ = getpid();
        return true;
    }
    bool Send(const std::string& message, int stdinFd, int logFd) {
        iovec part{const_cast<char*>(message.data()), message.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr* fds = CMSG_FIRSTHDR(&header);
        fds->cmsg_level = SOL_SOCKET;
        // SCM_RIGHTS gives the receiver its own duplicates, so the caller still owns stdinFd and
        // logFd and has to close them.
        fds->cmsg_type = SCM_RIGHTS;
        fds->cmsg_len = CMSG_LEN(2 * sizeof(int));
        const int passed[2] = {stdinFd, logFd};
        std::memcpy(CMSG_DATA(fds), passed, sizeof passed);
        // MSG_NOSIGNAL turns a launcher that is gone into an error return; a SIGPIPE would end the
        // test program.
        return sendmsg(socket_, &header, MSG_NOSIGNAL) == static_cast<ssize_t>(message.size());
    }
    // A launcher that no longer answers is given up: the fakes start the usual way.
    int Fail() {
        close(socket_);
        socket_ = -1;
        owner_ = -1;
        broken_ = true;
        return -1;
    }

public:
    bool Broken() const { return broken_; }

private:
    std::mutex mutex_;
    int socket_ = -1;
    pid_t owner_ = -1;
    bool broken_ = false;
};

Launcher& TheLauncher() {
    static Launcher* launcher = new Launcher;  // lives until the process ends, as its socket must
    return *launcher;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool LauncherCanStart(const std::vector<std::string>& argv) {
    if (argv.size() < 2 || argv[0] != Python() || InsideTestNamespace() || TheLauncher().Broken())
        return false;
    if (std::getenv("CORVEXA_TEST_COLD_FAKES") != nullptr) return false;
    const std::string& script = argv[1];
    // GStreamer's bindings start threads on import: that peer keeps its own interpreter.
    return script.find("/tests/fakes/") != std::string::npos && EndsWith(script, ".py") &&
           !EndsWith(script, "/rtsp_server.py");
}

int LaunchFake(const std::vector<std::string>& argv, int stdinFd, int logFd, const std::string& statusPath) {
    return TheLauncher().Start(argv, stdinFd, logFd, statusPath);
}

}  // namespace testsupport
