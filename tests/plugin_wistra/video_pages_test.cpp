// The "Video" tabs: the stream page of the encoders, its eMIR2 variant and
// the eMIR2 white balance and exposure page, read and written byte for byte.

#include "plugin/framework/edit_controls.h"
#include "plugin/framework/popup_message.h"
#include "plugin/wistra/setup_video.h"
#include "plugin/wistra/setup_video_ae_awb.h"
#include "tests/plugin_wistra/wistra_fixture.h"
#include "tests/ui/focus_pass.h"

#include <QFocusEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace video_pages_test {

using setuptest::DeviceReply;
using setuptest::Values;
using setuptest::WistraSpec;
using wistra::CSetupVideo;
using wistra::CSetupVideoEMIR2;
using wistra::CVideoStreamPage;
using Exposure = wistra::CSetupVideoEMIR2AEAWB;

// Runs the setup window against a simulated device and checks both directions of each page: what
// the controls show for given device values, and the exact body that Save sends back. OpenStream
// overlays a test's changes on the base values below and opens the window; OpenExposure does the
// same for the second tab and can queue scripted replies first. The tests then pick rows, type or
// click, save, and compare the last set request. A thread through them is that a value no row or
// range can show must return as the device sent it until the user edits it.
const Values kStream = {{"size", "640x480"},     {"mpeg4_br", "1500000"},   {"mpeg4_filter", "weak"},
                        {"mpeg4_fps", "15"},     {"mpeg4_rc", "cbr"},       {"mpeg4_gov", "30"},
                        {"mpeg4_pf", "sp"},      {"enable_limit_bw", "0"},  {"v_in_brightness", "128"},
                        {"v_in_contrast", "64"}, {"v_in_saturation", "70"}, {"ae_bright", "55"}};

// Opens the window on a stream page built from the shared values, for a chosen model and video
// input. Its helper uses a fatal assertion, which returns from the helper alone, so the tests wrap
// the call in ASSERT_NO_FATAL_FAILURE to stop as well.
class WistraVideo : public setuptest::WistraPageTest {
protected:
    // Opens a device of model whose stream page holds kStream with changes.
    void OpenStream(const Values& changes = {}, const char* model = "VE-1100", const char* input = "ntsc") {
        WistraSpec spec;
        spec.Set("model", model).Set("input", input);
        Values values = kStream;
        // Changes go onto a copy, so one test's values do not reach the next. A test names just
        // the keys it cares about and the rest keep their defaults.
        for (const auto& [key, value] : changes)
            setuptest::SetValue(values, key, value);
        spec.Page("/admin/mpeg4.html", values);
        ASSERT_TRUE(Open(spec));
    }
    QString Hint() { return Control<QLabel>(CVideoStreamPage::kIdGovHint)->text(); }
    QString Gov() { return Shown()->GetDlgItemText(CVideoStreamPage::kIdGov); }
};

// Moving the focus is not an edit: the device's values past the boxes' ranges go back as it holds them.
TEST_F(WistraVideo, PassingTheFocusThroughKeepsValuesPastTheRanges) {
    // Each value is past what its box takes: 300 is above the 255 that a typed saturation or
    // brightness is cut to, -3 is below zero, and 99999 is far above the GOV limit of 30 that 15
    // frames per second gives.
    ASSERT_NO_FATAL_FAILURE(
        OpenStream({{"v_in_saturation", "300"}, {"v_in_brightness", "-3"}, {"mpeg4_gov", "99999"}}));
    const guitest::FocusPass pass = guitest::PassFocusThrough(Shown());
    ASSERT_TRUE(pass.active);
    // A pass that moved no focus fails here, since 0 is not greater than 0. Without this the
    // checks below could succeed with nothing tried.
    EXPECT_GT(pass.lost, pass.controls);
    EXPECT_EQ(LeaveQuestion(), "");
    Save();
    const std::string sent = LastSet("/admin/mpeg4.html");
    // The ampersands on both sides make the match cover the whole value, so 99999 cannot match the
    // start of a longer number. Saturation is the last pair of the body and has no ampersand after
    // it.
    for (const char* pair : {"&mpeg4_gov=99999&", "&v_in_brightness=-3&", "&v_in_saturation=300"})
        EXPECT_NE(sent.find(pair), std::string::npos) << pair << " in " << sent;
}

