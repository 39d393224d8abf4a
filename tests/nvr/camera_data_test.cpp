// The camera requests through the recorder, the reply rules and the camera
// records (read, copied, compared) against the simulated recorder's cameras.

#include "nvr/cameras/camera_device.h"
#include "nvr/cameras/camera_encoders.h"
#include "nvr/cameras/camera_lists.h"
#include "nvr/cameras/camera_profiles.h"
#include "nvr/cameras/camera_search.h"
#include "nvr/cameras/camera_writes.h"
#include "nvr/core/setup_protocol.h"
#include "tests/nvr/camera_fixture.h"

#include <chrono>

namespace camera_data_test {

using namespace nvrtest;

// The tests fill the recorder with cameras and canned answers first, call Start(), and then make
// their readers from `main`. The CameraRecords tests further down do without this fixture, because
// they only copy and compare records in memory.
class CameraDataTest : public NvrTest {
protected:
    // Each test calls this after it has set up the recorder's cameras and replies. The account is
    // set before the dialog connects, so readers made from the dialog log in as admin.
    void Start() {
        recorder.SetAccount("admin", "1234");
        recorder.Start();
        main.Connect(recorder);
    }
    // The token of each encoder, in order.
    static std::vector<std::string> Tokens(const nvr::CVEncoderDetail& detail) {
        // Repeated and empty tokens are kept, so a comparison with the result checks the number of
        // encoders and their order as well as their texts.
        std::vector<std::string> tokens;
        for (const nvr::CVEncoder& encoder : detail.encoders)
            tokens.push_back(encoder.tok.token);
        return tokens;
    }
    StandInMainDialog main;
};

TEST_F(CameraDataTest, ReadsCarryTheCameraEncodedAndTheCredentialOfTheirMaking) {
    FakeCamera camera;
    // The user and password hold the characters that would otherwise end a value or start a new
    // key in the query: &, =, % and a space. Sent raw, "cam&port=1" would become the user "cam"
    // and an extra key "port".
    camera.user = "cam&port=1";
    camera.password = "p&w=d %";
    camera.port = 8080;
    camera.device = {{"vendor", "Acme"}, {"model", "Dome 9"}, {"ptz_support", "1"}};
    AddCamera(recorder, camera);
    Start();
    // The reader has to be made before SetRecorder below changes the account. Made after it, the
    // reader would carry "other" and the check on "admin" would prove nothing.
    nvr::CDevice device(main);
    // A re-login after the reader was made does not reach it.
    main.SetRecorder(recorder.Host(), recorder.Port(), "other", "secret");
    ASSERT_EQ(device.Read(camera.address, camera.port, camera.user, camera.password), 1);
    EXPECT_EQ(device.vendor, "Acme");
    EXPECT_EQ(device.model, "Dome 9");
    EXPECT_EQ(device.ptzSupport, 1);
    // Exactly one request is expected for one Read, so a retry or a second query would fail here.
    const auto reads = recorder.Reads(nvr::kCameraDeviceCode);
    ASSERT_EQ(reads.size(), 1u);
    // The whole line is compared, which fixes the order of the keys and the form of the encoding:
    // lower-case hex digits (%3d) and %20 for a space, not a plus sign.
    EXPECT_EQ(reads[0].requestLine,
              "GET /setup.php?setup_code=1010202&cam_address=127.0.0.21&cam_port=8080&cam_user=cam%26port%3d1"
              "&cam_password=p%26w%3dd%20%25 HTTP/1.0");
    EXPECT_EQ(reads[0].user, "admin");
    EXPECT_EQ(reads[0].password, "1234");
}

// A search reply of as many cameras as a search keeps is read in linear time:
// its pieces are split once and each key is found without a walk.
TEST_F(CameraDataTest, ALongSearchReplyIsReadInLinearTime) {
    constexpr int kFound = nvr::kMaxSearchCameras;
    QJsonArray found;
    // Numbering starts at 1. Splitting n by 250 gives every camera its own address with each part
    // in range: n = 1024 gives 1024 / 250 = 4 and a remainder of 24, so 127.0.4.24.
    for (int n = 1; n <= kFound; ++n)
        found.append(
            PairsJson({{"name", "Camera " + std::to_string(n)},
                       {"address", "127.0." + std::to_string(n / 250) + "." + std::to_string(n % 250)},
                       {"port", "80"},
                       {"eth_number", "1"},
                       {"registered", "0"},
                       {"accessible", "1"}}));
    recorder.state["searches"] = QJsonObject{{"auto", found}};
    Start();
    nvr::CDiscovery search(main);
    // The steady clock is used because a change of the system time cannot move it. The span covers
    // the request and the parsing together.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(search.Search(nvr::BuildSearchPath(nvr::kSearchAuto, "", "")), 1);
    // The limit is wide so that a slow machine passes. It catches only a parse whose cost grows
    // far out of proportion to the reply.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    ASSERT_EQ(search.cameras.size(), static_cast<size_t>(kFound));
    EXPECT_EQ(search.cameras.back().name, "Camera " + std::to_string(kFound));
    // This address belongs to camera 1024, so the check also ties kMaxSearchCameras to 1024.
    // Change the limit and this text has to change with it.
    EXPECT_EQ(search.cameras.back().address, "127.0.4.24");
    EXPECT_EQ(search.cameras.back().accessible, 1);
}

// Each case is a camera whose reply to 1010205 is the text given; the reader
// starts with one encoder "old".
TEST_F(CameraDataTest, TheReplyRules) {
    // The rules the cases pin down: the first non-empty piece must be res=200, keys match in any
    // case, the first of a repeated key wins, and numbering starts at 1, so encoder0 is ignored.
    // The count is also capped by the number of pieces:
    // "res=200&encoder_count=2147483647&encoder1_token=A" has three, so three encoders result, "A"
    // and two empty ones, and a huge count cannot cause a huge allocation.
    struct Case {
        const char* name;
        std::string reply;
        // 1 means the reply was accepted, even with no encoders in it; 0 means it was refused.
        int result;
        // What the reader holds afterwards. A refused reply must leave "old" in place, while an
        // accepted one replaces it, with an empty list if need be.
        std::vector<std::string> tokens;
    } cases[] = {
        {"only res=200", "res=200", 1, {}},
        {"capital RES", "RES=200&encoder_count=1&encoder1_token=A", 1, {"A"}},
        {"refused", "res=404&encoder_count=1&encoder1_token=A", 0, {"old"}},
        {"not led by 200", "encoder_count=1&res=200&encoder1_token=A", 0, {"old"}},
        {"count 0", "res=200&encoder_count=0&encoder1_token=A", 1, {}},
        {"count below 0", "res=200&encoder_count=-2&encoder1_token=A", 1, {}},
        {"entries from 1",
         "res=200&encoder_count=2&encoder0_token=Z&encoder1_token=A&encoder2_token=B",
         1,
         {"A", "B"}},
        {"first of a repeated key", "res=200&encoder_count=1&encoder1_token=A&ENCODER1_TOKEN=B", 1, {"A"}},
        {"empty pieces", "&&res=200&&encoder_count=1&&encoder1_token=A&", 1, {"A"}},
        {"value to the next =", "res=200&encoder_count=1&encoder1_token=A=B", 1, {"A"}},
        {"two encoders, one token",
         "res=200&encoder_count=2&encoder1_token=A&encoder2_token=A",
         1,
         {"A", "A"}},
        {"count past the pieces", "res=200&encoder_count=2147483647&encoder1_token=A", 1, {"A", "", ""}},
    };
    // Kept beside the recorder's own entries so that the second loop can find the address that
    // belongs to each case.
    std::vector<FakeCamera> cameras;
    for (size_t i = 0; i < std::size(cases); ++i) {
        FakeCamera camera;
        camera.address = "127.0.1." + std::to_string(i + 1);
        camera.replies[nvr::kVideoEncodersCode] = cases[i].reply;
        AddCamera(recorder, camera);
        cameras.push_back(camera);
    }
    Start();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        nvr::CVEncoderDetail detail(main);
        // The old encoder is what tells the outcomes apart. Starting from an empty list, "count 0"
        // and "refused" would both end empty and differ only in their result.
        detail.encoders.resize(1);
        detail.encoders[0].tok.token = "old";
        // Both checks are EXPECT, so one failing case does not stop the others, and the trace
        // above names the case that failed.
        EXPECT_EQ(detail.Read(cameras[i].address, 80, "cam", "pw"), cases[i].result);
        EXPECT_EQ(Tokens(detail), cases[i].tokens);
    }
}

