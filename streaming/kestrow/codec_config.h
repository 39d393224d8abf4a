#pragma once
// What the RTP receiver learns from the stream itself: picture sizes from the
// H.264 SPS and the MPEG-4 VOL header, frame types from slice and VOP headers,
// the AAC AudioSpecificConfig, and the bit readers these use. Plain functions
// on caller memory; nothing is read beyond the length given.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Live5 {

// Most significant bit first; at the end of the data a read returns the bits
// gathered so far (missing bits count as 0).
class ByteBitReader {
public:
    ByteBitReader(const uint8_t* data, size_t length) : p_(data), end_(data + length) {}
    uint32_t Read(int n);
    uint32_t Read1() { return Read(1); }
    void Skip(int n);
    // Unsigned exp-Golomb code (at most 32 leading zeros).
    uint32_t ReadUe();
    int32_t ReadSe();
    bool AtEnd() const { return p_ >= end_; }
    // True once a read wanted bits beyond the end.
    bool Overrun() const { return overrun_; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    int bitsLeft_ = 8;
    bool overrun_ = false;
};

// Fields of up to 32 bits over big-endian words (AAC AU headers); bits beyond
// the data read as 0.
class BitReader32 {
public:
    void Init(const uint8_t* data, size_t bitCount);
    uint32_t Read(int n);

private:
    const uint8_t* data_ = nullptr;
    size_t bitCount_ = 0;
    size_t position_ = 0;
};

// Position of the highest set bit of x, from 0 (0 for x of 0 or 1).
int BitLength(uint32_t x);

// Scaling lists of an SPS; its presence tells the receiver an SPS was parsed.
struct SpsScratch {
    uint8_t lists[12][64] = {};
};

// sps starts at profile_idc (after the NAL header byte). 1 and the cropped size
// written; 0 for an SPS that ends before its size fields or gives an impossible
// size (nothing written).
int ParseSpsSize(const uint8_t* sps, size_t length, SpsScratch& scratch, int32_t& width, int32_t& height);
// 1 when a VOL header was found and read up to its size (written for a
// rectangular shape only), else 0.
int ParseVolSize(const uint8_t* data, size_t length, int32_t& width, int32_t& height);
// 1 and vop_coding_type (0 I, 1 P, 2 B, 3 S) of the first VOP start code that
// has a byte after it, else 0.
int GetVopCodingType(size_t length, const uint8_t* data, int32_t& type);
// 1 when SPS (67), PPS (68) and IDR (65) start patterns follow each other.
int HasParameterSetsAndIdr(size_t length, const uint8_t* data);
// slice_type of a slice header that starts after the NAL header byte.
uint32_t ReadSliceType(const uint8_t* data, size_t length);
// MPEG-4 AudioSpecificConfig (5-bit object type, frequency index or explicit
// 24-bit frequency, channel configuration).
void ParseAudioSpecificConfig(const uint8_t* data, size_t length, int32_t& objectType, int32_t& samplingRate,
                              int32_t& channels);

}  // namespace Live5
