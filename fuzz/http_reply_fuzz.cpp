// Feeds a device's reply to both request clients (common/ and the plug-ins')
// the way their reads would: byte by byte and in a few chunkings, plain,
// head-only and with a body callback. Both run one framing, so they must agree
// on the result, the status and the bytes; each keeps its own invariants. The
// first input byte picks the chunkings.

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>

#include "common/http_request.h"
#include "platform/http/reply_framer.h"
#include "plugin/protocol/http_request.h"

namespace http_reply_fuzz {

struct Outcome {
    int result = 0;
    int status = 0;
    std::string head;
    std::string body;  // the buffer's, or what the callback received
};

void Touch(const uint8_t* data, uint32_t length) {
    if (length == 0 || data == nullptr) __builtin_trap();
    volatile uint8_t edge = data[0] ^ data[length - 1];  // the bytes must be readable
    (void)edge;
}

template <typename Request, typename FeedFn>
int FeedInPieces(Request& request, const uint8_t* data, size_t size, size_t piece, FeedFn feed) {
    request.ResetReply();
    int result = Request::kMoreData;
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        result = feed(data + at, static_cast<uint32_t>(n));
        if (result != 0 && result != Request::kMoreData && result != platform::http::ReplyFramer::kTooLarge)
            __builtin_trap();
        if (result != Request::kMoreData) break;  // the reader stops at a complete or refused reply
    }
    return result;
}

Outcome Common(const uint8_t* data, size_t size, size_t piece, bool headOnly, bool callback) {
    common::CHTTPRequest request;
    // The plug-in client's limit, so that both refuse the same replies.
    request.SetBodyLimit(protocol::CHTTPRequest::kMaxReplyBody);
    request.SetHeadOnly(headOnly);
    Outcome out;
    if (callback) {
        request.SetBodyCallback([&](const common::CHTTPRequest::BodyChunk& c) {
            Touch(c.data, c.length);
            out.body.append(reinterpret_cast<const char*>(c.data), c.length);
        });
    }
    out.result = FeedInPieces(request, data, size, piece,
                              [&](const uint8_t* p, uint32_t n) { return request.FeedReceived(p, n); });
    // Bodies go to the callback instead of the buffer, never to both.
    if (callback && request.Body().Length() != 0) __builtin_trap();
    if (request.Body().Text()[request.Body().Length()] != '\0') __builtin_trap();
    if (!callback) out.body.assign(request.Body().Text(), request.Body().Length());
    out.status = request.StatusCode();
    out.head.assign(request.Head().Text(), request.Head().Length());
    return out;
}

struct Seen {
    std::string bytes;
};

int Collect(protocol::DownloadChunk* chunk) {
    Touch(chunk->data, chunk->length);
    auto* seen = static_cast<Seen*>(chunk->user);
    seen->bytes.append(reinterpret_cast<const char*>(chunk->data), chunk->length);
    if (chunk->received != seen->bytes.size()) __builtin_trap();
    return 0;
}

Outcome Plugin(const uint8_t* data, size_t size, size_t piece, bool headOnly, bool callback) {
    protocol::CHTTPRequest request;
    request.SetHeadersOnly(headOnly);
    Seen seen;
    if (callback) request.SetDownloadCallback(Collect, &seen);
    Outcome out;
    out.result = FeedInPieces(request, data, size, piece,
                              [&](const uint8_t* p, uint32_t n) { return request.FeedReceived(p, n); });
    if (callback && request.GetReplyLength() != 0) __builtin_trap();
    if (request.GetReplyData()[request.GetReplyLength()] != '\0') __builtin_trap();
    const int charset = request.GetCharset();
    if (charset < protocol::CHTTPRequest::kUtf8 || charset > protocol::CHTTPRequest::kEucKr) __builtin_trap();
    if (std::wcslen(request.GetReplyText()) > request.GetReplyLength()) __builtin_trap();
    (void)std::wcslen(request.GetReplyHeadersW());
    out.body = callback ? seen.bytes : std::string(request.GetReplyData(), request.GetReplyLength());
    out.status = request.GetStatusCode();
    return out;
}

}  // namespace http_reply_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace http_reply_fuzz;
    if (size == 0) return 0;
    const uint8_t control = data[0];
    ++data;
    --size;
    const size_t pieces[] = {1, 1u + control % 13u, 1u + (control * 37u) % 509u, size ? size : 1};
    for (size_t piece : pieces) {
        for (int mode = 0; mode < 4; ++mode) {
            const bool headOnly = (mode & 1) != 0;
            const bool callback = (mode & 2) != 0;
            const Outcome a = Common(data, size, piece, headOnly, callback);
            const Outcome b = Plugin(data, size, piece, headOnly, callback);
            if (a.result != b.result || a.status != b.status || a.body != b.body) __builtin_trap();
            // A body never grows past the input.
            if (a.body.size() > size || a.head.size() > size) __builtin_trap();
        }
    }
    return 0;
}
