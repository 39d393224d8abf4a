/*
 * Reads and writes whole files, asks the user for a path and finds the running program's folder.
 * Paths arrive as wide text and are converted at the point of use, to UTF-8 for the system calls
 * and to QString for the window layer. Results are plain numbers, so a caller learns that a step
 * failed but not why.
 */
#include "nvr/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/text/text.h"
#include "platform/ui/prompts.h"
#include "platform/ui/whole_file.h"

namespace nvr {

namespace {

std::string DiskPath(const std::wstring& path) {
    return platform::text::EncodeUtf8(path);
}

// Owns one descriptor and closes it on whichever return path is taken; a negative one, from a
// failed open, is held but not closed. Copying is barred because two owners would close the same
// number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Moves count bytes with step (read or write) until all are moved: false on
// an error or an early end.
template <class Step>
bool MoveAll(Step step, long long count) {
    // A short read only leads to another turn, and a call interrupted by a signal is repeated.
    // Asking 12 bytes of a 10-byte file moves 10, then gets 0 and gives false.
    long long done = 0;
    while (done < count) {
        const ssize_t n = step(done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

}  // namespace

// On failure the buffer may already hold part of the file. A count of 0 still opens the file, so
// it tells whether the file can be opened, and the buffer may then be null.
int ReadFileBytes(long long count, const std::wstring& path, void* buffer) {
    if (count < 0 || (count > 0 && buffer == nullptr)) return 0;
    Fd fd(open(DiskPath(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return 0;
    auto* out = static_cast<char*>(buffer);
    return MoveAll([&](long long at, size_t n) { return read(fd.get(), out + at, n); }, count) ? 1 : 0;
}

int WriteFileBytes(const std::wstring& path, const void* bytes, long long count) {
    if (count < 0 || (count > 0 && bytes == nullptr)) return 0;
    return ui::WriteWholeFile(QString::fromStdWString(path), static_cast<const char*>(bytes), count, nullptr)
               ? 1
               : 0;
}

// An empty file, an empty path and a folder give 0 too, so 0 alone does not mean the file is
// missing.
long long GetFileLength(const std::wstring& path) {
    struct stat st {};
    if (path.empty() || stat(DiskPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return st.st_size;
}

int BrowseFile(bool open, const std::wstring& defaultExt, const std::wstring& fileName,
               const std::wstring& filter, std::wstring& path) {
    ui::FileDialogRequest request;
    request.save = !open;
    // Replacing a file the user already has is asked first.
    if (!open) request.flags |= ui::kOfnOverwritePrompt;
    request.defaultExt = QString::fromStdWString(defaultExt);
    request.fileName = QString::fromStdWString(fileName);
    request.filter = QString::fromStdWString(filter);
    QString chosen;
    if (ui::FileDialog(request, &chosen) != 1) return 0;
    path = chosen.toStdWString();
    return 1;
}

// "/opt/nvr/app" gives "/opt/nvr", without the last slash; "/app" gives "".
std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

int GetExeFolder(std::wstring& folder) {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the text's length is taken from n.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return 0;
    const std::wstring path = platform::text::DecodeUtf8(std::string(buffer, static_cast<size_t>(n)));
    if (path.rfind(L'/') == std::wstring::npos) return 0;
    folder = FolderOf(path);
    return 1;
}

}  // namespace nvr
