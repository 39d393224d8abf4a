// The "Stream" group: the H.264 pages of streams 1, 3 and 4 and the MJPEG page
// of stream 2 against the simulated device, with the bodies it received.

#include "plugin/ostrel/setup_video.h"
#include "plugin/ostrel/setup_video_mjpeg.h"
#include "tests/plugin_framework/leave_page_check.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"
#include "tests/ui/focus_pass.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <ctime>

namespace stream_pages_test {

using ostrel::CSetupVideo;
using ostrel::CSetupVideoMJPEG;
using setuptest::DeviceSpec;
using setuptest::OstrelSpec;
using setuptest::OstrelStreamKeys;
using setuptest::Values;

// Each test gives the simulated device its "/video/video.php" keys, opens a stream's tab, reads
// the page through its control ids and compares the bodies the device received. GopRange() and
// GopSize() go through Video() unchecked, so they need an H.264 page on show; stream 2 has a page
// class of its own.
class OstrelStreamPages : public setuptest::OstrelPageTest {
protected:
    // Opens the device with these keys and shows the stream's tab.
    void OpenStream(int stream, const Values& keys) {
        // The assertion below ends just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test too.
        DeviceSpec spec = OstrelSpec();
        spec.Page("/video/video.php", keys);
        ASSERT_TRUE(Open(spec));
        Click("Stream");
        // The click on "Stream" already shows stream 1, so the other streams alone need their tab
        // selected.
        if (stream != 1) SelectTab(QStringLiteral("Stream%1").arg(stream));
    }
    CSetupVideo* Video() const { return Shown<CSetupVideo>(); }
    QString GopRange() const { return Video()->GetDlgItemText(CSetupVideo::kIdGopRange); }
    QString GopSize() const { return Video()->GetDlgItemText(CSetupVideo::kIdGopSize); }
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
};

// The rows run from high to low with both ends included, as the page lists them: Rates(15, 1) is
// "15" down to "1".
QStringList Rates(int from, int to) {
    QStringList rates;
    for (int rate = from; rate >= to; --rate)
        rates << QString::number(rate);
    return rates;
}

// Steps of 100 down to 100, so Bitrates(3000) makes 30 rows from "3000" to "100".
QStringList Bitrates(int from) {
    QStringList rates;
    for (int rate = from; rate >= 100; rate -= 100)
        rates << QString::number(rate);
    return rates;
}

TEST_F(OstrelStreamPages, StreamOneLoadsAndSavesItsTenKeys) {
    ASSERT_NO_FATAL_FAILURE(OpenStream(1, OstrelStreamKeys(1, {{"_codec", "H264MP"}})));
    ASSERT_NE(Video(), nullptr);
    EXPECT_EQ(Device().Bodies("/video/video.php", "app=get").back(), "app=get&strm=1");
    EXPECT_EQ(Selected(CSetupVideo::kIdProfile), "Main");
    EXPECT_EQ(Selected(CSetupVideo::kIdResolution), "1280x720");
    EXPECT_EQ(Rows(CSetupVideo::kIdResolution),
              QStringList({"1920x1080", "1600x1200", "1280x720", "720x576", "640x480", "320x240"}));
    EXPECT_EQ(Selected(CSetupVideo::kIdRateControl), "CBR");
    // Under CBR the bit rate is the setting that counts, so the quality is greyed, though it still
    // shows its value.
    EXPECT_TRUE(Enabled(CSetupVideo::kIdBitrate));
    EXPECT_FALSE(Enabled(CSetupVideo::kIdQuality));
    EXPECT_EQ(Selected(CSetupVideo::kIdBitrate), "3000");
    EXPECT_EQ(Selected(CSetupVideo::kIdQuality), "Middle");
    EXPECT_EQ(Selected(CSetupVideo::kIdFrameRate), "30");
    EXPECT_EQ(Selected(CSetupVideo::kIdGopStructure), "IP");
    EXPECT_EQ(GopSize(), "30");
    // The upper end is twice the frame rate: 30 frames give 60.
    EXPECT_EQ(GopRange(), "[1 ...60]");
    for (int id : {CSetupVideo::kIdEnableStream, CSetupVideo::kIdEnableOverlay, CSetupVideo::kIdContent,
                   CSetupVideo::kIdOverlayFrame})
        EXPECT_TRUE(Control(id)->isHidden()) << id;

    Save();
    // The whole body is compared, so a changed order or an extra key fails. The greyed quality is
    // sent too, as 35 for "Middle", and the "IP" structure goes as 1.
    EXPECT_EQ(LastSet("/video/video.php"),
              "app=set&ch=1&strm=1&ch1_strm1_pf=H264MP&ch1_strm1_res=1280x720&ch1_strm1_bitrate=3000"
              "&ch1_strm1_ratecontrol=cbr&ch1_strm1_fps=30&ch1_strm1_quality=35&ch1_strm1_gov=30"
              "&ch1_strm1_gov_struct=1");
}

TEST_F(OstrelStreamPages, OnlyLowerCaseVbrMeansVariableBitrateAndOtherModesGoBackAsTheyCame) {
    for (const char* mode : {"VBR", "vbr"}) {
        SCOPED_TRACE(mode);
        ASSERT_NO_FATAL_FAILURE(OpenStream(1, OstrelStreamKeys(1, {{"_ratecontrol", mode}})));
        const bool vbr = std::string(mode) == "vbr";
        // The upper-case mode matches no row, so nothing is selected, and the boxes are enabled as
        // for a constant bit rate.
        EXPECT_EQ(Selected(CSetupVideo::kIdRateControl), vbr ? "VBR" : "");
        EXPECT_EQ(Enabled(CSetupVideo::kIdQuality), vbr);
        EXPECT_EQ(Enabled(CSetupVideo::kIdBitrate), !vbr);
        Save();
        // The closing "&" pins the end of the value, and the search minds the case, so "VBR" may
        // not come back as "vbr".
        EXPECT_NE(LastSet("/video/video.php").find(std::string("_ratecontrol=") + mode + "&"),
                  std::string::npos);
    }
}

TEST_F(OstrelStreamPages, TheResolutionCapsTheFrameRatesOfStreamOneAndTheBitrates) {
    // Stream 1 at 1600x1200 offers 15 down to 1, whatever the device's maximum.
    for (const char* maxfps : {"30", "10"}) {
        ASSERT_NO_FATAL_FAILURE(
            OpenStream(1, OstrelStreamKeys(1, {{"_res", "1600x1200"}, {"_fps", "10"}, {"_maxfps", maxfps}})));
        EXPECT_EQ(Rows(CSetupVideo::kIdFrameRate), Rates(15, 1)) << maxfps;
        EXPECT_EQ(Selected(CSetupVideo::kIdFrameRate), "10");
    }
    // The page still open is the one whose device maximum is 10. The larger size offers 30 rows
    // all the same, and the chosen 10 survives the rebuilding of the list.
    Pick(CSetupVideo::kIdResolution, "1920x1080");
    EXPECT_EQ(Rows(CSetupVideo::kIdFrameRate), Rates(30, 1));
    EXPECT_EQ(Selected(CSetupVideo::kIdFrameRate), "10");

    // Only the flags the device sets make rows.
    ASSERT_NO_FATAL_FAILURE(OpenStream(
        1, OstrelStreamKeys(
               1, {{"_1080p", "0"}, {"_720p", "0"}, {"_576p", "0"}, {"_uxga", "0"}, {"_res", "640x480"}})));
    // The four flags set to 0 take 1920x1080, 1280x720, 720x576 and 1600x1200 out of the list.
    EXPECT_EQ(Rows(CSetupVideo::kIdResolution), QStringList({"640x480", "320x240"}));
    // The top bit rate follows the resolution: 3000 at 640x480 and 2000 at 320x240.
    EXPECT_EQ(Rows(CSetupVideo::kIdBitrate), Bitrates(3000));
    Pick(CSetupVideo::kIdResolution, "320x240");
    EXPECT_EQ(Rows(CSetupVideo::kIdBitrate), Bitrates(2000));
    EXPECT_EQ(Selected(CSetupVideo::kIdBitrate), "2000");  // 3000 is gone: the new top
}

TEST_F(OstrelStreamPages, FiveFramesASecondCapTheBitrateWhereTheResolutionHasACap) {
    ASSERT_NO_FATAL_FAILURE(
        OpenStream(1, OstrelStreamKeys(1, {{"_res", "720x576"}, {"_fps", "5"}, {"_bitrate", "800"}})));
    // At 720x576 the top is 1000 with 5 frames a second and 4000 with 20. The device's 800 lies in
    // both lists, so the selection holds through the change.
    EXPECT_EQ(Rows(CSetupVideo::kIdBitrate), Bitrates(1000));
    EXPECT_EQ(Selected(CSetupVideo::kIdBitrate), "800");
    Pick(CSetupVideo::kIdFrameRate, "20");
    EXPECT_EQ(Rows(CSetupVideo::kIdBitrate), Bitrates(4000));
    EXPECT_EQ(Selected(CSetupVideo::kIdBitrate), "800");
    EXPECT_EQ(GopRange(), "[1 ...40]");

    ASSERT_NO_FATAL_FAILURE(OpenStream(1, OstrelStreamKeys(1, {{"_res", "1920x1080"}})));
    // 1920x1080 keeps a top of 6000 at 5 frames a second: the low rate does not shorten its list.
    Pick(CSetupVideo::kIdFrameRate, "5");
    EXPECT_EQ(Rows(CSetupVideo::kIdBitrate), Bitrates(6000));
}

TEST_F(OstrelStreamPages, TheFrameRateBoundsTheGopSize) {
    // The device's own size past the range stays until the user picks a frame rate, however the
    // focus passes through the page.
    ASSERT_NO_FATAL_FAILURE(OpenStream(1, OstrelStreamKeys(1, {{"_fps", "25"}, {"_gov", "80"}})));
    EXPECT_EQ(GopRange(), "[1 ...50]");
    EXPECT_EQ(GopSize(), "80");
    // Focus entering and leaving the size box must not pull 80 into the range. The empty leave
    // question shows that the page does not count the pass as an edit.
    ASSERT_TRUE(guitest::PassFocusThrough(Shown()).active);
    EXPECT_EQ(GopSize(), "80");
    EXPECT_EQ(LeaveQuestion(), "");
    Save();
    EXPECT_NE(LastSet("/video/video.php").find("&ch1_strm1_gov=80&"), std::string::npos);
    // The pick sets the range to 1 to 40 and now does bring the size down, from 80 to the new top.
    Pick(CSetupVideo::kIdFrameRate, "20");
    EXPECT_EQ(GopSize(), "40");
    Save();
    EXPECT_NE(LastSet("/video/video.php").find("&ch1_strm1_gov=40&"), std::string::npos);
}

TEST_F(OstrelStreamPages, WithoutFrameRatesTheDevicesValuesGoBack) {
    // A maximum of 0 leaves the frame rate list empty, so no row can supply the rate on saving and
    // the device's own 20 has to go back.
    ASSERT_NO_FATAL_FAILURE(
        OpenStream(3, OstrelStreamKeys(3, {{"_maxfps", "0"}, {"_fps", "20"}, {"_gov", "45"}})));
    EXPECT_TRUE(Rows(CSetupVideo::kIdFrameRate).isEmpty());
    EXPECT_EQ(GopSize(), "45");
    // With no row selected the range is the one for 30 frames, not the 40 that the device's 20
    // would give, and 45 stays as it came.
    EXPECT_EQ(GopRange(), "[1 ...60]");
    Save();
    const std::string sent = LastSet("/video/video.php");
    EXPECT_NE(sent.find("&ch1_strm3_fps=20&"), std::string::npos) << sent;
    EXPECT_NE(sent.find("&ch1_strm3_gov=45&"), std::string::npos) << sent;
}

TEST_F(OstrelStreamPages, UnlistedValuesGoBackUntilTheUserPicksARow) {
    // "H265" has no profile row, and 3500 lies above the 3000 that 640x480 allows, so both boxes
    // show no selection while the page keeps the device's values for the save.
    ASSERT_NO_FATAL_FAILURE(
        OpenStream(1, OstrelStreamKeys(1, {{"_codec", "H265"}, {"_bitrate", "3500"}, {"_res", "640x480"}})));
    EXPECT_EQ(Selected(CSetupVideo::kIdProfile), "");
    EXPECT_EQ(Selected(CSetupVideo::kIdBitrate), "");  // the 640x480 cap leaves 3000 down
    Save();
    std::string sent = LastSet("/video/video.php");
    EXPECT_NE(sent.find("&ch1_strm1_pf=H265&"), std::string::npos) << sent;
    EXPECT_NE(sent.find("&ch1_strm1_bitrate=3500&"), std::string::npos) << sent;

    // Once a row is picked its value replaces the kept one: "Main" goes out as H264MP.
    Pick(CSetupVideo::kIdProfile, "Main");
    Pick(CSetupVideo::kIdBitrate, "2000");
    Save();
    sent = LastSet("/video/video.php");
    EXPECT_NE(sent.find("&ch1_strm1_pf=H264MP&"), std::string::npos) << sent;
    EXPECT_NE(sent.find("&ch1_strm1_bitrate=2000&"), std::string::npos) << sent;
}

TEST_F(OstrelStreamPages, AResolutionTheDeviceNeverNamedIsLeftOutOfTheSave) {
    Values keys = OstrelStreamKeys(
        3, {{"_1080p", "0"}, {"_720p", "0"}, {"_576p", "0"}, {"_vga", "0"}, {"_qvga", "0"}, {"_uxga", "0"}});
    // The helper fills in a resolution by default, so the key is erased by its full name. With the
    // six size flags off as well, the page has neither a row nor a device value to send.
    std::erase_if(keys, [](const auto& pair) { return pair.first == "ch1_strm3_res"; });
    ASSERT_NO_FATAL_FAILURE(OpenStream(3, keys));
    EXPECT_TRUE(Rows(CSetupVideo::kIdResolution).isEmpty());
    prompts.clear();
    Save();
    EXPECT_TRUE(prompts.empty());
    const std::string sent = LastSet("/video/video.php");
    // The save must have gone out: without this check an empty string would pass the next one.
    EXPECT_EQ(sent.rfind("app=set&", 0), 0u) << sent;
    EXPECT_EQ(sent.find("_res="), std::string::npos) << sent;
}

TEST_F(OstrelStreamPages, LoadsWithinOneSecondAskTheDeviceOnce) {
    ASSERT_NO_FATAL_FAILURE(OpenStream(1, OstrelStreamKeys(1)));
    CSetupVideo* page = Video();
    // The page's guard works on the clock, and two loads may fall on either side of a change of
    // second. An attempt is judged just when it began and ended within the same second; up to 20
    // are made.
    bool sameSecond = false;
    for (int attempt = 0; attempt < 20 && !sameSecond; ++attempt) {
        const size_t before = Count("/video/video.php", "app=get");
        const std::time_t start = std::time(nullptr);
        // Forgetting the last load time makes the first call ask the device. The second comes
        // within the second and still returns 1, but without a request.
        page->SetLastLoadTime(0);
        ASSERT_EQ(page->LoadSetup(), 1);
        ASSERT_EQ(page->LoadSetup(), 1);
        sameSecond = std::time(nullptr) == start;
        if (sameSecond) {
            EXPECT_EQ(Count("/video/video.php", "app=get"), before + 1);
        }
    }
    // Fails the test if no attempt fitted into one second, as the count would then never have been
    // checked.
    EXPECT_TRUE(sameSecond);
}

TEST_F(OstrelStreamPages, StreamsThreeAndFourSendTheirOverlay) {
    DeviceSpec spec = OstrelSpec();
    Values keys = OstrelStreamKeys(3, {{"_t_location", "1"}, {"_t_timer", "0"}});
    const Values four =
        OstrelStreamKeys(4, {{"_en", "0"}, {"_t_content", "Yard"}, {"_t_location", "0"}, {"_t_timer", "1"}});
    // All streams are read from one address, so the keys of streams 3 and 4 have to stand together
    // in one device page. Their names carry the stream's number and do not clash.
    keys.insert(keys.end(), four.begin(), four.end());
    spec.Page("/video/video.php", keys);
    ASSERT_TRUE(Open(spec));
    Click("Stream");
    SelectTab("Stream3");
    EXPECT_FALSE(Control(CSetupVideo::kIdEnableStream)->isHidden());
    EXPECT_TRUE(Enabled(CSetupVideo::kIdContent));
    Save();
    // After the eight keys that stream 1 also sends come five more: the stream's switch, then the
    // overlay's switch, text, location and timer.
    EXPECT_EQ(LastSet("/video/video.php"),
              "app=set&ch=1&strm=3&ch1_strm3_pf=H264HP&ch1_strm3_res=1280x720&ch1_strm3_bitrate=3000"
              "&ch1_strm3_ratecontrol=cbr&ch1_strm3_fps=30&ch1_strm3_quality=35&ch1_strm3_gov=30"
              "&ch1_strm3_gov_struct=1&ch1_strm3_en=1&ch1_strm3_t_enable=1&ch1_strm3_t_content=Gate"
              "&ch1_strm3_t_location=1&ch1_strm3_t_timer=0");

    SelectTab("Stream4");
    EXPECT_EQ(Device().Bodies("/video/video.php", "app=get").back(), "app=get&strm=4");
    // A stream that is off greys its settings and its overlay.
    for (int id : {CSetupVideo::kIdProfile, CSetupVideo::kIdGopSize, CSetupVideo::kIdEnableOverlay,
                   CSetupVideo::kIdContent, CSetupVideo::kIdLocation})
        EXPECT_FALSE(Enabled(id)) << id;
    // Stream 4's overlay is switched on by its keys, so turning the stream on frees the overlay
    // text along with the settings.
    ClickControl(CSetupVideo::kIdEnableStream);
    EXPECT_TRUE(Enabled(CSetupVideo::kIdProfile));
    EXPECT_TRUE(Enabled(CSetupVideo::kIdContent));
    ClickControl(CSetupVideo::kIdEnableOverlay);
    EXPECT_FALSE(Enabled(CSetupVideo::kIdContent));
    // The overlay text is greyed by now, yet "Yard" and the other overlay values are still sent.
    Save();
    EXPECT_NE(LastSet("/video/video.php")
                  .find("&ch1_strm4_en=1&ch1_strm4_t_enable=0&ch1_strm4_t_content=Yard&ch1_strm4_t_location=0"
                        "&ch1_strm4_t_timer=1"),
              std::string::npos)
        << LastSet("/video/video.php");
}

TEST_F(OstrelStreamPages, TheMjpegPageLoadsEveryTimeAndSavesItsKeys) {
    ASSERT_NO_FATAL_FAILURE(OpenStream(2, OstrelStreamKeys(2, {{"_res", "640x480"},
                                                               {"_quality", "60"},
                                                               {"_fps", "15"},
                                                               {"_maxfps", "20"},
                                                               {"_t_enable", "0"},
                                                               {"_t_content", "Hall"},
                                                               {"_t_location", "0"},
                                                               {"_t_timer", "1"}})));
    ASSERT_NE(Shown<CSetupVideoMJPEG>(), nullptr);
    EXPECT_EQ(Device().Bodies("/video/video.php", "app=get").back(), "app=get&strm=2");
    // The rates here are a fixed coarse set cut at the device's maximum of 20, not every number as
    // on the H.264 pages.
    EXPECT_EQ(Rows(CSetupVideoMJPEG::kIdFrameRate), QStringList({"20", "15", "10", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(Selected(CSetupVideoMJPEG::kIdQuality), "High");
    EXPECT_FALSE(Enabled(CSetupVideoMJPEG::kIdContent));
    Save();
    EXPECT_EQ(LastSet("/video/video.php"),
              "app=set&ch=1&strm=2&ch1_strm2_en=1&ch1_strm2_res=640x480&ch1_strm2_quality=60&ch1_strm2_fps=15"
              "&ch1_strm2_t_enable=0&ch1_strm2_t_content=Hall&ch1_strm2_t_location=0&ch1_strm2_t_timer=1");
    // Counted after the save, so that just the two Cancels add to it. Each reloads the page, even
    // in quick succession, where an H.264 page would skip the second request.
    const size_t loads = Count("/video/video.php", "app=get");
    Cancel();
    Cancel();
    EXPECT_EQ(Count("/video/video.php", "app=get"), loads + 2);
}

TEST_F(OstrelStreamPages, OverlayTextRefusesWhatWouldSplitTheQuery) {
    // Stream 3 stands for the H.264 page and stream 2 for the MJPEG page; the same control number
    // holds the overlay text on both.
    for (int stream : {3, 2}) {
        SCOPED_TRACE(stream);
        ASSERT_NO_FATAL_FAILURE(OpenStream(stream, OstrelStreamKeys(stream, {{"_t_content", "x=y%"}})));
        auto* content = Control<QLineEdit>(2203);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->text(), "x=y%");  // the device's text stays as it is
        // "&" and "=" divide a request body into keys and values, so an overlay text with them
        // would be read as further keys.
        Type(2203, "a&b=c");
        EXPECT_EQ(content->text(), "abc");
        // The paste goes in at the cursor, so without clearing the box it would read "abcabc".
        content->clear();
        QGuiApplication::clipboard()->setText("a&b=c");
        content->paste();
        EXPECT_EQ(content->text(), "abc");
    }
}

// The user's way along the row: a click on a tab, then the arrow keys, each of which loads its stream's page
// as a click would; with an edit on the page the window asks first.
TEST_F(OstrelStreamPages, TheArrowKeysMoveAlongTheTabRowAndLoadEachTab) {
    Values keys = OstrelStreamKeys(1);
    // The arrows walk over streams 1 to 3 without reopening the device, so it must hold the keys
    // of all three from the start.
    for (int stream : {2, 3}) {
        const Values more = OstrelStreamKeys(stream);
        keys.insert(keys.end(), more.begin(), more.end());
    }
    ASSERT_NO_FATAL_FAILURE(OpenStream(1, keys));
    ui::TabCtrl* tabs = Group()->Tabs();
    const auto read = [this] { return Device().Bodies("/video/video.php", "app=get").back(); };
    ASSERT_NO_FATAL_FAILURE(setuptest::PressArrowOnTabRow(Dialog()));
    // Tab indexes count from 0: index 1 is stream 2, the MJPEG page.
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_NE(Shown<CSetupVideoMJPEG>(), nullptr);
    EXPECT_EQ(read(), "app=get&strm=2");
    // Sent to the window and not to the tab row, so the key goes where the focus is. It moves on
    // just if loading the page left the focus on the row.
    QTest::keyClick(Dialog().windowHandle(), Qt::Key_Right);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(read(), "app=get&strm=3");

    QTest::keyClick(Dialog().windowHandle(), Qt::Key_Left);
    ASSERT_EQ(tabs->currentIndex(), 1);
    ASSERT_NE(Shown<CSetupVideoMJPEG>(), nullptr);
    // Switching the overlay is the edit that makes the window ask before the tab changes.
    ClickControl(CSetupVideoMJPEG::kIdEnableOverlay);
    prompts.clear();
    answers = {ui::kIdCancel};
    ASSERT_NO_FATAL_FAILURE(setuptest::PressArrowOnTabRow(Dialog()));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, setuptest::kLeaveQuestion);
    EXPECT_EQ(tabs->currentIndex(), 1) << "Cancel left the tab";
    // "No" drops the edit and lets the move go on. The prompts are not cleared in between, so the
    // second question brings their number to 2.
    answers = {ui::kIdNo};
    QTest::keyClick(Dialog().windowHandle(), Qt::Key_Right);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(prompts.size(), 2u);
}

}  // namespace stream_pages_test
