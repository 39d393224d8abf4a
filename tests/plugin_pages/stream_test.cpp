// "Stream": "/video/video.php" for the three streams of channel 1, the lists
// by model and by the device's list keys, the capture modes, and the rules.

#include "plugin/framework/popup_message.h"
#include "plugin/pages/setup_video.h"
#include "tests/plugin_pages/pages_fixture.h"
#include "tests/support/wall_clock.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include <ctime>

#include <gtest/gtest.h>

namespace stream_test {

using Page = setup::CSetupVideo;
using setuptest::DeviceSpec;
using setuptest::SetValue;
using setuptest::Values;

constexpr const char* kPath = "/video/video.php";

// A megapixel device's reply with every list key.
Values Listed() {
    // Streams 1 and 3 carry a bit rate, a rate control and a gov, while stream 2 carries a quality
    // instead. Stream 3's codec list is parted by a comma where the other lists use a bar. Its
    // resolution list is present too, yet for the default Model stream 3 still offers the two
    // "Depend on Stream" rows.
    return {
        {"input_mode", "1920x1080"},
        {"ch1_strm1_codec", "H264HP"},
        {"ch1_strm1_res", "1080P"},
        {"ch1_strm1_bitrate", "3000"},
        {"ch1_strm1_maxbr", "6000"},
        {"ch1_strm1_ratecontrol", "cbr"},
        {"ch1_strm1_fps", "25"},
        {"ch1_strm1_gov", "50"},
        {"ch1_strm1_codec_list", "H264HP|H264MP|MJPEG"},
        {"ch1_strm1_res_list", "1080P|720P|VGA"},
        {"ch1_strm1_fps_list", "30|25|15|5"},
        {"ch1_strm1_maxfps", "30"},
        {"ch1_strm2_res", "VGA"},
        {"ch1_strm2_fps", "15"},
        {"ch1_strm2_quality", "80"},
        {"ch1_strm2_res_list", "720P|VGA|QVGA"},
        {"ch1_strm2_fps_list", "15|10|5"},
        {"ch1_strm2_maxfps", "15"},
        {"ch1_strm3_enable", "1"},
        {"ch1_strm3_codec", "H264MP"},
        {"ch1_strm3_res", "stream1"},
        {"ch1_strm3_bitrate", "1000"},
        {"ch1_strm3_ratecontrol", "vbr"},
        {"ch1_strm3_fps", "10"},
        {"ch1_strm3_gov", "20"},
        {"ch1_strm3_codec_list", "H264MP,H264BP"},
        {"ch1_strm3_res_list", "VGA|QVGA"},
        {"ch1_strm3_fps_list", "10|5"},
        {"ch1_strm3_maxfps", "10"},
    };
}

// What a save of the untouched page sends: the current values in a fixed key order, without
// input_mode and without the list and maximum keys. Plain() drops only list and maximum keys, so
// it saves to the same query. The capture tests append ch1_cap_res to this string, so it has to
// end with stream 3's last key.
const char* const kListedQuery =
    "app=set&ch=1&ch1_strm1_codec=H264HP&ch1_strm1_res=1080P&ch1_strm1_bitrate=3000&ch1_strm1_ratecontrol=cbr"
    "&ch1_strm1_fps=25&ch1_strm1_gov=50&ch1_strm2_res=VGA&ch1_strm2_fps=15&ch1_strm2_quality=80"
    "&ch1_strm3_enable=1&ch1_strm3_codec=H264MP&ch1_strm3_res=stream1&ch1_strm3_bitrate=1000"
    "&ch1_strm3_ratecontrol=vbr&ch1_strm3_fps=10&ch1_strm3_gov=20";

// A reply without list keys.
Values Plain() {
    // A key goes when its name contains "_list" or "_max" anywhere, so ch1_strm1_maxbr and
    // ch1_strm1_maxfps both go, while input_mode and the current values stay in Listed()'s order.
    // A key added to Listed() with either part in its name is dropped here as well.
    Values values;
    for (const auto& [key, value] : Listed())
        if (key.find("_list") == std::string::npos && key.find("_max") == std::string::npos)
            values.emplace_back(key, value);
    return values;
}

// Both ends are included when the step lands on them, and the sign of the step picks the
// comparison: Numbers(1, 30, 1) counts up to 30, Numbers(25, 1, -1) counts down to 1. The step
// must not be 0, as the loop would then not advance.
QStringList Numbers(int from, int to, int step) {
    QStringList rows;
    for (int n = from; step > 0 ? n <= to : n >= to; n += step)
        rows << QString::number(n);
    return rows;
}

// The device: model (its family), model_type, input, tv_mode and options.
struct Model {
    // The case tables fill these fields by position, as in {"ZZ-1", "T5A", "1280x720"}, so their
    // order matters and a new field belongs at the end. A case that stops early keeps the
    // remaining defaults, here ntsc and no options.
    const char* model = "QN-2300";
    const char* type = "T3A";
    const char* input = "1920x1080";
    const char* tv = "ntsc";
    const char* options = "";
};

class StreamPage : public setuptest::PardeenPageTest {
protected:
    // Opens the dialog on a device built from the values and the model, and returns the page on
    // show without any click. The two result codes are set through the reference before Open, as
    // the first load happens during it. Null means that the dialog did not open, so callers assert
    // on the pointer before they use a control.
    Page* OpenStream(const Values& values, const Model& m = {}, int getRes = 200, int setRes = 200) {
        DeviceSpec spec;
        spec.Set("model", m.model).Set("model_type", m.type).Set("input", m.input).Set("tv_mode", m.tv);
        spec.Set("options", m.options);
        auto& page = spec.Page(kPath, values);
        page.getRes = getRes;
        page.setRes = setRes;
        if (!Open(spec)) return nullptr;
        return Shown<Page>();
    }
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
    // isHidden() tells whether the control itself was hidden, not whether it can be seen at the
    // moment, so a control inside a window that is not showing does not count as hidden.
    bool Hidden(int id) const { return Control(id)->isHidden(); }
    // Counts from the opening of the dialog on, so the expected numbers in a test add up from step
    // to step.
    size_t Loads() const { return Count(kPath, "app=get"); }
};

TEST_F(StreamPage, IsTheStartPageLoadsEveryKeyAndSavesTheQueryByteForByte) {
    Page* page = OpenStream(Listed());
    ASSERT_NE(page, nullptr) << "the stream group is shown at start";
    ASSERT_EQ(Group()->TabCount(), 1);
    EXPECT_EQ(Group()->TabTitle(0), "Channel1");
    EXPECT_EQ(page->PageId(), setup::pageid::kStream);
    EXPECT_EQ(page->CgiPath(), kPath);
    // One request, although it names only stream 1, brings the values of all three streams.
    // Comparing the whole vector also rules out a second request to this path.
    EXPECT_EQ(Device().Bodies(kPath, ""), std::vector<std::string>{"app=get&ch=1&strm=1"});

    EXPECT_EQ(Rows(Page::kIdCodec1), (QStringList{"H.264 High Profile", "H.264 Main Profile", "MJPEG"}));
    EXPECT_EQ(Selected(Page::kIdCodec1), "H.264 High Profile");
    EXPECT_EQ(Rows(Page::kIdResolution1), (QStringList{"1920x1080", "1280x720", "640x480"}));
    EXPECT_EQ(Selected(Page::kIdResolution1), "1920x1080");
    EXPECT_EQ(Rows(Page::kIdRateControl1), (QStringList{"VBR", "CBR"}));
    EXPECT_EQ(Selected(Page::kIdRateControl1), "CBR");
    // The top row is ch1_strm1_maxbr, 6000, and the rows fall by 100 down to 100, which makes 60
    // rows.
    EXPECT_EQ(Rows(Page::kIdBitrate1), Numbers(6000, 100, -100));
    EXPECT_EQ(Selected(Page::kIdBitrate1), "3000");
    EXPECT_EQ(Rows(Page::kIdFrameRate1), (QStringList{"30", "25", "15", "5"}));
    EXPECT_EQ(Selected(Page::kIdFrameRate1), "25");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGop1), "50");
    // The upper bound is twice the frame rate: 2 x 25 = 50 here, and 2 x 10 = 20 for stream 3
    // below.
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGopRange1), "[1 ...50]");
    EXPECT_EQ(Rows(Page::kIdCodec2), QStringList{"MJPEG"});
    EXPECT_EQ(Selected(Page::kIdCodec2), "MJPEG");
    EXPECT_EQ(Rows(Page::kIdResolution2), (QStringList{"1280x720", "640x480", "320x240"}));
    EXPECT_EQ(Selected(Page::kIdResolution2), "640x480");
    EXPECT_EQ(Rows(Page::kIdFrameRate2), (QStringList{"15", "10", "5"}));
    EXPECT_EQ(Selected(Page::kIdFrameRate2), "15");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdQuality2), "80");
    EXPECT_EQ(Rows(Page::kIdCodec3), (QStringList{"H.264 Main Profile", "H.264 Baseline Profile"}));
    EXPECT_EQ(Selected(Page::kIdCodec3), "H.264 Main Profile");
    EXPECT_EQ(Rows(Page::kIdResolution3), (QStringList{"Depend on Stream 1", "Depend on Stream 2"}));
    EXPECT_EQ(Selected(Page::kIdResolution3), "Depend on Stream 1");
    EXPECT_EQ(Selected(Page::kIdRateControl3), "VBR");
    EXPECT_EQ(Rows(Page::kIdBitrate3), Numbers(6000, 100, -100)) << "stream 3 follows stream 1's maximum";
    EXPECT_EQ(Selected(Page::kIdBitrate3), "1000");
    EXPECT_EQ(Rows(Page::kIdFrameRate3), (QStringList{"10", "5"}));
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGop3), "20");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGopRange3), "[1 ...20]");
    // The check box stays hidden even while stream 3 is on, but its value still goes into the
    // query as ch1_strm3_enable=1.
    EXPECT_TRUE(Hidden(Page::kIdEnable3));
    EXPECT_TRUE(Hidden(Page::kIdCapture)) << "no CAPTURE_CTRL";

    Save();
    EXPECT_EQ(LastSet(kPath), kListedQuery);

    // From here nearly every value is changed, so that each shown text has to find its way back to
    // the device's own word: 640x480 to VGA, 320x240 to QVGA, "Depend on Stream 2" to stream2.
    // Stream 1's bit rate is left alone, and 3000 is sent although VBR disables its box.
    Pick(Page::kIdCodec1, "MJPEG");
    Pick(Page::kIdResolution1, "640x480");
    Pick(Page::kIdRateControl1, "VBR");
    Pick(Page::kIdFrameRate1, "30");
    Type(Page::kIdGop1, "45");
    Pick(Page::kIdResolution2, "320x240");
    Pick(Page::kIdFrameRate2, "5");
    Type(Page::kIdQuality2, "35");
    Pick(Page::kIdCodec3, "H.264 Baseline Profile");
    Pick(Page::kIdResolution3, "Depend on Stream 2");
    // Stream 3 was loaded as VBR, which disables its bit rate box, so CBR comes before the bit
    // rate of 200.
    Pick(Page::kIdRateControl3, "CBR");
    Pick(Page::kIdBitrate3, "200");
    // The rate of 5 narrows stream 3's range to 1 to 10 and cuts the loaded GOP of 20 to 10. The 7
    // typed next lies inside the new range and is what gets sent.
    Pick(Page::kIdFrameRate3, "5");
    Type(Page::kIdGop3, "7");
    Save();
    EXPECT_EQ(
        LastSet(kPath),
        "app=set&ch=1&ch1_strm1_codec=MJPEG&ch1_strm1_res=VGA&ch1_strm1_bitrate=3000"
        "&ch1_strm1_ratecontrol=vbr&ch1_strm1_fps=30&ch1_strm1_gov=45&ch1_strm2_res=QVGA&ch1_strm2_fps=5"
        "&ch1_strm2_quality=35&ch1_strm3_enable=1&ch1_strm3_codec=H264BP&ch1_strm3_res=stream2"
        "&ch1_strm3_bitrate=200&ch1_strm3_ratecontrol=cbr&ch1_strm3_fps=5&ch1_strm3_gov=7");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(StreamPage, EachShowingReadsTheDeviceOnceAndARefusedSaveShowsWhatTheDeviceHolds) {
    Page* page = OpenStream(Listed(), {}, 200, 500);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Loads(), 1u) << "the group's two loads read once";
    Type(Page::kIdGop1, "12");
    // After a load that succeeded, Cancel neither asks the device again nor puts the old text
    // back, so the 12 is still there for the save below. After a failed load it does ask again, as
    // the last test of this group shows.
    Cancel();
    EXPECT_EQ(Loads(), 1u);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGop1), "12");
    Save();  // refused: the failure stays up to be read over the device's values
    EXPECT_EQ(Dialog().Popup()->Text(), "Saving failed. Try again please.");
    // Up for a second, through the read that follows (a busy machine can outlast it).
    if (testsupport::SecondAfter() <= Dialog().Popup()->HideTime()) {
        EXPECT_TRUE(Dialog().Popup()->IsShown());
        EXPECT_TRUE(Dialog().Popup()->isVisible());
    }
    // Read just before the save, and again after its refusal.
    EXPECT_EQ(Loads(), 3u) << "the device is read again";
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGop1), "50");

    Click("Information");
    Click("Stream");
    EXPECT_EQ(Shown<Page>(), page);
    EXPECT_EQ(Loads(), 4u) << "a new showing reads again";
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGop1), "50");
    // This button also leads to a Page, but to another object than the one under "Stream", so the
    // pointers differ. The new page has read nothing yet, which makes the fifth load.
    Click("Video & Image");  // its own group and page
    ASSERT_NE(Shown<Page>(), nullptr);
    EXPECT_NE(Shown<Page>(), page);
    EXPECT_EQ(Loads(), 5u);
}