TEST_F(CameraDataTest, EncodersReadEveryKey) {
    FakeCamera camera;
    // The values are uneven on purpose: an empty item in the codec list, a unit after the bit
    // rate, a codec in capitals and a frame rate that is no number. The second encoder lacks most
    // keys, which must not make the read fail.
    camera.videoEncoders = {{{"token", "VE1"},
                             {"name", "Main"},
                             {"codec_list", "jpeg||h264"},
                             {"codec", "H264"},
                             {"quality_min", "1"},
                             {"quality_max", "5"},
                             {"quality", "3"},
                             {"bitrate", "2048kbps"},
                             {"jpeg_resolution_list", "640x480|320x240"},
                             {"h264_resolution_list", "1920x1080"},
                             {"resolution", "1920x1080"},
                             {"jpeg_framerate_min", "1"},
                             {"jpeg_framerate_max", "15"},
                             {"h264_framerate_min", "1"},
                             {"h264_framerate_max", "30"},
                             {"framerate", "x"}},
                            {{"token", "VE2"}, {"codec_list", "jpeg|h264"}, {"codec", "mpeg4"}}};
    camera.audioEncoders = {{{"token", "AE1"},
                             {"name", "Mic"},
                             {"codec_list", "g711|g726|aac"},
                             {"codec", "g726"},
                             {"g726_bitrate_list", "16|24|32|40"},
                             {"aac_samplerate_list", "16|48"},
                             {"bitrate", "32"},
                             {"samplerate", "8"}}};
    AddCamera(recorder, camera);
    Start();
    nvr::CVEncoderDetail video(main);
    ASSERT_EQ(video.Read(camera.address, camera.port, camera.user, camera.password), 1);
    ASSERT_EQ(video.Count(), 2);
    // A reference into the vector, valid only while `video.encoders` is not resized or read again.
    const nvr::CVEncoder& main1 = video.encoders[0];
    EXPECT_EQ(main1.tok.name, "Main");
    // The empty item between the two bars of "jpeg||h264" is dropped, so h264 gets index 1 and not
    // 2.
    EXPECT_EQ(main1.codecs.items, (std::vector<std::string>{"jpeg", "h264"}));
    // The value keeps the spelling the camera sent, while the index is found without regard to
    // case: "H264" matches the item "h264".
    EXPECT_EQ(main1.codecs.value, "H264");
    EXPECT_EQ(main1.codecs.index, 1);
    EXPECT_EQ(main1.quality.minimum, 1);
    EXPECT_EQ(main1.quality.maximum, 5);
    EXPECT_EQ(main1.quality.value, 3);
    // The leading digits are taken and the rest is ignored: "2048kbps" gives 2048.
    EXPECT_EQ(main1.bitrate, 2048);
    // The slots follow the codec, not its place in this camera's list: 0 is jpeg, 1 is mpeg4 and 2
    // is h264. Here h264 is item 1 of `codecs` but its resolutions are in slot 2, so the two
    // indexes must not be mixed.
    EXPECT_EQ(main1.resolutions[0].items, (std::vector<std::string>{"640x480", "320x240"}));
    EXPECT_TRUE(main1.resolutions[1].items.empty());
    EXPECT_EQ(main1.resolutions[2].items, (std::vector<std::string>{"1920x1080"}));
    // The list of options carries no selection of its own. The chosen resolution is held in
    // `resolution`, so the index stays -1 although the only item equals it.
    EXPECT_EQ(main1.resolutions[2].index, -1);
    EXPECT_EQ(main1.resolution, "1920x1080");
    EXPECT_EQ(main1.framerates[0].maximum, 15);
    EXPECT_EQ(main1.framerates[2].maximum, 30);
    // A text with no leading number, here "x", reads as 0 and does not fail the reply.
    EXPECT_EQ(main1.framerate, 0);
    EXPECT_EQ(video.encoders[1].codecs.index, -1);  // "mpeg4" is not among the codecs
    EXPECT_EQ(nvr::VideoCodecOptions("MPEG4"), 1);
    // A codec without a slot gives -1, so a caller has to test the result before using it as an
    // array index.
    EXPECT_EQ(nvr::VideoCodecOptions("h265"), -1);

    nvr::CAEncoderDetail audio(main);
    ASSERT_EQ(audio.Read(camera.address, camera.port, camera.user, camera.password), 1);
    ASSERT_EQ(audio.Count(), 1);
    EXPECT_EQ(audio.encoders[0].codecs.index, 1);
    EXPECT_EQ(audio.encoders[0].bitrates[nvr::AudioCodecOptions("G726")].items,
              (std::vector<std::string>{"16", "24", "32", "40"}));
    // The samplerates of aac are in slot 2, under the same numbering by codec that
    // AudioCodecOptions gives for the bit rates.
    EXPECT_EQ(audio.encoders[0].samplerates[2].items, (std::vector<std::string>{"16", "48"}));
    // Unlike the video encoder's bit rate, the audio bit rate and sample rate stay texts.
    EXPECT_EQ(audio.encoders[0].bitrate, "32");
    EXPECT_EQ(audio.encoders[0].samplerate, "8");

    nvr::CVSourceList names(main);
    EXPECT_EQ(video.GetTokenList(names), 2);
    std::vector<std::string> tokens;
    names.GetTokens(tokens);
    EXPECT_EQ(tokens, (std::vector<std::string>{"VE1", "VE2"}));
}

