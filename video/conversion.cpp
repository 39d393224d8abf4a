/*
 * Turns a decoded picture into the memory layout a caller's pixel code asks for. ConvertPicture
 * chooses the path: planar codes are copied plane by plane when the source is already 4:2:0 and
 * scaled otherwise, while packed codes go through ScalePacked with a line length and format looked
 * up from the code. Both scaling paths end in Scaler::Convert, which keeps one context and one
 * staging buffer between calls, so a scaler must not serve two threads at once.
 */
#include "video/conversion.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace video {
namespace {

// The strides may be negative or wider than bytes; just the visible bytes of a line are copied, so
// padding in the source is dropped.
void CopyPlane(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, int bytes,
               int lines) {
    for (int y = 0; y < lines; ++y)
        std::memcpy(dst + y * dstStride, src + y * srcStride, static_cast<size_t>(bytes));
}

// The output planes of a planar code: Y, then the first and second chroma plane.
void PlanarTargets(uint8_t* output, int width, int height, uint8_t* planes[3]) {
    // The planes lie back to back without padding. For 6 x 4 the luma takes 24 bytes, the first
    // chroma plane starts at 24 and the second at 24 + 3 * 2 = 30.
    const size_t luma = static_cast<size_t>(width) * height;
    planes[0] = output;
    planes[1] = output + luma;
    planes[2] = output + luma + static_cast<size_t>(width / 2) * (height / 2);
}

void CopyPlanar(const Picture& source, int width, int height, bool swapChroma, bool flip, uint8_t* output) {
    uint8_t* planes[3];
    PlanarTargets(output, width, height, planes);
    // Exchanging the destinations is enough to change the chroma order, because the source planes
    // are still read in their own order.
    if (swapChroma) std::swap(planes[1], planes[2]);
    for (int i = 0; i < 3; ++i) {
        const int bytes = i ? width / 2 : width;
        const int lines = i ? height / 2 : height;
        ptrdiff_t stride = bytes;
        uint8_t* dst = planes[i];
        // Flipping starts at the last line and steps backwards: 4 lines of 8 bytes start at offset
        // 24 with stride -8. Without the check a plane of no lines would start before the buffer.
        if (flip && lines > 0) {
            dst += (lines - 1) * stride;
            stride = -stride;
        }
        CopyPlane(dst, stride, source.plane[i], source.stride[i], bytes, lines);
    }
}

void ScalePlanar(Scaler& scaler, const Picture& source, AVPixelFormat sourceFormat, int width, int height,
                 bool swapChroma, uint8_t* output) {
    uint8_t* planes[3];
    PlanarTargets(output, width, height, planes);
    if (swapChroma) std::swap(planes[1], planes[2]);
    uint8_t* target[4] = {planes[0], planes[1], planes[2], nullptr};
    const int strides[4] = {width, width / 2, width / 2, 0};
    scaler.Convert(source, sourceFormat, width, height, AV_PIX_FMT_YUV420P, target, strides);
}

// One field: every second line of the picture, from line `field` on.
Picture FieldOf(const Picture& picture, int field) {
    Picture out;
    for (int i = 0; i < 3; ++i) {
        // Field 1 starts one line down, and the doubled stride then skips the lines of the other
        // field. No pixels are copied.
        out.plane[i] = picture.plane[i] + static_cast<ptrdiff_t>(field) * picture.stride[i];
        out.stride[i] = picture.stride[i] * 2;
    }
    return out;
}

void ScalePacked(Scaler& scaler, const Picture& source, AVPixelFormat sourceFormat, int width, int height,
                 AVPixelFormat target, int lineLength, bool flip, bool interlaced, uint8_t* output) {
    uint8_t* start = output;
    int stride = lineLength;
    if (flip) {
        start += static_cast<ptrdiff_t>(height - 1) * lineLength;
        stride = -stride;
    }
    // A picture of one line has no second field, so it is converted whole.
    if (!interlaced || height < 2) {
        uint8_t* dst[4] = {start, nullptr, nullptr, nullptr};
        const int strides[4] = {stride, 0, 0, 0};
        scaler.Convert(source, sourceFormat, width, height, target, dst, strides);
        return;
    }
    for (int field = 0; field < 2; ++field) {
        // Works for a flipped picture too, since stride is then negative. With 4 lines of 8 bytes,
        // field 0 lands at offsets 24 and 8, field 1 at 16 and 0.
        uint8_t* dst[4] = {start + static_cast<ptrdiff_t>(field) * stride, nullptr, nullptr, nullptr};
        const int strides[4] = {stride * 2, 0, 0, 0};
        // Field 0 gets the extra line of an odd height: 5 lines split into 3 and 2. With an even
        // height both fields have the same key and share one context.
        scaler.Convert(FieldOf(source, field), sourceFormat, width, (height + 1 - field) / 2, target, dst,
                       strides);
    }
}

}  // namespace

int LineLength(int code, int width) {
    switch (code) {
        case kPlanarYuv:
        case kPlanarYvu:
            return width;
        case kBgra:
        case kRgba:
        case kBgraScaled:
            return 4 * width;
        case kBgr24:
            return 3 * width;
        default:
            return 2 * width;
    }
}

size_t PictureBytes(int code, int width, int height) {
    const size_t pixels = static_cast<size_t>(width) * height;
    if (code == kPlanarYuv || code == kPlanarYvu) return pixels * 3 / 2;
    return static_cast<size_t>(LineLength(code, width)) * height;
}

