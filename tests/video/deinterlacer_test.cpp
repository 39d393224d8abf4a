// The deinterlacer against FFmpeg's yadif (send_frame_nospatial, top field
// first) on interlaced test clips (one of noise, with widths that leave a
// tail to the wide loop), and its edge rules.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/process.h"
#include "tests/video/media_clips.h"
#include "video/deinterlacer.h"

using namespace video;
using videotest::Bytes;

namespace deinterlacer_test {

// Lays three planes over one packed 4:2:0 buffer without copying, so the buffer must outlive the
// picture. For 360 x 240 the chroma planes start at bytes 86400 and 108000, with a stride of 180.
Picture PlanarPicture(uint8_t* data, int width, int height) {
    Picture p;
    p.plane[0] = data;
    p.plane[1] = data + width * height;
    p.plane[2] = p.plane[1] + (width / 2) * (height / 2);
    p.stride[0] = width;
    p.stride[1] = p.stride[2] = width / 2;
    return p;
}

// Steps by the plane's own stride, so it serves both the packed test buffers and the
// deinterlacer's output.
const uint8_t* At(const Picture& p, int plane, int x, int y) {
    return p.plane[plane] + y * p.stride[plane] + x;
}

// Both filters get the same bytes: ffmpeg reads the file that is then loaded and fed to Process
// one picture at a time.
TEST(Deinterlacer, MatchesFfmpegsYadifAwayFromTheEdges) {
    struct Size {
        int width, height;
        const char* grain;  // noise over the test pattern, which takes every branch of the edge search
    };
    // 356 is 22 x 16 + 4, and its chroma width 178 is 11 x 16 + 2, so both plane widths end in a
    // partial block.
    for (Size size : {Size{360, 240, ""}, Size{704, 480, ""}, Size{356, 120, ",noise=alls=90:allf=t+u"}}) {
        const int w = size.width, h = size.height;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + size.grain);
        testsupport::TempDir dir;
        const std::string input = dir.File("interlaced.yuv");
        const std::string output = dir.File("yadif.yuv");
        const int frames = 5;
        // The interlace filter weaves two source frames into one, so the five pictures hold fields
        // from different moments.
        ASSERT_TRUE(videotest::Run("ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::to_string(w) + "x" +
                                   std::to_string(h) + ":rate=50" + size.grain + " -vf interlace -frames:v " +
                                   std::to_string(frames) + " -pix_fmt yuv420p -f rawvideo '" + input + "'"));
        // Raw video has no header, so the pixel format and size must be given again for the input.
        ASSERT_TRUE(
            videotest::Run("ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s " + std::to_string(w) + "x" +
                           std::to_string(h) + " -i '" + input +
                           "' -vf yadif=mode=send_frame_nospatial:parity=tff -f rawvideo -pix_fmt yuv420p '" +
                           output + "'"));
        Bytes pictures = videotest::ReadBytes(input);
        Bytes yadif = videotest::ReadBytes(output);
        const size_t pictureBytes = static_cast<size_t>(w) * h * 3 / 2;
        // The loop below points straight into these buffers at i * pictureBytes, so a short file
        // has to stop the test here.
        ASSERT_EQ(pictures.size(), pictureBytes * frames);
        ASSERT_EQ(yadif.size(), pictureBytes * frames);

        auto deinterlacer = Deinterlacer::Create(w, h);
        ASSERT_TRUE(deinterlacer);
        for (int i = 0; i < frames; ++i) {
            Picture result;
            // The return value is 1 even for the first picture, which has no output yet; only the
            // null plane tells the two apart.
            EXPECT_EQ(deinterlacer->Process(PlanarPicture(pictures.data() + i * pictureBytes, w, h), &result,
                                            0, w, h),
                      1);
            if (i == 0) {
                EXPECT_EQ(result.plane[0], nullptr);
                continue;
            }
            ASSERT_NE(result.plane[0], nullptr);
            // Output i is picture i − 1; the first is paired with itself, as yadif does.
            const Picture want = PlanarPicture(yadif.data() + (i - 1) * pictureBytes, w, h);
            // Counting the differences gives one failure per output instead of one per byte.
            int mismatches = 0;
            for (int plane = 0; plane < 3; ++plane) {
                const int pw = plane ? w / 2 : w, ph = plane ? h / 2 : h;
                // Leaves out two lines at the top and bottom and three pixels at each side of
                // every plane. EdgeRules checks the first and last lines.
                for (int y = 2; y <= ph - 3; ++y)
                    for (int x = 3; x < pw - 3; ++x)
                        mismatches += *At(result, plane, x, y) != *At(want, plane, x, y);
            }
            EXPECT_EQ(mismatches, 0) << "output " << i;
        }
    }
}

