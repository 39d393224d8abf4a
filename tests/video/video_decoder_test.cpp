// VideoDecoder against ffmpeg's own decode and conversion of the same clips,
// fed one record (ffprobe packet) at a time.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>

#include "tests/support/process.h"
#include "tests/video/media_clips.h"
#include "video/conversion.h"
#include "video/sps_size.h"
#include "video/video_decoder.h"

using namespace video;
using videotest::Bytes;
using videotest::Clip;
using videotest::WithSpsSize;

namespace video_decoder_test {

constexpr int kFrames = 3;

// One way of encoding the test pattern. The name also ends the clip's file name and becomes the
// test's name, and decodedFormat is what ffmpeg is asked for so that the planar comparison
// involves no conversion.
struct ClipKind {
    const char* name;
    int codecId;
    const char* options;
    bool chroma422;
    const char* decodedFormat;
};

// Other tests pick entries by index (0 is MPEG-4, 1 is H.264, 3 is 4:2:0 Motion JPEG), so new
// kinds belong at the end. The inter-coded kinds use -bf 0: without B-frames, pictures come out in
// the order of the records.
const ClipKind kKinds[] = {
    {"mpeg4.m4v", kCodecMpeg4, "-c:v mpeg4 -bf 0 -f m4v", false, "yuv420p"},
    {"h264.h264", kCodecH264, "-c:v libx264 -bf 0 -pix_fmt yuv420p -f h264", false, "yuv420p"},
    {"h264-slices.h264", kCodecH264, "-c:v libx264 -bf 0 -pix_fmt yuv420p -x264-params slices=2 -f h264",
     false, "yuv420p"},
    {"mjpeg420.mjpeg", kCodecMotionJpeg, "-c:v mjpeg -pix_fmt yuvj420p -f mjpeg", false, "yuvj420p"},
    {"mjpeg422.mjpeg", kCodecMotionJpeg, "-c:v mjpeg -pix_fmt yuvj422p -f mjpeg", true, "yuvj422p"},
};

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const ClipKind& kind, std::ostream* out) {
    *out << kind.name;
}

struct Size {
    int width, height;
};
const Size kSizes[] = {{1280, 720}, {704, 480}, {360, 240}};

// Shares encoded clips between the tests of a suite, since each clip costs an ffmpeg run. The
// members are static because GoogleTest builds a new fixture object for every test. EveryCode is a
// suite of its own and goes through set-up and tear-down separately.
class VideoDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir_ = new testsupport::TempDir; }
    static void TearDownTestSuite() {
        delete dir_;
        // The cached clips hold paths inside the deleted directory, so a later suite must not find
        // them here.
        clips_.clear();
    }

    // Encodes a clip on first use and returns the cached one afterwards. The key is size and name
    // only, so two kinds with the same name but different options would share a clip. The
    // reference stays valid while more clips are added, because std::map does not move its
    // elements.
    static const Clip& ClipOf(const ClipKind& kind, Size size) {
        const std::string name =
            std::to_string(size.width) + "x" + std::to_string(size.height) + "-" + kind.name;
        auto found = clips_.find(name);
        if (found == clips_.end())
            found = clips_
                        .emplace(name, videotest::MakeClip(dir_->Path(), name, size.width, size.height,
                                                           kFrames, kind.options))
                        .first;
        return found->second;
    }

    // Cuts picture number index out of consecutive raw pictures of frameBytes each. Past the end
    // it records a failure and returns nothing, so the caller's comparison fails too instead of
    // reading outside the buffer.
    static Bytes Frame(const Bytes& all, size_t frameBytes, int index) {
        const size_t at = frameBytes * static_cast<size_t>(index);
        EXPECT_LE(at + frameBytes, all.size());
        if (at + frameBytes > all.size()) return {};
        return Bytes(all.begin() + static_cast<ptrdiff_t>(at),
                     all.begin() + static_cast<ptrdiff_t>(at + frameBytes));
    }

    // Returns a copy, because the pointer leads into a buffer that the decoder uses again for
    // later conversions. A null picture is recorded as a failure and gives an empty result.
    static Bytes Output(VideoDecoder& decoder, int code) {
        const uint8_t* picture = decoder.GetPicture(code, 0, nullptr);
        EXPECT_NE(picture, nullptr);
        if (!picture) return {};
        // The flip flag changes the order of the lines, not the size, so it is masked off before
        // the size is computed.
        const int clean = static_cast<int>(static_cast<uint32_t>(code) & ~kFlipFlag);
        return Bytes(picture, picture + PictureBytes(clean, decoder.PictureWidth(), decoder.PictureHeight()));
    }

    static testsupport::TempDir* dir_;
    static std::map<std::string, Clip> clips_;
};

