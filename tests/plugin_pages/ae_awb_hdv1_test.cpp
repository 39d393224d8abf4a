// The HDV1 models' exposure and white-balance page, made directly: lists by
// value (white balance 0, 6, 7, 8), the three boxes, the keys in their query
// order, and the rule of "Automatic" and "Enable Flicker free".

#include "plugin/pages/setup_video_ae_awb.h"
#include "tests/plugin_pages/image_page_fixture.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace ae_awb_hdv1_test {

using Page = setup::CSetupVideoAEAWBHDV1;
using setuptest::DeviceSpec;
using setuptest::Values;

// Opens the page on a simulated device whose answer for kPath each test chooses, then checks three
// things: what the controls show, which of them are enabled, and the query a save sends. One test
// refuses the load, one runs a table of answers through load and save, and one follows the
// enabling rule through loads and then through clicks. The id arrays and kKeys are read by index
// next to the case tables, so their order is part of the expectations.
constexpr const char* kPath = "/video/ae_awb.php";
constexpr int kPageId = 6;
// ZipValues pairs these with each case's values by position, so moving a key here changes which
// setting every value in the table belongs to.
const std::vector<std::string> kKeys = {"exposure_mode", "exposure_value", "auto_iris", "flicker_free",
                                        "flicker_mode",  "wb_mode",        "blc_enable"};
// Same order as the four texts in `shown` of the load cases; the loop there walks both with one
// index.
constexpr int kLists[] = {Page::kIdExposureMode, Page::kIdExposureValue, Page::kIdFlickerMode,
                          Page::kIdWhiteBalance};
// Same order as the three numbers in `boxes`: iris, flicker free, backlight.
constexpr int kBoxes[] = {Page::kIdAutoIris, Page::kIdFlickerFree, Page::kIdBacklight};

class AeAwbHdv1Page : public setuptest::ImagePageTest {
protected:
    Page* OpenHdv1(const Values& values) { return OpenImagePage<Page>(SpecOf(kPath, values), kPageId); }
};

