/*
 * Builds H.264 and MPEG-4 headers bit by bit from known fields and checks that the parsers read
 * those fields back. BitWriter is the shared encoder: MakeSps and MakeVol write through it, so a
 * field's width and place there must match what the parser expects. Tests then pass the bytes to
 * ParseSpsSize or ParseVolSize and compare sizes, next to headers recorded from real encoders.
 * Smaller tests cover picture types, the bit readers at the end of their data, and audio
 * configurations. Output variables often start at -1 or -5, so an untouched output can be told
 * from a written one.
 */
#include "streaming/kestrow/codec_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "streaming/kestrow/digest.h"

namespace codec_config_test {

using Bytes = std::vector<uint8_t>;

// Writes syntax elements the way an encoder would, to make headers with known fields.
class BitWriter {
public:
    // Writes the low bits of value, highest first. A count of 0 writes nothing, which Ue relies on
    // for value 0; a count above 32 would shift past the width of value.
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i)
            Bit((value >> i) & 1);
    }
    // Unsigned Exp-Golomb: value + 1 in binary, preceded by as many zeros as it has bits after its
    // leading 1. For 3, v is 4 and length is 2, giving 00 then 100; for 0 it is the single bit 1.
    void Ue(uint32_t value) {
        uint64_t v = uint64_t{value} + 1;
        int length = 0;
        while ((v >> length) > 1)
            ++length;
        Put(0, length);
        Put(static_cast<uint32_t>(v), length + 1);
    }
    // Signed values are folded into unsigned ones, positives to odd and the rest to even codes: 5
    // becomes 9 and -3 becomes 6.
    void Se(int32_t value) {
        Ue(value > 0 ? static_cast<uint32_t>(2 * value - 1) : static_cast<uint32_t>(-2 * value));
    }
    // Pads with 1 bits until the last byte is full; a header that already ends on a byte boundary
    // gets no padding.
    Bytes Done() {
        while (bits_ != 0)
            Bit(1);  // trailing stop bits
        return bytes_;
    }

private:
    void Bit(uint32_t b) {
        // A new byte starts only when the position has wrapped to 0, so the back() below has a
        // byte to work on.
        if (bits_ == 0) bytes_.push_back(0);
        bytes_.back() |= static_cast<uint8_t>(b << (7 - bits_));
        bits_ = (bits_ + 1) % 8;
    }
    Bytes bytes_;
    int bits_ = 0;
};

// The defaults describe a progressive 4:2:0 picture of 120 x 68 macroblocks, which is 1920 x 1088
// before cropping. Crop values are in crop units, not pixels.
struct SpsFields {
    uint8_t profile = 66;
    uint32_t widthMbs = 120, heightUnits = 68;
    bool frameMbsOnly = true;
    bool scalingLists = false;
    uint32_t chroma = 1;
    uint32_t pocType = 0;
    uint32_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
};

