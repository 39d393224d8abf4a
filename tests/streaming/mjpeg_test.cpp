/*
 * Feeds hand-made RTP/JPEG first packets to the decoder and checks the JPEG header it builds, byte
 * by byte at fixed offsets. FirstPacket lays out a payload; BuildHeader turns it into a header,
 * its length and the payload offset, or gives null when the packet cannot start a frame. One
 * decoder serves several packets within a test, so the order of calls matters: a later packet must
 * not show segments left by an earlier one, and a refused packet must leave the size as it was.
 */
#include "streaming/kestrow/mjpeg.h"

#include <gtest/gtest.h>

#include <vector>

namespace mjpeg_test {

using JpegBytes = std::vector<uint8_t>;
using Live5::RTSP::CDecodeMjpeg;

// The first packet's payload: main header, restart header for types 64 and up,
// then the quantisation-table header and tables when given.
JpegBytes FirstPacket(uint8_t type, uint8_t q, uint8_t width8, uint8_t height8, uint16_t interval = 0,
                      const JpegBytes& tables = {}) {
    // Width and height travel in units of 8 pixels: 40 and 30 mean 320 x 240.
    JpegBytes p = {0, 0, 0, 0, type, q, width8, height8};
    if (type >= 64) {
        p.insert(p.end(), {static_cast<uint8_t>(interval >> 8), static_cast<uint8_t>(interval), 0xFF, 0xFF});
    }
    // From Q 128 up the four-byte table header is written even when tables is empty, with length
    // 0, which is how a packet says that it brings no tables.
    if (q >= 128) {
        p.insert(p.end(),
                 {0, 0, static_cast<uint8_t>(tables.size() >> 8), static_cast<uint8_t>(tables.size())});
        p.insert(p.end(), tables.begin(), tables.end());
    }
    p.insert(p.end(), {0x12, 0x34});  // scan data
    return p;
}

TEST(KestrowMjpeg, HeadersFollowTypeQualityAndSize) {
    CDecodeMjpeg jpeg;
    size_t length = 0;
    JpegBytes p = FirstPacket(1, 50, 40, 30);
    const uint8_t* h = jpeg.BuildHeader(p.data(), p.size(), length);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(length, 623u);
    EXPECT_EQ(jpeg.PayloadOffset(), 8u);
    // Sampling factors of the first component: 0x22 for type 1, 0x21 for type 0.
    EXPECT_EQ(h[169], 0x22);
    // Q 50 gives the base tables (zig-zag order) themselves.
    EXPECT_EQ(JpegBytes(h + 25, h + 29), (JpegBytes{16, 11, 12, 14}));
    EXPECT_EQ(JpegBytes(h + 94, h + 98), (JpegBytes{17, 18, 18, 24}));
    EXPECT_EQ(JpegBytes(h + 163, h + 167), (JpegBytes{0x00, 0xF0, 0x01, 0x40}));  // 240 x 320
    EXPECT_EQ(JpegBytes(h + 609, h + 611), (JpegBytes{0xFF, 0xDA}));

    p = FirstPacket(0, 10, 80, 60);
    h = jpeg.BuildHeader(p.data(), p.size(), length);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h[169], 0x21);
    EXPECT_EQ(h[25], 80);  // 16 x 500 / 100
    EXPECT_EQ(JpegBytes(h + 163, h + 167), (JpegBytes{0x01, 0xE0, 0x02, 0x80}));

    p = FirstPacket(65, 99, 80, 60, 16);
    h = jpeg.BuildHeader(p.data(), p.size(), length);
    ASSERT_NE(h, nullptr);
    // The restart segment adds six bytes, 623 + 6, and pushes the scan header from 609 to 615. The
    // restart header in the packet moves the payload from 8 to 12.
    EXPECT_EQ(length, 629u);
    EXPECT_EQ(jpeg.PayloadOffset(), 12u);
    EXPECT_EQ(JpegBytes(h + 609, h + 615), (JpegBytes{0xFF, 0xDD, 0x00, 0x04, 0x00, 0x10}));
    EXPECT_EQ(JpegBytes(h + 615, h + 617), (JpegBytes{0xFF, 0xDA}));
    // The scale is 200 - 2 x 99 = 2 percent, so 16 would round to 0 and is raised to 1.
    EXPECT_EQ(h[25], 1);  // Q 99: everything at its least

