#pragma once
// The picture size an H.264 sequence parameter set announces, read before
// libavcodec sees it, so that a record naming a huge picture is refused before
// anything is allocated for it.

#include <cstddef>
#include <cstdint>

namespace video {

// The largest pictures the devices make: 8K UHD, with room to 8192 on either side.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr long kMaxPicturePixels = 8192L * 4320L;

// width and height within the sides and the pixel count.
bool PictureSizeAllowed(long width, long height);

// The longest picture-order cycle an SPS may carry, as libavcodec allows.
inline constexpr uint32_t kMaxPocCycle = 255;

// False when an SPS in the Annex-B data [0, length) announces a picture
// outside PictureSizeAllowed, or cannot be read up to its size (cut short, a
// picture-order type past 2 or a cycle past kMaxPocCycle): each SPS is read
// whole, however long.
bool SpsSizesAllowed(const uint8_t* data, size_t length);

}  // namespace video
