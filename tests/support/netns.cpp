/*
 * Builds a client and a device network namespace by running the ip program, joins them with veth
 * pairs, and lets a thread step into the client one. The constructor creates both namespaces and
 * the destructor deletes those that were made. Failures do not throw: they leave a message in
 * error_, which turns Ok() false for the rest of the lab's life, and from then on AddLink,
 * SilentAddress and ClientScope refuse to work. RunProgram runs the ip commands and hands back the
 * output that goes into those messages.
 */
#include "tests/support/netns.h"

#include "tests/support/wait_until.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace testsupport {

namespace {

const char kPrefix[] = "cvxt-";

// 0 stands for a path that could not be looked at, so a caller must read it as unknown, not as a
// namespace.
ino_t NamespaceInode(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 ? info.st_ino : 0;
}

// Taken before any test moves a thread elsewhere.
const ino_t startNamespace = NamespaceInode("/proc/self/ns/net");

std::string IpProgram() {
    for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (access(path, X_OK) == 0) return path;
    }
    return std::string();
}

// Namespaces of ours whose process is gone (a test that crashed).
void RemoveStaleNamespaces(const std::string& ip) {
    DIR* dir = opendir("/run/netns");
    // With no such directory no named namespace exists yet, so there is nothing to clean up.
    if (!dir) return;
    // Names are gathered first and deleted after closedir, so the directory does not change while
    // it is being read.
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.rfind(kPrefix, 0) != 0) continue;
        // "cvxt-4711-0-c" gives 4711: sizeof counts the closing zero, hence the - 1, and strtol
        // stops at the next dash.
        long pid = std::strtol(name.c_str() + sizeof kPrefix - 1, nullptr, 10);
        // Signal 0 only asks whether the process exists. Just ESRCH proves it gone; EPERM means it
        // lives under another user. A name without a number gives 0, which kill would take as the
        // caller's own process group.
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : stale)
        RunProgram({ip, "netns", "del", name});
}

}  // namespace

// Standard output and error share one pipe, which is read to its end before the wait, so a program
// that prints more than the pipe holds cannot block for good.
int RunProgram(const std::vector<std::string>& argv, std::string* output) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, the read below never sees the end of the output.
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    if (output) *output = text;
    // Nothing was started, so there is no child to wait for; the read loop ended at once for want
    // of a writer.
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by a signal gives -1 too, the same as one that could not start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The constructor takes this text as its error_, so an empty string is what lets it go on.
std::string NetnsUnavailableReason() {
    if (geteuid() != 0) return "network namespaces need root (CI runs these tests as root)";
    if (IpProgram().empty()) return "the ip program (iproute2) is not installed";
    if (access("/proc/self/ns/net", R_OK) != 0) return "this kernel has no network namespaces";
    return std::string();
}

NetnsLab::NetnsLab() {
    error_ = NetnsUnavailableReason();
    if (!error_.empty()) return;
    std::string ip = IpProgram();
    RemoveStaleNamespaces(ip);
    // Tells apart several labs in one process: process 4711 makes cvxt-4711-0-c and -d, then
    // cvxt-4711-1-c and -d.
    static std::atomic<int> sequence{0};
    std::string base = kPrefix + std::to_string(getpid()) + "-" + std::to_string(sequence++);
    std::string output;
    for (std::string* ns : {&client_, &device_}) {
        // The member gets its name only after the add succeeded, so the destructor deletes just
        // what exists.
        std::string name = base + (ns == &client_ ? "-c" : "-d");
        if (RunProgram({ip, "netns", "add", name}, &output) != 0) {
            error_ = "ip netns add " + name + " failed: " + output;
            return;
        }
        *ns = name;
        Ip(name, {"link", "set", "lo", "up"});
    }
}

NetnsLab::~NetnsLab() {
    std::string ip = IpProgram();
    for (const std::string& ns : {client_, device_}) {
        if (!ns.empty()) RunProgram({ip, "netns", "del", ns});
    }
}

