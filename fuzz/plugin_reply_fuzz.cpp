// Feeds a device's reply to the plug-in request client's reply steps the way
// the reads would: in a few chunkings, plain, headers-only and with a download
// callback, then reads the text and header block back. The first input byte
// picks the chunkings.

#include <cstddef>
#include <cstdint>
#include <cwchar>

#include "plugin/protocol/http_request.h"

namespace {

struct Seen {
    uint64_t delivered = 0;
};

int Touch(protocol::DownloadChunk* chunk) {
    if (chunk->length == 0 || chunk->data == nullptr) __builtin_trap();
    volatile uint8_t edge = chunk->data[0] ^ chunk->data[chunk->length - 1];  // the bytes must be readable
    (void)edge;
    auto* seen = static_cast<Seen*>(chunk->user);
    seen->delivered += chunk->length;
    if (chunk->received != seen->delivered) __builtin_trap();
    return 0;
}

void Feed(const uint8_t* data, size_t size, size_t piece, bool headersOnly, bool callback) {
    protocol::CHTTPRequest request;
    request.SetHeadersOnly(headersOnly);
    Seen seen;
    if (callback) request.SetDownloadCallback(Touch, &seen);
    request.ResetReply();
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        const int result = request.FeedReceived(data + at, static_cast<uint32_t>(n));
        if (result != 0 && result != protocol::CHTTPRequest::kMoreData) __builtin_trap();
        if (result == 0) break;  // the reader stops at a complete reply
    }
    // A body goes to the callback or to the buffer, never both, and never grows past the input.
    if (callback && request.GetReplyLength() != 0) __builtin_trap();
    if (seen.delivered > size || request.GetReplyLength() > size) __builtin_trap();
    if (request.GetReplyData()[request.GetReplyLength()] != '\0') __builtin_trap();
    const int charset = request.GetCharset();
    if (charset < protocol::CHTTPRequest::kUtf8 || charset > protocol::CHTTPRequest::kEucKr) __builtin_trap();
    if (std::wcslen(request.GetReplyText()) > request.GetReplyLength()) __builtin_trap();
    (void)std::wcslen(request.GetReplyHeadersW());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t control = data[0];
    ++data;
    --size;
    const size_t pieces[] = {1, 1u + control % 13u, 1u + (control * 37u) % 509u, size ? size : 1};
    for (size_t piece : pieces) {
        for (int mode = 0; mode < 3; ++mode)
            Feed(data, size, piece, mode == 1, mode == 2);
    }
    return 0;
}
