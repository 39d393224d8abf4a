// The exposure and white-balance page, made directly: its lists, the load
// and save of "/video/ae_awb.php" over in-range, unknown and missing values,
// and the rule that "Hold Current" applies (with "T2"/"A" devices' flicker mode).

#include "plugin/pages/setup_video_ae_awb.h"
#include "tests/plugin_pages/image_page_fixture.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace ae_awb_test {

using Page = setup::CSetupVideoAEAWB;
using setuptest::DeviceSpec;
using setuptest::Values;

constexpr const char* kPath = "/video/ae_awb.php";
constexpr int kPageId = 5;
const std::vector<std::string> kKeys = {"exposure_mode", "exposure_value", "auto_iris", "flicker_mode",
                                        "wb_mode"};
constexpr int kLists[] = {Page::kIdExposureMode, Page::kIdExposureValue, Page::kIdFlickerMode,
                          Page::kIdWhiteBalance};

class AeAwbPage : public setuptest::ImagePageTest {
protected:
    Page* OpenAeAwb(const Values& values, const std::string& modelType = "T2B") {
        DeviceSpec spec = SpecOf(kPath, values);
        spec.Set("model_type", modelType);
        return OpenImagePage<Page>(spec, kPageId);
    }
};

TEST_F(AeAwbPage, ListsCarryTheirValuesAndShowTheirFirstEntryUntilALoad) {
    DeviceSpec spec = SpecOf(kPath, {});
    spec.pages.back().getRes = 500;
    ASSERT_NE(OpenImagePage<Page>(spec, kPageId), nullptr);
    EXPECT_EQ(Rows(Page::kIdExposureMode), (QStringList{"Automatic", "Hold Current"}));
    EXPECT_EQ(Rows(Page::kIdExposureValue),
              (QStringList{"1", "2", "3 [default]", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(Rows(Page::kIdFlickerMode), (QStringList{"50Hz", "60Hz"}));
    EXPECT_EQ(Rows(Page::kIdWhiteBalance), (QStringList{"Automatic", "Fixed Indoor 1", "Fixed Indoor 2",
                                                        "Fixed Outdoor 1", "Fixed Outdoor 2"}));
    for (int id : kLists)
        EXPECT_EQ(Control<QComboBox>(id)->currentIndex(), 0) << id;
    EXPECT_EQ(Control<QCheckBox>(Page::kIdAutoIris)->text(), "Enable automatic IRIS adjustment");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    // Nothing was loaded, so nothing goes back: the first entries are no device's settings.
    EXPECT_EQ(SaveAt(kPath), "");
    EXPECT_EQ(prompts.size(), 2u);
}

TEST_F(AeAwbPage, LoadsAndSavesByValueAndSendsUnknownValuesBack) {
    const struct {
        std::vector<std::string> values;  // in query order
        QStringList shown;                // mode, value, flicker, white balance
        bool iris;
        std::string saved;
    } cases[] = {
        {{"0", "7", "1", "1", "4"},
         {"Automatic", "7", "60Hz", "Fixed Outdoor 2"},
         true,
         "app=set&exposure_mode=0&exposure_value=7&auto_iris=1&flicker_mode=1&wb_mode=4"},
        {{"1", "3", "0", "0", "2"},
         {"Hold Current", "3 [default]", "50Hz", "Fixed Indoor 2"},
         false,
         "app=set&exposure_mode=1&exposure_value=3&auto_iris=0&flicker_mode=0&wb_mode=2"},
        {{"2", "12", "1", "5", "-1"},
         {"", "", "", ""},
         true,
         "app=set&exposure_mode=2&exposure_value=12&auto_iris=1&flicker_mode=5&wb_mode=-1"},
        // Missing keys show as 0 and are not sent; texts that are no number,
        // empty ones and a switch go back as they came.
        {{}, {"Automatic", "", "50Hz", "Automatic"}, false, "app=set"},
        {{"x", "ten", "on", "", "1"},
         {"", "", "", "Fixed Indoor 1"},
         false,
         "app=set&exposure_mode=x&exposure_value=ten&auto_iris=on&flicker_mode=&wb_mode=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_NE(OpenAeAwb(setuptest::ZipValues(kKeys, c.values)), nullptr);
        EXPECT_EQ(Device().Bodies(kPath, "app=get"), std::vector<std::string>{"app=get"});
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Selected(kLists[i]), c.shown[i]) << kLists[i];
        EXPECT_EQ(page_->IsDlgButtonChecked(Page::kIdAutoIris), c.iris ? 1 : 0);
        EXPECT_EQ(SaveAt(kPath), c.saved);
        EXPECT_TRUE(prompts.empty());
    }
    // A row the user picks goes as its value; the untouched flicker mode stays empty.
    Pick(Page::kIdExposureMode, "Automatic");
    Pick(Page::kIdExposureValue, "3 [default]");
    Pick(Page::kIdWhiteBalance, "Fixed Outdoor 1");
    ClickControl(Page::kIdAutoIris);
    EXPECT_EQ(SaveAt(kPath), "app=set&exposure_mode=0&exposure_value=3&auto_iris=1&flicker_mode=&wb_mode=3");
}

TEST_F(AeAwbPage, HoldCurrentGreysValueAndIrisAndOnT2AModelsTheFlickerModeToo) {
    const struct {
        const char* modelType;
        const char* mode;
        bool automatic;  // value and iris enabled
        bool flicker;
    } cases[] = {
        {"T2A", "0", true, true},  {"T2A", "1", false, false}, {"T2A", "7", false, false},
        {"T2B", "1", false, true}, {"T5A", "1", false, true},  {"T2B", "0", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.modelType) + " mode " + c.mode);
        ASSERT_NE(OpenAeAwb({{"exposure_mode", c.mode}, {"exposure_value", "5"}}, c.modelType), nullptr);
        EXPECT_EQ(Enabled(Page::kIdExposureValue), c.automatic);
        EXPECT_EQ(Enabled(Page::kIdAutoIris), c.automatic);
        EXPECT_EQ(Enabled(Page::kIdFlickerMode), c.flicker);
        EXPECT_TRUE(Enabled(Page::kIdWhiteBalance));
    }
    // The user's choice applies the rule at once.
    ASSERT_NE(OpenAeAwb({{"exposure_mode", "0"}}, "T2A"), nullptr);
    Pick(Page::kIdExposureMode, "Hold Current");
    EXPECT_FALSE(Enabled(Page::kIdExposureValue));
    EXPECT_FALSE(Enabled(Page::kIdAutoIris));
    EXPECT_FALSE(Enabled(Page::kIdFlickerMode));
    Pick(Page::kIdExposureMode, "Automatic");
    EXPECT_TRUE(Enabled(Page::kIdExposureValue));
    EXPECT_TRUE(Enabled(Page::kIdAutoIris));
    EXPECT_TRUE(Enabled(Page::kIdFlickerMode));
}

}  // namespace ae_awb_test