TEST(Deinterlacer, EdgeRules) {
    const int w = 64, h = 32;
    auto deinterlacer = Deinterlacer::Create(w, h);
    ASSERT_TRUE(deinterlacer);
    Bytes picture(w * h * 3 / 2);
    // Adjacent lines must differ, or a copy from the wrong line would pass. In luma, bytes 64
    // apart differ by 64 x 37 = 2368, which is 64 modulo 256, plus 9 or 10.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>((i * 37 + i / 7) & 0xFF);
    Picture result;
    deinterlacer->Process(PlanarPicture(picture.data(), w, h), &result, 0, w, h);
    EXPECT_EQ(result.plane[0], nullptr);
    deinterlacer->Process(PlanarPicture(picture.data(), w, h), &result, 0, w, h);
    ASSERT_NE(result.plane[0], nullptr);
    const Picture source = PlanarPicture(picture.data(), w, h);
    for (int plane = 0; plane < 3; ++plane) {
        const int pw = plane ? w / 2 : w, ph = plane ? h / 2 : h;
        SCOPED_TRACE(plane);
        for (int y = 0; y < ph; y += 2)
            EXPECT_EQ(std::memcmp(At(result, plane, 0, y), At(source, plane, 0, y), pw), 0)
                << "kept line " << y;
        EXPECT_EQ(std::memcmp(At(result, plane, 0, 1), At(source, plane, 0, 0), pw), 0);
        // Both plane heights, 32 and 16, are even, so the last line is odd and has no kept line
        // below it.
        EXPECT_EQ(std::memcmp(At(result, plane, 0, ph - 1), At(source, plane, 0, ph - 2), pw), 0);
    }
}

TEST(Deinterlacer, ConstantPicturePassesUnchanged) {
    const int w = 48, h = 20;
    auto deinterlacer = Deinterlacer::Create(w, h);
    ASSERT_TRUE(deinterlacer);
    Bytes picture(w * h * 3 / 2, 77);
    Picture result;
    for (int i = 0; i < 3; ++i)
        deinterlacer->Process(PlanarPicture(picture.data(), w, h), &result, 0, w, h);
    ASSERT_NE(result.plane[0], nullptr);
    // Compares all three planes as one run of 1440 bytes, which needs the output planes to lie
    // packed one after the other.
    EXPECT_TRUE(Bytes(result.plane[0], result.plane[0] + picture.size()) == picture);
}

TEST(Deinterlacer, OddAndTinySizesStayInsideTheBuffers) {
    struct Size {
        int width, height;
    };
    for (Size size : {Size{37, 23}, Size{1, 1}, Size{3, 2}, Size{17, 5}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        auto deinterlacer = Deinterlacer::Create(size.width, size.height);
        ASSERT_TRUE(deinterlacer);
        // A source of exactly the planes the sizes give, each in its own allocation.
        const int cw = size.width >> 1, ch = size.height >> 1;
        // At 1 x 1 the chroma planes are 0 x 0; the extra byte keeps those vectors from being
        // empty. At 37 x 23 chroma is 18 x 11, rounded down.
        std::vector<uint8_t> y(size.width * size.height, 9), u(cw * ch + 1, 5), v(cw * ch + 1, 7);
        Picture source;
        source.plane[0] = y.data();
        source.plane[1] = u.data();
        source.plane[2] = v.data();
        source.stride[0] = size.width;
        source.stride[1] = source.stride[2] = cw;
        Picture result;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(deinterlacer->Process(source, &result, 0, size.width, size.height), 1);
        ASSERT_NE(result.plane[0], nullptr);
        EXPECT_EQ(result.plane[0][0], 9);
    }
}

// 16384 x 32768 is 2^29 pixels, a product that still fits an int.
TEST(Deinterlacer, CreateRefusesImpossibleSizes) {
    EXPECT_FALSE(Deinterlacer::Create(0, 10));
    EXPECT_FALSE(Deinterlacer::Create(10, -1));
    EXPECT_FALSE(Deinterlacer::Create(1 << 14, 1 << 15));
    EXPECT_TRUE(Deinterlacer::Create(1920, 1080));
}

}  // namespace deinterlacer_test