TEST_F(WistraVideo, TheStreamListsAndTheFrameRatesByInput) {
    ASSERT_NO_FATAL_FAILURE(OpenStream({}, "VE-1100", "pal"));
    ASSERT_NE(Shown<CSetupVideo>(), nullptr);
    EXPECT_EQ(Rows(CVideoStreamPage::kIdResolution), QStringList({"D1", "640x480", "320x240", "160x120"}));
    EXPECT_EQ(Rows(CVideoStreamPage::kIdFilter), QStringList({"Disable", "Weak", "Strong"}));
    EXPECT_EQ(Rows(CVideoStreamPage::kIdProfile), QStringList({"Advanced Simple Profile", "Simple Profile"}));
    EXPECT_EQ(Rows(CVideoStreamPage::kIdRateControl), QStringList({"Variable bit rate", "Contant bit rate"}));
    const QStringList compression = Rows(CVideoStreamPage::kIdCompression);
    // The rows fall from 3500 to 200 in steps of 100, which is 34 rows, then from 190 to 10 in
    // steps of 10, which is 19 more: 53 in all. The step changes between index 33 (200) and index
    // 34 (190), which the middle slice below pins down.
    ASSERT_EQ(compression.size(), 53);
    EXPECT_EQ(compression.mid(0, 3), QStringList({"3500", "3400", "3300"}));
    EXPECT_EQ(compression.mid(31, 4), QStringList({"400", "300", "200", "190"}));
    EXPECT_EQ(compression.back(), "10");
    EXPECT_EQ(Rows(CVideoStreamPage::kIdFrameRate),
              QStringList({"25", "20", "15", "10", "5", "4", "3", "2"}));

    // Only "pal" exactly caps the rates at 25; the eMIR2 page always offers 30.
    ASSERT_NO_FATAL_FAILURE(OpenStream({}, "VE-1100", "PAL"));
    EXPECT_EQ(Rows(CVideoStreamPage::kIdFrameRate),
              QStringList({"30", "25", "20", "15", "10", "5", "4", "3", "2"}));
    // The model name picks the page class, and this one ignores the "pal" that shortened the list
    // above. It also has no D1 row.
    ASSERT_NO_FATAL_FAILURE(OpenStream({}, "eMIR2", "pal"));
    ASSERT_NE(Shown<CSetupVideoEMIR2>(), nullptr);
    EXPECT_EQ(Rows(CVideoStreamPage::kIdFrameRate).front(), "30");
    EXPECT_EQ(Rows(CVideoStreamPage::kIdResolution), QStringList({"640x480", "320x240", "160x120"}));
    const QStringList brightness = Rows(CSetupVideoEMIR2::kIdBrightness);
    // Steps of 5 from 0 to 100 give 21 rows, so row 11 is 55.
    ASSERT_EQ(brightness.size(), 21);
    EXPECT_EQ(brightness.front(), "0");
    EXPECT_EQ(brightness[11], "55");
    EXPECT_EQ(brightness.back(), "100");
}

