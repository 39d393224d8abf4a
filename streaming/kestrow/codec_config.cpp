/*
 * Pulls picture sizes, frame types and audio settings out of codec headers with bit readers that
 * stay inside the buffer and fill missing bits with 0. Exp-Golomb fields have no fixed width, so
 * ParseSpsSize must decode each field before the size in stream order, even those it discards, and
 * one overrun check at the end covers them. ParseVolSize relies on marker bits instead to notice
 * that it lost its place. The VOP and parameter-set functions first locate start codes with
 * SearchBytes.
 */
#include "streaming/kestrow/codec_config.h"

#include <vector>

#include "streaming/kestrow/text_search.h"

namespace Live5 {

// Handles up to 32 bits. With the bits 101 left and n = 8, three are read and the shift by 5 gives
// 10100000, which is 160.
uint32_t ByteBitReader::Read(int n) {
    uint64_t value = 0;
    for (int i = 0; i < n; ++i) {
        if (p_ >= end_) {
            // The bits gathered so far, as if the missing ones were 0.
            value <<= (n - i);
            overrun_ = true;
            break;
        }
        --bitsLeft_;
        value = (value << 1) | ((*p_ >> bitsLeft_) & 1u);
        if (bitsLeft_ == 0) {
            ++p_;
            bitsLeft_ = 8;
        }
    }
    return static_cast<uint32_t>(value);
}

// Moves by what is left of the current byte, then by whole bytes. Ending exactly at the end of the
// data is no overrun; only bits still owed are.
void ByteBitReader::Skip(int n) {
    while (n > 0 && p_ < end_) {
        int take = n < bitsLeft_ ? n : bitsLeft_;
        bitsLeft_ -= take;
        n -= take;
        if (bitsLeft_ == 0) {
            ++p_;
            bitsLeft_ = 8;
        }
    }
    if (n > 0) overrun_ = true;
}

uint32_t ByteBitReader::ReadUe() {
    int zeros = 0;
    // With no data left the loop below never runs and Read(0) touches nothing, so the overrun has
    // to be noted here.
    if (p_ >= end_) overrun_ = true;
    while (zeros < 32 && p_ < end_ && Read1() == 0)
        ++zeros;
    // The loop has already consumed the terminating 1. For 00101, zeros is 2 and the last two bits
    // are 01, so the value is 3 + 1 = 4. 64 bits hold the sum for 32 zeros, which is then capped.
    uint64_t value = (uint64_t{1} << zeros) - 1 + Read(zeros);
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

int32_t ByteBitReader::ReadSe() {
    uint32_t k = ReadUe();
    // Odd codes are positive and even ones negative or zero: 3 gives 2, 4 gives -2.
    int64_t magnitude = (int64_t{k} + 1) / 2;
    return static_cast<int32_t>((k & 1) ? magnitude : -magnitude);
}

void BitReader32::Init(const uint8_t* data, size_t bitCount) {
    data_ = data;
    bitCount_ = bitCount;
    position_ = 0;
}

// The position advances past the end too, so later reads keep giving 0 instead of repeating old
// bits.
uint32_t BitReader32::Read(int n) {
    uint64_t value = 0;
    for (int i = 0; i < n; ++i, ++position_) {
        uint32_t bit = 0;
        if (position_ < bitCount_) bit = (data_[position_ / 8] >> (7 - position_ % 8)) & 1u;
        value = (value << 1) | bit;
    }
    return static_cast<uint32_t>(value);
}

int BitLength(uint32_t x) {
    int n = 0;
    while (x > 1) {
        x >>= 1;
        ++n;
    }
    return n;
}

namespace {

void ReadScalingList(ByteBitReader& r, uint8_t* list, int size) {
    int last = 8;
    int next = 8;
    for (int j = 0; j < size; ++j) {
        // Each entry is coded as a difference from the last. % keeps the sign, so adding 512 keeps
        // the sum positive: 8 - 10 + 512 = 510 gives 254. A next of 0 ends the coded part, and the
        // remaining entries repeat last without reading bits.
        if (next != 0) next = (last + r.ReadSe() % 256 + 512) % 256;
        list[j] = static_cast<uint8_t>(next == 0 ? last : next);
        last = list[j];
    }
}

}  // namespace

int ParseSpsSize(const uint8_t* escaped, size_t escapedLength, SpsScratch& scratch, int32_t& width,
                 int32_t& height) {
    if (escaped == nullptr || escapedLength < 4) return 0;
    // The fields are read from the payload without its emulation-prevention bytes.
    std::vector<uint8_t> rbsp;
    rbsp.reserve(escapedLength);
    int zeros = 0;
    for (size_t i = 0; i < escapedLength; ++i) {
        // 00 00 03 01 becomes 00 00 01. The zero count restarts after a dropped 3.
        if (zeros >= 2 && escaped[i] == 3) {
            zeros = 0;
            continue;
        }
        rbsp.push_back(escaped[i]);
        zeros = escaped[i] == 0 ? zeros + 1 : 0;
    }
    // Checked again because the removal can shorten the data; three fixed header bytes and at
    // least one byte of fields are needed.
    if (rbsp.size() < 4) return 0;
    const uint8_t* sps = rbsp.data();
    const size_t length = rbsp.size();
    const uint8_t profile = sps[0];
    ByteBitReader r(sps + 3, length - 3);
    r.ReadUe();  // seq_parameter_set_id
    uint32_t chroma = 1;
    uint32_t separatePlanes = 0;
    // Only these profiles carry the chroma format and scaling lists here; the others keep the
    // default of 1, which is 4:2:0.
    if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44) {
        chroma = r.ReadUe();
        if (chroma == 3) separatePlanes = r.Read1();
        r.ReadUe();
        r.ReadUe();
        r.Skip(1);
        if (r.Read1()) {
            int lists = chroma == 3 ? 12 : 8;
            for (int i = 0; i < lists; ++i) {
                // The first six lists are 4x4, the rest 8x8. A list has to be decoded to find
                // where it ends.
                if (r.Read1()) ReadScalingList(r, scratch.lists[i], i < 6 ? 16 : 64);
            }
        }
    }
    r.ReadUe();  // log2_max_frame_num_minus4
    uint32_t pocType = r.ReadUe();
    if (pocType == 0) {
        r.ReadUe();
    } else if (pocType == 1) {
        r.Skip(1);
        r.ReadUe();
        r.ReadUe();
        uint32_t cycle = r.ReadUe();
        // The count comes from the stream and may be huge, so both the cap and the end of the data
        // bound the loop.
        for (uint32_t i = 0; i < cycle && i < 256 && !r.AtEnd(); ++i)
            r.ReadUe();
    }
    r.ReadUe();  // max_num_ref_frames
    r.Skip(1);
    int64_t w = (int64_t{r.ReadUe()} + 1) * 16;
    int64_t mapUnits = int64_t{r.ReadUe()} + 1;
    int64_t h;
    const uint32_t frameMbsOnly = r.Read1();
    if (frameMbsOnly) {
        h = mapUnits * 16;
    } else {
        // Without frame_mbs_only a map unit covers a pair of macroblock rows, 32 lines, and one
        // more flag follows.
        h = mapUnits * 32;
        r.Skip(1);
    }
    r.Skip(1);
    if (r.Read1()) {
        int64_t left = r.ReadUe(), right = r.ReadUe(), top = r.ReadUe(), bottom = r.ReadUe();
        // Cropping counts in chroma samples, and in field pairs for interlaced pictures.
        int64_t unitX = 1, unitY = 1;
        if (chroma != 0 && separatePlanes == 0) {
            unitX = chroma == 3 ? 1 : 2;
            unitY = chroma == 1 ? 2 : 1;
        }
        // For 4:2:0 frames with 68 map units and a bottom crop of 4, unitY is 2 and the height is
        // 1088 - 8 = 1080.
        unitY *= 2 - static_cast<int64_t>(frameMbsOnly);
        w -= unitX * (left + right);
        h -= unitY * (top + bottom);
    }
    // An SPS that ended early or gives a size beyond any real picture is damaged.
    if (r.Overrun() || w <= 0 || h <= 0 || w > 65535 || h > 65535) return 0;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return 1;
}

int ParseVolSize(const uint8_t* data, size_t length, int32_t& width, int32_t& height) {
    if (data == nullptr) return 0;
    size_t at = 0;
    bool found = false;
    // More than four bytes must remain, so that a match leaves at least one byte to read after the
    // start code.
    while (length - at > 4) {
        if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1 && (data[at + 3] & 0xF0) == 0x20) {
            found = true;
            break;
        }
        ++at;
    }
    if (!found) return 0;
    ByteBitReader r(data + at + 4, length - at - 4);
    r.Skip(1);  // random_accessible_vol
    r.Skip(8);  // video_object_type_indication
    uint32_t verid = 1;
    if (r.Read1()) {
        verid = r.Read(4);
        r.Skip(3);
    }
    // Aspect ratio code 15 is followed by an explicit 8-bit width and height.
    if (r.Read(4) == 15) r.Skip(16);
    if (r.Read1()) {
        r.Skip(3);
        if (r.Read1()) r.Skip(79);
    }
    uint32_t shape = r.Read(2);
    if (shape == 3 && verid != 1) r.Skip(4);
    if (r.Read1() != 1) return 0;
    uint32_t resolution = r.Read(16);
    if (r.Read1() != 1) return 0;
    // The fixed time increment takes as many bits as resolution - 1 needs, at least one: for 25,
    // BitLength(24) is 4, so 5 bits are skipped.
    if (r.Read1()) r.Skip(resolution < 2 ? 1 : 1 + BitLength(resolution - 1));
    if (shape == 0) {
        r.Skip(1);
        uint32_t w = r.Read(13);
        r.Skip(1);
        uint32_t h = r.Read(13);
        width = static_cast<int32_t>(w);
        height = static_cast<int32_t>(h);
    }
    return 1;
}