    // Back to a plain type: the DRI segment goes again.
    p = FirstPacket(1, 50, 40, 30);
    h = jpeg.BuildHeader(p.data(), p.size(), length);
    EXPECT_EQ(length, 623u);
    EXPECT_EQ(JpegBytes(h + 609, h + 611), (JpegBytes{0xFF, 0xDA}));
}

TEST(KestrowMjpeg, TablesInThePacketAreUsedAsTheyAre) {
    CDecodeMjpeg jpeg;
    size_t length = 0;
    JpegBytes tables(128);
    for (size_t i = 0; i < tables.size(); ++i)
        tables[i] = static_cast<uint8_t>(i + 1);
    JpegBytes p = FirstPacket(1, 255, 20, 15, 0, tables);
    const uint8_t* h = jpeg.BuildHeader(p.data(), p.size(), length);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(jpeg.PayloadOffset(), 8u + 4 + 128);
    // The values 1 to 128 all differ, so swapped or shifted tables would show.
    EXPECT_EQ(JpegBytes(h + 25, h + 25 + 64), JpegBytes(tables.begin(), tables.begin() + 64));
    EXPECT_EQ(JpegBytes(h + 94, h + 94 + 64), JpegBytes(tables.begin() + 64, tables.end()));

    // Q 200 without tables: computed from Q (as for 99).
    p = FirstPacket(1, 200, 20, 15, 0, {});
    h = jpeg.BuildHeader(p.data(), p.size(), length);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(jpeg.PayloadOffset(), 12u);
    EXPECT_EQ(h[25], 1);
}

TEST(KestrowMjpeg, PacketsThatCannotStartAFrameChangeNothing) {
    CDecodeMjpeg jpeg;
    size_t length = 0;
    JpegBytes good = FirstPacket(1, 50, 20, 15);
    ASSERT_NE(jpeg.BuildHeader(good.data(), good.size(), length), nullptr);
    JpegBytes cut = FirstPacket(1, 255, 20, 15, 0, JpegBytes(128, 1));
    // Leaves 12 header bytes and 58 of the 128 table bytes announced.
    cut.resize(70);
    struct Case {
        const char* what;
        JpegBytes packet;
    } cases[] = {
        {"short main header", JpegBytes(good.begin(), good.begin() + 7)},
        {"dynamic type", FirstPacket(130, 50, 20, 15)},
        {"zero width", FirstPacket(1, 50, 0, 15)},
        {"Q 255 without tables", FirstPacket(1, 255, 20, 15, 0, {})},
        {"table length 100", FirstPacket(1, 255, 20, 15, 0, JpegBytes(100, 1))},
        {"tables cut short", cut},
        {"restart header cut", JpegBytes({0, 0, 0, 0, 65, 50, 20, 15, 0, 16})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jpeg.BuildHeader(c.packet.data(), c.packet.size(), length), nullptr) << c.what;
    // Still 20 x 8 and 15 x 8 from the good packet, after seven refusals.
    EXPECT_EQ(jpeg.Width(), 160);
    EXPECT_EQ(jpeg.Height(), 120);
    JpegBytes p16 = FirstPacket(1, 255, 20, 15, 0, JpegBytes(128, 1));
    // For types below 64 the table header starts at 8; its second byte is the precision.
    p16[8 + 1] = 1;  // 16-bit precision
    EXPECT_EQ(jpeg.BuildHeader(p16.data(), p16.size(), length), nullptr);
}

}  // namespace mjpeg_test
