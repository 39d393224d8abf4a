#pragma once
// The plane description passed between the decoder, the deinterlacer and the
// conversions, the motion box, and the pixel-format codes callers ask for.

#include <cstddef>
#include <cstdint>

namespace video {

// Planes 0, 1, 2 are Y, U, V; plane 3 is not used.
struct Picture {
    uint8_t* plane[4] = {};
    int32_t stride[4] = {};
};

// One block whose picture changed: left, top, right, bottom and the change.
struct MotionBox {
    int32_t left, top, right, bottom, dx, dy;
};

// The colour-space codes of the callers (Xvid's numbering). Bit 31 asks for
// the lines in reverse order.
enum PixelCode : int32_t {
    kPlanarYuv = 2,       // planar 4:2:0, Y then U then V
    kPlanarYvu = 4,       // planar 4:2:0, Y then V then U
    kYuy2 = 8,            // packed Y0 U Y1 V
    kBgra = 64,           // 32-bit B, G, R, A
    kRgba = 256,          // 32-bit R, G, B, A
    kBgr24 = 512,         // 24-bit B, G, R
    kRgb555 = 1024,       // 16-bit 5-5-5 little-endian
    kRgb565 = 2048,       // 16-bit 5-6-5 little-endian
    kBgraScaled = 32768,  // 32-bit B, G, R, A, always from the decoded frame
};

constexpr uint32_t kFlipFlag = 0x80000000u;

// Bytes a converter may read past the end of a picture of ours.
constexpr size_t kReadPadding = 64;

// The decoder ids the callers pass to OpenDecoder.
enum CodecId : int32_t {
    kCodecMotionJpeg = 8,
    kCodecMpeg4 = 13,
    kCodecH264 = 28,
};

}  // namespace video