TEST_F(CameraDataTest, ProfilesResolveTheirMembersNames) {
    FakeCamera camera;
    // Two sources whose tokens differ only in case. The profile asks for "Vs1", which matches
    // both, so the order of the list decides and the name is "Lens".
    camera.videoSources = {TokenEntry("VS1", "Lens"), TokenEntry("vs1", "Second")};
    camera.audioSources = {TokenEntry("AS1", "Mic")};
    camera.videoEncoders = {{{"token", "VE1"}, {"name", "Main"}, {"codec", "h264"}}};
    camera.audioEncoders = {TokenEntry("AE1", "G711")};
    // The entry with an empty token is a trap: a plain lookup of the first profile's empty PTZ
    // token would find it and give the name "Nameless".
    camera.ptz = {TokenEntry("", "Nameless"), TokenEntry("PTZ1", "Head")};
    // The arguments after the name are the tokens of the video source, audio source, video
    // encoder, audio encoder and PTZ. "VS9" in the second profile is in no list.
    camera.profiles = {ProfileEntry("P1", "First", "Vs1", "AS1", "VE1", "AE1", ""),
                       ProfileEntry("P2", "Second", "VS9", "", "VE1", "", "PTZ1")};
    AddCamera(recorder, camera);
    Start();
    nvr::CProfileDetail detail(main);
    ASSERT_EQ(detail.Read(camera.address, camera.port, camera.user, camera.password), 1);
    ASSERT_EQ(detail.Count(), 2);
    const auto& first = detail.profiles[0];
    EXPECT_EQ(first.self, nvr::CTok("P1", "First"));
    // Resolving a name does not rewrite the token: it keeps the profile's own spelling "Vs1", not
    // the "VS1" of the source that was found.
    EXPECT_EQ(first.members[nvr::kVideoSource].token, "Vs1");  // the first match, any case
    EXPECT_EQ(first.members[nvr::kVideoSource].name, "Lens");
    EXPECT_EQ(first.members[nvr::kVideoEncoder].name, "Main");
    EXPECT_EQ(first.members[nvr::kAudioEncoder].name, "G711");
    EXPECT_EQ(first.members[nvr::kPtzConfig].token, "");  // no PTZ: an empty token keeps an empty name
    EXPECT_EQ(first.members[nvr::kPtzConfig].name, "");
    const auto& second = detail.profiles[1];
    EXPECT_EQ(second.members[nvr::kVideoSource].token, "VS9");  // not listed: the token, no name
    EXPECT_EQ(second.members[nvr::kVideoSource].name, "");
    EXPECT_EQ(second.members[nvr::kPtzConfig].name, "Head");
    // The read keeps the full lists it resolved the names from, including the second source that
    // no name was taken from.
    EXPECT_EQ(detail.lists[nvr::kVideoSource].size(), 2u);
    std::vector<std::string> tokens;
    EXPECT_EQ(detail.GetTokens(tokens), 2);
    EXPECT_EQ(tokens, (std::vector<std::string>{"P1", "P2"}));
}

