/*
 * Resizes and converts the pixel format in a single sws_scale call, writing straight into the
 * target image's memory.
 */
#include "plugin/wistra/picture_scaler.h"

#include <QImage>

extern "C" {
#include <libswscale/swscale.h>
}

namespace wistra {

PictureScaler::~PictureScaler() {
    sws_freeContext(context_);
}

bool PictureScaler::Scale(const uint8_t* yuy2, int width, int height, QImage& target) {
    if (yuy2 == nullptr || width <= 0 || height <= 0 || target.isNull()) return false;
    // The old context goes in and the result replaces it: libswscale returns it unchanged when the
    // parameters match and frees it otherwise, so the old pointer must not be used again.
    context_ = sws_getCachedContext(context_, width, height, AV_PIX_FMT_YUYV422, target.width(),
                                    target.height(), AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (context_ == nullptr) return false;
    const uint8_t* source[4] = {yuy2, nullptr, nullptr, nullptr};
    // Packed YUY2 has one plane of two bytes per pixel, so the other three entries stay empty.
    const int sourceStride[4] = {width * 2, 0, 0, 0};
    uint8_t* destination[4] = {target.bits(), nullptr, nullptr, nullptr};
    const int destinationStride[4] = {static_cast<int>(target.bytesPerLine()), 0, 0, 0};
    return sws_scale(context_, source, sourceStride, 0, height, destination, destinationStride) > 0;
}

}  // namespace wistra