// Another client changed the GOP after the page read it: a save of another
// value keeps the device's GOP, and the page then shows what the device holds
// (not its own earlier reading), so an untouched save changes nothing.
TEST_F(StreamPage, ASaveThatKeptAnotherClientsValuesShowsTheDevicesValues) {
    Page* page = OpenStream(Listed());
    ASSERT_NE(page, nullptr);
    // The page has already read a gov of 50 when the device's value becomes 3. Only the quality is
    // edited afterwards, so a save that sent the page's own 50 would overwrite the 3 and fail the
    // check on the held values.
    Device().HoldPage(kPath, setuptest::With(Listed(), {{"ch1_strm1_gov", "3"}}));
    Type(Page::kIdQuality2, "70");
    Save();
    const Values held = Device().Held(kPath);
    EXPECT_EQ(setuptest::ValueOf(held, "ch1_strm1_gov"), "3");
    EXPECT_EQ(setuptest::ValueOf(held, "ch1_strm2_quality"), "70");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGop1), "3");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdQuality2), "70");
    // Nothing was typed since the last save. The held values are compared as a whole, so a stale
    // value in any key of the page would show up here, not only one in the GOP.
    Save();
    EXPECT_EQ(Device().Held(kPath), held);
}

TEST_F(StreamPage, InitialListsFollowTheModelFamilyAndType) {
    const QStringList familyZeroCodecs = {"H.264 Main Profile", "H.264 Baseline Profile",
                                          "MPEG4 Advanced Simple Profile", "MPEG4 Simple Profile"};
    const QStringList codecs = {"H.264 High Profile", "H.264 Main Profile", "H.264 Baseline Profile",
                                "MPEG4 Simple Profile"};
    const QStringList sd = {"4CIF", "2CIF", "CIF", "QCIF", "VGA", "QVGA", "QQVGA"};
    const QStringList dome = {"4CIF", "CIF", "VGA", "QVGA"};
    const QStringList vga = {"640x480", "352x288", "352x240", "320x240"};
    const QStringList from720 = {"1280x720", "800x600", "704x576", "704x480",
                                 "640x480",  "352x288", "352x240", "320x240"};
    // Type and input together choose the resolutions. With the same 1280x720 input, T5A lists
    // everything from 1280x720 down while T5B keeps the short list that T2A has. For T3A the list
    // starts at the input itself, so 2048x1536 gives twelve rows and 1280x720 gives eight.
    // "1280X720" with a capital X matches no row and leaves the list empty. T1A has no codecs for
    // stream 3.
    const struct {
        Model m;
        QStringList codecs1, codecs3, resolutions;
    } cases[] = {
        {{"QN-2100", "T1A"}, familyZeroCodecs, {}, sd},
        {{"QN-2200", "T2B"}, codecs, codecs, dome},
        {{"QN-2200", "T2C"}, codecs, codecs, dome},
        {{"QN-2200", "T2A"}, codecs, codecs, vga},
        {{"ZZ-1", "T5A", "1280x720"}, codecs, codecs, from720},
        {{"ZZ-1", "T5B", "1280x720"}, codecs, codecs, vga},
        {{"QN-2300", "T3A", "1280x720"}, codecs, codecs, from720},
        {{"QN-2300", "T3A", "2048x1536"},
         codecs,
         codecs,
         {"2048x1536", "1920x1080", "1600x1200", "1280x1024", "1280x720", "800x600", "704x576", "704x480",
          "640x480", "352x288", "352x240", "320x240"}},
        {{"QN-2300", "T3A", "1280X720"}, codecs, codecs, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.m.model) + " " + c.m.type + " " + c.m.input);
        // Without list and maximum keys the lists on show are the ones the page builds from the
        // model.
        Values values = Plain();
        SetValue(values, "ch1_strm1_codec_list", "");  // lists present but empty: initial lists stay
        ASSERT_NE(OpenStream(values, c.m), nullptr);
        EXPECT_EQ(Rows(Page::kIdCodec1), c.codecs1);
        EXPECT_EQ(Rows(Page::kIdCodec3), c.codecs3);
        EXPECT_EQ(Rows(Page::kIdResolution1), c.resolutions);
        EXPECT_EQ(Rows(Page::kIdResolution2), c.resolutions);
        EXPECT_EQ(Rows(Page::kIdRateControl1), (QStringList{"VBR", "CBR"}));
        EXPECT_EQ(Rows(Page::kIdRateControl3), (QStringList{"VBR", "CBR"}));
        EXPECT_EQ(Rows(Page::kIdResolution3), (QStringList{"Depend on Stream 1", "Depend on Stream 2"}));
        // Plain() has no ch1_strm1_maxbr, so the bit rates start at the default of 4000.
        EXPECT_EQ(Rows(Page::kIdBitrate1), Numbers(4000, 100, -100));
        EXPECT_EQ(Rows(Page::kIdCodec2), QStringList{"MJPEG"});
    }
}