// Token lists, device and network: what a read gives, and that a failed one keeps the old content.
TEST_F(CameraDataTest, ListsDeviceAndNetwork) {
    FakeCamera listed;
    listed.videoSources = {TokenEntry("VS1", "Lens")};
    listed.audioSources = {};
    listed.profiles = {ProfileEntry("P1", "First", "", "", "", "", "")};
    listed.network = {{"network_token", "eth0"},
                      {"network_dhcp", "0"},
                      {"network_ip", "127.0.0.21"},
                      {"network_mask", "255.0.0.0"},
                      {"network_gateway", "127.0.0.1"}};
    AddCamera(recorder, listed);
    FakeCamera empty;
    empty.address = "127.0.0.22";
    // The reply names a profile although its count is 0, so the failure expected below comes from
    // the count and not from a lack of entries.
    empty.replies[nvr::kProfileListCode] = "res=200&profile_count=0&profile1_token=P1";
    AddCamera(recorder, empty);
    Start();

    nvr::CVSourceList video(main);
    nvr::CASourceList audio(main);
    nvr::CProfileList profiles(main);
    ASSERT_EQ(video.Read(listed.address, 80, "cam", "pw"), 1);
    ASSERT_EQ(audio.Read(listed.address, 80, "cam", "pw"), 1);  // a count of 0 reads as an empty list
    ASSERT_EQ(profiles.Read(listed.address, 80, "cam", "pw"), 1);
    EXPECT_EQ(video.entries, (std::vector<nvr::CTok>{{"VS1", "Lens"}}));
    EXPECT_EQ(audio.Count(), 0);
    // GetNames on an empty list leaves the caller's vector as it was. A caller that reuses a
    // vector has to clear it first, or it keeps the names of an earlier list.
    std::vector<std::string> names{"untouched"};
    audio.GetNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"untouched"}));
    EXPECT_EQ(profiles.entries, (std::vector<nvr::CTok>{{"P1", "First"}}));
    // A profile list of count 0 fails and keeps its entries; so does an unknown camera.
    EXPECT_EQ(profiles.Read(empty.address, 80, "cam", "pw"), 0);
    EXPECT_EQ(profiles.entries, (std::vector<nvr::CTok>{{"P1", "First"}}));
    // Only the port differs from the read that succeeded, so a camera is known by address and port
    // together.
    EXPECT_EQ(video.Read(listed.address, 81, "cam", "pw"), 0);
    EXPECT_EQ(video.Count(), 1);

    nvr::CNetwork network(main);
    ASSERT_EQ(network.Read(listed.address, 80, "cam", "pw"), 1);
    EXPECT_EQ(network.token, "eth0");
    EXPECT_EQ(network.dhcp, 0);
    EXPECT_EQ(network.gateway, "127.0.0.1");
    // A wrong camera password fails the read as an unknown camera does, and the address from the
    // earlier read is still there.
    EXPECT_EQ(network.Read(listed.address, 80, "cam", "wrong"), 0);
    EXPECT_EQ(network.ip, "127.0.0.21");
    EXPECT_EQ(
        recorder.Reads(nvr::kAudioSourcesCode)[0].requestLine,
        "GET /setup.php?setup_code=1010207&cam_address=127.0.0.21&cam_port=80&cam_user=cam&cam_password=pw "
        "HTTP/1.0");
}