int GetVopCodingType(size_t length, const uint8_t* data, int32_t& type) {
    static const uint8_t kVop[4] = {0, 0, 1, 0xB6};
    if (data == nullptr || length > INT32_MAX) return 0;
    int at = SearchBytes(data, static_cast<int>(length), kVop, 4);
    // The type is in the top two bits of the byte after the start code, so that byte must exist.
    if (at < 0 || static_cast<size_t>(at) + 4 >= length) return 0;
    type = data[at + 4] >> 6;
    return 1;
}

int HasParameterSetsAndIdr(size_t length, const uint8_t* data) {
    static const uint8_t kSps[5] = {0, 0, 0, 1, 0x67};
    static const uint8_t kPps[5] = {0, 0, 0, 1, 0x68};
    static const uint8_t kIdr[5] = {0, 0, 0, 1, 0x65};
    if (data == nullptr || length < 15 || length > INT32_MAX) return 0;
    int n = static_cast<int>(length);
    int sps = SearchBytes(data, n, kSps, 5);
    if (sps < 0) return 0;
    int from = sps + 5;
    int pps = SearchBytes(data + from, n - from, kPps, 5);
    if (pps < 0) return 0;
    // pps counts from the start of the second search, so it is added to from. Searching on from
    // each match enforces the order SPS, PPS, IDR.
    from += pps + 5;
    return SearchBytes(data + from, n - from, kIdr, 5) >= 0 ? 1 : 0;
}

uint32_t ReadSliceType(const uint8_t* data, size_t length) {
    ByteBitReader r(data, length);
    r.ReadUe();  // first_mb_in_slice
    return r.ReadUe();
}

void ParseAudioSpecificConfig(const uint8_t* data, size_t length, int32_t& objectType, int32_t& samplingRate,
                              int32_t& channels) {
    static const int32_t kRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                       16000, 12000, 11025, 8000,  7350,  0,     0,     0};
    // The bytes 12 10 (hex) give object type 2, index 4 for 44100 Hz, and 2 channels. Reserved
    // indexes 13 and 14 give a rate of 0.
    ByteBitReader r(data, length);
    objectType = static_cast<int32_t>(r.Read(5));
    uint32_t index = r.Read(4);
    if (index == 15) {
        samplingRate = length >= 4 ? static_cast<int32_t>(r.Read(24)) : 0;
    } else {
        samplingRate = kRates[index];
    }
    channels = static_cast<int32_t>(r.Read(4));
}

}  // namespace Live5