TEST_F(StreamPage, TheVideoStandardGivesFrameRatesAndCaptureModes) {
    const QStringList pal = {"1600x1200 Max. 12fps", "1280x720 Max. 25fps", "800x600 Max. 25fps"};
    const QStringList ntsc = {"1600x1200 Max. 15fps", "1280x720 Max. 30fps", "800x600 Max. 30fps"};
    // The standard is matched without regard to case, so "PAL" acts as "pal" and "Ntsc" as "ntsc".
    // An unlisted one such as "secam" gets the 30 frame rates, but no capture modes.
    const struct {
        const char* tv;
        int rates;  // without list keys
        QStringList captures;
    } cases[] = {
        {"pal", 25, pal}, {"PAL", 25, pal}, {"ntsc", 30, ntsc}, {"Ntsc", 30, ntsc}, {"secam", 30, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tv);
        Model m;
        m.tv = c.tv;
        m.options = "CAPTURE_CTRL";
        Values values = Plain();
        values.emplace_back("ch1_cap_res", "720P");
        ASSERT_NE(OpenStream(values, m), nullptr);
        // These rows count up from 1, unlike the rows built from a stream's maximum rate, which
        // count down.
        for (int id : {Page::kIdFrameRate1, Page::kIdFrameRate2, Page::kIdFrameRate3})
            EXPECT_EQ(Rows(id), Numbers(1, c.rates, 1)) << id;
        EXPECT_EQ(Rows(Page::kIdCapture), c.captures);
        EXPECT_FALSE(Hidden(Page::kIdCapture));
        // The reply's 720P selects the 1280x720 row, the second in both tables. The test for an
        // empty list comes first because "secam" has no second row to index.
        EXPECT_EQ(Selected(Page::kIdCapture), c.captures.isEmpty() ? QString() : c.captures[1]);
        Save();
        // For "secam" no row can be selected, yet the loaded 720P is sent all the same.
        EXPECT_EQ(LastSet(kPath), std::string(kListedQuery) + "&ch1_cap_res=720P");
    }
}

