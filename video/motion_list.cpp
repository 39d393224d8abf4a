/*
 * Compares a sparse grid of luma samples with the plane kept from the call before, then keeps the
 * new plane for the next call.
 */
#include "video/motion_list.h"

#include <cstring>

namespace video {

void AppendLumaMotion(const uint8_t* luma, int stride, int height, std::vector<uint8_t>& previous,
                      std::vector<MotionBox>* motion) {
    if (!luma || stride <= 0 || height <= 0) return;
    const size_t size = static_cast<size_t>(stride) * height;
    if (previous.size() == size) {
        for (int y = 0; y < height; y += 16) {
            for (int x = 0; x < stride; x += 16) {
                const size_t at = static_cast<size_t>(y) * stride + x;
                const int d = luma[at] - previous[at];
                // A sample going from 100 to 116 gives d = 16 and a box; 115 gives none.
                if (d > 15 || d < -15) motion->push_back({x, y, x + 16, y + 16, d, d});
            }
        }
    }
    previous.assign(luma, luma + size);
}

}  // namespace video
