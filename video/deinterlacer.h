#pragma once
// Rebuilds the bottom field of an interlaced 4:2:0 picture from its neighbours
// in space and time (YADIF's mode 2: temporal and spatial prediction without
// the spatial interlacing check), keeping the top field. One output picture
// per input picture, delayed by one picture. 8-bit planes; eight pixels at a
// time where SSE2 is there.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "video/picture.h"

namespace video {

class Deinterlacer {
public:
    // Null when a size is not positive, (width + 128) × (height + 128) is not
    // below 2^29 − 1, or the buffers cannot be allocated.
    static std::unique_ptr<Deinterlacer> Create(int width, int height);

    // Always 1. width and height are those given to Create; pixelFormat does
    // not change the result's layout. The first call leaves result all zero;
    // each later one describes the picture of the call before, deinterlaced:
    // Y with stride width, U (stride width / 2) at width × height, V
    // height × (width / 2) / 2 bytes after U. The planes stay valid until the
    // second next call.
    int Process(const Picture& source, Picture* result, int pixelFormat, int width, int height);

    int Width() const { return planeWidth_[0]; }
    int Height() const { return planeHeight_[0]; }

private:
    Deinterlacer() = default;
    void StoreReference(const Picture& source);
    void FilterPicture(const Picture& result, int parity, int topFieldFirst) const;
    void FilterPlane(int plane, uint8_t* dst, int dstStride, int parity, int topFieldFirst) const;

    int planeWidth_[3] = {};
    int planeHeight_[3] = {};
    int mode_ = 2;
    int started_ = 0;
    uint8_t* reference_[4][3] = {};  // previous, current, next, spare
    int refStride_[3] = {};
    Picture source_;
    Picture result_;
    std::array<std::vector<uint8_t>, 9> planeStorage_;
    std::array<std::vector<uint8_t>, 2> outputBuffer_;
};

// One rebuilt line (exposed for the tests): a and b are the temporal pair
// (prev and cur when lineParity is 1, else cur and next); every pointer is at
// column 0 of line y; above and below are the line offsets of y − 1 and y + 1.
void FilterLine(uint8_t* dst, const uint8_t* prev, const uint8_t* cur, const uint8_t* next, int width,
                int above, int below, int lineParity);

}  // namespace video