TEST_F(AeAwbHdv1Page, ListsCarryTheDevicesValuesAndShowTheirFirstEntryUntilALoad) {
    DeviceSpec spec = SpecOf(kPath, {});
    // Has to be set before the page opens, because opening is what triggers the load.
    spec.pages.back().getRes = 404;
    ASSERT_NE(OpenImagePage<Page>(spec, kPageId), nullptr);
    // Entry 4 carries the default mark, yet index 0 is what the list shows without a load: the
    // mark is text and selects nothing.
    EXPECT_EQ(Rows(Page::kIdExposureValue),
              (QStringList{"1", "2", "3", "4 [default]", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(Rows(Page::kIdWhiteBalance),
              (QStringList{"Automatic", "Fixed Incandescent", "Fixed Fluorescent", "Fixed Outdoor"}));
    for (int id : kLists)
        EXPECT_EQ(Control<QComboBox>(id)->currentIndex(), 0) << id;
    EXPECT_EQ(Control<QCheckBox>(Page::kIdBacklight)->text(), "Enable Backlight compensation");
    EXPECT_EQ(Control<QCheckBox>(Page::kIdFlickerFree)->text(), "Enable Flicker free");
    EXPECT_EQ(SaveAt(kPath), "");
}

TEST_F(AeAwbHdv1Page, LoadsAndSavesByValueInTheKeysOrder) {
    const struct {
        std::vector<std::string> values;  // in query order
        QStringList shown;                // mode, value, flicker mode, white balance
        std::vector<int> boxes;           // iris, flicker free, backlight
        std::string saved;
    } cases[] = {
        {{"0", "4", "1", "1", "1", "6", "1"},
         {"Automatic", "4 [default]", "60Hz", "Fixed Incandescent"},
         {1, 1, 1},
         "app=set&exposure_mode=0&exposure_value=4&auto_iris=1&flicker_free=1&flicker_mode=1&wb_mode=6&"
         "blc_enable=1"},
        {{"1", "10", "0", "0", "0", "8", "0"},
         {"Hold Current", "10", "50Hz", "Fixed Outdoor"},
         {0, 0, 0},
         "app=set&exposure_mode=1&exposure_value=10&auto_iris=0&flicker_free=0&flicker_mode=0&wb_mode=8&"
         "blc_enable=0"},
        // Values no entry carries: exposure_value 11, wb_mode 3 (not 0 to 3 by position), wb_mode 1.
        {{"3", "11", "0", "1", "2", "3", "1"},
         {"", "", "", ""},
         {0, 1, 1},
         "app=set&exposure_mode=3&exposure_value=11&auto_iris=0&flicker_free=1&flicker_mode=2&wb_mode=3&"
         "blc_enable=1"},
        {{"0", "0", "0", "0", "0", "1", "0"},
         {"Automatic", "", "50Hz", ""},
         {0, 0, 0},
         "app=set&exposure_mode=0&exposure_value=0&auto_iris=0&flicker_free=0&flicker_mode=0&wb_mode=1&"
         "blc_enable=0"},
        // Nothing reported: the lists show their first entries, and nothing is sent for them.
        {{}, {"Automatic", "", "50Hz", "Automatic"}, {0, 0, 0}, "app=set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_NE(OpenHdv1(setuptest::ZipValues(kKeys, c.values)), nullptr);
        // A missing key is shown as 0 would be. Mode 0 is "Automatic", but the exposure values
        // start at 1, so that list shows no entry in the last case.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Selected(kLists[i]), c.shown[i]) << kLists[i];
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(page_->IsDlgButtonChecked(kBoxes[i]), c.boxes[i]) << kBoxes[i];
        EXPECT_EQ(SaveAt(kPath), c.saved);
    }
    // Continues on the page of the last case, where no key was reported. The white balance is
    // picked first but saved last, since the query follows the keys' order; "Fixed Fluorescent" is
    // the third entry and goes as 7, not as its index 2.
    Pick(Page::kIdWhiteBalance, "Fixed Fluorescent");
    Pick(Page::kIdExposureValue, "4 [default]");
    // The picked keys alone: the device reported none.
    EXPECT_EQ(SaveAt(kPath), "app=set&exposure_value=4&wb_mode=7");
}

TEST_F(AeAwbHdv1Page, AutomaticEnablesTheBoxesAndTheFlickerModeFollowsFlickerFree) {
    // `flicker` needs both conditions: "1"/"1" has the box checked, but without "Automatic" the
    // flicker mode stays grey.
    const struct {
        const char* mode;
        const char* flickerFree;
        bool automatic;
        bool flicker;
    } cases[] = {
        {"0", "1", true, true},   {"0", "0", true, false},  {"1", "1", false, false},
        {"1", "0", false, false}, {"9", "1", false, false},  // no entry: not "Automatic"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + "/" + c.flickerFree);
        ASSERT_NE(OpenHdv1({{"exposure_mode", c.mode}, {"flicker_free", c.flickerFree}}), nullptr);
        for (int id : {Page::kIdExposureValue, Page::kIdAutoIris, Page::kIdFlickerFree, Page::kIdBacklight})
            EXPECT_EQ(Enabled(id), c.automatic) << id;
        EXPECT_EQ(Enabled(Page::kIdFlickerMode), c.flicker);
        EXPECT_TRUE(Enabled(Page::kIdWhiteBalance));
    }

    // From here the rule is driven by the user's actions on one page instead of by fresh loads.
    ASSERT_NE(OpenHdv1({{"exposure_mode", "0"}, {"flicker_free", "0"}}), nullptr);
    EXPECT_FALSE(Enabled(Page::kIdFlickerMode));
    ClickControl(Page::kIdFlickerFree);
    EXPECT_TRUE(Enabled(Page::kIdFlickerMode));
    Pick(Page::kIdExposureMode, "Hold Current");
    for (int id : {Page::kIdExposureValue, Page::kIdAutoIris, Page::kIdFlickerFree, Page::kIdBacklight,
                   Page::kIdFlickerMode})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(Page::kIdWhiteBalance));
    // "Hold Current" greyed the flicker free box without clearing its check, so returning to
    // "Automatic" enables the flicker mode again with no further click.
    Pick(Page::kIdExposureMode, "Automatic");
    EXPECT_TRUE(Enabled(Page::kIdFlickerMode));
    ClickControl(Page::kIdFlickerFree);
    EXPECT_FALSE(Enabled(Page::kIdFlickerMode));
    // Back where they were loaded: the two keys the device reported, the others not at all.
    EXPECT_EQ(SaveAt(kPath), "app=set&exposure_mode=0&flicker_free=0");
}

}  // namespace ae_awb_hdv1_test
