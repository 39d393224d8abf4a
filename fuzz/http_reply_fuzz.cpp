// Feeds a device's reply to the HTTP client's framing the way reads would:
// byte by byte and in a few chunkings, plain, with and without head-only and
// a body callback. The first input byte picks the chunkings.

#include <cstddef>
#include <cstdint>

#include "common/http_request.h"

namespace {

void Feed(const uint8_t* data, size_t size, size_t piece, bool headOnly, bool callback) {
    common::CHTTPRequest request;
    request.SetHeadOnly(headOnly);
    uint64_t delivered = 0;
    if (callback) {
        request.SetBodyCallback([&](const common::CHTTPRequest::BodyChunk& c) {
            if (c.length == 0 || c.data == nullptr) __builtin_trap();
            volatile uint8_t touch = c.data[0] ^ c.data[c.length - 1];  // the bytes must be readable
            (void)touch;
            delivered += c.length;
        });
    }
    request.ResetReply();
    for (size_t at = 0; at < size; at += piece) {
        size_t n = size - at < piece ? size - at : piece;
        // The client stops reading once the reply is complete.
        if (request.FeedReceived(data + at, static_cast<uint32_t>(n)) == 0) break;
    }
    // Bodies go to the callback instead of the buffer, never to both.
    if (callback && request.Body().Length() != 0) __builtin_trap();
    if (delivered > size) __builtin_trap();
    if (request.Body().Text()[request.Body().Length()] != '\0') __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t control = data[0];
    ++data;
    --size;
    const size_t pieces[] = {1, 1u + control % 13u, 1u + (control * 37u) % 509u, size ? size : 1};
    for (size_t piece : pieces) {
        for (int mode = 0; mode < 4; ++mode)
            Feed(data, size, piece, (mode & 1) != 0, (mode & 2) != 0);
    }
    return 0;
}
