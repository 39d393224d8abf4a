// The MJPEG stream page, made directly (no tree item leads to it): its lists,
// the capability filter of streams above 1, the load and the save query.

#include "plugin/framework/main_dialog.h"
#include "plugin/pages/setup_video_mjpeg.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace video_mjpeg_test {

using Page = setup::CSetupVideoMJPEG;
using setuptest::DeviceSpec;
using setuptest::Values;

// The tests build the page by hand in the order it depends on: open the dialog on a simulated
// device, construct the page, choose a stream if needed, then Create(), ShowSetup() and
// SaveSetup(). Create() fills the lists but selects nothing; ShowSetup() reads the device and
// selects the matching rows. SaveSetup() sends all eight keys of the stream, edited or not, so its
// query is compared as a whole string or searched for one pair. Values without a row have to
// survive that trip unchanged.
constexpr const char* kPath = "/video/video.php";

// Row order matters: the capability test's flags stand in this same order, one per resolution.
const QStringList kAllResolutions = {"1600x1200", "1280x1024", "1152x865", "1280x720",
                                     "720x576",   "720x480",   "640x480",  "320x240"};
const QStringList kAllRates = {"30", "24", "20", "15", "10", "5", "4", "3", "2", "1"};

// The keys of one stream with prefix p ("ch1_strm1").
Values Stream(const std::string& p) {
    // The pairs stand in the order in which the page saves them, and each value has a row in the
    // full lists. Tests overwrite single keys to leave that state.
    return {{p + "_en", "1"},         {p + "_res", "1280x720"}, {p + "_bitrate", "2500"},
            {p + "_fps", "15"},       {p + "_t_enable", "1"},   {p + "_t_content", "Gate 4"},
            {p + "_t_location", "1"}, {p + "_t_timer", "0"}};
}

class MjpegPage : public setuptest::PardeenPageTest {
protected:
    // The page on the window of a device holding values, made, placed and loaded.
    Page* OpenMjpeg(const Values& values, int channel = 0, int stream = 0) {
        // Returns null if the dialog does not open. Each call opens a new window, so a loop may
        // use it once per case.
        DeviceSpec spec;
        spec.Page(kPath, values);
        if (!Open(spec)) return nullptr;
        page_ = new Page(90, &Dialog());
        // Channel 0 leaves the page on its own default, which the queries show to be channel 1,
        // stream 1. The choice is made before Create() and the load, as it decides which keys are
        // read and which rows are offered.
        if (channel) page_->SetChannelStream(channel, stream);
        page_->Create();
        // The dialog already shows a page of its own at start; it is hidden so that this one can
        // take over the same rectangle.
        Dialog().CurrentPage()->HideSetup();
        page_->ShowSetup(Dialog().PageRect());
        return page_;
    }
    QComboBox* List(int id) const { return page_->Item<QComboBox>(id); }
    QStringList PageRows(int id) const { return RowsOf(List(id)); }
    QString PageSelected(int id) const { return SelectedOf(List(id)); }
    void PagePick(int id, const QString& text) { PickIn(List(id), text); }

    // The list helpers use this pointer unchecked, so a test that does not go through OpenMjpeg()
    // has to set it before calling them.
    Page* page_ = nullptr;
};