testsupport::TempDir* VideoDecoderTest::dir_ = nullptr;
std::map<std::string, Clip> VideoDecoderTest::clips_;

// The planar picture with every second chroma line of a 4:2:2 picture.
Bytes Halve422(const Bytes& picture, int width, int height) {
    Bytes out(picture.begin(), picture.begin() + width * height);
    const int cw = width / 2;
    for (int plane = 0; plane < 2; ++plane) {
        const uint8_t* chroma = picture.data() + width * height + plane * cw * height;
        for (int i = 0; i < height / 2; ++i)
            out.insert(out.end(), chroma + 2 * i * cw, chroma + 2 * i * cw + cw);
    }
    return out;
}

// Turns the planar code 2 layout into code 4, which differs only in the order of the two chroma
// planes. Both must be 4:2:0 with even sides.
Bytes SwapChroma(const Bytes& planar, int width, int height) {
    Bytes out(planar);
    const size_t luma = static_cast<size_t>(width) * height;
    const size_t chroma = static_cast<size_t>(width / 2) * (height / 2);
    std::memcpy(out.data() + luma, planar.data() + luma + chroma, chroma);
    std::memcpy(out.data() + luma + chroma, planar.data() + luma, chroma);
    return out;
}

// One codec at a time, so each program run stays short under the sanitizers.
class EveryCode : public VideoDecoderTest, public ::testing::WithParamInterface<ClipKind> {};