// Builds the same encoder on every call and returns it by value, so a test can change one copy and
// compare it with a fresh one. The codec's value and index agree: "h264" is item 1.
nvr::CVEncoder SampleVideoEncoder() {
    nvr::CVEncoder encoder;
    encoder.tok = {"VE1", "Main"};
    encoder.codecs.items = {"jpeg", "h264"};
    encoder.codecs.value = "h264";
    encoder.codecs.index = 1;
    encoder.quality = {};
    encoder.quality.maximum = 5;
    encoder.resolution = "1920x1080";
    encoder.resolutions[0].items = {"640x480"};
    encoder.framerates[0].maximum = 15;
    encoder.framerate = 30;
    return encoder;
}

TEST(CameraRecords, ComparisonsCountWhatTheTabsSend) {
    // Each case changes one field of the sample encoder and says whether the two still count as
    // equal. The per-codec options, such as resolution lists and frame-rate limits, are left out
    // of the comparison and texts match in any case. The codec list is the exception: a changed
    // item there does make a difference.
    struct Case {
        const char* name;
        std::function<void(nvr::CVEncoder&)> change;
        bool equal;
    } video[] = {
        {"JPEG frame-rate maximum", [](nvr::CVEncoder& e) { e.framerates[0].maximum = 25; }, true},
        {"resolution list", [](nvr::CVEncoder& e) { e.resolutions[0].items.push_back("320x240"); }, true},
        {"resolution in capitals", [](nvr::CVEncoder& e) { e.resolution = "1920X1080"; }, true},
        {"name in capitals", [](nvr::CVEncoder& e) { e.tok.name = "MAIN"; }, true},
        {"resolution", [](nvr::CVEncoder& e) { e.resolution = "1280x720"; }, false},
        {"quality", [](nvr::CVEncoder& e) { e.quality.value = 2; }, false},
        {"codec index", [](nvr::CVEncoder& e) { e.codecs.index = -1; }, false},
        {"codec item", [](nvr::CVEncoder& e) { e.codecs.items[0] = "mpeg4"; }, false},
        {"frame rate", [](nvr::CVEncoder& e) { e.framerate = 29; }, false},
        {"bit rate", [](nvr::CVEncoder& e) { e.bitrate = 1; }, false},
    };
    for (const Case& c : video) {
        SCOPED_TRACE(c.name);
        // A fresh sample for each case, so that no change carries over into the next one.
        nvr::CVEncoder changed = SampleVideoEncoder();
        c.change(changed);
        EXPECT_EQ(changed == SampleVideoEncoder(), c.equal);
    }

    nvr::CAEncoder audio;
    audio.bitrate = "64";
    audio.samplerate = "8k";
    nvr::CAEncoder other = audio;
    // As with video, the list of possible bit rates does not count, and "8K" equals "8k".
    other.bitrates[0].items = {"64"};
    other.samplerate = "8K";
    EXPECT_TRUE(other == audio);
    // The bit rates are compared as whole texts, so "64" is not equal to "640" although one begins
    // with the other.
    other.bitrate = "640";
    EXPECT_FALSE(other == audio);

    nvr::CNetwork network("", 0, "");
    network.gateway = "Gw.Local";
    nvr::CNetwork renamed("", 0, "");
    // Shows that the copy keeps the gateway's capitals; the next change then differs from the
    // source in case alone.
    renamed.CopyFrom(network);
    EXPECT_TRUE(renamed == network);
    renamed.gateway = "gw.local";  // texts of the network count with case
    EXPECT_FALSE(renamed == network);
    nvr::CDevice device("", 0, ""), otherDevice("", 0, "");
    device.model = "Dome";
    otherDevice.model = "DOME";
    // A device also compares its texts with case, unlike the encoders and profiles.
    EXPECT_FALSE(device == otherDevice);

    nvr::CProfile profile;
    profile.self = {"P1", "First"};
    profile.members[nvr::kPtzConfig] = {"PTZ1", "Head"};
    nvr::CProfile same = profile;
    same.members[nvr::kPtzConfig].name = "HEAD";
    EXPECT_TRUE(same == profile);
    // Clearing a member's token, which means the profile no longer uses that member, must show up
    // as a change.
    same.members[nvr::kPtzConfig].token = "";
    EXPECT_FALSE(same == profile);
}

