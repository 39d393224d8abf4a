#pragma once
// Scales a packed YUY2 picture into a 32-bit image of another size (B, G, R, A
// bytes: QImage::Format_RGB32 on little-endian) with libswscale's bicubic
// filter. The context is kept and rebuilt only when a size changes.

#include <cstdint>

struct SwsContext;
class QImage;

namespace wistra {

class PictureScaler {
public:
    PictureScaler() = default;
    ~PictureScaler();
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;

    // Fills the whole of target (Format_RGB32); false when libswscale refuses.
    bool Scale(const uint8_t* yuy2, int width, int height, QImage& target);

private:
    SwsContext* context_ = nullptr;
};

}  // namespace wistra
