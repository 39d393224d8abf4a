// Frames the input as the HTTP PTZ client's reply, once whole and once fed in
// pieces (the first byte picks the piece size): both must give the same
// verdict and status, at the same point of the input, and no reply may pass
// the size limit.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ptz/http/reply_reader.h"

namespace ptz_reply_fuzz {

struct Verdict {
    ptz::http::ReplyReader::Result result = ptz::http::ReplyReader::kMore;
    size_t fed = 0;  // bytes given until the verdict
    int status = 0;
};

Verdict Feed(const uint8_t* data, size_t size, size_t piece) {
    ptz::http::ReplyReader reader;
    Verdict v;
    while (v.fed < size) {
        const size_t n = std::min(piece, size - v.fed);
        v.result = reader.Add(reinterpret_cast<const char*>(data + v.fed), n);
        v.fed += n;
        if (v.result != ptz::http::ReplyReader::kMore) break;
    }
    v.status = reader.Status();
    if (v.result == ptz::http::ReplyReader::kComplete && reader.Bytes().size() != v.fed) __builtin_trap();
    return v;
}

}  // namespace ptz_reply_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ptz_reply_fuzz;
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 61;
    const Verdict bytewise = Feed(data + 1, size - 1, 1);
    const Verdict pieces = Feed(data + 1, size - 1, piece);
    // Fed byte by byte the verdict comes at its earliest point; pieces reach it
    // within the piece that holds that point.
    if (bytewise.result != pieces.result) __builtin_trap();
    if (bytewise.result != ptz::http::ReplyReader::kMore) {
        if (pieces.fed < bytewise.fed || pieces.fed >= bytewise.fed + piece) __builtin_trap();
        if (bytewise.status != pieces.status) __builtin_trap();
    }
    if (bytewise.result == ptz::http::ReplyReader::kComplete &&
        bytewise.fed > ptz::http::ReplyReader::kMaxReply + 1)
        __builtin_trap();
    return 0;
}