TEST(CameraRecords, CopiesKeepTheTargetsIndexWhenTheValueIsNotListed) {
    nvr::CListValue target;
    // Set to a valid position so that a kept index can be told from one reset to -1.
    target.index = 1;
    nvr::CListValue unlisted;
    unlisted.items = {"jpeg", "h264"};
    unlisted.value = "mpeg4";
    target.CopyFrom(unlisted);
    EXPECT_EQ(target.items, unlisted.items);
    EXPECT_EQ(target.value, "mpeg4");
    // After this copy the index points at "h264" while the value is "mpeg4". The index moves only
    // when the value is found, so it cannot be taken as proof that the value is listed.
    EXPECT_EQ(target.index, 1);
    nvr::CListValue listed = unlisted;
    listed.value = "H264";
    target.CopyFrom(listed);
    // "H264" is item 1, which the target already had, so this step alone would pass without any
    // lookup. The copy of "JPEG" below, which moves the index to 0, shows that the lookup takes
    // place.
    EXPECT_EQ(target.index, 1);
    listed.value = "JPEG";
    target.CopyFrom(listed);
    EXPECT_EQ(target.index, 0);

    // A fresh copy of an encoder whose codec is not listed has -1 as well, so it compares equal.
    nvr::CVEncoderDetail loaded("", 0, ""), working("", 0, "");
    working.encoders = {SampleVideoEncoder()};
    working.encoders[0].codecs.value = "mpeg4";
    working.encoders[0].codecs.index = -1;
    // `loaded` has no encoders yet, so the copy has to create one, and no earlier index is there
    // to be kept.
    loaded.CopyFrom(working);
    EXPECT_EQ(loaded.encoders[0].codecs.index, -1);
    EXPECT_TRUE(loaded == working);
    working.encoders.clear();
    // Copying an empty list removes the target's encoders; it does not leave the old ones behind.
    loaded.CopyFrom(working);
    EXPECT_EQ(loaded.Count(), 0);

    // A profile-detail copy carries the profiles only.
    nvr::CProfileDetail source("", 0, ""), copy("", 0, "");
    source.profiles.resize(2);
    // Filled in the source so that the empty list in the copy shows it was not carried over.
    source.lists[nvr::kVideoSource] = {{"VS1", "Lens"}};
    copy.CopyFrom(source);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_TRUE(copy.lists[nvr::kVideoSource].empty());
}