TEST_F(MjpegPage, StreamOneOffersEveryRowLoadsAndSavesByteForByte) {
    DeviceSpec spec;
    spec.Page(kPath, Stream("ch1_strm1"));
    ASSERT_TRUE(Open(spec));
    // Built step by step instead of with OpenMjpeg(), because the lists have to be examined
    // between Create() and ShowSetup(), while nothing is selected.
    auto* fresh = new Page(90, &Dialog());
    fresh->Create();
    page_ = fresh;
    EXPECT_EQ(PageRows(Page::kIdResolution), kAllResolutions);
    EXPECT_EQ(PageRows(Page::kIdFrameRate), kAllRates);
    EXPECT_EQ(PageRows(Page::kIdLocation), (QStringList{"TOP", "BOTTOM"}));
    EXPECT_EQ(PageRows(Page::kIdDisplay), (QStringList{"OFF", "ON"}));
    QComboBox* bitrates = List(Page::kIdBitrate);
    // One row for each whole number from 8000 down to 100: 8000 - 100 + 1 = 7901. Row n holds 8000
    // - n, so row 5500 is "2500".
    ASSERT_EQ(bitrates->count(), 7901);
    EXPECT_EQ(bitrates->itemText(0), "8000");
    EXPECT_EQ(bitrates->itemText(5500), "2500");
    EXPECT_EQ(bitrates->itemText(7900), "100");
    for (int id :
         {Page::kIdResolution, Page::kIdBitrate, Page::kIdFrameRate, Page::kIdLocation, Page::kIdDisplay})
        EXPECT_EQ(List(id)->currentIndex(), -1) << "nothing is selected before a load: " << id;

    fresh->ShowSetup(Dialog().PageRect());
    EXPECT_EQ(fresh->CgiPath(), kPath);
    // (The stream page shown at start reads the same CGI with its own query.)
    EXPECT_EQ(Device().Bodies(kPath, "app=get&strm"), std::vector<std::string>{"app=get&strm=1"});
    EXPECT_EQ(fresh->IsDlgButtonChecked(Page::kIdEnable), 1);
    EXPECT_EQ(PageSelected(Page::kIdResolution), "1280x720");
    EXPECT_EQ(PageSelected(Page::kIdBitrate), "2500");
    EXPECT_EQ(PageSelected(Page::kIdFrameRate), "15");
    EXPECT_EQ(fresh->IsDlgButtonChecked(Page::kIdTextEnable), 1);
    EXPECT_EQ(fresh->GetDlgItemText(Page::kIdContent), "Gate 4");
    // The device sends row numbers for these two lists: location 1 is the second row, BOTTOM, and
    // timer 0 the first, OFF.
    EXPECT_EQ(PageSelected(Page::kIdLocation), "BOTTOM");
    EXPECT_EQ(PageSelected(Page::kIdDisplay), "OFF");

    // With no edit made, the loaded values return exactly. The overlay text is sent with its blank
    // as it is, not percent-encoded.
    fresh->SaveSetup();
    EXPECT_EQ(
        LastSet(kPath),
        "app=set&ch=1&strm=1&ch1_strm1_en=1&ch1_strm1_res=1280x720&ch1_strm1_bitrate=2500&ch1_strm1_fps=15"
        "&ch1_strm1_t_enable=1&ch1_strm1_t_content=Gate 4&ch1_strm1_t_location=1&ch1_strm1_t_timer=0");

    // Changes every value but the overlay text, so each control is shown to feed its own key. The
    // two clicks turn boxes that were loaded as 1 into 0.
    PagePick(Page::kIdResolution, "320x240");
    PagePick(Page::kIdBitrate, "8000");
    PagePick(Page::kIdFrameRate, "1");
    PagePick(Page::kIdLocation, "TOP");
    PagePick(Page::kIdDisplay, "ON");
    fresh->Item<QAbstractButton>(Page::kIdEnable)->click();
    fresh->Item<QAbstractButton>(Page::kIdTextEnable)->click();
    fresh->SaveSetup();
    EXPECT_EQ(
        LastSet(kPath),
        "app=set&ch=1&strm=1&ch1_strm1_en=0&ch1_strm1_res=320x240&ch1_strm1_bitrate=8000&ch1_strm1_fps=1"
        "&ch1_strm1_t_enable=0&ch1_strm1_t_content=Gate 4&ch1_strm1_t_location=0&ch1_strm1_t_timer=1");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(MjpegPage, StreamsAboveOneOfferWhatTheirCapabilitiesAdmit) {
    // Flag i admits row i of kAllResolutions, so the order must not be changed on one side alone.
    const char* flags[] = {"_1080p", "_uxga", "_xgaplus", "_720p", "_576p", "_480p", "_vga", "_qvga"};
    // In "10010011" flags 0, 3, 6 and 7 are on, which leaves 1600x1200, 1280x720, 640x480 and
    // 320x240. A maximum of 12 keeps the rates from 10 down. With no flag on and a maximum of 0
    // both lists are empty, and the last case shows that stream 1 ignores flags and maximum alike.
    const struct {
        int stream;
        const char* onFlags;  // one character per flag, in table order
        const char* maxfps;
        QStringList resolutions;
        QStringList rates;
    } cases[] = {
        {2,
         "10010011",
         "12",
         {"1600x1200", "1280x720", "640x480", "320x240"},
         {"10", "5", "4", "3", "2", "1"}},
        {3, "01101100", "30", {"1280x1024", "1152x865", "720x576", "720x480"}, kAllRates},
        {2, "00000000", "0", {}, {}},
        {1, "00000000", "5", kAllResolutions, kAllRates},  // stream 1 always offers all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stream) + " " + c.onFlags);
        const std::string p = "ch1_strm" + std::to_string(c.stream);
        Values values = Stream(p);
        for (int i = 0; i < 8; ++i)
            values.emplace_back(p + flags[i], std::string(1, c.onFlags[i]));
        values.emplace_back(p + "_maxfps", c.maxfps);
        ASSERT_NE(OpenMjpeg(values, 1, c.stream), nullptr);
        EXPECT_EQ(Device().Bodies(kPath, "app=get").back(), "app=get&strm=" + std::to_string(c.stream));
        EXPECT_EQ(PageRows(Page::kIdResolution), c.resolutions);
        EXPECT_EQ(PageRows(Page::kIdFrameRate), c.rates);
        // In the first case 15 exceeds the maximum of 12, and in the second the flag for 1280x720
        // is off, so neither has a row to select; both are still sent.
        page_->SaveSetup();
        EXPECT_EQ(LastSet(kPath), "app=set&ch=1&strm=" + std::to_string(c.stream) + "&" + p + "_en=1&" + p +
                                      "_res=1280x720&" + p + "_bitrate=2500&" + p + "_fps=15&" + p +
                                      "_t_enable=1&" + p + "_t_content=Gate 4&" + p + "_t_location=1&" + p +
                                      "_t_timer=0")
            << "values the lists lack go back as the device gave them";
    }
}

TEST_F(MjpegPage, ValuesNoRowCarriesAreShownAsNoneAndSentBackUnchanged) {
    Values values = Stream("ch1_strm1");
    // Each value falls just outside its list: 50 is below the lowest bitrate of 100, 7 lies
    // between two offered rates, and 2 and -1 are no row of a two-row list.
    setuptest::SetValue(values, "ch1_strm1_res", "1920x1080");
    setuptest::SetValue(values, "ch1_strm1_bitrate", "50");
    setuptest::SetValue(values, "ch1_strm1_fps", "7");
    setuptest::SetValue(values, "ch1_strm1_t_location", "2");
    setuptest::SetValue(values, "ch1_strm1_t_timer", "-1");
    ASSERT_NE(OpenMjpeg(values), nullptr);
    for (int id :
         {Page::kIdResolution, Page::kIdBitrate, Page::kIdFrameRate, Page::kIdLocation, Page::kIdDisplay})
        EXPECT_EQ(List(id)->currentIndex(), -1) << id;
    page_->SaveSetup();
    EXPECT_EQ(
        LastSet(kPath),
        "app=set&ch=1&strm=1&ch1_strm1_en=1&ch1_strm1_res=1920x1080&ch1_strm1_bitrate=50&ch1_strm1_fps=7"
        "&ch1_strm1_t_enable=1&ch1_strm1_t_content=Gate 4&ch1_strm1_t_location=2&ch1_strm1_t_timer=-1");
    // Picking a row replaces the kept value. The search includes the `&` on both sides so that it
    // matches the whole pair and not the start of a longer number.
    PagePick(Page::kIdFrameRate, "30");
    page_->SaveSetup();
    EXPECT_NE(LastSet(kPath).find("&ch1_strm1_fps=30&"), std::string::npos);
}

TEST_F(MjpegPage, TheOverlayTextRefusesTheQuerysCharactersButShowsTheDevicesAsTheyAre) {
    Values values = Stream("ch1_strm1");
    setuptest::SetValue(values, "ch1_strm1_t_content", "A|B");
    ASSERT_NE(OpenMjpeg(values), nullptr);
    auto* content = page_->Item<QLineEdit>(Page::kIdContent);
    // The filter works on typing only. Text loaded from the device keeps its bar, and the save
    // returns it unaltered.
    EXPECT_EQ(content->text(), "A|B");
    page_->SaveSetup();
    EXPECT_NE(LastSet(kPath).find("&ch1_strm1_t_content=A|B&"), std::string::npos);

    // The old text is removed by keyboard too, as a user would do it, so the field holds nothing
    // but what is typed next.
    content->setFocus();
    content->selectAll();
    QTest::keyClick(content, Qt::Key_Backspace);
    // Sent key by key, so each refused character is dropped alone and its neighbours stay: `<`,
    // `>`, `&`, `|`, `=`, `%` and `+` vanish and "North1" remains.
    for (QChar c : QStringLiteral("N<o>r&t|h=1%+"))
        QTest::keyClick(content, c.toLatin1());
    EXPECT_EQ(content->text(), "North1");
    page_->SaveSetup();
    EXPECT_NE(LastSet(kPath).find("&ch1_strm1_t_content=North1&"), std::string::npos);
}

TEST_F(MjpegPage, AFailedLoadIsReportedAndSelectsNothing) {
    DeviceSpec spec;
    // The page still has its values, but reads of it are answered with 404, so nothing from
    // Stream() may reach the controls.
    spec.Page(kPath, Stream("ch1_strm1")).getRes = 404;
    ASSERT_TRUE(Open(spec));
    page_ = new Page(90, &Dialog());
    page_->Create();
    // The page shown at start reads the same CGI, so opening the window may already have raised a
    // message; only those from this page's load are to be counted.
    prompts.clear();
    page_->ShowSetup(Dialog().PageRect());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    EXPECT_EQ(List(Page::kIdResolution)->currentIndex(), -1);
    // The device's value is "1", so an unticked box shows that the failed load left the control as
    // it was created.
    EXPECT_EQ(page_->IsDlgButtonChecked(Page::kIdEnable), 0);
}

}  // namespace video_mjpeg_test