AVPixelFormat PackedFormat(int code) {
    switch (code) {
        case kYuy2:
            return AV_PIX_FMT_YUYV422;
        case kBgra:
        case kBgraScaled:
            return AV_PIX_FMT_BGRA;
        case kRgba:
            return AV_PIX_FMT_RGBA;
        case kBgr24:
            return AV_PIX_FMT_BGR24;
        case kRgb555:
            return AV_PIX_FMT_RGB555LE;
        case kRgb565:
            return AV_PIX_FMT_RGB565LE;
        default:
            return AV_PIX_FMT_NONE;
    }
}

bool IsPlanar420(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

Scaler::~Scaler() {
    Release();
}

void Scaler::Release() {
    // Freeing a null context is allowed. key_ may keep its old value, because Convert rebuilds
    // whenever context_ is null.
    sws_freeContext(context_);
    context_ = nullptr;
}

bool Scaler::Convert(const Picture& source, AVPixelFormat sourceFormat, int width, int height,
                     AVPixelFormat targetFormat, uint8_t* const target[4], const int targetStride[4]) {
    // libswscale stores a full-range source as its limited twin plus a range
    // flag, so its own cache check would rebuild such a context on every call:
    // the key of the context is kept here.
    const Key key{width, height, sourceFormat, targetFormat};
    // A null context counts as a mismatch, so a build that failed is tried again on the next call
    // even with the same key.
    if (!context_ || !(key == key_)) {
        sws_freeContext(context_);
        context_ = sws_getContext(width, height, sourceFormat, width, height, targetFormat, SWS_BICUBIC,
                                  nullptr, nullptr, nullptr);
        key_ = key;
    }
    if (!context_) return false;
    // libswscale writes whole groups of pixels, up to 15 past the end of a
    // line whose width is no multiple of 16: such lines go through a padded
    // picture of our own and are copied out at their true length.
    if (width % 32 == 0)
        return sws_scale(context_, source.plane, source.stride, 0, height, target, targetStride) > 0;
    // A width divisible by 32 leaves 4:2:0 chroma lines of width / 2 divisible by 16 as well;
    // other widths come here.
    return ConvertThroughStaging(source, width, height, targetFormat, target, targetStride);
}

bool Scaler::ConvertThroughStaging(const Picture& source, int width, int height, AVPixelFormat targetFormat,
                                   uint8_t* const target[4], const int targetStride[4]) {
    int lineBytes[4] = {};
    if (av_image_fill_linesizes(lineBytes, targetFormat, width) < 0) return false;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(targetFormat);
    uint8_t* planes[4] = {};
    int strides[4] = {};
    int lines[4] = {};
    size_t total = 0;
    // A line size of 0 marks the first plane the format does not use, so a packed format takes a
    // single pass.
    for (int i = 0; i < 4 && lineBytes[i] > 0; ++i) {
        // Leaves at least 64 spare bytes after the line and rounds up to a multiple of 64: a line
        // of 100 bytes gets a stride of 192.
        strides[i] = (lineBytes[i] + 64 + 63) & ~63;
        // Chroma lines are rounded up here, so that 5 luma lines give 3, the number libswscale
        // writes; the copy below rounds down.
        lines[i] = i == 1 || i == 2 ? AV_CEIL_RSHIFT(height, descriptor->log2_chroma_h) : height;
        total += static_cast<size_t>(strides[i]) * lines[i];
    }
    staging_.resize(total + 64);
    size_t at = 0;
    for (int i = 0; i < 4 && lineBytes[i] > 0; ++i) {
        planes[i] = staging_.data() + at;
        at += static_cast<size_t>(strides[i]) * lines[i];
    }
    if (sws_scale(context_, source.plane, source.stride, 0, height, planes, strides) <= 0) return false;
    // The targets hold whole pixels only, and (height >> shift) chroma lines
    // of (width >> shift) bytes.
    const bool packed = !(descriptor->flags & AV_PIX_FMT_FLAG_PLANAR);
    for (int i = 0; i < 4 && lineBytes[i] > 0; ++i) {
        const bool chroma = i == 1 || i == 2;
        const int copyLines = chroma ? height >> descriptor->log2_chroma_h : height;
        const int pixelBytes = packed   ? width * descriptor->comp[0].step
                               : chroma ? width >> descriptor->log2_chroma_w
                                        : width;
        const int bytes = std::min(lineBytes[i], pixelBytes);
        for (int y = 0; y < copyLines; ++y)
            std::memcpy(target[i] + static_cast<ptrdiff_t>(y) * targetStride[i],
                        planes[i] + static_cast<ptrdiff_t>(y) * strides[i], static_cast<size_t>(bytes));
    }
    return true;
}

void ConvertPicture(Scaler& scaler, const Picture& source, AVPixelFormat sourceFormat, int width, int height,
                    int code, bool flip, bool interlaced, uint8_t* output) {
    if (code == kPlanarYuv || code == kPlanarYvu) {
        const bool swap = code == kPlanarYvu;
        if (IsPlanar420(sourceFormat))
            CopyPlanar(source, width, height, swap, flip, output);
        else
            ScalePlanar(scaler, source, sourceFormat, width, height, swap, output);
        return;
    }
    const AVPixelFormat target = PackedFormat(code);
    // An unknown code leaves output untouched, and the caller gets no sign of it.
    if (target != AV_PIX_FMT_NONE)
        ScalePacked(scaler, source, sourceFormat, width, height, target, LineLength(code, width), flip,
                    interlaced, output);
}

}  // namespace video