TEST_F(StreamPage, WithoutCaptureControlTheSensorGroupIsHiddenAndNotSent) {
    // Only tv is named, so the options keep their default without CAPTURE_CTRL. "pal" would
    // otherwise bring three capture rows, so it is the missing option that hides the group.
    ASSERT_NE(OpenStream(Plain(), {.tv = "pal"}), nullptr);
    for (int id : {Page::kIdCapture, Page::kIdCaptureLabel, Page::kIdCaptureGroup})
        EXPECT_TRUE(Hidden(id)) << id;
    Save();
    EXPECT_EQ(LastSet(kPath), kListedQuery);
}

TEST_F(StreamPage, TheDevicesListKeysMakeTheLists) {
    // The first case mixes separators and order on purpose: "MPEG4SP/MJPEG/H264HP" still gives
    // H.264 High Profile, MPEG4 Simple Profile and MJPEG, in the page's order. QXGA and 1536P both
    // stand for 2048x1536, so that text appears twice. Stream 2's empty resolution list leaves the
    // rows made from the 1920x1080 input.
    const struct {
        const char* name;
        Model m;
        // Laid over Listed(), so a key not named here keeps its full list. An empty value tests a
        // list key that is present but holds no entries.
        Values changes;
        // Stream 1's rate list decides for all three streams. When it is empty, each stream counts
        // down from its own maximum: 25 to 1 for stream 1, nothing for stream 2 with a maximum of
        // 0, and 10 to 1 for stream 3 even though it has the list "10|5". When it is filled, an
        // empty list of stream 2 leaves the initial 1 to 30 in place.
        QStringList codecs1, codecs3, resolutions1, resolutions2, resolutions3, rates1, rates2, rates3;
    } cases[] = {
        {"codec rows by substring, resolutions in table order, rates from the device's lists",
         {},
         {{"ch1_strm1_codec_list", "MPEG4SP/MJPEG/H264HP"},
          {"ch1_strm1_res_list", "VGA|QXGA|1536P|CIF|4CIF"},
          {"ch1_strm2_res_list", ""}},
         {"H.264 High Profile", "MPEG4 Simple Profile", "MJPEG"},
         {"H.264 Main Profile", "H.264 Baseline Profile"},
         {"2048x1536", "2048x1536", "4CIF", "640x480", "CIF"},
         {"1920x1080", "1600x1200", "1280x1024", "1280x720", "800x600", "704x576", "704x480", "640x480",
          "352x288", "352x240", "320x240"},
         {"Depend on Stream 1", "Depend on Stream 2"},
         {"30", "25", "15", "5"},
         {"15", "10", "5"},
         {"10", "5"}},
        {"rates from each stream's maximum when stream 1 has no rate list",
         {},
         {{"ch1_strm1_fps_list", ""}, {"ch1_strm1_maxfps", "25"}, {"ch1_strm2_maxfps", "0"}},
         {"H.264 High Profile", "H.264 Main Profile", "MJPEG"},
         {"H.264 Main Profile", "H.264 Baseline Profile"},
         {"1920x1080", "1280x720", "640x480"},
         {"1280x720", "640x480", "320x240"},
         {"Depend on Stream 1", "Depend on Stream 2"},
         Numbers(25, 1, -1),
         {},
         Numbers(10, 1, -1)},
        {"an empty rate list of another stream keeps its rows",
         {},
         {{"ch1_strm2_fps_list", ""}, {"ch1_strm3_codec_list", ""}},
         {"H.264 High Profile", "H.264 Main Profile", "MJPEG"},
         {},
         {"1920x1080", "1280x720", "640x480"},
         {"1280x720", "640x480", "320x240"},
         {"Depend on Stream 1", "Depend on Stream 2"},
         {"30", "25", "15", "5"},
         Numbers(1, 30, 1),
         {"10", "5"}},
        {"'X' types take stream 3's resolutions from the device",
         {"ZZ-1", "X1A"},
         {},
         {"H.264 High Profile", "H.264 Main Profile", "MJPEG"},
         {"H.264 Main Profile", "H.264 Baseline Profile"},
         {"1920x1080", "1280x720", "640x480"},
         {"1280x720", "640x480", "320x240"},
         {"640x480", "320x240"},
         {"30", "25", "15", "5"},
         {"15", "10", "5"},
         {"10", "5"}},
        {"T2/B keeps its initial lists",
         {"QN-2200", "T2B"},
         {},
         {"H.264 High Profile", "H.264 Main Profile", "H.264 Baseline Profile", "MPEG4 Simple Profile"},
         {"H.264 High Profile", "H.264 Main Profile", "H.264 Baseline Profile", "MPEG4 Simple Profile"},
         {"4CIF", "CIF", "VGA", "QVGA"},
         {"4CIF", "CIF", "VGA", "QVGA"},
         {"Depend on Stream 1", "Depend on Stream 2"},
         Numbers(1, 30, 1),
         Numbers(1, 30, 1),
         Numbers(1, 30, 1)},
    };
    // The codec lists differ from the rate lists here: with stream 1's codec list filled, an empty
    // one for stream 3 empties its box. Type X1A replaces the two "Depend on Stream" rows by
    // stream 3's own list. T2B ignores the list keys altogether, so its frame rates stay at 1 to
    // 30.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Values values = Listed();
        for (const auto& [key, value] : c.changes)
            SetValue(values, key, value);
        ASSERT_NE(OpenStream(values, c.m), nullptr);
        EXPECT_EQ(Rows(Page::kIdCodec1), c.codecs1);
        EXPECT_EQ(Rows(Page::kIdCodec3), c.codecs3);
        EXPECT_EQ(Rows(Page::kIdResolution1), c.resolutions1);
        EXPECT_EQ(Rows(Page::kIdResolution2), c.resolutions2);
        EXPECT_EQ(Rows(Page::kIdResolution3), c.resolutions3);
        EXPECT_EQ(Rows(Page::kIdFrameRate1), c.rates1);
        EXPECT_EQ(Rows(Page::kIdFrameRate2), c.rates2);
        EXPECT_EQ(Rows(Page::kIdFrameRate3), c.rates3);
    }
}