TEST_F(WistraVideo, LoadsAndSavesTheStreamPage) {
    ASSERT_NO_FATAL_FAILURE(OpenStream());
    // The read request carries the account and no keys; the page takes what it needs from the
    // reply.
    EXPECT_EQ(Device().Bodies("/admin/mpeg4.html", "app=get").back(), GetBody());
    EXPECT_EQ(Selected(CVideoStreamPage::kIdResolution), "640x480");
    EXPECT_EQ(Selected(CVideoStreamPage::kIdCompression), "1500");
    EXPECT_EQ(Selected(CVideoStreamPage::kIdFilter), "Weak");
    EXPECT_EQ(Selected(CVideoStreamPage::kIdFrameRate), "15");
    EXPECT_EQ(Selected(CVideoStreamPage::kIdProfile), "Simple Profile");
    EXPECT_EQ(Selected(CVideoStreamPage::kIdRateControl), "Contant bit rate");
    EXPECT_EQ(Shown()->GetDlgItemText(CSetupVideo::kIdBrightness), "128");
    EXPECT_EQ(Shown()->GetDlgItemText(CSetupVideo::kIdContrast), "64");
    EXPECT_EQ(Shown()->GetDlgItemText(CSetupVideo::kIdSaturation), "70");
    EXPECT_EQ(Gov(), "30");
    EXPECT_EQ(Hint(), "[0 ...30]");
    Save();
    // The whole body is compared, so the order of the pairs is fixed too: mpeg4_pf goes before
    // mpeg4_rc. The values enable_limit_bw and ae_bright were loaded with the rest but are not
    // sent by this page.
    EXPECT_EQ(LastSet("/admin/mpeg4.html"),
              SetBody("&size=640x480&mpeg4_br=1500000&mpeg4_filter=weak&mpeg4_fps=15&mpeg4_pf=sp&mpeg4_rc=cbr"
                      "&mpeg4_gov=30&v_in_brightness=128&v_in_contrast=64&v_in_saturation=70"));

    // Captions and sent values differ: D1 goes out as 720x480 on this ntsc device, and the 90 row
    // as 90000. The frame rate is left alone on purpose, because picking one may also lower the
    // GOV.
    Pick(CVideoStreamPage::kIdResolution, "D1");
    Pick(CVideoStreamPage::kIdCompression, "90");
    Pick(CVideoStreamPage::kIdFilter, "Disable");
    Pick(CVideoStreamPage::kIdProfile, "Advanced Simple Profile");
    Pick(CVideoStreamPage::kIdRateControl, "Variable bit rate");
    Type(CSetupVideo::kIdContrast, "12");
    Save();
    EXPECT_EQ(
        LastSet("/admin/mpeg4.html"),
        SetBody("&size=720x480&mpeg4_br=90000&mpeg4_filter=disable&mpeg4_fps=15&mpeg4_pf=asp&mpeg4_rc=vbr"
                "&mpeg4_gov=30&v_in_brightness=128&v_in_contrast=12&v_in_saturation=70"));
}

