// The VA models' auto-exposure page, made directly: the dome preset's
// exposure panel placed inside the page's group, and the thirteen ae_ keys of
// "/video/ae.php" loaded and saved as positions (the times as numbers).

#include "plugin/pages/setup_dome_preset_ae.h"
#include "plugin/pages/setup_video_va.h"
#include "tests/plugin_pages/image_page_fixture.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace auto_exposure_va_test {

using Page = setup::CSetupVideoAutoExposureVA;
using Ae = setup::CSetupDomePresetAE;
using setuptest::DeviceSpec;
using setuptest::Values;

constexpr const char* kPath = "/video/ae.php";
constexpr int kPageId = 13;
const std::vector<std::string> kKeys = {"ae_mode",       "ae_iris",      "ae_gain",         "ae_shutter",
                                        "ae_bright",     "ae_blc",       "ae_slow_shutter", "ae_night_shot",
                                        "ae_start_hour", "ae_start_min", "ae_end_hour",     "ae_end_min",
                                        "ae_wdr"};

class AutoExposureVaPage : public setuptest::ImagePageTest {
protected:
    Page* OpenExposure(const Values& values) {
        Page* page = OpenImagePage<Page>(SpecOf(kPath, values), kPageId);
        panel_ = page ? page->Exposure() : nullptr;
        return page;
    }
};

TEST_F(AutoExposureVaPage, ThePanelSitsInsideTheGroupWithoutItsOwnFrameAndCaption) {
    Page* page = OpenExposure({});
    ASSERT_NE(page, nullptr);
    Ae* panel = page->Exposure();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), page);
    const QRect group = page->GetDlgItem(Page::kIdGroup)->geometry();
    EXPECT_EQ(panel->geometry(),
              QRect(group.left() + 13, group.top() + 13, group.width() - 15, group.height() - 15));
    EXPECT_TRUE(panel->isVisibleTo(page));
    EXPECT_TRUE(Hidden(Ae::kIdFrame));
    EXPECT_TRUE(Hidden(Ae::kIdCaption));
    EXPECT_EQ(panel->GetDlgItemText(Ae::kIdPresetLabel), "");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdGroup), "Auto Exposure Setting");
}