TEST_F(StreamPage, CaptureModesFromTheDevicesList) {
    // Two texts name 60 and 50 frames, two name 30 and 25, and the last names no rate, so each
    // kind of row occurs.
    const char* listed =
        "1920x1080 Max. 30fps|1920x1080 Max. 60fps|1920x1080 Max. 25fps|1920x1080 Max. 50fps|4K";
    const struct {
        const char* name;
        Model m;
        // Goes into the reply as input_mode and is separate from the input in Model. The two cases
        // marked B share a 2048x1536 model, and only the reply's value differs: with 1920x1080
        // there the listed texts are passed over and the standard's three modes stay.
        const char* inputMode;
        const char* list;
        // Goes into the reply as ch1_cap_res. It chooses the selected row, and in case C also
        // whether the list is used: 1080P_2530FPS takes the first two of three texts and selects
        // the second, "1080p 25". In case A, 1080P_5060 selects the 60 frame row, which stands
        // before the 50 frame one.
        const char* mode;
        QStringList rows;
        QString selected;
        const char* sent;  // empty: the sensor group is hidden and nothing is sent
    } cases[] = {
        {"A: every listed text, named by its rate",
         {"ZZ-1", "X1A", "1920x1080", "ntsc", "CAPTURE_CTRL"},
         "1920x1080",
         listed,
         "1080P_5060",
         {"1920x1080 Max. 30fps", "1920x1080 Max. 60fps", "1920x1080 Max. 25fps", "1920x1080 Max. 50fps",
          "4K"},
         "1920x1080 Max. 60fps",
         "1080P_5060"},
        {"A: fewer than two texts hide the sensor group",
         {"ZZ-1", "X1A", "1920x1080", "ntsc", "CAPTURE_CTRL"},
         "1920x1080",
         "1920x1080 Max. 30fps",
         "1080P",
         {},
         "",
         ""},
        {"A: an empty list keeps the standard's modes",
         {"ZZ-1", "X1A", "1920x1080", "pal", "CAPTURE_CTRL"},
         "1920x1080",
         "",
         "SVGA",
         {"1600x1200 Max. 12fps", "1280x720 Max. 25fps", "800x600 Max. 25fps"},
         "800x600 Max. 25fps",
         "SVGA"},
        {"B: a 2048x1536 sensor offers the first two texts",
         {"QN-2300", "T3A", "2048x1536", "ntsc", "CAPTURE_CTRL"},
         "2048x1536",
         "2048x1536 Max. 15fps|1920x1080 Max. 30fps|other",
         "QXGA",
         {"2048x1536 Max. 15fps", "1920x1080 Max. 30fps"},
         "2048x1536 Max. 15fps",
         "QXGA"},
        {"B needs that input mode",
         {"QN-2300", "T3A", "2048x1536", "ntsc", "CAPTURE_CTRL"},
         "1920x1080",
         "2048x1536 Max. 15fps|1920x1080 Max. 30fps",
         "720P",
         {"1600x1200 Max. 15fps", "1280x720 Max. 30fps", "800x600 Max. 30fps"},
         "1280x720 Max. 30fps",
         "720P"},
        {"C: a high-rate mode takes the first two texts",
         {"QN-2300", "T3A", "1920x1080", "pal", "CAPTURE_CTRL"},
         "1920x1080",
         "1080p 50|1080p 25|720p",
         "1080P_2530FPS",
         {"1080p 50", "1080p 25"},
         "1080p 25",
         "1080P_2530FPS"},
        {"a mode no row carries goes back unchanged",
         {"QN-2300", "T3A", "1920x1080", "pal", "CAPTURE_CTRL"},
         "1920x1080",
         "",
         "QSXGA",
         {"1600x1200 Max. 12fps", "1280x720 Max. 25fps", "800x600 Max. 25fps"},
         "",
         "QSXGA"},
        {"a sensor group with no rows still sends the device's mode",
         {"QN-2300", "T3A", "1920x1080", "secam", "CAPTURE_CTRL"},
         "1920x1080",
         "",
         "720P",
         {},
         "",
         "720P"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Values values = Listed();
        SetValue(values, "input_mode", c.inputMode);
        values.emplace_back("ch1_cap_res_list", c.list);
        values.emplace_back("ch1_cap_res", c.mode);
        ASSERT_NE(OpenStream(values, c.m), nullptr);
        EXPECT_EQ(Rows(Page::kIdCapture), c.rows);
        EXPECT_EQ(Selected(Page::kIdCapture), c.selected);
        // The expected query doubles as the flag for the group's visibility, so a case cannot
        // expect a hidden group that still sends a mode.
        const bool shown = *c.sent != 0;
        for (int id : {Page::kIdCapture, Page::kIdCaptureLabel, Page::kIdCaptureGroup})
            EXPECT_EQ(Hidden(id), !shown) << id;
        Save();
        // The whole query is compared, so the capture key must come last and must be absent when
        // the group is hidden. A mode that no row carries, such as QSXGA, is expected back as the
        // device gave it.
        EXPECT_EQ(LastSet(kPath),
                  std::string(kListedQuery) + (shown ? std::string("&ch1_cap_res=") + c.sent : ""));
    }
}

TEST_F(StreamPage, CapturedListRowsCarryTheirModes) {
    Values values = Listed();
    values.emplace_back("ch1_cap_res_list", "1920x1080 Max. 25fps|1920x1080 Max. 50fps|4K");
    values.emplace_back("ch1_cap_res", "1080P");
    ASSERT_NE(OpenStream(values, {"ZZ-1", "X1A", "1920x1080", "pal", "CAPTURE_CTRL"}), nullptr);
    EXPECT_EQ(Selected(Page::kIdCapture), "1920x1080 Max. 25fps");
    const struct {
        const char* row;
        const char* sent;
    } picks[] = {{"1920x1080 Max. 50fps", "1080P_5060"}, {"4K", ""}, {"1920x1080 Max. 25fps", "1080P"}};
    // The first row is picked again at the end, so the mode sent has to follow the selection each
    // time: 1080P_5060 for the 50 frame row, then 1080P once the 25 frame row is back. The page
    // stays open between the saves.
    for (const auto& p : picks) {
        Pick(Page::kIdCapture, p.row);
        Save();
        EXPECT_EQ(LastSet(kPath), std::string(kListedQuery) + "&ch1_cap_res=" + p.sent) << p.row;
    }
}

TEST_F(StreamPage, StreamOnesMaximumMakesBothBitRateLists) {
    // The rows fall by 100 from the maximum and stop before going under 100, so 4096 ends at 196
    // because 96 would be too low. A maximum of 0 means the default of 4000, but 50 and -300 give
    // no rows instead of falling back.
    const struct {
        const char* maximum;
        QStringList rows;
    } cases[] = {
        {"4096", Numbers(4096, 196, -100)},
        {"0", Numbers(4000, 100, -100)},
        {"100", {"100"}},
        {"50", {}},
        {"-300", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        Values values = Listed();
        SetValue(values, "ch1_strm1_maxbr", c.maximum);
        // 4096 is a row only in the first case and 100 only in the second and third. The other
        // cases therefore also check that a bit rate without a row is sent back unchanged.
        SetValue(values, "ch1_strm1_bitrate", "4096");
        SetValue(values, "ch1_strm3_bitrate", "100");
        ASSERT_NE(OpenStream(values), nullptr);
        EXPECT_EQ(Rows(Page::kIdBitrate1), c.rows);
        EXPECT_EQ(Rows(Page::kIdBitrate3), c.rows);
        Save();
        const std::string sent = LastSet(kPath);
        // The ampersands on both sides make the match cover the whole value, so a longer number
        // that starts with 4096 would not pass.
        EXPECT_NE(sent.find("&ch1_strm1_bitrate=4096&"), std::string::npos) << sent;
        EXPECT_NE(sent.find("&ch1_strm3_bitrate=100&"), std::string::npos) << sent;
    }
    // Guards the helper itself, as both sides of the first case would be hard to check by eye:
    // (4096 - 196) / 100 + 1 = 40.
    EXPECT_EQ(Numbers(4096, 196, -100).size(), 40);
}

TEST_F(StreamPage, RateControlEnablesTheBitRateAndTheFrameRateBoundsTheGop) {
    Values values = Listed();
    SetValue(values, "ch1_strm1_gov", "60");  // above 2 x 25: shown as the device has it
    Page* page = OpenStream(values);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGop1), "60");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGopRange1), "[1 ...50]");
    EXPECT_TRUE(Enabled(Page::kIdBitrate1)) << "CBR";
    EXPECT_FALSE(Enabled(Page::kIdBitrate3)) << "VBR";

    Pick(Page::kIdRateControl1, "VBR");
    EXPECT_FALSE(Enabled(Page::kIdBitrate1));
    Pick(Page::kIdRateControl3, "CBR");
    EXPECT_TRUE(Enabled(Page::kIdBitrate3));

    // The bound drops to 2 x 5 = 10, which cuts the text from 60 to 10. Loading showed 60 above
    // its bound of 50, so the cut comes from picking a rate, not from loading one.
    Pick(Page::kIdFrameRate1, "5");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGopRange1), "[1 ...10]");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGop1), "10");
    Pick(Page::kIdFrameRate1, "30");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGopRange1), "[1 ...60]");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGop1), "10") << "a wider range keeps the text";
    Pick(Page::kIdFrameRate3, "5");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGopRange3), "[1 ...10]");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGop3), "10");
    Save();
    // Stream 1's bit rate of 3000 is still sent although VBR has disabled its box, and both GOPs
    // go out with their cut value of 10.
    EXPECT_EQ(
        LastSet(kPath),
        "app=set&ch=1&ch1_strm1_codec=H264HP&ch1_strm1_res=1080P&ch1_strm1_bitrate=3000"
        "&ch1_strm1_ratecontrol=vbr&ch1_strm1_fps=30&ch1_strm1_gov=10&ch1_strm2_res=VGA&ch1_strm2_fps=15"
        "&ch1_strm2_quality=80&ch1_strm3_enable=1&ch1_strm3_codec=H264MP&ch1_strm3_res=stream1"
        "&ch1_strm3_bitrate=1000&ch1_strm3_ratecontrol=cbr&ch1_strm3_fps=5&ch1_strm3_gov=10");
}

