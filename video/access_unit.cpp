#include "video/access_unit.h"

namespace video {
namespace {

// The offset of the NAL header after the next 00 00 01 at or after from, or length.
size_t NextNalHeader(const uint8_t* data, size_t length, size_t from) {
    for (size_t i = from; i + 3 <= length; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i + 3;
    return length;
}

bool StartsPicture(int type, const uint8_t* header, size_t left) {
    switch (type) {
        case 1:
        case 5:
            // first_mb_in_slice is ue(v): 0 is the single bit 1.
            return left >= 2 && (header[1] & 0x80) != 0;
        case 6:
        case 7:
        case 8:
        case 9:
            return true;
        default:
            return type >= 14 && type <= 18;
    }
}

}  // namespace

size_t FirstAccessUnitLength(const uint8_t* data, size_t length) {
    bool sawSlice = false;
    for (size_t header = NextNalHeader(data, length, 0); header < length;
         header = NextNalHeader(data, length, header)) {
        const int type = data[header] & 0x1F;
        if (sawSlice && StartsPicture(type, data + header, length - header)) {
            size_t start = header - 3;
            while (start > 0 && data[start - 1] == 0)  // a 4-byte start code, or trailing zeros
                --start;
            return start;
        }
        if (type == 1 || type == 5) sawSlice = true;
    }
    return length;
}

}  // namespace video
