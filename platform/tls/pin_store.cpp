/*
 * Looks up and changes certificate pins in a text file that several processes may share. Look-ups
 * hold a shared lock, while changes hold an exclusive one from reading the old contents until the
 * new file is in place, so no update is lost between processes. Hosts and digests are compared in
 * lower case. Each public operation clears error_ first and leaves the reason there when it fails.
 */
#include "platform/tls/pin_store.h"

#include "platform/tls/peer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

namespace platform::tls {
namespace {

// Reads errno, so it has to run before another call can overwrite it.
std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// "/a/b/pins" gives "/a/b", "/pins" gives "/" and a bare "pins" gives ".".
std::string Parent(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Folders made here are private; existing ones are left as their owner set them.
bool MakeFolders(const std::string& dir, std::string& error) {
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        // stat succeeded and set no error, so the reason for the message is supplied by hand.
        errno = ENOTDIR;
        error = SystemError("cannot use the folder", dir);
        return false;
    }
    std::string parent = Parent(dir);
    // "/" and "." are their own parents, which ends the recursion.
    if (parent != dir && !MakeFolders(parent, error)) return false;
    // Another process may create the folder between the stat above and this call; EEXIST then
    // counts as success.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = SystemError("cannot create the folder", dir);
        return false;
    }
    return true;
}

// Held for one look-up or change; flock on a separate file, since the pin
// file itself is replaced by rename.
class FileLock {
public:
    FileLock(const std::string& path, int operation) {
        // The lock file is created on demand and stays behind after use, so that later processes
        // lock the same file.
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (flock(fd_, operation) != 0) {
            // A signal can interrupt the wait for the lock; that is retried, while other errors
            // leave the object without a lock and Held() false.
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock() {
        // Closing the descriptor releases the flock.
        if (fd_ >= 0) close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool ReadAll(const std::string& path, std::string& content, std::string& error) {
    content.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file reads as empty content, so the first pin needs no special case.
        if (errno == ENOENT) return true;
        error = SystemError("cannot read", path);
        return false;
    }
    char chunk[4096];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = SystemError("cannot read", path);
            close(fd);
            return false;
        }
        if (n == 0) break;
        content.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

bool WriteAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that makes no progress counts as a failure, or the loop could spin forever.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A reader never sees a half-written file: the new contents go to a temporary
// file in the same folder, which then takes the old one's place.
bool ReplaceFile(const std::string& path, const std::string& content, std::string& error) {
    // The temporary file sits beside the target because rename replaces a file atomically only
    // within one file system. mkstemp fills in the X characters in place.
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = SystemError("cannot create a file beside", path);
        return false;
    }
    // fsync comes before the rename, so that after a crash the pin file's name does not stand for
    // contents that never reached the disk.
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    if (!ok) error = SystemError("cannot write", temp);
    // close can report a late write error. It is called on failure too, but then the earlier
    // message is kept.
    if (close(fd) != 0 && ok) {
        error = SystemError("cannot write", temp);
        ok = false;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        error = SystemError("cannot replace", path);
        ok = false;
    }
    // On failure the old pin file is still in place; just the temporary one is removed.
    if (!ok) unlink(temp.c_str());
    return ok;
}

// Host, port and digest of a pin line; false for other lines.
bool ParsePinLine(const std::string& line, std::string& host, unsigned long& port, std::string& digest) {
    std::istringstream fields(line);
    // Text after the third field is ignored. A line with fewer fields, or without a number as its
    // second, does not parse.
    return static_cast<bool>(fields >> host >> port >> digest);
}

std::string PinLine(const std::string& host, uint16_t port, const std::string& sha256Hex) {
    return LowerHost(host) + " " + std::to_string(port) + " " + LowerHost(sha256Hex) + "\n";
}

}  // namespace

PinStore::PinStore(std::string path) : path_(std::move(path)) {}

// The caller must hold the lock. The first line for host and port decides the result; content,
// when asked for, receives the whole text so that the caller can extend exactly what was searched.
PinStore::Result PinStore::Find(const std::string& host, uint16_t port, const std::string& sha256Hex,
                                std::string* content) {
    std::string text;
    if (!ReadAll(path_, text, error_)) return Result::kFailed;
    std::string name = LowerHost(host);
    std::string digest = LowerHost(sha256Hex);
    std::istringstream lines(text);
    std::string line;
    Result result = Result::kUnknown;
    while (std::getline(lines, line)) {
        std::string lineHost, lineDigest;
        unsigned long linePort = 0;
        if (!ParsePinLine(line, lineHost, linePort, lineDigest)) continue;
        // linePort is wider than a port on purpose: 65979 in the file stays 65979 and does not
        // wrap round to match port 443.
        if (LowerHost(lineHost) != name || linePort != port) continue;
        result = LowerHost(lineDigest) == digest ? Result::kSame : Result::kChanged;
        break;
    }
    if (content) *content = std::move(text);
    return result;
}

PinStore::Result PinStore::Check(const std::string& host, uint16_t port, const std::string& sha256Hex) {
    error_.clear();
    struct stat st {};
    // Without a pin file there is nothing to lock, and its folder may not exist yet to hold a lock
    // file.
    if (stat(path_.c_str(), &st) != 0 && errno == ENOENT) return Result::kUnknown;
    FileLock lock(path_ + ".lock", LOCK_SH);
    if (!lock.Held()) {
        error_ = SystemError("cannot lock", path_ + ".lock");
        return Result::kFailed;
    }
    return Find(host, port, sha256Hex, nullptr);
}

PinStore::Result PinStore::Remember(const std::string& host, uint16_t port, const std::string& sha256Hex) {
    error_.clear();
    // The lock file lives in the same folder as the pins, so the folder has to exist before
    // locking.
    if (!MakeFolders(Parent(path_), error_)) return Result::kFailed;
    FileLock lock(path_ + ".lock", LOCK_EX);
    if (!lock.Held()) {
        error_ = SystemError("cannot lock", path_ + ".lock");
        return Result::kFailed;
    }
    std::string content;
    // Looked up again under the exclusive lock: two processes may both have been told kUnknown by
    // Check, and the second one here then gets kSame or kChanged instead of adding a rival line.
    Result found = Find(host, port, sha256Hex, &content);
    if (found != Result::kUnknown) return found;
    // Without this, a last line that lacks its newline would run together with the new pin.
    if (!content.empty() && content.back() != '\n') content += '\n';
    content += PinLine(host, port, sha256Hex);
    if (!ReplaceFile(path_, content, error_)) return Result::kFailed;
    return Result::kRecorded;
}

bool PinStore::Replace(const std::string& host, uint16_t port, const std::string& sha256Hex) {
    return Rewrite(host, port, sha256Hex);
}

bool PinStore::Forget(const std::string& host, uint16_t port) {
    return Rewrite(host, port, std::string());
}

bool PinStore::Rewrite(const std::string& host, uint16_t port, const std::string& sha256Hex) {
    error_.clear();
    struct stat st {};
    // Forgetting a pin when there is no file is already done, and must not create folders or a
    // lock file.
    if (sha256Hex.empty() && stat(path_.c_str(), &st) != 0 && errno == ENOENT) return true;
    if (!MakeFolders(Parent(path_), error_)) return false;
    FileLock lock(path_ + ".lock", LOCK_EX);
    if (!lock.Held()) {
        error_ = SystemError("cannot lock", path_ + ".lock");
        return false;
    }
    std::string content;
    if (!ReadAll(path_, content, error_)) return false;
    const std::string name = LowerHost(host);
    std::string kept;
    bool changed = false;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        std::string lineHost, lineDigest;
        unsigned long linePort = 0;
        // Every line for host and port goes, duplicates included, whereas Find stops at the first.
        // Lines that do not parse are kept.
        if (ParsePinLine(line, lineHost, linePort, lineDigest) && LowerHost(lineHost) == name &&
            linePort == port) {
            changed = true;
            continue;
        }
        kept += line + "\n";
    }
    if (!sha256Hex.empty()) {
        kept += PinLine(host, port, sha256Hex);
        // A replacement rewrites the file even if the same digest was pinned before.
        changed = true;
    }
    if (!changed) return true;
    return ReplaceFile(path_, kept, error_);
}

}  // namespace platform::tls