TEST_F(StreamPage, StreamThreeOffIsCoveredAndLeftOutOfTheQuery) {
    const int stream3[] = {Page::kIdCodec3,   Page::kIdResolution3, Page::kIdRateControl3,
                           Page::kIdBitrate3, Page::kIdFrameRate3,  Page::kIdGop3};
    // Stream 3 is on when the number is above 0, so "2" counts as on and "-1" as off.
    for (const char* enable : {"0", "1", "-1", "2"}) {
        SCOPED_TRACE(enable);
        Values values = Listed();
        SetValue(values, "ch1_strm3_enable", enable);
        // With the "vbr" of Listed() the bit rate box would be disabled even while stream 3 is on,
        // and the loop over the six controls below could not expect the same state for all of
        // them.
        SetValue(values, "ch1_strm3_ratecontrol", "cbr");
        Page* page = OpenStream(values);
        ASSERT_NE(page, nullptr);
        const bool on = std::atoi(enable) > 0;
        EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdEnable3), on ? 1 : 0);
        EXPECT_EQ(Enabled(Page::kIdEnable3), on);
        EXPECT_EQ(page->Cover()->isVisible(), !on);
        for (int id : stream3) {
            EXPECT_EQ(Hidden(id), !on) << id;
            EXPECT_EQ(Enabled(id), on) << id;
        }
        Save();
        const std::string sent = LastSet(kPath);
        if (on) {
            // The device's "on" goes back as it wrote it.
            EXPECT_NE(sent.find("&ch1_strm3_enable=" + std::string(enable) + "&ch1_strm3_codec=H264MP&"),
                      std::string::npos)
                << sent;
            continue;
        }
        // The expected query is cut at the first stream 3 key, so not even ch1_strm3_enable is
        // sent while the stream is off.
        EXPECT_EQ(sent, std::string(kListedQuery).substr(0, std::string(kListedQuery).find("&ch1_strm3")));
        const QRect group = Control(Page::kIdGroup3)->geometry();
        // The cover reaches past the group box on each side: 5 to the left and 3 above, and, as
        // width and height grow by 10, 5 to the right and 7 below.
        EXPECT_EQ(page->Cover()->geometry(),
                  QRect(group.left() - 5, group.top() - 3, group.width() + 10, group.height() + 10));
        EXPECT_FALSE(page->Cover()->isEnabled());
    }
}

