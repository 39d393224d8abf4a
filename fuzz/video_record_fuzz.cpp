// Feeds records of one of the three codecs to a decoder opened at a size the
// records need not have, and converts every picture that comes out.
// Input: codec selector, open width and height (16 bits each), pixel-code
// selector, then records, each led by its 16-bit length.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "video/video_decoder.h"

namespace video_record_fuzz {

uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace video_record_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace video_record_fuzz;
    using namespace video;
    if (size < 6) return 0;
    static const int kCodecs[] = {kCodecMpeg4, kCodecH264, kCodecMotionJpeg};
    static const int kCodes[] = {kPlanarYuv, kPlanarYvu,  kYuy2,
                                 kBgra,      kBgr24,      kRgb555,
                                 kRgb565,    kBgraScaled, static_cast<int>(kBgra | kFlipFlag)};
    const int codecId = kCodecs[data[0] % 3];
    const int width = Read16(data + 1) % 2048;
    const int height = Read16(data + 3) % 2048;
    const int code = kCodes[data[5] % (sizeof kCodes / sizeof kCodes[0])];
    VideoDecoder decoder;
    if (!decoder.OpenDecoder(width, height, codecId)) return 0;
    if (data[5] & 0x80) decoder.SetDeinterlace(1);
    std::vector<MotionBox> motion;
    size_t at = 6;
    while (at + 2 <= size) {
        const size_t length = Read16(data + at);
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        std::vector<uint8_t> record(data + at,
                                    data + at + take);  // exactly sized, so reads past it are caught
        at += take;
        int got = decoder.Decode(record.data(), static_cast<int>(record.size()), 0);
        for (int rounds = 0; rounds < 64; ++rounds) {
            if (got) {
                uint8_t* picture = decoder.GetPicture(code, data[5] & 0x40 ? 1 : 0, &motion);
                if (picture && (decoder.PictureWidth() <= 0 || decoder.PictureHeight() <= 0))
                    __builtin_trap();
            }
            if (!decoder.HasPendingData()) break;
            got = decoder.Decode(nullptr, 0, 0);
        }
    }
    return 0;
}
