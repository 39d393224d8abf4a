/*
 * Builds the texts that surround a multipart/form-data upload and streams the file's bytes between
 * them. The Content-Length goes out in the head, ahead of the body, so the caller needs
 * UploadFileSize and the lengths of the part texts first, and SendFileBytes must then deliver
 * exactly the announced size. A text part ends right after its text and the trailer starts with
 * its dashes, so the caller supplies the CR LF between a part's content and the next boundary. The
 * functions share no state, and each file function opens the file anew.
 */
#include "platform/http/multipart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::http {

namespace {

// Reads until n bytes or the end of the file; -1 on a read error.
ssize_t ReadUploadPiece(int fd, uint8_t* data, size_t n) {
    // One read may bring fewer bytes than asked for, so the pieces are gathered; a result below n
    // means the file ended.
    size_t got = 0;
    while (got < n) {
        const ssize_t r = read(fd, data + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// Closes the descriptor on every way out.
struct UploadFileCloser {
    int fd;
    ~UploadFileCloser() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

// A percent sign passes unchanged, so the escaping is not reversible: a"b and a%22b both come out
// as a%22b.
std::string DispositionText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '"':
                out += "%22";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FilePartHead(const std::string& boundary, const std::string& field, const std::string& path) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + DispositionText(field) +
           "\"; filename=\"" + DispositionText(BaseName(path)) +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
}

std::string TextPartHead(const std::string& boundary, const std::string& field, const std::string& text) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + DispositionText(field) +
           "\"\r\n\r\n" + text;
}

std::string MultipartTrailer(const std::string& boundary) {
    return "--" + boundary + "--\r\n";
}

std::string MultipartHead(const std::string& path, const std::string& userAgent, const std::string& hostText,
                          const std::string& authorizationLine, const std::string& boundary,
                          uint64_t contentLength) {
    return "POST " + path + " HTTP/1.1\r\nAccept: */*\r\nUser-Agent: " + userAgent + "\r\nHost: " + hostText +
           "\r\n" + authorizationLine + "Content-Type: multipart/form-data; boundary=" + boundary +
           "\r\nContent-Length: " + std::to_string(contentLength) + "\r\nConnection: Keep-Alive\r\n\r\n";
}

int64_t UploadFileSize(const std::string& path) {
    const UploadFileCloser file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return -1;
    struct stat info {};
    // A directory also opens for reading, so the type is checked, on the descriptor itself rather
    // than by looking the path up again.
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool SendFileBytes(const std::string& path, uint64_t size, uint8_t* buffer, size_t capacity,
                   const std::function<int(const uint8_t* data, size_t length)>& send,
                   const std::function<void(uint64_t sent)>& progress) {
    const UploadFileCloser file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    // With no capacity each piece would be empty and the loop below would never advance.
    if (file.fd < 0 || capacity == 0) return false;
    uint64_t sent = 0;
    while (sent < size) {
        const uint64_t left = size - sent;
        // The last piece may be shorter: size 10 with capacity 4 goes out as 4, 4 and 2. Bytes
        // added to the file since it was measured are not sent.
        const size_t want = left < capacity ? static_cast<size_t>(left) : capacity;
        if (ReadUploadPiece(file.fd, buffer, want) != static_cast<ssize_t>(want)) return false;
        if (send(buffer, want) != 0) return false;
        sent += want;
        if (progress) progress(sent);
    }
    return true;
}

}  // namespace platform::http
