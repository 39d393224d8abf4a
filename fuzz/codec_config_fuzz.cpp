// Runs the codec-configuration parsers and the RTP/JPEG header rebuild over
// stream bytes: the first byte picks the parser, the rest is its input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "streaming/kestrow/codec_config.h"
#include "streaming/kestrow/digest.h"
#include "streaming/kestrow/mjpeg.h"

// Spreads the inputs over six cases by the first byte modulo 6. Some parsers only have to survive
// the bytes, while others trap when a result they report as good is out of range. The JPEG case
// alone splits its input further, into packets for one decoder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t which = data[0] % 6;
    // With a one-byte input this points just past the end and n is 0, so the parsers also meet
    // empty input.
    const uint8_t* p = data + 1;
    const size_t n = size - 1;
    int32_t a = -1, b = -1, c = -1;
    switch (which) {
        case 0: {
            Live5::SpsScratch scratch;
            // The sizes count only when the parser returns 1.
            if (Live5::ParseSpsSize(p, n, scratch, a, b) == 1 && (a <= 0 || b <= 0 || a > 65535 || b > 65535))
                __builtin_trap();
            break;
        }
        case 1:
            Live5::ParseVolSize(p, n, a, b);
            break;
        case 2:
            if (Live5::GetVopCodingType(n, p, a) == 1 && (a < 0 || a > 3)) __builtin_trap();
            Live5::HasParameterSetsAndIdr(n, p);
            Live5::ReadSliceType(p, n);
            break;
        case 3:
            Live5::ParseAudioSpecificConfig(p, n, a, b, c);
            break;
        case 4: {
            // A run of first packets, each behind a one-byte length.
            Live5::RTSP::CDecodeMjpeg jpeg;
            // The decoder lives outside the loop, so later packets meet whatever state earlier
            // ones left.
            size_t at = 0;
            while (at < n) {
                size_t length = p[at++];
                // With n = 4 and a first byte of 9, at is 1 and the length is cut to 3.
                if (length > n - at) length = n - at;
                size_t headerLength = 0;
                const uint8_t* header = jpeg.BuildHeader(p + at, length, headerLength);
                if (header != nullptr) {
                    if (headerLength != 623 && headerLength != 629) __builtin_trap();
                    // Keeps length minus offset from wrapping below zero.
                    if (jpeg.PayloadOffset() > length) __builtin_trap();
                    if (header[0] != 0xFF || header[1] != 0xD8) __builtin_trap();
                }
                at += length;
            }
            break;
        }
        default: {
            std::string decoded;
            Live5::DecodeBase64(std::string(reinterpret_cast<const char*>(p), n), decoded);
            // Base64 turns four characters into at most three bytes.
            if (decoded.size() > n) __builtin_trap();
            break;
        }
    }
    return 0;
}
