// The video page against the simulated device: the encoder's values within
// its options' ranges, codec switches, values the options do not offer, and
// what a save leaves on the device.

#include "plugin/dravent/video_page.h"
#include "tests/plugin_dravent/dravent_fixture.h"

#include <QComboBox>
#include <QLineEdit>

namespace video_page_test {

using dravent::OnvifVideoSetup;
using draventtest::DraventDialogTest;
using Page = OnvifVideoSetup;

class VideoPage : public DraventDialogTest {
protected:
    void OpenVideo(const std::string& config = "") {
        ASSERT_NE(Open(config), nullptr);
        Click("Video");
        ASSERT_NE(Shown<OnvifVideoSetup>(), nullptr);
    }
    QString Text(int id) { return Control<QWidget>(id)->property("text").toString(); }
    // Codec, resolution, quality, frame rate, bit rate, interval, encoder profile, GOV, and the ranges.
    std::vector<QString> Shows() {
        std::vector<QString> shown;
        for (int id : {Page::kIdCodec, Page::kIdResolution, Page::kIdEncoderProfile})
            shown.push_back(Selected(id));
        for (int id :
             {Page::kIdQuality, Page::kIdQualityRange, Page::kIdFrameRate, Page::kIdFrameRateRange,
              Page::kIdBitrate, Page::kIdInterval, Page::kIdIntervalRange, Page::kIdGov, Page::kIdGovRange})
            shown.push_back(Text(id));
        return shown;
    }
    std::string Kept(const std::string& token) {
        return Device().Dump("configurations.VideoEncoder." + token);
    }
    void ExpectKept(const std::string& token, const std::vector<std::string>& parts) {
        const std::string kept = Kept(token);
        for (const std::string& part : parts)
            EXPECT_TRUE(onvifla::Contains(kept, part)) << part << " in " << kept;
    }
};

using ShownValues = std::vector<QString>;
const ShownValues kDeviceH264 = {"H264", "1920 x 1080", "H264 High", "4",  "[0...10]", "25", "[1...30 fps]",
                                 "4096", "1",           "[1...4]",   "50", "[1...150]"};

TEST_F(VideoPage, ACodecSwitchShowsTheMinimumsAndSwitchingBackTheDevicesValues) {
    ASSERT_NO_FATAL_FAILURE(OpenVideo());
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Rows(Page::kIdProfile), QStringList({"Main", "Sub", "Newer codec"}));
    EXPECT_EQ(Rows(Page::kIdCodec), QStringList({"H264", "MPEG4", "MJPEG"}));
    EXPECT_EQ(Rows(Page::kIdResolution), QStringList({"1920 x 1080", "1280 x 720"}));
    EXPECT_EQ(Rows(Page::kIdEncoderProfile), QStringList({"H264 Baseline", "H264 Main", "H264 High"}));
    EXPECT_EQ(Shows(), kDeviceH264);

    Pick(Page::kIdCodec, "MPEG4");
    EXPECT_EQ(Rows(Page::kIdEncoderProfile), QStringList({"MPEG4 SP", "MPEG4 ASP"}));
    EXPECT_EQ(Shows(), (ShownValues{"MPEG4", "704 x 576", "MPEG4 SP", "0", "[0...10]", "1", "[1...25 fps]",
                                    "4096", "1", "[1...5]", "1", "[1...60]"}));
    Pick(Page::kIdCodec, "H264");
    EXPECT_EQ(Shows(), kDeviceH264);
    Pick(Page::kIdCodec, "MJPEG");
    EXPECT_FALSE(Control<QWidget>(Page::kIdGov)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(Page::kIdEncoderProfile)->isEnabled());
    EXPECT_EQ(Selected(Page::kIdResolution), "1920 x 1080");
    // Greyed and empty: nothing of the H.264 profile shown before stays.
    EXPECT_EQ(Rows(Page::kIdEncoderProfile), QStringList());
    EXPECT_EQ(Text(Page::kIdGov), "");
    EXPECT_EQ(Text(Page::kIdGovRange), "");

