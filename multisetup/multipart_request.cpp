/*
 * Queues files as form parts and posts them in one request whose body length is worked out before
 * the first byte goes. AddFormPart records each file's size, PostMultipart builds the part heads
 * and the total, and SendPart streams each file through the shared send buffer. The queue survives
 * a post, so a caller starting a different upload clears it first.
 */
#include "multisetup/multipart_request.h"

#include "common/text.h"
#include "platform/http/multipart.h"
#include "platform/http/request_text.h"

namespace multisetup {

// Both are reset together: fileBytes_ must equal the sum of the queued parts' sizes, because
// PostMultipart counts it into the body length.
void MultipartRequest::ClearFormParts() {
    parts_.clear();
    fileBytes_ = 0;
}

int MultipartRequest::AddFormPart(const std::wstring& field, const std::wstring& path) {
    FormPart part;
    part.field = common::WideToAnsi(field);
    part.path = common::WideToUtf8(path);  // the file system's encoding
    const int64_t size = platform::http::UploadFileSize(part.path);
    if (size < 0) return 0;
    part.size = static_cast<uint64_t>(size);
    fileBytes_ += part.size;
    parts_.push_back(std::move(part));
    return 1;
}

bool MultipartRequest::SendPart(const FormPart& part, const ui::WndHandle& window) {
    if (SendText(part.header) != 0) return false;
    const bool sent = platform::http::SendFileBytes(
        part.path, part.size, sendBuffer_.data(), sendBuffer_.size() - 1,
        [this](const uint8_t* data, size_t length) { return Send(data, static_cast<uint32_t>(length)); },
        [&](uint64_t done) {
            // The division truncates: 65536 of 200000 bytes gives 32.
            if (window.IsWindow()) window.Send(kWmUploadProgress, done * 100 / part.size, 0);
        });
    return sent && SendText("\r\n") == 0;
}

int MultipartRequest::PostMultipart(const std::wstring& user, const std::wstring& password,
                                    const ui::WndHandle& window, const std::wstring& host,
                                    const std::wstring& path, uint16_t port, int https) {
    // Reset before connecting, so a failed connection does not leave the result of the previous
    // post.
    bodySent_ = false;
    const std::string narrowHost = common::WideToAnsi(host);
    if (!Connect(narrowHost.c_str(), port, https)) return 0;
    AddBasicAuthorization(common::WideToAnsi(user).c_str(), common::WideToAnsi(password).c_str());
    // Must come before SendPart, which takes size() - 1 as the piece length; on an empty buffer
    // that would wrap around.
    if (sendBuffer_.size() < kSendBufferBytes) sendBuffer_.resize(kSendBufferBytes);

    uint64_t partBytes = 0;
    for (FormPart& part : parts_) {
        part.header = platform::http::FilePartHead(MultipartBoundary(), part.field, part.path);
        // The 2 is the line end SendPart puts after each file. Two parts with 150-byte heads and
        // 1000-byte files, plus a 40-byte trailer, make 2344 bytes.
        partBytes += part.header.size() + 2;
    }
    const std::string trailer = platform::http::MultipartTrailer(MultipartBoundary());
    const std::string head = platform::http::MultipartHead(
        common::WideToAnsi(path), UserAgent(), platform::http::HostText(narrowHost.c_str()),
        AuthorizationLine(), MultipartBoundary(), fileBytes_ + partBytes + trailer.size());

    bool sent = SendText(head) == 0;
    for (size_t i = 0; sent && i < parts_.size(); ++i)
        sent = SendPart(parts_[i], window);
    sent = sent && SendText(trailer) == 0;
    if (!sent) {
        Close();
        return 0;
    }
    // Set before waiting for the reply, so BodySent tells a lost reply from a broken upload.
    bodySent_ = true;
    SetReceiveTimeout(kReplyTimeoutMs);
    const bool replied = ReceiveResponse(kReplyTimeoutMs) == 0 && ReplyHeadComplete();
    SetReceiveTimeout(Timeout());
    Close();
    if (!replied) return 0;
    if (window.IsWindow()) window.Send(kWmUploadDone, 0, 0);
    return 1;
}

}  // namespace multisetup