// Builds the expected pictures with ffmpeg first, then feeds the records to one decoder per size
// and compares each output code after each record. For 4:2:2 clips the expected pictures come from
// two ffmpeg runs, because some codes convert the decoded frame and others the picture already
// reduced to 4:2:0.
TEST_P(EveryCode, MatchesFfmpegsOwnDecodeAndConversion) {
    const ClipKind& kind = GetParam();
    struct Converted {
        int code;
        const char* pixelFormat;
        bool fromFrame;  // the row reads the decoded frame, also for 4:2:2
    };
    const Converted kConverted[] = {
        {kYuy2, "yuyv422", false},   {kBgra, "bgra", false},      {kBgr24, "bgr24", false},
        {kRgb555, "rgb555le", true}, {kRgb565, "rgb565le", true}, {kBgraScaled, "bgra", true},
    };
    {
        for (Size size : kSizes) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            const Clip& clip = ClipOf(kind, size);
            const int w = size.width, h = size.height;
            // The decoder's own planes, in the pixel format it decodes to, and
            // ffmpeg's conversions of them.
            // Every conversion at the two sizes whose strides differ; the large
            // picture checks the decode alone, which is where its size matters.
            const bool everyCode = size.width < 1280;
            // The decoded format goes first, so decoded[0] holds the planes and the conversion for
            // codes[c] is found at decoded[c + 1].
            std::vector<std::string> formats = {kind.decodedFormat};
            std::vector<int> codes;
            for (const Converted& c : kConverted)
                if (everyCode && (!kind.chroma422 || c.fromFrame)) {
                    formats.push_back(c.pixelFormat);
                    codes.push_back(c.code);
                }
            const std::vector<Bytes> decoded = videotest::FfmpegDecodeAll(clip.path, formats);
            const Bytes& planar = decoded[0];
            std::map<int, Bytes> reference;
            for (size_t c = 0; c < codes.size(); ++c)
                reference[codes[c]] = decoded[c + 1];
            if (kind.chroma422 && everyCode) {
                // The other rows convert the 4:2:0 work picture: ffmpeg converts the same.
                const size_t pictureBytes = static_cast<size_t>(w) * h * 2;
                // Joins the halved pictures of all frames into one raw file, so that a single
                // ffmpeg run can convert them.
                Bytes work;
                for (int i = 0; i < kFrames; ++i) {
                    const Bytes halved = Halve422(Frame(planar, pictureBytes, i), w, h);
                    work.insert(work.end(), halved.begin(), halved.end());
                }
                const std::string workPath = clip.path + ".work.yuv";
                testsupport::WriteFile(workPath, std::string(work.begin(), work.end()));
                std::vector<std::string> workFormats;
                std::vector<int> workCodes;
                for (const Converted& c : kConverted)
                    if (!c.fromFrame) {
                        // These are exactly the rows left out of the first run for 4:2:2, so
                        // together the two runs fill reference for every code.
                        workFormats.push_back(c.pixelFormat);
                        workCodes.push_back(c.code);
                    }
                // Passed as the demuxer name, this also carries the options that headerless input
                // needs. yuvj420p marks the samples as full range, as in the JPEG source; plain
                // yuv420p would be read as limited range and give other colours.
                const std::string rawInput =
                    "rawvideo -pix_fmt yuvj420p -s " + std::to_string(w) + "x" + std::to_string(h);
                const std::vector<Bytes> converted =
                    videotest::FfmpegDecodeAll(workPath, workFormats, rawInput);
                for (size_t c = 0; c < workCodes.size(); ++c)
                    reference[workCodes[c]] = converted[c];
            }

            VideoDecoder decoder;
            ASSERT_EQ(decoder.OpenDecoder(w, h, kind.codecId), 1);
            EXPECT_EQ(decoder.GetCodecId(), kind.codecId);
            // The loop indexes records by picture number, which works only with exactly one packet
            // per picture.
            ASSERT_EQ(clip.records.size(), static_cast<size_t>(kFrames));
            for (int i = 0; i < kFrames; ++i) {
                const Bytes& record = clip.records[i];
                ASSERT_EQ(decoder.Decode(record.data(), static_cast<int>(record.size()), 0), 1)
                    << "record " << i;
                // A record with one picture must be used up by the call, leaving nothing for a
                // later one.
                EXPECT_FALSE(decoder.HasPendingData());
                ASSERT_EQ(decoder.PictureWidth(), w);
                ASSERT_EQ(decoder.PictureHeight(), h);

                // A 360 x 240 picture takes 172800 bytes in 4:2:2 and 129600 in 4:2:0.
                const size_t planeBytes = static_cast<size_t>(w) * h * (kind.chroma422 ? 4 : 3) / 2;
                Bytes expected = Frame(planar, planeBytes, i);
                // The planar codes give 4:2:0 even for a 4:2:2 source, keeping every second chroma
                // line.
                if (kind.chroma422) expected = Halve422(expected, w, h);
                EXPECT_TRUE(Output(decoder, kPlanarYuv) == expected) << "code 2, picture " << i;
                EXPECT_TRUE(Output(decoder, kPlanarYvu) == SwapChroma(expected, w, h))
                    << "code 4, picture " << i;

                // All codes are asked for after the same Decode, so this also shows that one
                // conversion does not disturb the picture the next one reads.
                for (const auto& [code, all] : reference) {
                    const Bytes want = Frame(all, PictureBytes(code, w, h), i);
                    EXPECT_TRUE(Output(decoder, code) == want) << "code " << code << ", picture " << i;
                }
            }
        }
    }
}