    // To MPEG-4 with a GOV of its own: a new part, the H.264 part gone, the rest as it was.
    Pick(Page::kIdCodec, "MPEG4");
    Type(Page::kIdGov, "30");
    Pick(Page::kIdEncoderProfile, "MPEG4 ASP");
    const size_t mark = Mark();
    EXPECT_EQ(SaveResult(), "Update Success");
    EXPECT_EQ(ActionsSince(mark),
              (std::vector<std::string>{"GetProfiles", "SetVideoEncoderConfiguration", "GetProfiles",
                                        "GetProfiles", "GetVideoEncoderConfigurationOptions"}));
    const std::string body = Device().Last("SetVideoEncoderConfiguration").body;
    EXPECT_TRUE(
        onvifla::Contains(body,
                          "<tt:Encoding>MPEG4</tt:Encoding><tt:Resolution><tt:Width>704</tt:Width>"
                          "<tt:Height>576</tt:Height></tt:Resolution><tt:Quality>0</tt:Quality>"
                          "<tt:RateControl><tt:FrameRateLimit>1</tt:FrameRateLimit><tt:EncodingInterval>"
                          "1</tt:EncodingInterval><tt:BitrateLimit>4096</tt:BitrateLimit>"
                          "</tt:RateControl><tt:MPEG4><tt:GovLength>30</tt:GovLength><tt:Mpeg4Profile>"
                          "ASP</tt:Mpeg4Profile></tt:MPEG4><tt:Multicast>"))
        << body;
    EXPECT_FALSE(onvifla::Contains(body, "H264")) << body;
    ExpectKept("vec0", {"urn:example:vendor", "\"SessionTimeout\": \"PT60S\""});
    // Reloaded after the box; the host hears of the save.
    EXPECT_EQ(Selected(Page::kIdCodec), "MPEG4");
    EXPECT_EQ(Text(Page::kIdGov), "30");
    ASSERT_EQ(draventtest::reports.size(), 1u);
}

// The codec with what its options bound and its rates is one unit; the quality a key of its own.
TEST_F(VideoPage, TheCodecWithItsRatesMergesAsOneUnitAndTheQualityByItself) {
    ASSERT_NO_FATAL_FAILURE(OpenVideo());
    Type(Page::kIdGov, "30");
    ASSERT_TRUE(Device().Replace(R"({"configurations.VideoEncoder.vec0.Quality": "6"})"));
    EXPECT_EQ(SaveResult(), "Update Success");
    ExpectKept("vec0", {R"("GovLength": "30")", R"("Quality": "6")", R"("BitrateLimit": "4096")"});

    // Another client's bit rate, which the page only shows, beside the user's GOV: the device's, no conflict.
    Type(Page::kIdGov, "20");
    ASSERT_TRUE(Device().Replace(R"({"configurations.VideoEncoder.vec0.RateControl.BitrateLimit": "2048"})"));
    EXPECT_EQ(SaveResult(), "Update Success");
    ExpectKept("vec0", {R"("GovLength": "20")", R"("BitrateLimit": "2048")"});

    // Another client's frame rate beside the user's GOV: told, nothing written; the page shows the device's
    // frame rate and keeps the user's GOV, marked.
    Type(Page::kIdGov, "25");
    ASSERT_TRUE(Device().Replace(R"({"configurations.VideoEncoder.vec0.RateControl.FrameRateLimit": "20"})"));
    const size_t mark = Mark();
    draventtest::reports.clear();
    EXPECT_EQ(SaveResult(), "Not saved: another client changed these meanwhile.");
    EXPECT_TRUE(prompts[0].content.startsWith("Frame Rate: now 20")) << prompts[0].content.toStdString();
    EXPECT_EQ(CountSince(mark, "SetVideoEncoderConfiguration"), 0u);
    EXPECT_TRUE(draventtest::reports.empty());
    ExpectKept("vec0", {R"("GovLength": "20")", R"("FrameRateLimit": "20")"});
    EXPECT_EQ(Text(Page::kIdGov), "25");
    EXPECT_EQ(Text(Page::kIdFrameRate), "20");
    EXPECT_EQ(MarkedControls(), ControlsOf({Page::kIdGov}));
    // A second save writes what the page shows; the marks go.
    EXPECT_EQ(SaveResult(), "Update Success");
    ExpectKept("vec0", {R"("GovLength": "25")", R"("FrameRateLimit": "20")", R"("Quality": "6")"});
    EXPECT_TRUE(MarkedControls().empty());

    // Marked again, then the page reads the device again: it shows the device's unit, marked nowhere.
    Type(Page::kIdGov, "30");
    ASSERT_TRUE(Device().Replace(R"({"configurations.VideoEncoder.vec0.RateControl.FrameRateLimit": "15"})"));
    EXPECT_EQ(SaveResult(), "Not saved: another client changed these meanwhile.");
    EXPECT_EQ(MarkedControls(), ControlsOf({Page::kIdGov}));
    ASSERT_TRUE(Shown()->Load());
    EXPECT_TRUE(MarkedControls().empty());
    EXPECT_EQ(Text(Page::kIdGov), "25");
}

