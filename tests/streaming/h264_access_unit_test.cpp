// Frame types of assembled H.264 access units, with and without an
// access-unit delimiter in front.

#include "streaming/kestrow/h264_access_unit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace h264_access_unit_test {

using AccessUnitBytes = std::vector<uint8_t>;
using namespace Live5::H264;

// Annex B: each NAL unit behind a 4-byte start code.
AccessUnitBytes Unit(const std::vector<AccessUnitBytes>& nals) {
    AccessUnitBytes out;
    for (const AccessUnitBytes& nal : nals) {
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), nal.begin(), nal.end());
    }
    return out;
}

// Slice headers: first_mb_in_slice 0 ("1"), then slice_type as exp-Golomb.
const AccessUnitBytes kPSlice = {0x41, 0xC0, 0x00};   // ue 0: P
const AccessUnitBytes kBSlice = {0x01, 0xA0, 0x00};   // ue 1: B
const AccessUnitBytes kISlice = {0x41, 0xB0, 0x00};   // ue 2: I
const AccessUnitBytes kPSlice5 = {0x41, 0x98, 0x00};  // ue 5: P, all slices alike
const AccessUnitBytes kIdrSlice = {0x65, 0x88, 0x84, 0x00};
const AccessUnitBytes kSps = {0x67, 0x42, 0xC0, 0x0D};
const AccessUnitBytes kPps = {0x68, 0xCE, 0x3C, 0x80};
const AccessUnitBytes kSei = {0x06, 0x05, 0x01, 0x80};
AccessUnitBytes Delimiter(uint8_t primaryPicType) {
    return {0x09, static_cast<uint8_t>(primaryPicType << 5 | 0x10)};
}

struct Case {
    std::string name;
    AccessUnitBytes unit;
    int32_t frameType;
    bool entryPoint;
};

TEST(H264AccessUnit, DelimitedUnitsAreTypedByTheirSlicesLikeUndelimitedOnes) {
    const std::vector<Case> cases = {
        {"P slice", Unit({kPSlice}), 10, false},
        {"B slice", Unit({kBSlice}), 11, false},
        {"I slice", Unit({kISlice}), kFrameKey, false},
        {"P slice type 5", Unit({kPSlice5}), 15, false},
        {"IDR slice", Unit({kIdrSlice}), kFrameKey, true},
        {"SPS PPS IDR", Unit({kSps, kPps, kIdrSlice}), kFrameKey, true},
        {"SPS alone", Unit({kSps}), kFrameSps, true},
        {"PPS", Unit({kPps}), kFramePps, true},
        // x264 leads its first IDR picture with an SEI: typed by the slices, as delimited units are.
        {"SEI P", Unit({kSei, kPSlice}), 10, false},
        {"SEI SPS PPS IDR", Unit({kSei, kSps, kPps, kIdrSlice}), kFrameKey, true},
        {"SEI IDR", Unit({kSei, kIdrSlice}), kFrameKey, true},
        {"SEI I slice", Unit({kSei, kISlice}), kFrameKey, false},
        {"SEI alone", Unit({kSei}), kFrameUnknown, false},
        {"start code then SPS", Unit({{0, 0, 0, 1, 0x67, 0x42}}), kFrameKey, true},
        // primary_pic_type 0: only I slices, whatever follows.
        {"AUD 0", Unit({Delimiter(0)}), kFrameKey, true},
        {"AUD 0 SPS PPS IDR", Unit({Delimiter(0), kSps, kPps, kIdrSlice}), kFrameKey, true},
        {"AUD 1 P", Unit({Delimiter(1), kPSlice}), 10, false},
        {"AUD 2 B", Unit({Delimiter(2), kBSlice}), 11, false},
        {"AUD 1 P type 5", Unit({Delimiter(1), kPSlice5}), 15, false},
        {"AUD 2 I slice", Unit({Delimiter(2), kISlice}), kFrameKey, false},
        {"AUD 7 IDR", Unit({Delimiter(7), kIdrSlice}), kFrameKey, true},
        {"AUD 7 SPS PPS IDR", Unit({Delimiter(7), kSps, kPps, kIdrSlice}), kFrameKey, true},
        {"AUD 1 SEI P", Unit({Delimiter(1), kSei, kPSlice}), 10, false},
        {"AUD 1 without slices", Unit({Delimiter(1), kSei}), kFrameUnknown, false},
        {"AUD 1 truncated", AccessUnitBytes{0, 0, 0, 1, 0x09}, kFrameUnknown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccessUnitType type = ClassifyAccessUnit(c.unit.data(), static_cast<uint32_t>(c.unit.size()));
        EXPECT_EQ(type.frameType, c.frameType);
        EXPECT_EQ(type.entryPoint, c.entryPoint);
    }
}

TEST(H264AccessUnit, ThreeByteStartCodesInsideAUnitAreFound) {
    // A payload that carried its own start codes: the slice follows a short one.
    AccessUnitBytes unit = {0, 0, 0, 1, 0x09, 0x30, 0, 0, 1};
    unit.insert(unit.end(), kPSlice.begin(), kPSlice.end());
    EXPECT_EQ(ClassifyAccessUnit(unit.data(), static_cast<uint32_t>(unit.size())).frameType, 10);
}

}  // namespace h264_access_unit_test
