// A camera whose H.264 parameter sets announce a picture far larger than any
// device makes (16240 x 16240), streamed over RTSP from a local device: the
// session delivers it, and decoding as the previews do refuses it before
// anything of that size is allocated; the true stream behind it still shows.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "tests/streaming/rtp_support.h"
#include "tests/streaming/rtsp_support.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/deadlines.h"
#include "tests/video/media_clips.h"
#include "video/sps_size.h"
#include "video/video_decoder.h"

namespace hostile_picture_test {

using namespace rtsptest;
using rtptest::Bytes;

constexpr uint32_t kHugeSide = 16240;
constexpr int kTrueWidth = 320, kTrueHeight = 240;
constexpr int kKeyFrame = 12;  // the session's frame type of an IDR picture
// Far below the 263 MB of one plane of the announced picture, far above what
// decoding a 320 x 240 stream takes.
constexpr size_t kMostHeapGrowth = 32u << 20;

// The NAL units of an Annex-B record, start codes removed.
std::vector<Bytes> NalUnits(const Bytes& record) {
    std::vector<size_t> starts;  // first byte of each unit
    for (size_t i = 0; i + 2 < record.size(); ++i)
        if (record[i] == 0 && record[i + 1] == 0 && record[i + 2] == 1) starts.push_back(i + 3);
    std::vector<Bytes> units;
    for (size_t n = 0; n < starts.size(); ++n) {
        size_t end = n + 1 < starts.size() ? starts[n + 1] - 3 : record.size();
        while (end > starts[n] && record[end - 1] == 0)  // the zero of a four-byte start code
            --end;
        units.emplace_back(record.begin() + static_cast<ptrdiff_t>(starts[n]),
                           record.begin() + static_cast<ptrdiff_t>(end));
    }
    return units;
}

// Decodes what the session delivers two ways: as the previews do (the decoder
// opened at the size the key frame announces), and with a decoder opened at
// the true size that is handed every record.
class DecodingReceiver : public _IStreamReceiver5 {
public:
    DecodingReceiver() { trusting.OpenDecoder(kTrueWidth, kTrueHeight, video::kCodecH264); }

    void OnStreamNotify(Live5NotifyInfo*) override {}
    void OnStreamData(Live5FrameInfo* info) override {
        if (info->recordKind != 100 || info->subKind != 1) return;
        const auto* media = static_cast<const Live5MediaFrame*>(info->mediaRecord);
        if (media->codec != Live5::RTSP::kCodecH264) return;
        std::lock_guard<std::mutex> guard(lock);
        const bool huge = media->width > video::kMaxPictureSide;
        const bool key = media->frameType == kKeyFrame;
        if (key && (media->width != openWidth || media->height != openHeight)) {
            open = previewLike.OpenDecoder(media->width, media->height, video::kCodecH264);
            openWidth = open ? media->width : 0;
            openHeight = open ? media->height : 0;
            if (huge && !open) ++refusedOpens;
        }
        const int previewPicture = open ? previewLike.Decode(info->data, info->length, 0) : 0;
        const int trustingPicture = trusting.Decode(info->data, info->length, 0);
        if (huge && key) {
            ++hugeKeyFrames;
            trustingPicturesOfHuge += trustingPicture;
        }
        if (!huge) {
            previewPictures += previewPicture;
            trustingPictures += trustingPicture;
        }
    }
    template <class F>
    auto Read(F f) {
        std::lock_guard<std::mutex> guard(lock);
        return f();
    }

    std::mutex lock;
    video::VideoDecoder previewLike, trusting;
    int open = 0, openWidth = 0, openHeight = 0;
    int hugeKeyFrames = 0, refusedOpens = 0, trustingPicturesOfHuge = 0;
    int previewPictures = 0, trustingPictures = 0;
};

TEST(HostilePicture, ASessionAnnouncingAHugePictureIsRefusedBeforeDecodingAndTheTrueStreamShows) {
    testsupport::TempDir dir;
    const videotest::Clip clip =
        videotest::MakeClip(dir.Path(), "clip.h264", kTrueWidth, kTrueHeight, 30,
                            "-c:v libx264 -profile:v baseline -bf 0 -g 10 -pix_fmt yuv420p -f h264");
    ASSERT_EQ(clip.records.size(), 30u);
    // Twenty records whose every SPS announces 16240 x 16240, then the true thirty.
    std::vector<std::vector<Bytes>> units;
    const std::vector<Bytes> hostile = videotest::AnnouncingSize(clip.records, 20, kHugeSide, kHugeSide);
    int hostileKeys = 0;
    for (size_t i = 0; i < hostile.size(); ++i) {
        hostileKeys += hostile[i] != clip.records[i] ? 1 : 0;
        units.push_back(NalUnits(hostile[i]));
    }
    ASSERT_EQ(hostileKeys, 2);
    for (const Bytes& record : clip.records)
        units.push_back(NalUnits(record));
    const std::string media = dir.File("media.bin");
    rtptest::WriteBytes(media, rtptest::InterleavedUnits(units, 1));

    peertest::RecordingPeer device("tests/fakes/rtsp_device.py", {"--play-media", media});
    ASSERT_NE(device.Port(), 0) << device.Log();
    const testsupport::AllocationWatch watch;
    DecodingReceiver receiver;  // outlives the service that calls it
    Live5::CIOService service;
    StartFast(service, 30);
    ASSERT_EQ(service.OpenSession(ConnectRecord(0, Url(device.Port(), "/stream"), 101, &receiver)), 1)
        << device.Log();
    EXPECT_TRUE(WaitUntil([&] { return receiver.Read([&] { return receiver.previewPictures >= 25; }); },
                          testsupport::kWorkEnds))
        << "pictures " << receiver.Read([&] { return receiver.previewPictures; });
    service.Stop();

    EXPECT_EQ(receiver.hugeKeyFrames, hostileKeys);
    EXPECT_EQ(receiver.refusedOpens, hostileKeys);
    EXPECT_EQ(receiver.trustingPicturesOfHuge, 0);
    EXPECT_GE(receiver.trustingPictures, 25);
    EXPECT_EQ(receiver.openWidth, kTrueWidth);
    EXPECT_EQ(receiver.trusting.PictureWidth(), kTrueWidth);
    EXPECT_EQ(receiver.trusting.PictureHeight(), kTrueHeight);
    if (watch.MeasuresHeap()) {
        EXPECT_LT(watch.PeakGrowth(), kMostHeapGrowth);
    }
}

}  // namespace hostile_picture_test