// An SPS from profile_idc on (no NAL header byte).
Bytes MakeSps(const SpsFields& f) {
    BitWriter w;
    w.Put(f.profile, 8);
    w.Put(0, 8);
    w.Put(40, 8);
    w.Ue(0);
    // Only these profiles get the chroma and scaling fields. A test that wants those fields under
    // another profile has to patch the first byte afterwards.
    if (f.profile == 100 || f.profile == 110 || f.profile == 122 || f.profile == 244 || f.profile == 44) {
        w.Ue(f.chroma);
        if (f.chroma == 3) w.Put(0, 1);
        w.Ue(0);
        w.Ue(0);
        w.Put(0, 1);
        w.Put(f.scalingLists ? 1 : 0, 1);
        if (f.scalingLists) {
            // 4:4:4 has six 8x8 lists instead of two, so the number of presence flags grows from 8
            // to 12.
            int lists = f.chroma == 3 ? 12 : 8;
            for (int i = 0; i < lists; ++i) {
                // Even-numbered lists are present and odd ones absent, so a reader has to handle
                // both cases within one header.
                bool present = i % 2 == 0;
                w.Put(present ? 1 : 0, 1);
                if (!present) continue;
                // The first six lists are 4x4 with 16 entries, the later ones 8x8 with 64.
                int size = i < 6 ? 16 : 64;
                // Deltas that change every entry, then one that ends the list early.
                int last = 8;
                // For a 16-entry list, 13 deltas alternate between -2 and 3 and take the running
                // scale from 8 to 12. The scale must not reach 0 on the way, because 0 ends the
                // list.
                for (int j = 0; j < size - 3; ++j) {
                    int delta = j % 2 ? 3 : -2;
                    w.Se(delta);
                    last += delta;
                }
                // Brings the scale to 0, so the remaining two entries have no delta in the stream.
                // A reader that still expects them loses its place in the fields that follow.
                w.Se(-last);
            }
        }
    }
    w.Ue(0);
    // The order count type decides what follows: one code for type 0, a longer block for type 1,
    // and nothing for other values.
    w.Ue(f.pocType);
    if (f.pocType == 0) {
        w.Ue(2);
    } else if (f.pocType == 1) {
        w.Put(1, 1);
        w.Se(-3);
        w.Se(5);
        // This count must equal the number of signed offsets written after it, here three.
        w.Ue(3);
        w.Se(1);
        w.Se(-1);
        w.Se(2);
    }
    w.Ue(4);
    w.Put(0, 1);
    // Sizes are stored minus one, so a width or height of 0 would wrap and cannot be expressed.
    w.Ue(f.widthMbs - 1);
    w.Ue(f.heightUnits - 1);
    w.Put(f.frameMbsOnly ? 1 : 0, 1);
    // The adaptive frame/field flag exists only when the stream may hold fields; writing it for a
    // frame-only stream would shift the later fields by one bit.
    if (!f.frameMbsOnly) w.Put(1, 1);
    w.Put(1, 1);
    bool crop = f.cropLeft || f.cropRight || f.cropTop || f.cropBottom;
    w.Put(crop ? 1 : 0, 1);
    if (crop) {
        w.Ue(f.cropLeft);
        w.Ue(f.cropRight);
        w.Ue(f.cropTop);
        w.Ue(f.cropBottom);
    }
    w.Put(0, 1);  // vui_parameters_present_flag
    // Emulation prevention, as an encoder writes it.
    Bytes raw = w.Done(), out;
    int zeros = 0;
    for (uint8_t b : raw) {
        // Two zeros followed by a byte of 0 to 3 would look like a start code or an escape, so 00
        // 00 01 becomes 00 00 03 01. The count restarts at the inserted 3, so a longer run of
        // zeros is broken up again.
        if (zeros >= 2 && b <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
}

// Gives (-1, -1) when the parser reports anything but 1, so failures compare like ordinary sizes.
std::pair<int, int> SizeOf(const Bytes& sps) {
    Live5::SpsScratch scratch;
    int32_t width = -1, height = -1;
    if (Live5::ParseSpsSize(sps.data(), sps.size(), scratch, width, height) != 1) return {-1, -1};
    return {width, height};
}

TEST(KestrowCodecConfig, SpsSizesOfRealEncoders) {
    struct Case {
        const char* base64;
        int width, height;
    } cases[] = {
        {"Z0LAFdkCxOwFqDAwNSgAAAMACAAAAwCkeLFyQA==", 176, 144},  // baseline
        {"Z0LAFdoNP5Z8BagwMDUoAAADAAgAAAMApHixdQ==", 200, 100},  // cropped
        {"Z/QADZDZZAsTsBagwMDIAAADAAgAAAMApHihUkA=", 176, 144},  // High 4:4:4 (chroma fields)
        {"Z/QADZDZaDT+JjcBagwMDIAAAAMAgAAACkeKFVA=", 200, 100},
        {"Z2QAFKzZQWH7AWoMDA1KAAADAAIAAAMAKR4oUyw=", 352, 240},  // High with cqm=jvt
        {"Z2QAHqzZQLQk2ApQYGBqUAAAAwAQAAADAynxQplg", 720, 576},  // interlaced
    };
    for (const Case& c : cases) {
        std::string nal;
        ASSERT_TRUE(Live5::DecodeBase64(c.base64, nal)) << c.base64;
        // Skips the NAL header byte, because the parser starts at profile_idc.
        Bytes sps(nal.begin() + 1, nal.end());
        EXPECT_EQ(SizeOf(sps), std::make_pair(c.width, c.height)) << c.base64;
    }
}

TEST(KestrowCodecConfig, SpsFieldsAreReadAsFarAsTheSize) {
    SpsFields hd;
    // In 4:2:0 frames one vertical crop unit is two lines: 1088 - 4 * 2 = 1080.
    hd.cropBottom = 4;
    EXPECT_EQ(SizeOf(MakeSps(hd)), std::make_pair(1920, 1080));

    SpsFields interlaced;
    interlaced.widthMbs = 45;
    // Without frame-only coding the height counts field units of 32 lines: 34 * 32 = 1088, while
    // 45 * 16 = 720.
    interlaced.heightUnits = 34;
    interlaced.frameMbsOnly = false;
    EXPECT_EQ(SizeOf(MakeSps(interlaced)), std::make_pair(720, 1088));

    SpsFields high = hd;
    high.profile = 100;
    // Scaling lists and order count type 1 both lie before the size, so the right answer shows
    // they were skipped bit for bit.
    high.scalingLists = true;
    high.pocType = 1;
    EXPECT_EQ(SizeOf(MakeSps(high)), std::make_pair(1920, 1080));
    high.chroma = 3;
    high.profile = 244;
    EXPECT_EQ(SizeOf(MakeSps(high)), std::make_pair(1920, 1084));  // 4:4:4 crops single lines

    // Profiles 118 and 128 carry the chroma fields, but they are read as not having them.
    SpsFields mvc = hd;
    mvc.profile = 118;
    EXPECT_EQ(SizeOf(MakeSps(mvc)), std::make_pair(1920, 1080));
    // Writes the chroma fields under profile 100, then relabels the header as 118. The reader
    // takes the chroma bits for later fields and so arrives at a different size.
    mvc.profile = 100;
    Bytes withChroma = MakeSps(mvc);
    withChroma[0] = 118;
    EXPECT_NE(SizeOf(withChroma), std::make_pair(1920, 1080));

    // Cropping counts chroma samples: one per pixel in 4:4:4, field pairs when interlaced.
    SpsFields full = hd;
    full.profile = 244;
    full.chroma = 3;
    full.cropRight = 8;
    full.cropBottom = 8;
    EXPECT_EQ(SizeOf(MakeSps(full)), std::make_pair(1912, 1080));
    SpsFields fields = interlaced;
    // An interlaced 4:2:0 crop unit is four lines: 1088 - 2 * 4 = 1080.
    fields.cropBottom = 2;
    EXPECT_EQ(SizeOf(MakeSps(fields)), std::make_pair(720, 1080));

    // Damaged sets give no size: too short, ending before the size, cropped away.
    EXPECT_EQ(SizeOf({0x42}), std::make_pair(-1, -1));
    // After the profile byte there is no 1 bit, so no Exp-Golomb code ever finishes.
    Bytes zeros(8, 0);
    zeros[0] = 66;
    EXPECT_EQ(SizeOf(zeros), std::make_pair(-1, -1));
    Bytes cut = MakeSps(hd);
    // The width code takes 13 bits after 36 bits of earlier fields, so six bytes, or 48 bits, end
    // one bit short of it.
    cut.resize(6);
    EXPECT_EQ(SizeOf(cut), std::make_pair(-1, -1));
    SpsFields overCropped = hd;
    // 2000 units remove 4000 pixels from a width of 1920.
    overCropped.cropLeft = 2000;
    EXPECT_EQ(SizeOf(MakeSps(overCropped)), std::make_pair(-1, -1));
}

// Writes a visual object sequence and a layer header with the optional blocks switched on, since
// the size is found only by stepping over them. The size is written for every shape, even those
// for which the parser reports none. Width and height have 13 bits, so values above 8191 lose
// their top bits.
Bytes MakeVol(uint32_t resolution, bool fixedRate, uint32_t width, uint32_t height, uint32_t shape = 0) {
    BitWriter w;
    w.Put(0x000001B0, 32);
    w.Put(1, 8);
    w.Put(0x00000120, 32);  // video_object_layer_start_code
    w.Put(0, 1);
    w.Put(1, 8);
    w.Put(1, 1);  // is_object_layer_identifier
    w.Put(2, 4);
    w.Put(1, 3);
    w.Put(15, 4);  // extended PAR
    w.Put(12, 8);
    w.Put(11, 8);
    w.Put(1, 1);  // vol_control_parameters
    w.Put(1, 2);
    w.Put(1, 1);
    w.Put(1, 1);  // vbv_parameters
    w.Put(0x5555, 15);
    w.Put(1, 1);
    w.Put(0x2AAA, 15);
    w.Put(1, 1);
    w.Put(0x1234, 15);
    w.Put(1, 1);
    w.Put(0x3, 3);
    w.Put(0x555, 11);
    w.Put(1, 1);
    w.Put(0x7FFF, 15);
    w.Put(1, 1);
    w.Put(shape, 2);
    // Shape 3 carries four extra bits before the marker.
    if (shape == 3) w.Put(0, 4);
    w.Put(1, 1);
    w.Put(resolution, 16);
    w.Put(1, 1);
    w.Put(fixedRate ? 1 : 0, 1);
    // The increment's width depends on the resolution: for 30000, BitLength(29999) is 14, so 15
    // bits are written. Below 2 it is one bit, and Put keeps only the lowest bit of 1001.
    if (fixedRate) w.Put(1001, resolution < 2 ? 1 : 1 + Live5::BitLength(resolution - 1));
    w.Put(1, 1);
    w.Put(width, 13);
    w.Put(1, 1);
    w.Put(height, 13);
    w.Put(1, 1);
    return w.Done();
}

TEST(KestrowCodecConfig, VolHeadersGiveThePictureSize) {
    int32_t width = 0, height = 0;
    Bytes vol = MakeVol(30000, true, 704, 480);
    ASSERT_EQ(Live5::ParseVolSize(vol.data(), vol.size(), width, height), 1);
    EXPECT_EQ(width, 704);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(Live5::BitLength(29999), 14);  // 15 bits of fixed_vop_time_increment

    // A resolution of 1 takes the one-bit branch for the increment.
    vol = MakeVol(1, true, 320, 240);
    ASSERT_EQ(Live5::ParseVolSize(vol.data(), vol.size(), width, height), 1);
    EXPECT_EQ(width, 320);

    // The parser still returns 1 for this shape but leaves the outputs alone, so a return of 1
    // does not by itself mean a size was found.
    width = height = -5;
    vol = MakeVol(25, false, 320, 240, 1);  // binary shape: no size
    EXPECT_EQ(Live5::ParseVolSize(vol.data(), vol.size(), width, height), 1);
    EXPECT_EQ(width, -5);

    // A marker bit that is 0 before the time resolution: not a VOL we can read.
    vol = MakeVol(25, false, 320, 240);
    Bytes none = {0, 0, 1, 0xB0, 1, 0, 0, 1, 0xB5};
    EXPECT_EQ(Live5::ParseVolSize(none.data(), none.size(), width, height), 0);

    // The configuration an encoder (libavcodec) put in the recorded stream.
    std::string hex = "000001b001000001b58913000001000000012000c48d8ffffd0584121463000001b2";
    Bytes config;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        config.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    ASSERT_EQ(Live5::ParseVolSize(config.data(), config.size(), width, height), 1);
    EXPECT_EQ(width, 176);
    EXPECT_EQ(height, 144);
}

TEST(KestrowCodecConfig, VopTypesSliceTypesAndKeyFramePatterns) {
    int32_t type = -1;
    // The coding type is the top two bits of the byte after the start code: 0x51 begins with 01,
    // giving 1, and 0x91 below begins with 10, giving 2.
    Bytes p = {0x00, 0x00, 0x01, 0xB6, 0x51, 0x99};
    EXPECT_EQ(Live5::GetVopCodingType(p.size(), p.data(), type), 1);
    EXPECT_EQ(type, 1);
    Bytes b = {0x12, 0x00, 0x00, 0x01, 0xB6, 0x91};
    EXPECT_EQ(Live5::GetVopCodingType(b.size(), b.data(), type), 1);
    EXPECT_EQ(type, 2);
    // The start code ends the data, so there is no type byte; the call returns 0 and keeps the old
    // value of type.
    Bytes end = {0x12, 0x00, 0x00, 0x01, 0xB6};
    type = -1;
    EXPECT_EQ(Live5::GetVopCodingType(end.size(), end.data(), type), 0);
    EXPECT_EQ(type, -1);

    EXPECT_EQ(Live5::ReadSliceType(Bytes{0x88}.data(), 1), 7u);  // first_mb 0, slice_type 7 (I)
    // 0x9A is 1 00110 10: the first code is 0 and the second is 6 - 1 = 5.
    EXPECT_EQ(Live5::ReadSliceType(Bytes{0x9A}.data(), 1), 5u);
    EXPECT_EQ(Live5::ReadSliceType(Bytes{0x50}.data(), 1), 0u);  // first_mb 1, then P

    // Sequence set, picture set and IDR slice in that order, each behind a four-byte start code.
    // The same units with the two sets swapped are refused below.
    Bytes key = {0, 0, 0, 1, 0x67, 1, 0, 0, 0, 1, 0x68, 2, 0, 0, 0, 1, 0x65, 3};
    EXPECT_EQ(Live5::HasParameterSetsAndIdr(key.size(), key.data()), 1);
    Bytes wrongOrder = {0, 0, 0, 1, 0x68, 1, 0, 0, 0, 1, 0x67, 2, 0, 0, 0, 1, 0x65, 3};
    EXPECT_EQ(Live5::HasParameterSetsAndIdr(wrongOrder.size(), wrongOrder.data()), 0);
    // Fourteen bytes stop inside the third start code, before the IDR unit.
    EXPECT_EQ(Live5::HasParameterSetsAndIdr(14, key.data()), 0);
}

TEST(KestrowCodecConfig, BitReadersStopAtTheEnd) {
    Bytes data = {0xA5, 0x0F};
    Live5::ByteBitReader r(data.data(), data.size());
    EXPECT_EQ(r.Read(4), 0xAu);
    EXPECT_EQ(r.Read(8), 0x50u);
    EXPECT_EQ(r.Read(8), 0xF0u);  // four real bits, the rest as 0
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.ReadUe(), 0u);

    Bytes ue = {0x4E, 0x00};  // 010 011 1: 1, 2, 0
    Live5::ByteBitReader u(ue.data(), ue.size());
    EXPECT_EQ(u.ReadUe(), 1u);
    EXPECT_EQ(u.ReadUe(), 2u);
    EXPECT_EQ(u.ReadUe(), 0u);
    // With 64 zero bits there is no leading 1 to find, and the result is UINT32_MAX, unlike the 0
    // read from an exhausted reader above.
    Bytes long32(8, 0);
    Live5::ByteBitReader z(long32.data(), long32.size());
    EXPECT_EQ(z.ReadUe(), UINT32_MAX);

    Bytes au = {0x00, 0x18, 0x00, 0x10};
    Live5::BitReader32 b;
    // Init takes its length in bits, not bytes. The data is two pairs of a 13-bit and a 3-bit
    // field: 0x0018 gives 3 and 0, 0x0010 gives 2 and 0.
    b.Init(au.data(), 32);
    EXPECT_EQ(b.Read(13), 3u);
    EXPECT_EQ(b.Read(3), 0u);
    EXPECT_EQ(b.Read(13), 2u);
    EXPECT_EQ(b.Read(3), 0u);
    EXPECT_EQ(b.Read(16), 0u);  // past the header section

    EXPECT_EQ(Live5::BitLength(0), 0);
    EXPECT_EQ(Live5::BitLength(1), 0);
    EXPECT_EQ(Live5::BitLength(2), 1);
    EXPECT_EQ(Live5::BitLength(0x80000000u), 31);
}

TEST(KestrowCodecConfig, AudioSpecificConfigs) {
    // Packs object type, rate index and channels into two bytes, or five when index 15 adds a
    // 24-bit explicit rate.
    auto config = [](uint32_t object, uint32_t index, uint32_t explicitRate, uint32_t channels) {
        BitWriter w;
        w.Put(object, 5);
        w.Put(index, 4);
        if (index == 15) w.Put(explicitRate, 24);
        w.Put(channels, 4);
        w.Put(0, 3);
        return w.Done();
    };
    // For example 0x14 0x08 is 00010 1000 0001 000: object type 2, rate index 8 (16000 Hz), one
    // channel.
    struct Case {
        Bytes bytes;
        int object, rate, channels;
    } cases[] = {
        {{0x14, 0x08}, 2, 16000, 1},
        {{0x12, 0x10}, 2, 44100, 2},
        {{0x11, 0x90}, 2, 48000, 2},
        {config(2, 13, 0, 1), 2, 0, 1},  // reserved index
        {config(5, 15, 32002, 2), 5, 32002, 2},
        {{0x17, 0x80}, 2, 0, 0},  // an explicit rate needs four bytes
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the parser itself writes the 0 for a rate or channel count
        // it cannot determine.
        int32_t object = -1, rate = -1, channels = -1;
        Live5::ParseAudioSpecificConfig(c.bytes.data(), c.bytes.size(), object, rate, channels);
        EXPECT_EQ(object, c.object);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(channels, c.channels);
    }
}

}  // namespace codec_config_test
