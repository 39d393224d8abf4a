/*
 * Builds a complete JPEG header for RTP/JPEG scan data from the header bytes and optional tables
 * of a frame's first packet. A byte template is made once for each of two layouts, with and
 * without a restart interval segment. BuildHeader checks the packet, copies the template into the
 * object's own buffer if the layout changed, then patches size, sampling, tables and restart
 * interval at constant offsets. Those constants hold only while MakeTemplate emits its segments in
 * the present order and lengths.
 */
#include "streaming/kestrow/mjpeg.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Live5::RTSP {
namespace {

// ITU-T T.81 Annex K.1 tables in zig-zag order (RFC 2435 Appendix A).
const uint8_t kLumaBase[64] = {16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40,
                               26, 24, 22,  22,  24,  49, 35, 37,  29,  40,  58,  51,  61, 60,  57,  51,
                               56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  55,  56,  80, 109, 81,  87,
                               95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
const uint8_t kChromaBase[64] = {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Typical Huffman tables of ITU-T T.81 Annex K.3.
const uint8_t kLumaDcBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kChromaDcBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
const uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const uint8_t kLumaAcBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
const uint8_t kLumaAcValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
    0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
    0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
    0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
    0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
    0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
    0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
const uint8_t kChromaAcBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
const uint8_t kChromaAcValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
    0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
    0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
    0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
    0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
    0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// The offsets follow from MakeTemplate: 2 bytes of SOI, 18 of APP0 and 5 of DQT head put the first
// table at 25; its 64 bytes and the next 5-byte head put the second at 94. A change to a segment
// must move every offset behind it.
constexpr size_t kLumaOffset = 25;
constexpr size_t kChromaOffset = 94;
constexpr size_t kHeightOffset = 163;
constexpr size_t kWidthOffset = 165;
// Sampling byte of the first component. The other two keep the template's 0x11, so this byte alone
// decides the chroma subsampling.
constexpr size_t kSamplingOffset = 169;
// Exists in the DRI layout only: the Huffman segments end at 609 and the DRI head takes 4 bytes.
// In the plain layout this position lies inside SOS.
constexpr size_t kRestartOffset = 613;

void Put(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
    out.insert(out.end(), bytes);
}

// The sixteen entries of bits count the codes of 1 to 16 bits; their sum must equal count, or a
// decoder would misjudge where the values end.
void PutHuffman(std::vector<uint8_t>& out, uint8_t classAndId, const uint8_t* bits, const uint8_t* values,
                size_t count) {
    // The segment length includes its own two bytes but not the marker: 2 + 1 + 16 + 12 = 31 for a
    // DC table, 181 for an AC table.
    size_t length = 2 + 1 + 16 + count;
    Put(out, {0xFF, 0xC4, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), classAndId});
    out.insert(out.end(), bits, bits + 16);
    out.insert(out.end(), values, values + count);
}

// SOI, APP0 (JFIF 1.1), two DQT, SOF0, four DHT, [DRI,] SOS.
std::vector<uint8_t> MakeTemplate(bool dri) {
    std::vector<uint8_t> t;
    Put(t, {0xFF, 0xD8});
    Put(t, {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
            0x00});
    // The 64 ones only reserve room; BuildHeader overwrites them with the real tables.
    for (uint8_t id = 0; id < 2; ++id) {
        Put(t, {0xFF, 0xDB, 0x00, 0x43, id});
        t.insert(t.end(), 64, 1);
    }
    // Height 240, width 320 and sampling 0x22 are start values that each accepted packet rewrites.
    // Component 1 uses quantisation table 0, components 2 and 3 use table 1.
    Put(t, {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0xF0, 0x01, 0x40, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01,
            0x03, 0x11, 0x01});
    PutHuffman(t, 0x00, kLumaDcBits, kDcValues, 12);
    PutHuffman(t, 0x10, kLumaAcBits, kLumaAcValues, 162);
    PutHuffman(t, 0x01, kChromaDcBits, kDcValues, 12);
    PutHuffman(t, 0x11, kChromaAcBits, kChromaAcValues, 162);
    // DRI has to precede SOS, which moves SOS back by 6 bytes and makes the header 629 bytes long
    // instead of 623.
    if (dri) Put(t, {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x00});
    Put(t, {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00});
    return t;
}

const std::vector<uint8_t>& Template(bool dri) {
    static const std::vector<uint8_t> plain = MakeTemplate(false);
    static const std::vector<uint8_t> withDri = MakeTemplate(true);
    return dri ? withDri : plain;
}

void MakeTables(int q, uint8_t* luma, uint8_t* chroma) {
    int factor = std::clamp(q, 1, 99);
    // Q 25 gives scale 200 (coarser), Q 50 gives 100 (the base tables), Q 75 gives 50 (finer). The
    // clamped factor keeps Q 0 from dividing by zero.
    int scale = q < 50 ? 5000 / factor : 200 - 2 * factor;
    for (int i = 0; i < 64; ++i) {
        // Adding 50 rounds to nearest: 16 at scale 50 becomes 850 / 100 = 8. The clamp keeps
        // entries in a baseline table's range, since a zero step is invalid and more than 255
        // would not fit a byte.
        luma[i] = static_cast<uint8_t>(std::clamp((kLumaBase[i] * scale + 50) / 100, 1, 255));
        chroma[i] = static_cast<uint8_t>(std::clamp((kChromaBase[i] * scale + 50) / 100, 1, 255));
    }
}

void PutBigEndian16(uint8_t* at, int value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

}  // namespace

// The fragment offset in bytes 1 to 3 is not looked at, so the caller must pick the frame's first
// packet. headerLength is written only on success.
const uint8_t* CDecodeMjpeg::BuildHeader(const uint8_t* payload, size_t length, size_t& headerLength) {
    // Check the whole first packet before anything is taken over from it.
    if (payload == nullptr || length < 8) return nullptr;
    const int type = payload[4];
    const int q = payload[5];
    // Sizes travel in units of 8 pixels: 80 means 640, and 255 gives the largest size, 2040.
    const int width = payload[6] * 8;
    const int height = payload[7] * 8;
    if (type >= 128 || width == 0 || height == 0) return nullptr;
    const bool dri = type >= 64;
    // Types from 64 on carry a 4-byte restart header behind the 8-byte main header.
    const size_t h = dri ? 12 : 8;
    if (length < h) return nullptr;
    const int interval = dri ? (payload[8] << 8 | payload[9]) : 0;
    int tableMode = 0;
    size_t offset = h;
    if (q >= 128) {
        if (length < h + 4) return nullptr;
        const int precision = payload[h + 1];
        const size_t tableLength = static_cast<size_t>(payload[h + 2] << 8 | payload[h + 3]);
        if (tableLength == 64 && precision == 0) {
            tableMode = 1;
        } else if (tableLength == 128 && precision == 0) {
            tableMode = 2;
        } else if (tableLength != 0 || q == 255) {
            // Q 255 must carry its tables; other lengths or 16-bit tables do not fit a baseline header.
            return nullptr;
        }
        // With a 128-byte table pair and no restart header, the scan data begin at 8 + 4 + 128 =
        // 140.
        offset = h + 4 + tableLength;
        if (length < offset) return nullptr;
    }

    // The template is copied afresh at the first build and whenever the layout
    // changes between the plain and the DRI header.
    bool layoutChanged = !initialised_ || dri != driTemplate_;
    // No step from here on can refuse the packet, so the fields and the header buffer change
    // together.
    type_ = type;
    q_ = q;
    width_ = width;
    height_ = height;
    restartInterval_ = interval;
    payloadOffset_ = offset;
    tableMode_ = tableMode;
    if (layoutChanged) {
        const auto& t = Template(dri);
        std::memcpy(header_, t.data(), t.size());
        driTemplate_ = dri;
    }
    if (tableMode_ == 1) {
        std::memcpy(lumaTable_, payload + h + 4, 64);
    } else if (tableMode_ == 2) {
        std::memcpy(lumaTable_, payload + h + 4, 64);
        std::memcpy(chromaTable_, payload + h + 4 + 64, 64);
    }
    // A table that came alone is replaced by computed ones, as Q asks.
    if (tableMode_ != 2) MakeTables(q_, lumaTable_, chromaTable_);
    if (dri) PutBigEndian16(header_ + kRestartOffset, restartInterval_);
    PutBigEndian16(header_ + kHeightOffset, height_);
    PutBigEndian16(header_ + kWidthOffset, width_);
    std::memcpy(header_ + kLumaOffset, lumaTable_, 64);
    std::memcpy(header_ + kChromaOffset, chromaTable_, 64);
    // Odd types are 4:2:0 (2x2 luma sampling), even ones 4:2:2 (2x1).
    header_[kSamplingOffset] = (type_ & 1) ? 0x22 : 0x21;
    initialised_ = true;
    headerLength = dri ? kDriHeaderLength : kHeaderLength;
    return header_;
}

}  // namespace Live5::RTSP
