// Multipart uploads with progress messages, and downloads handed to a callback.

#include "platform/http/multipart.h"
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
// Stands in for timeoutMs_ while PostMultipart waits for the reply to an upload.
constexpr uint32_t kReplyTimeoutMs = 60000;

}  // namespace

using detail::HostText;
using detail::Narrow;

// Queues one part and keeps uploadTotal_ equal to the sum of the queued files' sizes. A file whose
// size cannot be had gives 0 and queues nothing. A value part adds nothing to the total, because
// PostMultipart counts its text with the part's head.
int CHTTPRequest::AddFormPart(const wchar_t* name, const wchar_t* pathOrValue, int isValue) {
    FormPart part;
    part.name = WideToUtf8(name);
    part.pathOrValue = WideToUtf8(pathOrValue);
    part.isValue = isValue ? 1 : 0;
    if (!part.isValue) {
        const int64_t size = platform::http::UploadFileSize(part.pathOrValue);
        if (size < 0) return 0;
        part.size = static_cast<uint64_t>(size);
        uploadTotal_ += part.size;
    }
    formParts_.push_back(std::move(part));
    return 1;
}

// The list and its total must be emptied together, or the next Content-Length would be wrong.
// PostMultipart does not empty them itself, so parts left here would go out again with the next
// upload.
void CHTTPRequest::ClearFormParts() {
    formParts_.clear();
    uploadTotal_ = 0;
    downloadWindow_ = nullptr;
}

// Sends exactly the size counted when the part was queued, so the announced
// Content-Length holds; a file that now ends early fails the upload.
int CHTTPRequest::SendFilePart(IMessageTarget* window, const FormPart& part) {
    // The request buffer doubles as the room that file pieces are read into, so whatever it held
    // must have been written already.
    request_.Erase(0, ByteBuffer::kAll);
    const bool sent = platform::http::SendFileBytes(
        part.pathOrValue, part.size, request_.GetData(), request_.GetCapacity() - 1,
        [this](const uint8_t* data, size_t length) { return Write(data, static_cast<uint32_t>(length)); },
        [&](uint64_t done) {
            // The percentage is for this file alone and starts over with the next one. Multiplying
            // first keeps the whole-number division useful: 32768 of 131072 bytes gives 3276800 /
            // 131072 = 25.
            if (window != nullptr)
                window->SendMessage(kUploadProgressMessage, static_cast<uintptr_t>(done * 100 / part.size),
                                    0);
        });
    // Success is 0 here, unlike the 1 of AddFormPart and PostMultipart.
    if (!sent) return -1;
    // An empty file is sent at once.
    if (part.size == 0 && window != nullptr) window->SendMessage(kUploadProgressMessage, 100, 0);
    return 0;
}

// Builds the part heads first to learn the exact body length, then sends the request head, the
// parts in list order and the trailer, and waits for the reply. A result of 1 means that a
// response was received; its HTTP status is not judged here.
int CHTTPRequest::PostMultipart(IMessageTarget* window, const wchar_t* host, const wchar_t* path,
                                uint16_t port, const wchar_t* user, const wchar_t* password, int secure) {
    const Narrow h(host), p(path), u(user), w(password);
    // Cleared before the first early return, so a failed attempt does not keep the mark of an
    // earlier whole reply.
    replyWhole_ = false;
    if (h.Get() == nullptr || p.Get() == nullptr) return 0;
    if (!Connect(h.Get(), port, secure)) return 0;
    AddBasicAuthorization(u.Get(), w.Get());
    framer_.ClearStatus();
    headerBlock_.Erase(0, ByteBuffer::kAll);

    request_.Reserve(kUploadPiece);
    request_.Erase(0, ByteBuffer::kAll);

    uint64_t partsLength = 0;
    for (FormPart& part : formParts_) {
        part.head = part.isValue ? platform::http::TextPartHead(boundary_, part.name, part.pathOrValue)
                                 : platform::http::FilePartHead(boundary_, part.name, part.pathOrValue);
        // The 2 is the line break written after each part. The head stays in the part, so the
        // bytes counted here are the ones sent below.
        partsLength += part.head.size() + 2;
    }
    const std::string closing = platform::http::MultipartTrailer(boundary_);
    // For example, a value part with a 100-byte head, a file part with a 120-byte head and 1000
    // bytes of content, and a 40-byte trailer give 102 + 122 + 1000 + 40 = 1264.
    const uint64_t contentLength = partsLength + uploadTotal_ + closing.size();
    const std::string head = platform::http::MultipartHead(
        p.Get(), userAgent_, HostText(h.Get()), credentials_.AuthorizationLine(), boundary_, contentLength);
    request_.Assign(head.data(), static_cast<uint32_t>(head.size()));
    // A differing length means that the buffer did not take the whole head, so nothing is sent.
    if (request_.GetLength() != head.size() || Write(request_.GetData(), request_.GetLength()) != 0) return 0;

    for (const FormPart& part : formParts_) {
        if (Write(part.head.data(), static_cast<uint32_t>(part.head.size())) != 0) return 0;
        // A value part is already complete, since its text went out with its head.
        if (!part.isValue && SendFilePart(window, part) != 0) return 0;
        if (Write("\r\n", 2) != 0) return 0;
    }
    if (Write(closing.data(), static_cast<uint32_t>(closing.size())) != 0) return 0;

    const auto timeout = static_cast<uint32_t>(timeoutMs_);
    platform::net::SetTimeouts(socket_, kReplyTimeoutMs, timeout);
    const int received = ReceiveResponse(static_cast<int>(kReplyTimeoutMs));
    // Restored before the result is checked, so a failed receive also leaves the connection with
    // its usual timeouts.
    platform::net::SetTimeouts(socket_, timeout, timeout);
    if (received != 0) return 0;
    if (window != nullptr) window->SendMessage(kUploadDoneMessage, 0, 0);
    return 1;
}

// Runs a GET without a body, lending it the callback, window and head-only mode through members.
// They are reset afterwards so that a later request does not inherit them, which also means one
// download at a time per object.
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
    // These must live until Download returns, because it works on pointers into them.
    const Narrow h(host), p(path), u(userName), w(password);
    return Download(window, h.Get(), p.Get(), callback, port, headersOnly, user, u.Get(), w.Get(), secure,
                    timeoutMs);
}

}  // namespace protocol