TEST_F(AutoExposureVaPage, LoadsAndSavesPositionsAndTimes) {
    const struct {
        std::vector<std::string> values;  // in query order
        QStringList shown;  // mode, iris, gain, shutter, bright, BLC, slow shutter, night shot, WDR
        std::string saved;
    } cases[] = {
        // Manual: gain 3 is "4 DB" and goes back as 3.
        {{"1", "3", "3", "2", "0", "1", "0", "4", "13", "5", "6", "30", "1"},
         {"Manual", "F2.8", "4 DB", "1/30", "--------", "On", "--------", "Time", "On"},
         "app=set&ae_mode=1&ae_iris=3&ae_gain=3&ae_shutter=2&ae_bright=0&ae_blc=1&ae_slow_shutter=0&"
         "ae_night_shot=4&ae_start_hour=13&ae_start_min=5&ae_end_hour=6&ae_end_min=30&ae_wdr=1"},
        // Positions the lists lack show nothing and go back; 255 and above show the first row and go back
        // too.
        {{"1", "20", "255", "19", "3", "2", "1", "5", "0", "0", "23", "59", "7"},
         {"Manual", "", "-3 DB", "", "", "", "", "", ""},
         "app=set&ae_mode=1&ae_iris=20&ae_gain=255&ae_shutter=19&ae_bright=3&ae_blc=2&ae_slow_shutter=1&"
         "ae_night_shot=5&ae_start_hour=0&ae_start_min=0&ae_end_hour=23&ae_end_min=59&ae_wdr=7"},
        {{"6", "1", "1", "1", "1", "0", "0", "0", "1", "2", "3", "4", "0"},
         {"", "", "", "", "", "Off", "", "Auto", "Off"},
         "app=set&ae_mode=6&ae_iris=1&ae_gain=1&ae_shutter=1&ae_bright=1&ae_blc=0&ae_slow_shutter=0&"
         "ae_night_shot=0&ae_start_hour=1&ae_start_min=2&ae_end_hour=3&ae_end_min=4&ae_wdr=0"},
        // Missing keys and texts that are no number read as 0; the texts go back as they came, the
        // missing keys not at all.
        {{"", "x"},
         {"Auto", "Auto", "Auto", "Auto", "Auto", "Off", "Off", "Auto", "Off"},
         "app=set&ae_mode=&ae_iris=x"},
    };
    const int lists[] = {Ae::kIdMode, Ae::kIdIris,        Ae::kIdGain,      Ae::kIdShutter, Ae::kIdBright,
                         Ae::kIdBlc,  Ae::kIdSlowShutter, Ae::kIdNightShot, Ae::kIdWdr};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_NE(OpenExposure(setuptest::ZipValues(kKeys, c.values)), nullptr);
        EXPECT_EQ(Device().Bodies(kPath, "app=get"), std::vector<std::string>{"app=get"});
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(Selected(lists[i]), c.shown[i]) << lists[i];
        EXPECT_TRUE(Hidden(Ae::kIdStartHalf));  // 24-hour
        EXPECT_EQ(SaveAt(kPath), c.saved);
        EXPECT_TRUE(prompts.empty());
    }
    // The iris still reads as the load left it ("Auto"), so its device text goes back.
    Pick(Ae::kIdMode, "Bright");
    Pick(Ae::kIdBright, "17");
    EXPECT_EQ(SaveAt(kPath), "app=set&ae_mode=4&ae_iris=x&ae_bright=17");
}

TEST_F(AutoExposureVaPage, TimeFormatTwoShowsTwelveHourTimesAndSavesTheDevicesHours) {
    Values values =
        setuptest::ZipValues(kKeys, {"0", "0", "0", "0", "0", "0", "0", "4", "22", "15", "9", "45", "0"});
    values.emplace_back("time_format", "2");
    ASSERT_NE(OpenExposure(values), nullptr);
    EXPECT_EQ(Control<QLineEdit>(Ae::kIdStartHour)->text(), "10");
    EXPECT_EQ(Control<QLabel>(Ae::kIdStartHalf)->text(), "PM");
    EXPECT_EQ(Control<QLineEdit>(Ae::kIdEndHour)->text(), "9");
    EXPECT_EQ(Control<QLabel>(Ae::kIdEndHalf)->text(), "AM");
    EXPECT_FALSE(Hidden(Ae::kIdStartHalf));
    // "Time" after a load: the rule greyed the times, the load does not run the night-shot rule.
    EXPECT_FALSE(Enabled(Ae::kIdStartHour));
    EXPECT_EQ(SaveAt(kPath),
              "app=set&ae_mode=0&ae_iris=0&ae_gain=0&ae_shutter=0&ae_bright=0&ae_blc=0&ae_slow_shutter=0&"
              "ae_night_shot=4&ae_start_hour=22&ae_start_min=15&ae_end_hour=9&ae_end_min=45&ae_wdr=0");
}

TEST_F(AutoExposureVaPage, AFailedLoadLeavesThePanelAndSendsNothing) {
    DeviceSpec spec = SpecOf(kPath, setuptest::ZipValues(kKeys, {"1", "3"}));
    spec.pages.back().getRes = 500;
    Page* page = OpenImagePage<Page>(spec, kPageId);
    ASSERT_NE(page, nullptr);
    panel_ = page->Exposure();
    EXPECT_EQ(Selected(Ae::kIdMode), "Auto");
    EXPECT_EQ(Rows(Ae::kIdIris), QStringList{});
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(SaveAt(kPath), "");
}

}  // namespace auto_exposure_va_test