TEST_F(VideoPage, AFractionalQualityGoesBackExactlyUntilItsEditChanges) {
    const struct {
        const char* name;
        const char* quality;  // typed; nullptr: untouched
        bool codecRoundTrip;  // away to MPEG4 and back before the save
        const char* sent;
    } cases[] = {
        {"another field edited", nullptr, false, "<tt:Quality>4.5</tt:Quality>"},
        {"the codec switched away and back", nullptr, true, "<tt:Quality>4.5</tt:Quality>"},
        {"the quality edited", "7", false, "<tt:Quality>7</tt:Quality>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenVideo();
        EXPECT_EQ(Text(Page::kIdQuality), "4");
        Type(Page::kIdFrameRate, "20");
        if (c.codecRoundTrip) {
            Pick(Page::kIdCodec, "MPEG4");
            Pick(Page::kIdCodec, "H264");
            Type(Page::kIdFrameRate, "20");
        }
        if (c.quality) Type(Page::kIdQuality, c.quality);
        EXPECT_EQ(SaveResult(), "Update Success");
        const std::string body = Device().Last("SetVideoEncoderConfiguration").body;
        EXPECT_TRUE(onvifla::Contains(body, std::string("</tt:Resolution>") + c.sent + "<tt:RateControl>"))
            << body;
        EXPECT_TRUE(onvifla::Contains(body, "<tt:FrameRateLimit>20</tt:FrameRateLimit>")) << body;
    }
}

TEST_F(VideoPage, ValuesTheOptionsDoNotOfferShowNoRowAndGoBackUnchanged) {
    const struct {
        const char* name;
        const char* profile;
        const char* config;
        std::vector<std::string> kept;
    } cases[] = {
        {"JPEG resolution",
         "Sub",
         R"({"configurations.VideoEncoder.vec1": {"@token": "vec1",
            "Name": "VE1", "UseCount": 0, "Encoding": "JPEG", "Resolution": {"Width": 800, "Height": 600},
            "Quality": "3", "RateControl": {"FrameRateLimit": 10, "EncodingInterval": 2, "BitrateLimit": 512},
            "Multicast": {"Address": {"Type": "IPv4", "IPv4Address": "0.0.0.0"}, "Port": 0, "TTL": 0,
            "AutoStart": false}, "SessionTimeout": "PT60S"}})",
         {"\"Width\": \"800\"", "\"Height\": \"600\"", "\"EncodingInterval\": \"2\""}},
        {"H.264 resolution and profile",
         "Main",
         R"({"configurations.VideoEncoder.vec0": {"@token": "vec0",
            "Name": "VE0", "UseCount": 0, "Encoding": "H264", "Resolution": {"Width": 1600, "Height": 900},
            "Quality": "4", "RateControl": {"FrameRateLimit": 25, "EncodingInterval": 1, "BitrateLimit": 4096},
            "H264": {"GovLength": 50, "H264Profile": "Extended"},
            "Multicast": {"Address": {"Type": "IPv4", "IPv4Address": "0.0.0.0"}, "Port": 0, "TTL": 0,
            "AutoStart": false}, "SessionTimeout": "PT60S"}})",
         {"\"Width\": \"1600\"", "\"Height\": \"900\"", "\"H264Profile\": \"Extended\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenVideo(c.config));
        Pick(Page::kIdProfile, c.profile);
        EXPECT_EQ(Selected(Page::kIdResolution), "");
        // JPEG has no encoder profile: that list is greyed.
        const auto* profiles = Control<QComboBox>(Page::kIdEncoderProfile);
        EXPECT_TRUE(!profiles->isEnabled() || profiles->currentIndex() < 0);
        if (c.profile == std::string("Sub")) {
            // Nothing of the H.264 profile shown before it.
            EXPECT_EQ(profiles->count(), 0);
            EXPECT_EQ(Text(Page::kIdGov), "");
        }
        EXPECT_EQ(SaveResult(), "Update Success");
        ExpectKept(c.profile == std::string("Sub") ? "vec1" : "vec0", c.kept);
    }
}