TEST_F(WistraVideo, ABitRateSelectsItsWholeKilobitsAndGoesBackInThousands) {
    // A rate between the rows shows none and goes back as it came.
    const struct {
        // 1500000 divided by 1000 is the row 1500. 1500500 lies between the rows 1500 and 1600;
        // rounding it to a row would lose 500 on a save the user made for another reason.
        const char* rate;
        const char* shown;
    } cases[] = {{"1500000", "1500"}, {"1500500", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ASSERT_NO_FATAL_FAILURE(OpenStream({{"mpeg4_br", c.rate}}));
        EXPECT_EQ(Selected(CVideoStreamPage::kIdCompression), c.shown);
        Save();
        EXPECT_NE(LastSet("/admin/mpeg4.html").find("&mpeg4_br=" + std::string(c.rate) + "&"),
                  std::string::npos);
    }
}

TEST_F(WistraVideo, TheBandwidthLimitGreysRateControlOnTheStreamPageOnly) {
    ASSERT_NO_FATAL_FAILURE(OpenStream({{"enable_limit_bw", "1"}}));
    EXPECT_FALSE(Control(CVideoStreamPage::kIdCompression)->isEnabled());
    EXPECT_FALSE(Control(CVideoStreamPage::kIdRateControl)->isEnabled());
    Save();
    // A greyed control still takes part in the save: both values go out as loaded, they are not
    // dropped from the body.
    EXPECT_NE(LastSet("/admin/mpeg4.html").find("&mpeg4_br=1500000&"), std::string::npos);
    EXPECT_NE(LastSet("/admin/mpeg4.html").find("&mpeg4_rc=cbr&"), std::string::npos);

    // The same flag on the eMIR2 page has no effect on these two controls.
    ASSERT_NO_FATAL_FAILURE(OpenStream({{"enable_limit_bw", "1"}}, "eMIR2"));
    EXPECT_TRUE(Control(CVideoStreamPage::kIdCompression)->isEnabled());
    EXPECT_TRUE(Control(CVideoStreamPage::kIdRateControl)->isEnabled());
}

TEST_F(WistraVideo, TheFrameRateSetsTheGovLimit) {
    // The device's GOV above the limit stays until the user picks a rate.
    ASSERT_NO_FATAL_FAILURE(OpenStream({{"mpeg4_fps", "10"}, {"mpeg4_gov", "30"}}));
    // The limit is twice the frame rate: 10 gives 20, 3 gives 6 and 30 gives 60. Loading sets the
    // hint and the box's maximum but leaves the text, so the box can hold 30 while its maximum is
    // 20.
    EXPECT_EQ(Hint(), "[0 ...20]");
    EXPECT_EQ(Gov(), "30");
    EXPECT_EQ(Control<setup::CNumEdit>(CVideoStreamPage::kIdGov)->Maximum(), 20);
    Save();
    EXPECT_NE(LastSet("/admin/mpeg4.html").find("&mpeg4_gov=30&"), std::string::npos);
    // A pick by the user does cut the text: 30 is above the new limit of 6 and becomes 6.
    Pick(CVideoStreamPage::kIdFrameRate, "3");
    EXPECT_EQ(Hint(), "[0 ...6]");
    EXPECT_EQ(Gov(), "6");
    // The cut works downwards only. Raising the limit to 60 does not bring back the earlier 30, as
    // the page keeps what the box shows.
    Pick(CVideoStreamPage::kIdFrameRate, "30");
    EXPECT_EQ(Hint(), "[0 ...60]");
    EXPECT_EQ(Gov(), "6");
    EXPECT_EQ(Control<setup::CNumEdit>(CVideoStreamPage::kIdGov)->Maximum(), 60);
}

TEST_F(WistraVideo, ValuesTheListsLackGoBackUnchangedUntilARowIsPicked) {
    // Size, frame rate and bit rate each have no matching row here, so three lists open with
    // nothing selected. The save must then use the loaded strings, not the empty selections.
    ASSERT_NO_FATAL_FAILURE(OpenStream(
        {{"size", "1280x720"}, {"mpeg4_fps", "7"}, {"mpeg4_gov", "100"}, {"mpeg4_br", "99999999"}}));
    EXPECT_EQ(Selected(CVideoStreamPage::kIdResolution), "");
    EXPECT_EQ(Selected(CVideoStreamPage::kIdFrameRate), "");
    EXPECT_EQ(Selected(CVideoStreamPage::kIdCompression), "");
    // No rate, no limit: the template's hint and the device's GOV stay.
    EXPECT_EQ(Hint(), "[1 ...30]");
    EXPECT_EQ(Gov(), "100");
    Save();
    EXPECT_EQ(
        LastSet("/admin/mpeg4.html"),
        SetBody("&size=1280x720&mpeg4_br=99999999&mpeg4_filter=weak&mpeg4_fps=7&mpeg4_pf=sp&mpeg4_rc=cbr"
                "&mpeg4_gov=100&v_in_brightness=128&v_in_contrast=64&v_in_saturation=70"));
    Pick(CVideoStreamPage::kIdResolution, "320x240");
    // Picking 25 brings a limit of 50, which cuts the GOV of 100 that had stayed until now. That
    // is why the last body has mpeg4_gov=50 although nobody typed it.
    Pick(CVideoStreamPage::kIdFrameRate, "25");
    Pick(CVideoStreamPage::kIdCompression, "3500");
    Save();
    EXPECT_EQ(LastSet("/admin/mpeg4.html"),
              SetBody("&size=320x240&mpeg4_br=3500000&mpeg4_filter=weak&mpeg4_fps=25&mpeg4_pf=sp&mpeg4_rc=cbr"
                      "&mpeg4_gov=50&v_in_brightness=128&v_in_contrast=64&v_in_saturation=70"));
}

TEST_F(WistraVideo, ATextListTheDeviceSentNothingForIsLeftOutUntilPicked) {
    WistraSpec spec;
    Values values = kStream;
    // Relies on "size" being the first entry of the shared values; putting another key in front of
    // it would remove the wrong one.
    values.erase(values.begin());  // no "size"
    spec.Page("/admin/mpeg4.html", values);
    ASSERT_TRUE(Open(spec));
    Save();
    // A missing value is no reason to ask the user anything: the save goes through without a
    // prompt. An absent key is left out, unlike an unlisted value, which is sent back as it came.
    EXPECT_TRUE(prompts.empty()) << (prompts.empty() ? "" : prompts[0].content.toStdString());
    EXPECT_EQ(LastSet("/admin/mpeg4.html").find("size="), std::string::npos) << LastSet("/admin/mpeg4.html");
    EXPECT_NE(LastSet("/admin/mpeg4.html").find("&mpeg4_br=1500000&"), std::string::npos);
    Pick(CVideoStreamPage::kIdResolution, "D1");
    Save();
    EXPECT_NE(LastSet("/admin/mpeg4.html").find("&size=720x480&"), std::string::npos);
}

TEST_F(WistraVideo, TheEMir2StreamPageSendsItsBrightnessList) {
    // This spelling with a hyphen opens the same page as "eMIR2".
    ASSERT_NO_FATAL_FAILURE(OpenStream({}, "e-MIR2"));
    EXPECT_EQ(Selected(CSetupVideoEMIR2::kIdBrightness), "55");
    EXPECT_EQ(Control(1004), nullptr);
    Save();
    // The brightness list takes the place of the three v_in pairs, and ae_bright stands before
    // mpeg4_gov, not at the end.
    EXPECT_EQ(LastSet("/admin/mpeg4.html"),
              SetBody("&size=640x480&mpeg4_br=1500000&mpeg4_filter=weak&mpeg4_fps=15&mpeg4_pf=sp&mpeg4_rc=cbr"
                      "&ae_bright=55&mpeg4_gov=30"));
    // 57 is no multiple of 5, so no row fits and the list stays empty until the pick of 100 below
    // replaces the value.
    ASSERT_NO_FATAL_FAILURE(OpenStream({{"ae_bright", "57"}}, "eMIR2"));
    EXPECT_EQ(Selected(CSetupVideoEMIR2::kIdBrightness), "");
    Save();
    EXPECT_NE(LastSet("/admin/mpeg4.html").find("&ae_bright=57&"), std::string::npos);
    Pick(CSetupVideoEMIR2::kIdBrightness, "100");
    Save();
    EXPECT_NE(LastSet("/admin/mpeg4.html").find("&ae_bright=100&"), std::string::npos);
}

TEST_F(WistraVideo, NumberBoxesHaveNoLetterRule) {
    ASSERT_NO_FATAL_FAILURE(OpenStream());
    auto* brightness = Control<setup::CNumEdit>(CSetupVideo::kIdBrightness);
    ASSERT_NE(brightness, nullptr);
    // Sending the event directly runs the box's focus handling at once, without depending on the
    // window being active on the test's desktop.
    const auto loseFocus = [brightness] {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(brightness, &out);
    };
    // A text that begins with a letter reads as 0, which is in range: it stays.
    Type(CSetupVideo::kIdBrightness, "x9");
    loseFocus();
    EXPECT_EQ(brightness->text(), "x9");
    // A number past the range is cut to its nearest end when the focus leaves, here 255. The focus
    // test above checks that this happens to typed text and not to loaded values.
    Type(CSetupVideo::kIdBrightness, "300");
    loseFocus();
    EXPECT_EQ(brightness->text(), "255");
}

// Opens an eMIR2 device and goes to the exposure tab, with helpers that read the state of the
// radios, the source list and the popup.
class WistraExposure : public setuptest::WistraPageTest {
protected:
    void OpenExposure(const Values& values, std::function<void(setuptest::PageState&)> script = {}) {
        WistraSpec spec;
        spec.Set("model", "eMIR2");
        spec.Page("/admin/mpeg4.html", kStream);
        setuptest::PageState& page = spec.Page("/admin/ae_awb.html", values);
        // Scripted replies have to be in the page before the device is opened from the spec. The
        // test for an empty function is needed because calling one throws.
        if (script) script(page);
        ASSERT_TRUE(Open(spec));
        // Qt shows a doubled ampersand as a single one; a lone one would mark a shortcut key.
        SelectTab("AE && AWB");
        ASSERT_NE(Shown<Exposure>(), nullptr);
    }
    bool SourceEnabled() { return Control(Exposure::kIdSource)->isEnabled(); }
    int Checked() {
        return Shown()->GetCheckedRadioButton(Exposure::kIdSelectUsing, Exposure::kIdFlickerFree);
    }
    QString PopupText() { return Dialog().Popup()->Text(); }
};

TEST_F(WistraExposure, LoadsAndSavesWhiteBalanceAndExposure) {
    ASSERT_NO_FATAL_FAILURE(
        OpenExposure({{"wb", "8"}, {"wb_range", "wide"}, {"ae_ls", "1"}, {"ae_pr", "sp"}}));
    EXPECT_EQ(Rows(Exposure::kIdWhiteBalance), QStringList({"Clear Sky", "Cloud", "Day Light", "Fluorescent",
                                                            "Tungsten", "Halogen", "AUTO", "Manual"}));
    EXPECT_EQ(Rows(Exposure::kIdSource), QStringList({"Electronic shutter", "DC-IRIS"}));
    // Row numbers are not the sent values: AUTO is row 6 but stands for 8, and Manual is row 7 but
    // sends 9, while Halogen is row 5 and sends 5.
    EXPECT_EQ(Selected(Exposure::kIdWhiteBalance), "AUTO");
    EXPECT_EQ(Selected(Exposure::kIdRange), "Wide");
    EXPECT_EQ(Shown()->IsDlgButtonChecked(Exposure::kIdLowShutter), 1);
    EXPECT_EQ(Checked(), Exposure::kIdSelectUsing);
    EXPECT_EQ(Selected(Exposure::kIdSource), "DC-IRIS");
    EXPECT_TRUE(SourceEnabled());
    Save();
    EXPECT_EQ(LastSet("/admin/ae_awb.html"), SetBody("&wb=8&wb_range=wide&ae_ls=1&ae_pr=sp"));
    Pick(Exposure::kIdWhiteBalance, "Halogen");
    Pick(Exposure::kIdSource, "Electronic shutter");
    ClickControl(Exposure::kIdLowShutter);
    Save();
    // The source list is what writes ae_pr while "Select using" is checked: "Electronic shutter"
    // becomes ap and "DC-IRIS" sp. The click on the low shutter box turned its 1 into 0.
    EXPECT_EQ(LastSet("/admin/ae_awb.html"), SetBody("&wb=5&wb_range=wide&ae_ls=0&ae_pr=ap"));
}

TEST_F(WistraExposure, ThePriorityDecidesTheRadiosAndTheSourceList) {
    struct Case {
        const char* pr;
        int checked;
        QString source;
        bool enabled;
        const char* sent;
    };
    // With ff the list still shows a row but is greyed. The unknown "xy" falls to "Select using"
    // with no row selected, and goes back as it came.
    const Case cases[] = {
        {"ff", Exposure::kIdFlickerFree, "Electronic shutter", false, "ff"},
        {"ap", Exposure::kIdSelectUsing, "Electronic shutter", true, "ap"},
        {"sp", Exposure::kIdSelectUsing, "DC-IRIS", true, "sp"},
        {"xy", Exposure::kIdSelectUsing, "", true, "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pr);
        ASSERT_NO_FATAL_FAILURE(
            OpenExposure({{"wb", "0"}, {"wb_range", "normal"}, {"ae_ls", "0"}, {"ae_pr", c.pr}}));
        EXPECT_EQ(Checked(), c.checked);
        EXPECT_EQ(Selected(Exposure::kIdSource), c.source);
        EXPECT_EQ(SourceEnabled(), c.enabled);
        Save();
        EXPECT_EQ(LastSet("/admin/ae_awb.html"),
                  SetBody(std::string("&wb=0&wb_range=normal&ae_ls=0&ae_pr=") + c.sent));
    }
    // Clicks: "Flicker free" greys the list and sends ff whatever it shows; "Select using" brings it back.
    ClickControl(Exposure::kIdFlickerFree);
    EXPECT_FALSE(SourceEnabled());
    Save();
    EXPECT_NE(LastSet("/admin/ae_awb.html").find("&ae_pr=ff"), std::string::npos);
    ClickControl(Exposure::kIdSelectUsing);
    EXPECT_TRUE(SourceEnabled());
    // The window still comes from the last case, "xy", whose list had no row, so a row is picked
    // before the save can send sp.
    Pick(Exposure::kIdSource, "DC-IRIS");
    Save();
    EXPECT_NE(LastSet("/admin/ae_awb.html").find("&ae_pr=sp"), std::string::npos);
    // Any button click applies the rule, the low shutter box too.
    Shown()->CheckRadioButton(Exposure::kIdSelectUsing, Exposure::kIdFlickerFree, Exposure::kIdFlickerFree);
    ClickControl(Exposure::kIdLowShutter);
    EXPECT_FALSE(SourceEnabled());
}

TEST_F(WistraExposure, AWhiteBalanceWithoutARowGoesBackUnchanged) {
    ASSERT_NO_FATAL_FAILURE(
        OpenExposure({{"wb", "6"}, {"wb_range", "normal"}, {"ae_ls", "0"}, {"ae_pr", "ff"}}));
    // The value 6 falls in the gap between Halogen at 5 and AUTO at 8, so the list shows nothing.
    EXPECT_EQ(Selected(Exposure::kIdWhiteBalance), "");
    Save();
    EXPECT_EQ(LastSet("/admin/ae_awb.html"), SetBody("&wb=6&wb_range=normal&ae_ls=0&ae_pr=ff"));
    Pick(Exposure::kIdWhiteBalance, "Manual");
    Save();
    EXPECT_EQ(LastSet("/admin/ae_awb.html"), SetBody("&wb=9&wb_range=normal&ae_ls=0&ae_pr=ff"));
}

TEST_F(WistraExposure, CalibrationReportsOnlyWhatTheDeviceTook) {
    const Values values = {{"wb", "9"}, {"wb_range", "normal"}, {"ae_ls", "0"}, {"ae_pr", "ff"}};
    // The three replies are used up in order by the first three clicks: success, refusal, then an
    // empty answer. The fourth click gets the device's ordinary answer, which is a success.
    ASSERT_NO_FATAL_FAILURE(OpenExposure(values, [](setuptest::PageState& page) {
        page.Reply("app=set", "res=s");
        page.Reply("app=set", "res=e");
        page.replies.push_back(DeviceReply("app=set", 200, "", {}, true));
    }));
    // Counted after opening, so that the last check can show that no calibration, good or bad,
    // reads the page again.
    const size_t gets = Count("/admin/ae_awb.html", "app=get");
    ClickControl(Exposure::kIdCalibration);
    EXPECT_EQ(PopupText(), "Successful set user calibration");
    ClickControl(Exposure::kIdCalibration);
    EXPECT_EQ(PopupText(), "Error calibration.");
    ClickControl(Exposure::kIdCalibration);
    EXPECT_EQ(PopupText(), "Error calibration.");
    // A successful reply earlier does not make a failed request succeed.
    ClickControl(Exposure::kIdCalibration);
    EXPECT_EQ(PopupText(), "Successful set user calibration");
    // With the device gone the fifth request gets no answer at all, which must read as an error
    // and not repeat the success just before it.
    Device().Stop();
    ClickControl(Exposure::kIdCalibration);
    EXPECT_EQ(PopupText(), "Error calibration.");
    // Five clicks but four requests, as the last one came after the stop.
    EXPECT_EQ(Count("/admin/ae_awb.html", "app=set&"), 4u);
    // Calibration sends the white balance alone, not the body that Save would send with the range,
    // shutter and priority.
    EXPECT_EQ(Device().Bodies("/admin/ae_awb.html", "app=set").front(), SetBody("&wb=9"));
    EXPECT_EQ(Count("/admin/ae_awb.html", "app=get"), gets);
}

}  // namespace video_pages_test
