#pragma once
// Motion told by luma differences between two pictures: one sample per 16 × 16
// block (its top-left byte).

#include <cstdint>
#include <vector>

#include "video/picture.h"

namespace video {

// Compares every 16th byte of every 16th line (x below the stride) with the
// same byte of previous and appends {x, y, x + 16, y + 16, d, d} where
// |d| > 15; then keeps this luma plane (stride × height bytes) in previous. A
// previous plane of another size is only replaced.
void AppendLumaMotion(const uint8_t* luma, int stride, int height, std::vector<uint8_t>& previous,
                      std::vector<MotionBox>* motion);

}  // namespace video