// The four writes and the channel notice: the exact bodies, and the results
// of the recorder's answers.
TEST_F(CameraDataTest, WritesSendOneRecordEachAndJudgeTheWholeReply) {
    FakeCamera camera;
    camera.user = "cam&x";
    // Sent raw, this password would put a second setup_code into the body. Encoded, it stays one
    // value: p%3dw%26setup_code%3d1.
    camera.password = "p=w&setup_code=1";
    camera.videoEncoders = {
        {{"token", "VE 1"}, {"name", "Main"}, {"codec", "jpeg"}, {"resolution", "640x480"}}};
    camera.audioEncoders = {{{"token", "AE1"}, {"name", "Mic"}}};
    camera.profiles = {ProfileEntry("P1", "First", "VS1", "", "VE 1", "", "")};
    camera.network = {{"network_token", "eth0"}, {"network_dhcp", "1"}};
    AddCamera(recorder, camera);
    // A write uses the code of its read plus the offset: 1010205 reads the video encoders and
    // 2010205 writes one, so the offset is 1000000.
    recorder.SetAnswer(nvr::kAudioEncodersCode + nvr::kWriteCodeOffset, QJsonObject{{"body", "RES=200"}});
    recorder.state["commands"] = QJsonObject{{"2010212", "res=200"}};
    Start();
    const nvr::CameraAccount account = camera.Account();
    // Every camera write has this part after its setup_code, with the camera's own account and not
    // the recorder's.
    const std::string prefix =
        "cam_address=127.0.0.21&cam_port=80&cam_user=cam%26x&cam_password=p%3dw%26setup_code%3d1";

    nvr::CVEncoder video;
    video.tok = {"VE 1", "Lobby & Hall"};
    video.codecs.value = "h264";
    video.resolution = "1920x1080";
    video.quality.value = 4;
    video.bitrate = 4096;
    video.framerate = 25;
    EXPECT_EQ(nvr::WriteVideoEncoder(main, account, video), 200);
    // The body is compared as a whole, so the order of the keys counts too. The five pieces of
    // code, address, port, user and password and then the token come first, which puts
    // encoder_name at position 6 of the decoded form checked below.
    EXPECT_EQ(
        recorder.LastWrite(2010205)->body,
        "setup_code=2010205&" + prefix +
            "&encoder_token=VE%201&encoder_name=Lobby%20%26%20Hall&encoder_codec=h264"
            "&encoder_resolution=1920x1080&encoder_quality=4&encoder_bitrate=4096&encoder_framerate=25");
    // The recorder decoded every value and found the camera and the encoder by them.
    EXPECT_EQ(recorder.LastWrite(2010205)->form[6],
              (std::pair<std::string, std::string>{"encoder_name", "Lobby & Hall"}));
    // Reads the encoder back through the normal path. The camera began with 640x480, so 1920x1080
    // here can only come from the write.
    nvr::CVEncoderDetail stored(main);
    ASSERT_EQ(stored.Read(account.address, account.port, account.user, account.password), 1);
    EXPECT_EQ(stored.encoders[0].resolution, "1920x1080");
    EXPECT_EQ(stored.encoders[0].framerate, 25);

    nvr::CAEncoder audio;
    audio.tok = {"AE1", "Mic"};
    audio.codecs.value = "g711";
    audio.bitrate = "64";
    audio.samplerate = "8";
    EXPECT_EQ(nvr::WriteAudioEncoder(main, account, audio), 200);  // "RES=200" as a whole
    EXPECT_EQ(
        recorder.LastWrite(2010208)->body,
        "setup_code=2010208&" + prefix +
            "&encoder_token=AE1&encoder_name=Mic&encoder_codec=g711&encoder_bitrate=64&encoder_samplerate=8");

    nvr::CProfile profile;
    profile.self = {"P1", "First"};
    // The member names are filled in although the body carries only the tokens; "Lens" and "Mic"
    // must not appear in it.
    profile.members[nvr::kVideoSource] = {"VS1", "Lens"};
    profile.members[nvr::kAudioSource] = {"AS1", "Mic"};
    profile.members[nvr::kVideoEncoder] = {"VE 1", "Main"};
    profile.members[nvr::kAudioEncoder] = {"AE1", "Mic"};
    profile.members[nvr::kPtzConfig] = {"", ""};
    EXPECT_EQ(nvr::WriteProfile(main, account, profile), 200);
    // The video encoder goes before the audio source, and a profile without PTZ still sends its
    // key with an empty value.
    EXPECT_EQ(recorder.LastWrite(2010209)->body,
              "setup_code=2010209&" + prefix +
                  "&profile_token=P1&profile_name=First&profile_videosource_token=VS1"
                  "&profile_videoencoder_token=VE%201&profile_audiosource_token=AS1"
                  "&profile_audioencoder_token=AE1&profile_ptz_token=");

    // Mask and gateway are left unset. Their keys are sent all the same, with empty values, so the
    // record keeps a fixed shape.
    nvr::CNetwork network(main);
    network.token = "eth0";
    network.dhcp = 1;
    network.ip = "127.0.0.21";
    EXPECT_EQ(nvr::WriteNetwork(main, account, network), 200);
    EXPECT_EQ(recorder.LastWrite(2010211)->body,
              "setup_code=2010211&" + prefix +
                  "&network_token=eth0&network_dhcp=1&network_ip=127.0.0.21"
                  "&network_mask=&network_gateway=");

    // The notice is a GET with only the channel number, with no camera address or account, and
    // gives true or false where the writes give a number.
    EXPECT_TRUE(nvr::NotifyChannel(main, 3));
    EXPECT_EQ(recorder.Reads(2010212).back().requestLine,
              "GET /setup.php?setup_code=2010212&channel=3 HTTP/1.0");
}

