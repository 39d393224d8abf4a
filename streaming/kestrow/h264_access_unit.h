#pragma once
// H.264 names the RTP receiver needs (NAL unit types, the frame types it
// writes to Live5MediaFrame) and the classification of one assembled access
// unit in Annex B form. Plain functions on caller memory.

#include <cstdint>

namespace Live5::H264 {

// nal_unit_type (low five bits of the NAL header), with the RTP packet types.
enum NalType : int {
    kNalNone = 0,  // also: a payload that already carries its start code
    kNalSlice = 1,
    kNalIdrSlice = 5,
    kNalSei = 6,
    kNalSps = 7,
    kNalPps = 8,
    kNalAccessUnitDelimiter = 9,
    kNalLastSingle = 23,
    kNalStapA = 24,
    kNalFuA = 28,
};

inline int NalTypeOf(uint8_t header) {
    return header & 0x1F;
}

// Frame types of H.264 records (MPEG-4 and JPEG use 0 to 3 of their own).
enum FrameType : int32_t {
    kFrameUnknown = -1,
    kFrameSps = 3,         // an SPS record, or a unit led by an SPS that is no complete key frame
    kFramePps = 4,         // a PPS record, or a unit led by a PPS
    kFrameSliceBase = 10,  // + slice_type of a non-intra slice: 10 P, 11 B, 13, 15, 16, 18
    kFrameKey = 12,        // IDR, or a unit whose slices are intra
};

struct AccessUnitType {
    int32_t frameType = kFrameUnknown;
    // The unit can be decoded without what came before (ends a loss).
    bool entryPoint = false;
};

// The frame type of a slice NAL unit (header byte first).
AccessUnitType ClassifySlice(const uint8_t* nal, uint32_t length);
// The type of an access unit that begins with a 4-byte start code and holds at
// least one byte after it. A unit led by an access-unit delimiter with
// primary_pic_type 0 (only intra slices) is a key frame; any other delimiter,
// and an SEI, leave the type to the first slice after them.
AccessUnitType ClassifyAccessUnit(const uint8_t* unit, uint32_t length);

}  // namespace Live5::H264
