#include "streaming/kestrow/h264_access_unit.h"

#include "streaming/kestrow/codec_config.h"
#include "streaming/kestrow/text_search.h"

namespace Live5::H264 {
namespace {

constexpr uint32_t kStartCodeLength = 4;
constexpr uint8_t kSpsHeader = 0x67;  // nal_ref_idc 3, SPS
// primary_pic_type 0 (I slices only) with the stop bit after it.
constexpr uint8_t kIntraOnlyDelimiter = 0x10;

bool IsIntraSliceType(uint32_t sliceType) {
    return sliceType == 2 || sliceType == 4 || sliceType == 7 || sliceType == 9;  // I, SI
}

// Offset of the NAL header after the next 3-byte start code at or after from,
// or length when there is none.
uint32_t NextNalAfter(const uint8_t* unit, uint32_t length, uint32_t from) {
    static const uint8_t kShortStartCode[3] = {0, 0, 1};
    if (from >= length) return length;
    int at = SearchBytes(unit + from, static_cast<int>(length - from), kShortStartCode, 3);
    return at < 0 ? length : from + static_cast<uint32_t>(at) + 3;
}

// The type of the first slice after the unit's leading NAL unit (SEIs and
// parameter sets between are skipped); an IDR slice makes an entry point.
AccessUnitType FirstSliceAfterLeader(const uint8_t* unit, uint32_t length) {
    for (uint32_t at = NextNalAfter(unit, length, kStartCodeLength + 1); at < length;
         at = NextNalAfter(unit, length, at + 1)) {
        int type = NalTypeOf(unit[at]);
        if (type == kNalIdrSlice) return {kFrameKey, true};
        if (type == kNalSlice) return ClassifySlice(unit + at, length - at);
    }
    return {};
}

// A second start code right after the first, then an SPS.
bool HasDoubledStartBeforeSps(const uint8_t* unit, uint32_t length) {
    return length >= 9 && unit[4] == 0 && unit[5] == 0 && unit[6] == 0 && unit[7] == 1 &&
           unit[8] == kSpsHeader;
}

}  // namespace

AccessUnitType ClassifySlice(const uint8_t* nal, uint32_t length) {
    uint32_t sliceType = ReadSliceType(nal + 1, length - 1);
    if (IsIntraSliceType(sliceType)) return {kFrameKey, false};
    if (sliceType > 9) return {};
    return {kFrameSliceBase + static_cast<int32_t>(sliceType), false};
}

AccessUnitType ClassifyAccessUnit(const uint8_t* unit, uint32_t length) {
    const uint8_t* nal = unit + kStartCodeLength;
    const uint32_t nalLength = length - kStartCodeLength;
    switch (NalTypeOf(nal[0])) {
        case kNalSlice:
            return ClassifySlice(nal, nalLength);
        case kNalIdrSlice:
            return {kFrameKey, true};
        case kNalSps:
            return {HasParameterSetsAndIdr(length, unit) ? kFrameKey : kFrameSps, true};
        case kNalPps:
            return {kFramePps, true};
        case kNalAccessUnitDelimiter:
            if (nalLength >= 2 && nal[1] == kIntraOnlyDelimiter) return {kFrameKey, true};
            return FirstSliceAfterLeader(unit, length);
        case kNalSei:
            // x264 writes an SEI ahead of its first IDR picture.
            return FirstSliceAfterLeader(unit, length);
        default:
            if (HasDoubledStartBeforeSps(unit, length)) return {kFrameKey, true};
            return {};
    }
}

}  // namespace Live5::H264
