// Multipart uploads with progress messages, and downloads handed to a callback.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/net/socket.h"
#include "plugin/protocol/http_request.h"
#include "plugin/protocol/request_text.h"
#include "plugin/protocol/text.h"

namespace protocol {

namespace {

// Request buffer room while uploading: pieces of 64 KiB, as libcurl sends. Every
// send to a local peer runs its receive path as well, so 10 KiB pieces cost 1.6x
// libcurl's time for the same upload.
constexpr uint32_t kUploadPiece = 65537;
constexpr uint32_t kReplyTimeoutMs = 60000;

// The device learns the file's name, never the local folders; quotes and line
// ends are escaped as browsers do, so a name cannot end the header early.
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

// Reads until n bytes or the end of the file; -1 on a read error.
ssize_t ReadFully(int fd, uint8_t* data, size_t n) {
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

}  // namespace

using detail::HostText;
using detail::Narrow;

int CHTTPRequest::AddFormPart(const wchar_t* name, const wchar_t* pathOrValue, int isValue) {
    FormPart part;
    part.name = WideToUtf8(name);
    part.pathOrValue = WideToUtf8(pathOrValue);
    part.isValue = isValue ? 1 : 0;
    if (!part.isValue) {
        const int fd = open(part.pathOrValue.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        struct stat info {};
        const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        close(fd);
        if (!regular) return 0;
        part.size = static_cast<uint64_t>(info.st_size);
        uploadTotal_ += part.size;
    }
    formParts_.push_back(std::move(part));
    return 1;
}

void CHTTPRequest::ClearFormParts() {
    formParts_.clear();
    uploadTotal_ = 0;
    downloadWindow_ = nullptr;
}

// Sends exactly the size counted when the part was queued, so the announced
// Content-Length holds; a file that now ends early fails the upload.
int CHTTPRequest::SendFilePart(IMessageTarget* window, const FormPart& part) {
    const int fd = open(part.pathOrValue.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const uint32_t piece = request_.GetCapacity() - 1;
    uint64_t sent = 0;
    int result = 0;
    while (sent < part.size) {
        const uint64_t left = part.size - sent;
        const uint32_t want = left < piece ? static_cast<uint32_t>(left) : piece;
        request_.Erase(0, ByteBuffer::kAll);
        const ssize_t got = ReadFully(fd, request_.GetData(), want);
        if (got != static_cast<ssize_t>(want)) {
            result = -1;
            break;
        }
        request_.SetLength(want);
        if (Write(request_.GetData(), want) != 0) {
            result = -1;
            break;
        }
        sent += want;
        if (window != nullptr)
            window->SendMessage(kUploadProgressMessage, static_cast<uintptr_t>(sent * 100 / part.size), 0);
    }
    // An empty file is sent at once.
    if (result == 0 && part.size == 0 && window != nullptr)
        window->SendMessage(kUploadProgressMessage, 100, 0);
    close(fd);
    return result;
}

int CHTTPRequest::PostMultipart(IMessageTarget* window, const wchar_t* host, const wchar_t* path,
                                uint16_t port, const wchar_t* user, const wchar_t* password, int secure) {
    const Narrow h(host), p(path), u(user), w(password);
    if (h.Get() == nullptr || p.Get() == nullptr) return 0;
    if (!Connect(h.Get(), port, secure)) return 0;
    AddBasicAuthorization(u.Get(), w.Get());
    framer_.ClearStatus();
    headerBlock_.Erase(0, ByteBuffer::kAll);

    request_.Reserve(kUploadPiece);
    request_.Erase(0, ByteBuffer::kAll);

    uint64_t partsLength = 0;
    for (FormPart& part : formParts_) {
        if (part.isValue) {
            FormatStdString(part.head, "--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s",
                            boundary_.c_str(), DispositionText(part.name).c_str(), part.pathOrValue.c_str());
        } else {
            FormatStdString(part.head,
                            "--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\n",
                            boundary_.c_str(), DispositionText(part.name).c_str(),
                            DispositionText(BaseName(part.pathOrValue)).c_str());
        }
        partsLength += part.head.size() + 2;
    }
    std::string closing;
    FormatStdString(closing, "--%s--\r\n", boundary_.c_str());
    const uint64_t contentLength = partsLength + uploadTotal_ + closing.size();

    std::string head;
    FormatStdString(head,
                    "POST %s HTTP/1.1\r\nAccept: */*\r\nUser-Agent: %s\r\nHost: %s\r\n%s"
                    "Content-Type: multipart/form-data; boundary=%s\r\nContent-Length: %llu\r\n"
                    "Connection: Keep-Alive\r\n\r\n",
                    p.Get(), userAgent_.c_str(), HostText(h.Get()).c_str(),
                    credentials_.AuthorizationLine().c_str(), boundary_.c_str(),
                    static_cast<unsigned long long>(contentLength));
    request_.Assign(head.data(), static_cast<uint32_t>(head.size()));
    if (request_.GetLength() != head.size() || Write(request_.GetData(), request_.GetLength()) != 0) return 0;

    for (const FormPart& part : formParts_) {
        if (Write(part.head.data(), static_cast<uint32_t>(part.head.size())) != 0) return 0;
        if (!part.isValue && SendFilePart(window, part) != 0) return 0;
        if (Write("\r\n", 2) != 0) return 0;
    }
    if (Write(closing.data(), static_cast<uint32_t>(closing.size())) != 0) return 0;

    const auto timeout = static_cast<uint32_t>(timeoutMs_);
    platform::net::SetTimeouts(socket_, kReplyTimeoutMs, timeout);
    const int received = ReceiveResponse();
    platform::net::SetTimeouts(socket_, timeout, timeout);
    if (received != 0) return 0;
    if (window != nullptr) window->SendMessage(kUploadDoneMessage, 0, 0);
    return 1;
}

int CHTTPRequest::Download(IMessageTarget* window, const char* host, const char* path,
                           DownloadCallback callback, uint16_t port, int headersOnly, void* user,
                           const char* userName, const char* password, int secure, int timeoutMs) {
    chunk_.callback = callback;
    chunk_.user = user;
    downloadWindow_ = window;
    framer_.SetHeadOnly(headersOnly != 0);
    const int result =
        ExecuteRequest(host, path, port, nullptr, 0, kGet, userName, password, secure, timeoutMs);
    chunk_.callback = nullptr;
    downloadWindow_ = nullptr;
    framer_.SetHeadOnly(false);
    return result;
}

int CHTTPRequest::DownloadW(IMessageTarget* window, const wchar_t* host, const wchar_t* path,
                            DownloadCallback callback, uint16_t port, int headersOnly, void* user,
                            const wchar_t* userName, const wchar_t* password, int secure, int timeoutMs) {
    const Narrow h(host), p(path), u(userName), w(password);
    return Download(window, h.Get(), p.Get(), callback, port, headersOnly, user, u.Get(), w.Get(), secure,
                    timeoutMs);
}

}  // namespace protocol