// GoogleTest allows only letters, digits and underscores in test names. The part before the dot is
// used, so "h264-slices.h264" becomes h264_slices; these parts must stay distinct across kKinds.
INSTANTIATE_TEST_SUITE_P(Codecs, EveryCode, ::testing::ValuesIn(kKinds), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c && *c != '.'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST_F(VideoDecoderTest, FlipFlagReversesTheLinesOfTheConvertedRows) {
    const Clip& clip = ClipOf(kKinds[1], {360, 240});
    VideoDecoder decoder;
    ASSERT_EQ(decoder.OpenDecoder(360, 240, kCodecH264), 1);
    ASSERT_EQ(decoder.Decode(clip.records[0].data(), static_cast<int>(clip.records[0].size()), 0), 1);
    const Bytes upright = Output(decoder, kBgra);
    const Bytes flipped = Output(decoder, static_cast<int>(kBgra | kFlipFlag));
    const size_t line = 360 * 4;
    bool reversed = true;
    for (int y = 0; y < 240; ++y)
        reversed =
            reversed && std::memcmp(flipped.data() + y * line, upright.data() + (239 - y) * line, line) == 0;
    EXPECT_TRUE(reversed);
    // The libswscale rows ignore the flag.
    EXPECT_TRUE(Output(decoder, static_cast<int>(kBgraScaled | kFlipFlag)) == upright);
}

// Each block opens its own decoder, so no state passes between cases; they share only the clip and
// ffmpeg's decode of it.
TEST_F(VideoDecoderTest, EdgeCases) {
    const Clip& h264 = ClipOf(kKinds[1], {360, 240});
    const Bytes planar = videotest::FfmpegDecode(h264.path, "yuv420p");
    const size_t pictureBytes = 360 * 240 * 3 / 2;

    {
        SCOPED_TRACE("width or height 0");
        VideoDecoder decoder;
        EXPECT_EQ(decoder.OpenDecoder(0, 240, kCodecH264), 0);
        EXPECT_EQ(decoder.OpenDecoder(360, 0, kCodecH264), 0);
        EXPECT_EQ(decoder.IsOpen(), 0);
        // Decoding while closed must fail by its return value, even for a valid record.
        EXPECT_EQ(decoder.Decode(h264.records[0].data(), static_cast<int>(h264.records[0].size()), 0), 0);
    }
    {
        SCOPED_TRACE("unknown codec id");
        VideoDecoder decoder;
        EXPECT_EQ(decoder.OpenDecoder(360, 240, 99), 0);
        EXPECT_EQ(decoder.IsOpen(), 0);
        EXPECT_EQ(decoder.GetCodecId(), 0);
        // Close reports success although the failed open left nothing to close.
        EXPECT_EQ(decoder.Close(), 1);
    }
    {
        SCOPED_TRACE("a size no picture can have: released, closed");
        VideoDecoder decoder;
        // 2^20 x 2^20 is 2^40 pixels, too many for a 32-bit count.
        EXPECT_EQ(decoder.OpenDecoder(1 << 20, 1 << 20, kCodecH264), 0);
        EXPECT_EQ(decoder.IsOpen(), 0);
        EXPECT_EQ(decoder.GetCodecId(), 0);
        EXPECT_FALSE(decoder.HasPendingData());
    }
    {
        SCOPED_TRACE("two pictures in one record");
        VideoDecoder decoder;
        ASSERT_EQ(decoder.OpenDecoder(360, 240, kCodecH264), 1);
        ASSERT_EQ(decoder.Decode(h264.records[0].data(), static_cast<int>(h264.records[0].size()), 0), 1);
        // Record 0 was decoded separately because it holds the key frame that records 1 and 2
        // build on.
        Bytes joined = h264.records[1];
        joined.insert(joined.end(), h264.records[2].begin(), h264.records[2].end());
        ASSERT_EQ(decoder.Decode(joined.data(), static_cast<int>(joined.size()), 0), 1);
        // Decode stops after the first picture and keeps the rest of the input.
        EXPECT_TRUE(decoder.HasPendingData());
        EXPECT_TRUE(Output(decoder, kPlanarYuv) == Frame(planar, pictureBytes, 1));
        // A call without data takes the next picture from the kept input. It returns 0 once
        // nothing is left, which is how a caller draining the decoder knows when to stop.
        ASSERT_EQ(decoder.Decode(nullptr, 0, 0), 1);
        EXPECT_FALSE(decoder.HasPendingData());
        EXPECT_TRUE(Output(decoder, kPlanarYuv) == Frame(planar, pictureBytes, 2));
        EXPECT_EQ(decoder.Decode(nullptr, 0, 0), 0);
    }
    {
        SCOPED_TRACE("reopen on a new size, then close");
        const Clip& large = ClipOf(kKinds[1], {704, 480});
        VideoDecoder decoder;
        ASSERT_EQ(decoder.OpenDecoder(360, 240, kCodecH264), 1);
        ASSERT_EQ(decoder.Decode(h264.records[0].data(), static_cast<int>(h264.records[0].size()), 0), 1);
        // Opens again without calling Close first; the new size and a fresh key frame must work on
        // the same object.
        ASSERT_EQ(decoder.OpenDecoder(704, 480, kCodecH264), 1);
        ASSERT_EQ(decoder.Decode(large.records[0].data(), static_cast<int>(large.records[0].size()), 0), 1);
        EXPECT_EQ(decoder.PictureWidth(), 704);
        const Bytes want = Frame(videotest::FfmpegDecode(large.path, "yuv420p"), 704 * 480 * 3 / 2, 0);
        EXPECT_TRUE(Output(decoder, kPlanarYuv) == want);
        decoder.Close();
        EXPECT_EQ(decoder.GetCodecId(), 0);
        EXPECT_EQ(decoder.IsOpen(), 0);
        EXPECT_EQ(decoder.GetPicture(kPlanarYuv, 0, nullptr), nullptr);
    }
    {
        SCOPED_TRACE("1024 after 2048 gives 5-5-5");
        VideoDecoder decoder;
        ASSERT_EQ(decoder.OpenDecoder(360, 240, kCodecH264), 1);
        ASSERT_EQ(decoder.Decode(h264.records[0].data(), static_cast<int>(h264.records[0].size()), 0), 1);
        // The 5-6-5 request has to come first. Both formats use two bytes per pixel, so a
        // conversion still set to 5-6-5 would give the right length and show only in the
        // comparison with ffmpeg.
        const Bytes rgb565 = Output(decoder, kRgb565);
        const Bytes rgb555 = Output(decoder, kRgb555);
        const Bytes want =
            Frame(videotest::FfmpegDecode(h264.path, "rgb555le", "-sws_flags bicubic"), 360 * 240 * 2, 0);
        EXPECT_TRUE(rgb555 == want);
        EXPECT_FALSE(rgb555 == rgb565);
    }
    {
        SCOPED_TRACE("an undecodable record drops the input");
        VideoDecoder decoder;
        ASSERT_EQ(decoder.OpenDecoder(360, 240, kCodecMotionJpeg), 1);
        // Bytes of 0x55 contain no FF, so there is no JPEG marker to be found in them.
        const Bytes junk(100, 0x55);
        EXPECT_EQ(decoder.Decode(junk.data(), static_cast<int>(junk.size()), 0), 0);
        // Had the bad bytes been kept, this call would try them again; it must find nothing to
        // decode.
        EXPECT_EQ(decoder.Decode(nullptr, 0, 0), 0);
        EXPECT_EQ(decoder.GetPicture(kBgra, 0, nullptr), nullptr);
    }
    {
        SCOPED_TRACE("a code nothing converts writes nothing");
        VideoDecoder decoder;
        ASSERT_EQ(decoder.OpenDecoder(360, 240, kCodecH264), 1);
        ASSERT_EQ(decoder.Decode(h264.records[0].data(), static_cast<int>(h264.records[0].size()), 0), 1);
        uint8_t* picture = decoder.GetPicture(kBgra, 0, nullptr);
        ASSERT_NE(picture, nullptr);
        // A copy is needed because the next GetPicture returns the same buffer; comparing that
        // buffer with itself would prove nothing.
        const Bytes before(picture, picture + 360 * 240 * 4);
        EXPECT_EQ(decoder.GetPicture(16, 0, nullptr), picture);
        EXPECT_TRUE(Bytes(picture, picture + 360 * 240 * 4) == before);
    }
}

TEST_F(VideoDecoderTest, PicturesLargerThanTheDevicesMakeAreRefusedBeforeDecoding) {
    // WithSpsSize rewrites only profile 66, so the clip has to be encoded as baseline.
    const ClipKind baseline{"baseline.h264", kCodecH264,
                            "-c:v libx264 -profile:v baseline -bf 0 -pix_fmt yuv420p -f h264", false,
                            "yuv420p"};
    const Clip& clip = ClipOf(baseline, {64, 64});
    // Rewritten to its own size, the record comes back byte for byte.
    ASSERT_TRUE(WithSpsSize(clip.records[0], 64, 64) == clip.records[0]);
    // Each case breaks the limits differently: 8208 x 64 has few pixels but one side too long,
    // while 8192 x 8192 has allowed sides but 67108864 pixels. All sides are multiples of 16, so
    // the SPS can announce them exactly.
    struct Case {
        const char* name;
        uint32_t width, height;
    } cases[] = {
        {"16240 x 16240", 16240, 16240}, {"a side past 8192", 8208, 64}, {"more pixels than 8K", 8192, 8192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PictureSizeAllowed(c.width, c.height));
        const Bytes hostile = WithSpsSize(clip.records[0], c.width, c.height);
        // The announced size costs only a few bits, so a tiny record can ask for a huge picture.
        ASSERT_LT(hostile.size(), 4096u);
        VideoDecoder decoder;
        // The limit applies to the caller's size as well as to the stream's, so the decoder is
        // then opened at 64 x 64 to test the record alone.
        EXPECT_EQ(decoder.OpenDecoder(static_cast<int>(c.width), static_cast<int>(c.height), kCodecH264), 0);
        ASSERT_EQ(decoder.OpenDecoder(64, 64, kCodecH264), 1);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(decoder.Decode(hostile.data(), static_cast<int>(hostile.size()), 0), 0);
        // A generous bound: it separates a refusal from an attempt to decode the huge picture,
        // without depending on the speed of the machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        EXPECT_FALSE(SpsSizesAllowed(hostile.data(), hostile.size()));
        EXPECT_EQ(decoder.PictureWidth(), 64);  // as opened: nothing of the announced size
        // The true stream decodes on the same decoder.
        ASSERT_EQ(decoder.Decode(clip.records[0].data(), static_cast<int>(clip.records[0].size()), 0), 1);
        EXPECT_EQ(decoder.PictureWidth(), 64);
    }
    // Sizes that must stay allowed: 8192 x 4320 is 35389440 pixels with one side exactly at the
    // longest permitted.
    EXPECT_TRUE(PictureSizeAllowed(7680, 4320));
    EXPECT_TRUE(PictureSizeAllowed(8192, 4320));
}

TEST_F(VideoDecoderTest, PictureOfAnotherSizeThanOpenedComesOutAtItsRealSize) {
    // One stream is larger than the opened size and one smaller, so buffers must both grow and
    // shrink.
    const Size cases[][2] = {{{640, 480}, {1280, 720}}, {{1280, 720}, {640, 480}}};
    for (const auto& [opened, real] : cases) {
        SCOPED_TRACE(std::to_string(opened.width) + " opened, " + std::to_string(real.width) + " sent");
        const Clip& clip = ClipOf(kKinds[1], real);
        const Bytes planar = videotest::FfmpegDecode(clip.path, "yuv420p");
        const Bytes bgra = videotest::FfmpegDecode(clip.path, "bgra", "-sws_flags bicubic");
        VideoDecoder decoder;
        ASSERT_EQ(decoder.OpenDecoder(opened.width, opened.height, kCodecH264), 1);
        // Switched on before the first record, so the filter exists at the opened size when a
        // picture of another size arrives.
        ASSERT_EQ(decoder.SetDeinterlace(1), 1);
        ASSERT_EQ(decoder.Decode(clip.records[0].data(), static_cast<int>(clip.records[0].size()), 0), 1);
        EXPECT_EQ(decoder.PictureWidth(), real.width);
        EXPECT_EQ(decoder.PictureHeight(), real.height);
        EXPECT_EQ(decoder.GetPicture(kBgra, 0, nullptr), nullptr);  // a new deinterlacer for the real size
        // The filter must be off before the comparisons, since ffmpeg's reference is not
        // deinterlaced.
        ASSERT_EQ(decoder.SetDeinterlace(0), 1);
        ASSERT_EQ(decoder.Decode(clip.records[1].data(), static_cast<int>(clip.records[1].size()), 0), 1);
        const size_t pixels = static_cast<size_t>(real.width) * real.height;
        // Index 1 is the second record, the one decoded last.
        EXPECT_TRUE(Output(decoder, kPlanarYuv) == Frame(planar, pixels * 3 / 2, 1));
        EXPECT_TRUE(Output(decoder, kBgra) == Frame(bgra, pixels * 4, 1));
        std::vector<MotionBox> motion;
        // Also runs the field-by-field conversion and the motion list at the real size; only
        // success is checked here.
        EXPECT_NE(decoder.GetPicture(kYuy2, 1, &motion), nullptr);
    }
}

// Follows the filter through its states. A newly made filter has no output until it has seen a
// second picture, so a null result shows that a new one was created.
TEST_F(VideoDecoderTest, SetDeinterlaceSwitchesTheFilterOnAndOff) {
    const Clip& clip = ClipOf(kKinds[0], {360, 240});
    VideoDecoder decoder;
    EXPECT_EQ(decoder.SetDeinterlace(1), 0);  // not open
    ASSERT_EQ(decoder.OpenDecoder(360, 240, kCodecMpeg4), 1);
    EXPECT_EQ(decoder.SetDeinterlace(0), 1);  // the mode it has
    ASSERT_EQ(decoder.SetDeinterlace(1), 1);
    // Setting the current mode again succeeds, and the filter gives its output after two pictures
    // as usual.
    EXPECT_EQ(decoder.SetDeinterlace(1), 1);
    ASSERT_EQ(decoder.Decode(clip.records[0].data(), static_cast<int>(clip.records[0].size()), 0), 1);
    EXPECT_EQ(decoder.GetPicture(kYuy2, 0, nullptr), nullptr);  // no output yet
    ASSERT_EQ(decoder.Decode(clip.records[1].data(), static_cast<int>(clip.records[1].size()), 0), 1);
    EXPECT_NE(decoder.GetPicture(kYuy2, 0, nullptr), nullptr);
    ASSERT_EQ(decoder.SetDeinterlace(3), 1);  // another mode: a new filter, no output again
    EXPECT_EQ(decoder.GetPicture(kYuy2, 0, nullptr), nullptr);
    ASSERT_EQ(decoder.SetDeinterlace(0), 1);
    const Bytes planar = videotest::FfmpegDecode(clip.path, "yuv420p");
    // With the filter off, the last decoded picture is available at once, without another Decode.
    EXPECT_TRUE(Output(decoder, kPlanarYuv) == Frame(planar, 360 * 240 * 3 / 2, 1));
}

// Splits the decoder's planar picture into its two fields, converts each as a picture of 360 x
// 120, and compares the result with every second line of the interlaced conversion.
TEST_F(VideoDecoderTest, InterlacedFlagConvertsTheFieldsApart) {
    const Clip& clip = ClipOf(kKinds[1], {360, 240});
    VideoDecoder decoder;
    ASSERT_EQ(decoder.OpenDecoder(360, 240, kCodecH264), 1);
    ASSERT_EQ(decoder.Decode(clip.records[0].data(), static_cast<int>(clip.records[0].size()), 0), 1);
    // A field is a picture of every second line, so its conversion is the
    // conversion of that half-height picture.
    const Bytes planar = Output(decoder, kPlanarYuv);
    const uint8_t* interlaced = decoder.GetPicture(kYuy2, 1, nullptr);
    ASSERT_NE(interlaced, nullptr);
    // The copy takes 2 bytes per pixel, so 720 per line, and does not depend on the decoder's
    // buffer.
    const Bytes both(interlaced, interlaced + 360 * 2 * 240);
    for (int field = 0; field < 2; ++field) {
        Bytes half;
        for (int y = field; y < 240; y += 2)
            half.insert(half.end(), planar.begin() + y * 360, planar.begin() + y * 360 + 360);
        for (int plane = 0; plane < 2; ++plane)
            for (int y = field; y < 120; y += 2) {
                auto line = planar.begin() + 360 * 240 + plane * 180 * 120 + y * 180;
                half.insert(half.end(), line, line + 180);
            }
        Scaler scaler;
        Picture source;
        source.plane[0] = half.data();
        source.plane[1] = half.data() + 360 * 120;
        source.plane[2] = source.plane[1] + 180 * 60;
        source.stride[0] = 360;
        source.stride[1] = source.stride[2] = 180;
        Bytes expected(360 * 2 * 120);
        ConvertPicture(scaler, source, AV_PIX_FMT_YUV420P, 360, 120, kYuy2, false, false, expected.data());
        bool same = true;
        for (int y = 0; y < 120; ++y)
            same =
                same && std::memcmp(both.data() + (2 * y + field) * 720, expected.data() + y * 720, 720) == 0;
        EXPECT_TRUE(same) << "field " << field;
    }
}

TEST_F(VideoDecoderTest, RarelyUsedConversions) {
    const Clip& clip = ClipOf(kKinds[3], {360, 240});
    VideoDecoder decoder;
    ASSERT_EQ(decoder.OpenDecoder(360, 240, kCodecMotionJpeg), 1);
    // Four bytes are far too few for a picture, so the call must return before it writes anything.
    uint8_t probe[4];
    EXPECT_EQ(decoder.ConvertInto(probe, kPlanarYuv, 0), 0);  // no picture yet
    ASSERT_EQ(decoder.Decode(clip.records[0].data(), static_cast<int>(clip.records[0].size()), 0), 1);

    uint8_t* planes[3];
    int strides[3];
    ASSERT_EQ(decoder.GetPlanes(kPlanarYvu, planes, strides, nullptr), 1);
    uint8_t* yuvPlanes[3];
    int yuvStrides[3];
    ASSERT_EQ(decoder.GetPlanes(kPlanarYuv, yuvPlanes, yuvStrides, nullptr), 1);
    // The second chroma-order request gives the same pointers crossed over, so no plane is copied
    // or moved between the two codes.
    EXPECT_EQ(planes[1], yuvPlanes[2]);
    EXPECT_EQ(planes[2], yuvPlanes[1]);
    EXPECT_EQ(strides[0], yuvStrides[0]);

    const Bytes planar = Output(decoder, kPlanarYuv);
    uint8_t* fresh = nullptr;
    // Returns the number of bytes written and hands the buffer to the caller, who releases it with
    // free, not delete.
    ASSERT_EQ(decoder.ConvertToNewBuffer(&fresh, kPlanarYuv, 0), 360 * 240 * 3 / 2);
    EXPECT_TRUE(Bytes(fresh, fresh + planar.size()) == planar);
    std::free(fresh);

    const Bytes bgra = Output(decoder, kBgra);
    Bytes into(bgra.size());
    EXPECT_EQ(decoder.ConvertInto(into.data(), kBgra, 0), 1);
    EXPECT_TRUE(into == bgra);
    // After the release, the next conversion has to set up its scaler again and still give the
    // same bytes.
    decoder.ReleaseScaler();
    EXPECT_TRUE(Output(decoder, kBgra) == bgra);
}

// Asks for the motion list after each of two records: the first call only stores the luma, and the
// second compares against it.
TEST_F(VideoDecoderTest, MotionListComparesWithThePreviousLuma) {
    const Clip& clip = ClipOf(kKinds[1], {360, 240});
    VideoDecoder decoder;
    ASSERT_EQ(decoder.OpenDecoder(360, 240, kCodecH264), 1);
    std::vector<MotionBox> motion;
    ASSERT_EQ(decoder.Decode(clip.records[0].data(), static_cast<int>(clip.records[0].size()), 0), 1);
    ASSERT_NE(decoder.GetPicture(kYuy2, 0, &motion), nullptr);
    EXPECT_TRUE(motion.empty());  // nothing to compare with yet
    ASSERT_EQ(decoder.Decode(clip.records[1].data(), static_cast<int>(clip.records[1].size()), 0), 1);
    ASSERT_NE(decoder.GetPicture(kYuy2, 0, &motion), nullptr);
    ASSERT_FALSE(motion.empty());  // testsrc2 moves
    // Boxes lie on a 16-pixel grid and are 16 x 16. dx and dy both hold the signed luma
    // difference, and a difference of exactly 15 does not count, so the smallest magnitude listed
    // is 16.
    for (const MotionBox& box : motion) {
        EXPECT_EQ(box.left % 16, 0);
        EXPECT_EQ(box.top % 16, 0);
        EXPECT_EQ(box.right, box.left + 16);
        EXPECT_EQ(box.bottom, box.top + 16);
        EXPECT_EQ(box.dx, box.dy);
        EXPECT_GT(std::abs(box.dx), 15);
    }
}

}  // namespace video_decoder_test