TEST_F(VideoPage, AnEncodingTheOptionsDoNotOfferShowsNoCodecAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenVideo());
    Pick(Page::kIdProfile, "Newer codec");
    EXPECT_EQ(Selected(Page::kIdCodec), "");
    // The other controls show nothing: none of Main's values stays under this profile's name.
    EXPECT_EQ(Shows(), (ShownValues{"", "", "", "", "", "", "", "", "", "", "", ""}));
    const std::string kept = Kept("vec2");
    const size_t mark = Mark();
    EXPECT_EQ(SaveResult(), "Update Fail");
    EXPECT_EQ(CountSince(mark, "SetVideoEncoderConfiguration"), 0u);
    EXPECT_EQ(Kept("vec2"), kept);
    EXPECT_TRUE(draventtest::reports.empty());
}

TEST_F(VideoPage, TypedValuesAreReadAsIntegersAndARefusedSaveShowsTheDevicesValuesAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenVideo());
    // A text without digits reads as 0 (no letter rule here).
    Pick(Page::kIdResolution, "1280 x 720");
    Type(Page::kIdQuality, "x");
    EXPECT_EQ(SaveResult(), "Update Success");
    ExpectKept("vec0", {"\"Quality\": \"0\"", "\"Width\": \"1280\""});

    ASSERT_NO_FATAL_FAILURE(OpenVideo(R"({"video_encoder_options": {"QualityRange": {"Min": 1, "Max": 10},
        "H264": {"ResolutionsAvailable": [{"Width": 1920, "Height": 1080}], "FrameRateRange": {"Min": 1, "Max": 30},
                 "H264ProfilesSupported": ["High"]}}})"));
    EXPECT_EQ(Rows(Page::kIdCodec), QStringList({"H264"}));
    // Without GOV and interval ranges those edits are greyed and their members go back as loaded.
    EXPECT_FALSE(Control<QWidget>(Page::kIdGov)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(Page::kIdInterval)->isEnabled());
    // Typed, the edit has not lost the focus yet: 0 goes out and the device refuses it.
    Type(Page::kIdFrameRate, "0");
    draventtest::reports.clear();
    EXPECT_EQ(SaveResult(), "Update Fail");
    EXPECT_TRUE(draventtest::reports.empty());
    EXPECT_EQ(Text(Page::kIdFrameRate), "25");
    ExpectKept("vec0", {"\"FrameRateLimit\": 25"});
    // The page's own reload after the failed save is a load: leaving asks nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(LeaveQuestion(), "");
}

// Leaving asks only after the user's own edits; a read before the save that fails keeps them.
TEST_F(VideoPage, AValueOutsideTheOptionsIsNoEditAndAFailedReadKeepsTheEdits) {
    // Another client's frame rate outside the options: shown brought into the range, but not an edit.
    ASSERT_NO_FATAL_FAILURE(
        OpenVideo(R"({"configurations.VideoEncoder.vec0.RateControl.FrameRateLimit": 99})"));
    EXPECT_EQ(Text(Page::kIdFrameRate), "30");
    EXPECT_EQ(LeaveQuestion(), "");
    // An edit of its unit sends the unit as the page shows it: the device refuses its own 99 back.
    Type(Page::kIdGov, "40");
    EXPECT_EQ(SaveResult(), "Update Success");
    ExpectKept("vec0", {R"("GovLength": "40")", R"("FrameRateLimit": "30")"});
    QCoreApplication::processEvents();
    EXPECT_EQ(LeaveQuestion(), "");

    for (const char* kind : {"401", "cut"}) {
        SCOPED_TRACE(kind);
        QCoreApplication::processEvents();
        Type(Page::kIdGov, "45");
        ASSERT_TRUE(Device().FailRead(kind, 1));
        const size_t mark = Mark();
        EXPECT_EQ(SaveResult(), "Update Fail");
        EXPECT_TRUE(prompts[0].content.contains("your changes stay on the page"))
            << prompts[0].content.toStdString();
        EXPECT_EQ(CountSince(mark, "SetVideoEncoderConfiguration"), 0u);
        EXPECT_EQ(Text(Page::kIdGov), "45");
        EXPECT_NE(LeaveQuestion(), "");
    }
    EXPECT_EQ(SaveResult(), "Update Success");
    ExpectKept("vec0", {R"("GovLength": "45")"});
}

}  // namespace video_page_test