TEST_F(StreamPage, QualityTakesDigitsOnlyAndIsSentAsItsText) {
    Values values = Listed();
    SetValue(values, "ch1_strm2_quality", "12abc");
    Page* page = OpenStream(values);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdQuality2), "12abc") << "the device's text is shown as it is";
    Save();
    // The filter works on what the user enters. Text that came from the device passes through a
    // save untouched, letters included.
    EXPECT_NE(LastSet(kPath).find("&ch1_strm2_quality=12abc&"), std::string::npos);

    Type(Page::kIdQuality2, "7a-5 ");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdQuality2), "75");
    auto* quality = Control<QLineEdit>(Page::kIdQuality2);
    QGuiApplication::clipboard()->setText("x9&");
    // Puts the cursor behind the 75 without selecting it, so that the paste appends. Of "x9&" only
    // the 9 gets in, which makes 759.
    quality->end(false);
    quality->paste();
    EXPECT_EQ(page->GetDlgItemText(Page::kIdQuality2), "759");
    Save();
    EXPECT_NE(LastSet(kPath).find("&ch1_strm2_quality=759&"), std::string::npos) << "sent as typed";
}

TEST_F(StreamPage, ValuesNoRowCarriesAreShownAsNoneAndSentBackUnchanged) {
    Values values = Listed();
    // Each value just misses its list: 3050 lies between two steps of 100, 99999 is above the
    // maximum of 6000, "CBR" differs from "cbr" only in case, and MJPEG is a known codec but not
    // in stream 3's list.
    const Values unmatched = {
        {"ch1_strm1_codec", "H265"},      {"ch1_strm1_res", "4K"},           {"ch1_strm1_bitrate", "3050"},
        {"ch1_strm1_ratecontrol", "CBR"}, {"ch1_strm1_fps", "24"},           {"ch1_strm2_res", "XGA"},
        {"ch1_strm2_fps", "12"},          {"ch1_strm3_codec", "MJPEG"},      {"ch1_strm3_res", "stream4"},
        {"ch1_strm3_bitrate", "99999"},   {"ch1_strm3_ratecontrol", "avbr"}, {"ch1_strm3_fps", "7"},
    };
    for (const auto& [key, value] : unmatched)
        SetValue(values, key, value);
    Page* page = OpenStream(values);
    ASSERT_NE(page, nullptr);
    for (int id : {Page::kIdCodec1, Page::kIdResolution1, Page::kIdBitrate1, Page::kIdRateControl1,
                   Page::kIdFrameRate1, Page::kIdResolution2, Page::kIdFrameRate2, Page::kIdCodec3,
                   Page::kIdResolution3, Page::kIdBitrate3, Page::kIdRateControl3, Page::kIdFrameRate3})
        EXPECT_EQ(Control<QComboBox>(id)->currentIndex(), -1) << id;
    // 2 x 24 = 48, although no row is selected, so the bound is taken from the loaded value and
    // not from the box. The GOP itself stays at 50, as the query below shows.
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGopRange1), "[1 ...48]")
        << "the device's own rate bounds the GOP";
    Save();
    EXPECT_EQ(
        LastSet(kPath),
        "app=set&ch=1&ch1_strm1_codec=H265&ch1_strm1_res=4K&ch1_strm1_bitrate=3050&ch1_strm1_ratecontrol=CBR"
        "&ch1_strm1_fps=24&ch1_strm1_gov=50&ch1_strm2_res=XGA&ch1_strm2_fps=12&ch1_strm2_quality=80"
        "&ch1_strm3_enable=1&ch1_strm3_codec=MJPEG&ch1_strm3_res=stream4&ch1_strm3_bitrate=99999"
        "&ch1_strm3_ratecontrol=avbr&ch1_strm3_fps=7&ch1_strm3_gov=20");
    // Picking a row replaces the kept value of that one box only. The resolution becomes 720P,
    // while the codec goes back as H265.
    Pick(Page::kIdResolution1, "1280x720");
    Save();
    EXPECT_NE(LastSet(kPath).find("&ch1_strm1_res=720P&"), std::string::npos);
    EXPECT_NE(LastSet(kPath).find("&ch1_strm1_codec=H265&"), std::string::npos);
}

TEST_F(StreamPage, AFailedLoadIsReportedAndSelectsNothingAnew) {
    // The reply holds full lists, but its result code of 404 means that none of them may reach the
    // page.
    Page* page = OpenStream(Listed(), {}, 404);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    for (int id : {Page::kIdCodec1, Page::kIdResolution1, Page::kIdFrameRate1, Page::kIdBitrate1})
        EXPECT_EQ(Control<QComboBox>(id)->currentIndex(), -1) << id;
    // These are the rows built from the model's 1920x1080 input. With the reply applied there
    // would be just three.
    EXPECT_EQ(Rows(Page::kIdResolution1),
              (QStringList{"1920x1080", "1600x1200", "1280x1024", "1280x720", "800x600", "704x576", "704x480",
                           "640x480", "352x288", "352x240", "320x240"}));
    Cancel();  // not loaded: the reload asks again
    EXPECT_EQ(Loads(), 2u);
}

}  // namespace stream_test
