/*
 * Scans Annex-B data for sequence parameter sets and stops at the first one whose size is
 * unreadable or too large. Each set is copied without its emulation prevention bytes, then read
 * bit by bit in syntax order up to the size fields. The fields before them are read to get past
 * them or to learn which ones follow, so one wrong step would shift the size.
 */
#include "video/sps_size.h"

#include <vector>

namespace video {
namespace {

// Reads bits of an RBSP (emulation prevention bytes already removed).
class SpsBits {
public:
    explicit SpsBits(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool Ok() const { return ok_; }
    uint32_t Bit() {
        // Past the end the reader returns 0 and clears ok_ for good, so a caller can read several
        // fields and test Ok once.
        if (at_ >= bytes_.size() * 8) {
            ok_ = false;
            return 0;
        }
        const uint32_t bit = (bytes_[at_ / 8] >> (7 - at_ % 8)) & 1u;
        ++at_;
        return bit;
    }
    uint32_t Bits(int n) {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i)
            value = value << 1 | Bit();
        return value;
    }
    // ue(v); more than 31 leading zeros marks the set unreadable.
    uint32_t Ue() {
        // The bits 00101 have two leading zeros, so the value is 4 − 1 + 1 = 4.
        int zeros = 0;
        while (ok_ && Bit() == 0)
            if (++zeros > 31) ok_ = false;
        if (!ok_) return 0;
        return static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + Bits(zeros));
    }
    int32_t Se() {
        const uint32_t code = Ue();
        // Codes 1, 2, 3, 4 become 1, −1, 2, −2. Ue returns at most 2^32 − 2, so neither branch
        // overflows.
        return code & 1u ? static_cast<int32_t>((code + 1) / 2) : -static_cast<int32_t>(code / 2);
    }

private:
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Sets of these profiles carry chroma, bit depth and scaling fields before the frame number field;
// a profile left out here would have them misread as later fields.
bool HasChromaFormat(uint32_t profile) {
    switch (profile) {
        case 100:
        case 110:
        case 122:
        case 244:
        case 44:
        case 83:
        case 86:
        case 118:
        case 128:
        case 138:
        case 139:
        case 134:
        case 135:
            return true;
        default:
            return false;
    }
}

void SkipScalingList(SpsBits& bits, int size) {
    int last = 8;
    int next = 8;
    for (int j = 0; j < size && bits.Ok(); ++j) {
        // Once next is 0 the list holds no more deltas, so the remaining rounds read nothing.
        if (next != 0) next = (last + bits.Se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// The size an SPS payload (after the NAL header) announces; false when unreadable.
bool ReadSpsSize(std::vector<uint8_t> rbsp, long& width, long& height) {
    SpsBits bits(std::move(rbsp));
    const uint32_t profile = bits.Bits(8);
    bits.Bits(16);  // constraint flags, level
    bits.Ue();      // seq_parameter_set_id
    if (HasChromaFormat(profile)) {
        const uint32_t chroma = bits.Ue();
        if (chroma == 3) bits.Bit();
        bits.Ue();
        bits.Ue();
        bits.Bit();
        if (bits.Bit()) {
            for (int i = 0; i < (chroma == 3 ? 12 : 8) && bits.Ok(); ++i)
                if (bits.Bit()) SkipScalingList(bits, i < 6 ? 16 : 64);
        }
    }
    bits.Ue();  // log2_max_frame_num_minus4
    const uint32_t pocType = bits.Ue();
    if (pocType == 0) {
        bits.Ue();
    } else if (pocType == 1) {
        bits.Bit();
        bits.Se();
        bits.Se();
        const uint32_t cycle = bits.Ue();
        // libavcodec refuses a longer cycle too.
        if (cycle > kMaxPocCycle) return false;
        for (uint32_t i = 0; i < cycle && bits.Ok(); ++i)
            bits.Se();
    } else if (pocType > 2) {
        return false;
    }
    bits.Ue();   // max_num_ref_frames
    bits.Bit();  // gaps_in_frame_num_value_allowed_flag
    const long widthInMbs = static_cast<long>(bits.Ue()) + 1;
    const long heightInMapUnits = static_cast<long>(bits.Ue()) + 1;
    const long frameMbsOnly = bits.Bit();
    // Tested before the size is used: past the end Ue returns 0, which would pass for a side of
    // one macroblock.
    if (!bits.Ok()) return false;
    width = widthInMbs * 16;
    // Without frame_mbs_only a map unit covers two macroblock rows: 34 units give 34 × 16 × 2 =
    // 1088 lines, as 68 units do with it.
    height = heightInMapUnits * 16 * (2 - frameMbsOnly);
    return true;
}

// The whole NAL unit's payload, up to the next start code, without emulation
// prevention bytes.
std::vector<uint8_t> SpsPayload(const uint8_t* data, size_t length) {
    std::vector<uint8_t> rbsp;
    int zeros = 0;
    for (size_t i = 0; i < length; ++i) {
        if (zeros >= 2 && data[i] == 3) {
            zeros = 0;
            continue;
        }
        // A 3 was dealt with above, so two zeros and a smaller byte can only end the unit.
        if (zeros >= 2 && data[i] <= 2) break;  // the next start code
        zeros = data[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(data[i]);
    }
    return rbsp;
}

}  // namespace

bool PictureSizeAllowed(long width, long height) {
    // The sides are tested first, which bounds the product before it is formed.
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

bool SpsSizesAllowed(const uint8_t* data, size_t length) {
    for (size_t i = 0; i + 3 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        const size_t header = i + 3;
        if ((data[header] & 0x1F) != 7) continue;
        long width = 0;
        long height = 0;
        if (!ReadSpsSize(SpsPayload(data + header + 1, length - header - 1), width, height) ||
            !PictureSizeAllowed(width, height))
            return false;
    }
    return true;
}

}  // namespace video