TEST_F(CameraDataTest, WriteResults) {
    // Each write gets a different answer, so a result can only come from its own request. With
    // "res=500&res=200" the first res decides, and an answer that is dropped gives -1.
    struct Case {
        int readCode;
        QJsonObject answer;
        int result;
    } cases[] = {
        {nvr::kVideoEncodersCode, {{"body", "res=404"}}, 404},
        {nvr::kAudioEncodersCode, {{"body", "res=401"}}, 401},
        {nvr::kProfilesCode, {{"body", "res=500&res=200"}}, 500},
        {nvr::kCameraNetworkCode, {{"drop", true}}, -1},
    };
    FakeCamera camera;
    AddCamera(recorder, camera);
    for (const Case& c : cases)
        recorder.SetAnswer(c.readCode + nvr::kWriteCodeOffset, c.answer);
    // The code in this reply is 200, yet the notice must fail because of the text after it. A
    // camera read would accept the same start.
    recorder.state["commands"] = QJsonObject{{"2010212", "res=200&x=1"}};
    Start();
    const nvr::CameraAccount account = camera.Account();
    // The records are empty, and the writes send them without checking their content.
    EXPECT_EQ(nvr::WriteVideoEncoder(main, account, nvr::CVEncoder()), 404);
    EXPECT_EQ(nvr::WriteAudioEncoder(main, account, nvr::CAEncoder()), 401);
    EXPECT_EQ(nvr::WriteProfile(main, account, nvr::CProfile()), 500);
    EXPECT_EQ(nvr::WriteNetwork(main, account, nvr::CNetwork(main)), -1);
    EXPECT_FALSE(nvr::NotifyChannel(main, 1));  // only the whole text "res=200" counts
    // Confirms that every write did reach the recorder, so the results above are not refusals made
    // before sending. It matters most for -1, which would look the same if nothing had been sent.
    for (const Case& c : cases)
        EXPECT_TRUE(recorder.LastWrite(c.readCode + nvr::kWriteCodeOffset)) << c.readCode;
}

}  // namespace camera_data_test