// On failure error_ gets the whole command with its output. A later success does not clear it, so
// one failed call leaves the lab not Ok.
bool NetnsLab::Ip(const std::string& ns, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {IpProgram(), "-n", ns};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    if (RunProgram(argv, &output) == 0) return true;
    std::string command;
    for (const auto& a : argv)
        command += a + " ";
    error_ = command + "failed: " + output;
    return false;
}

bool NetnsLab::IpInClient(const std::vector<std::string>& args) {
    return Ip(client_, args);
}
bool NetnsLab::IpInDevice(const std::vector<std::string>& args) {
    return Ip(device_, args);
}

bool NetnsLab::AddLink(const std::string& clientIf, const std::vector<std::string>& clientAddresses,
                       const std::string& deviceIf, const std::string& deviceAddress, bool clientUp) {
    if (!Ok()) return false;
    // Made inside the client namespace with its peer moved straight into the
    // device namespace: the names never appear in the machine's own namespace.
    if (!Ip(client_, {"link", "add", clientIf, "type", "veth", "peer", "name", deviceIf, "netns", device_})) {
        return false;
    }
    for (const std::string& address : clientAddresses) {
        if (!Ip(client_, {"addr", "add", address, "dev", clientIf})) return false;
    }
    // An empty address leaves the device end bare, as SilentAddress wants it.
    if (!deviceAddress.empty() && !Ip(device_, {"addr", "add", deviceAddress, "dev", deviceIf})) return false;
    if (!Ip(device_, {"link", "set", deviceIf, "up"})) return false;
    if (clientUp && !Ip(client_, {"link", "set", clientIf, "up"})) return false;
    // A client end left down gets no carrier, so waiting for one would only run into the time
    // limit.
    return !clientUp || WaitForCarrier(client_, clientIf);
}

// Works once per lab: the link names are fixed, so a second call fails at adding the link and
// returns empty.
std::string NetnsLab::SilentAddress() {
    if (!Ok()) return {};
    // The peer's hardware address belongs to nobody: the device end drops
    // every frame sent to it, and no ARP failure ends the wait early.
    if (!AddLink("silent0", {"10.213.0.1/24"}, "silent1", "") ||
        !Ip(client_, {"neigh", "add", "10.213.0.2", "lladdr", "02:00:00:00:d0:0d", "dev", "silent0", "nud",
                      "permanent"}))
        return {};
    return "10.213.0.2";
}

bool NetnsLab::WaitForCarrier(const std::string& ns, const std::string& link) {
    // A veth reports its carrier a moment after both ends went up (later on a busy machine).
    const bool up = WaitUntil([&] {
        // Calls RunProgram rather than Ip, so a poll that fails does not mark the lab as broken
        // while there is still time.
        std::string output;
        RunProgram({IpProgram(), "-n", ns, "-o", "link", "show", "dev", link}, &output);
        return output.find("LOWER_UP") != std::string::npos;
    });
    if (!up) error_ = link + " in " + ns + " did not come up";
    return up;
}

NetnsLab::ClientScope::ClientScope(const NetnsLab& lab) {
    if (!lab.Ok()) return;
    // A namespace belongs to a thread, and /proc/self would show the main thread's. This
    // descriptor is the way back for the destructor.
    original_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    int target = open(("/run/netns/" + lab.ClientNs()).c_str(), O_RDONLY | O_CLOEXEC);
    if (original_ >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0) entered_ = true;
    // Once the thread has joined, the namespace no longer needs this descriptor.
    if (target >= 0) close(target);
}

NetnsLab::ClientScope::~ClientScope() {
    if (entered_ && setns(original_, CLONE_NEWNET) != 0) std::abort();  // never go on in the wrong namespace
    if (original_ >= 0) close(original_);
}

// When the current namespace cannot be read the answer is false, so a guard built on this refuses.
bool InsideTestNamespace() {
    ino_t now = NamespaceInode("/proc/thread-self/ns/net");
    return now != 0 && now != startNamespace;
}

}  // namespace testsupport
