#pragma once
// The conversions of a decoded 4:2:0 picture into the callers' pixel codes:
// plane copies for the planar codes, libswscale (bicubic) for the others.

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "video/picture.h"

struct SwsContext;

namespace video {

// Bytes per output line of a code (2 × width for codes nothing converts).
int LineLength(int code, int width);
// Bytes a whole picture of the code takes.
size_t PictureBytes(int code, int width, int height);
// The packed format libswscale writes for a code, AV_PIX_FMT_NONE for the
// planar codes and for codes nothing converts.
AVPixelFormat PackedFormat(int code);
bool IsPlanar420(AVPixelFormat format);

// A libswscale context rebuilt only when the sizes or formats change.
class Scaler {
public:
    Scaler() = default;
    ~Scaler();
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;

    // Converts height lines of width pixels; false when libswscale refuses.
    bool Convert(const Picture& source, AVPixelFormat sourceFormat, int width, int height,
                 AVPixelFormat targetFormat, uint8_t* const target[4], const int targetStride[4]);
    void Release();

private:
    bool ConvertThroughStaging(const Picture& source, int width, int height, AVPixelFormat targetFormat,
                               uint8_t* const target[4], const int targetStride[4]);

    struct Key {
        int width = 0, height = 0;
        AVPixelFormat source = AV_PIX_FMT_NONE, target = AV_PIX_FMT_NONE;
        bool operator==(const Key&) const = default;
    };
    SwsContext* context_ = nullptr;
    Key key_;
    std::vector<uint8_t> staging_;
};

// Writes the picture in the code's layout to output (PictureBytes long):
// plane copies for the planar codes when the source is 4:2:0, libswscale
// otherwise. flip stores the lines bottom up; interlaced converts the two
// fields apart. Codes nothing converts write nothing.
void ConvertPicture(Scaler& scaler, const Picture& source, AVPixelFormat sourceFormat, int width, int height,
                    int code, bool flip, bool interlaced, uint8_t* output);

}  // namespace video
