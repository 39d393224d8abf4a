// The RTP receiver with the codec parameters a device announces: the input is
// a stream description (behind its 16-bit big-endian length) and then RTP
// packets (each behind its 16-bit length), so fmtp config, sizelength,
// indexlength and sprop-parameter-sets come from the input itself.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/rtp_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t at = 0;
    const size_t textLength = fuzzcheck::TakeLength(data, size, at);
    const std::string description(reinterpret_cast<const char*>(data + at), textLength);
    at += textLength;
    fuzzcheck::FeedRtpPackets(description, data + at, size - at);
    return 0;
}
