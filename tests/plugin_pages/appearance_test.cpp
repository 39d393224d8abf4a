// The image appearance page, made directly: the four "1" ... "10" lists
// (loaded as value - 1, sent as position + 1), the boxes, and which boxes the
// model family and model type hide, whose states still go back.

#include "plugin/pages/setup_video_appearance.h"
#include "tests/plugin_pages/image_page_fixture.h"

#include <gtest/gtest.h>

namespace appearance_test {

using Page = setup::CSetupVideoAppearance;
using setuptest::DeviceSpec;
using setuptest::Values;

constexpr const char* kPath = "/video/image.php";
constexpr int kPageId = 3;
const std::vector<std::string> kKeys = {"brightness", "contrast", "saturation", "sharpness",
                                        "flip",       "mirror",   "nr"};
constexpr int kLists[] = {Page::kIdBrightness, Page::kIdContrast, Page::kIdSaturation, Page::kIdSharpness};
constexpr int kBoxes[] = {Page::kIdFlip, Page::kIdMirror, Page::kIdNoiseReduction};
const QStringList kOneToTen = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

class AppearancePage : public setuptest::ImagePageTest {
protected:
    // model and model_type choose the family: "QN-2200" is of family 1; a model
    // the table lacks takes it from the type ("T1" 0, "T2"/"T5" 1, "T3" 2).
    Page* OpenAppearance(const Values& values, const std::string& model = "QN-2200",
                         const std::string& modelType = "T2A") {
        DeviceSpec spec = SpecOf(kPath, values);
        spec.Set("model", model).Set("model_type", modelType);
        return OpenImagePage<Page>(spec, kPageId);
    }
};

TEST_F(AppearancePage, LoadsPositionsFromValuesAndSendsThemBack) {
    const struct {
        std::vector<std::string> values;  // in query order
        QStringList shown;
        std::vector<int> boxes;
        std::string saved;
    } cases[] = {
        {{"1", "10", "5", "7", "1", "0", "1"},
         {"1", "10", "5", "7"},
         {1, 0, 1},
         "app=set&brightness=1&contrast=10&saturation=5&sharpness=7&flip=1&mirror=0&nr=1"},
        // Outside 1 to 10: no row, and the device's value goes back.
        {{"0", "11", "-3", "100", "0", "1", "0"},
         {"", "", "", ""},
         {0, 1, 0},
         "app=set&brightness=0&contrast=11&saturation=-3&sharpness=100&flip=0&mirror=1&nr=0"},
        // Nothing reported: nothing sent.
        {{}, {"", "", "", ""}, {0, 0, 0}, "app=set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_NE(OpenAppearance(setuptest::ZipValues(kKeys, c.values)), nullptr);
        for (int id : kLists)
            EXPECT_EQ(Rows(id), kOneToTen) << id;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Selected(kLists[i]), c.shown[i]) << kLists[i];
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(page_->IsDlgButtonChecked(kBoxes[i]), c.boxes[i]) << kBoxes[i];
        EXPECT_EQ(SaveAt(kPath), c.saved);
    }
    Pick(Page::kIdContrast, "4");
    Pick(Page::kIdSharpness, "10");
    ClickControl(Page::kIdFlip);
    EXPECT_EQ(SaveAt(kPath), "app=set&contrast=4&sharpness=10&flip=1");
}

TEST_F(AppearancePage, TheFamilyAndModelTypeHideBoxesWhoseStatesStillGoBack) {
    const struct {
        const char* model;
        const char* modelType;
        bool flipMirror;  // shown after the load
        bool noiseReduction;
    } cases[] = {
        {"QN-2200", "T2A", true, false}, {"QN-2200", "T2B", false, false}, {"QN-2200", "T2C", false, false},
        {"QN-2200", "T5A", true, true},  {"QN-2200", "T5B", true, false},  {"ZX-1", "T1A", false, true},
        {"ZX-1", "T3B", false, true},
    };
    const Values on = setuptest::ZipValues(kKeys, {"2", "3", "4", "5", "1", "1", "1"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.modelType);
        ASSERT_NE(OpenAppearance(on, c.model, c.modelType), nullptr);
        EXPECT_EQ(Hidden(Page::kIdFlip), !c.flipMirror);
        EXPECT_EQ(Hidden(Page::kIdMirror), !c.flipMirror);
        EXPECT_EQ(Hidden(Page::kIdNoiseReduction), !c.noiseReduction);
        EXPECT_EQ(SaveAt(kPath),
                  "app=set&brightness=2&contrast=3&saturation=4&sharpness=5&flip=1&mirror=1&nr=1");
        // Loading again changes nothing: the rules only ever hide.
        ASSERT_EQ(page_->LoadSetup(), 1);
        EXPECT_EQ(Hidden(Page::kIdFlip), !c.flipMirror);
        EXPECT_EQ(Hidden(Page::kIdNoiseReduction), !c.noiseReduction);
    }
}

TEST_F(AppearancePage, AFailedLoadSelectsNothingAndSendsNothing) {
    DeviceSpec spec = SpecOf(kPath, setuptest::ZipValues(kKeys, {"2", "3", "4", "5", "1", "1", "1"}));
    spec.pages.back().getRes = 500;
    ASSERT_NE(OpenImagePage<Page>(spec, kPageId), nullptr);
    for (int id : kLists)
        EXPECT_EQ(Control<QComboBox>(id)->currentIndex(), -1) << id;
    for (int id : kBoxes)
        EXPECT_EQ(page_->IsDlgButtonChecked(id), 0) << id;
    EXPECT_FALSE(Hidden(Page::kIdFlip));  // family 1
    EXPECT_EQ(SaveAt(kPath), "");
    EXPECT_EQ(prompts.size(), 2u);
}

}  // namespace appearance_test
