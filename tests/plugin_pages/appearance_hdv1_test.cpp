// The HDV1 models' image appearance page, made directly: hue, sharpness in
// five steps, and the lens-correction box that every load hides while its
// state still goes back.

#include "plugin/pages/setup_video_appearance.h"
#include "tests/plugin_pages/image_page_fixture.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace appearance_hdv1_test {

using Page = setup::CSetupVideoAppearanceHDV1;
using setuptest::DeviceSpec;

constexpr const char* kPath = "/video/image.php";
constexpr int kPageId = 4;
// Both sides of the test hang on this order: ZipValues pairs a key with the value at the same
// index, and the save is expected to send the keys in the same sequence.
const std::vector<std::string> kKeys = {"brightness", "contrast", "saturation", "hue", "sharpness",
                                        "flip",       "mirror",   "ldc",        "nr"};
// Runs parallel to the shown column of the cases, so entry i here must be the list whose row text
// stands at shown[i].
constexpr int kLists[] = {Page::kIdBrightness, Page::kIdContrast, Page::kIdSaturation, Page::kIdHue,
                          Page::kIdSharpness};
constexpr int kBoxes[] = {Page::kIdFlip, Page::kIdMirror, Page::kIdLensCorrection, Page::kIdNoiseReduction};

class AppearanceHdv1Page : public setuptest::ImagePageTest {};

TEST_F(AppearanceHdv1Page, LoadsAndSavesNineKeysWithTheLensCorrectionHidden) {
    const struct {
        std::vector<std::string> values;  // in query order
        QStringList shown;
        std::string saved;
    } cases[] = {
        {{"3", "4", "10", "1", "5", "1", "0", "1", "0"},
         {"3", "4", "10", "1", "5"},
         "app=set&brightness=3&contrast=4&saturation=10&hue=1&sharpness=5&flip=1&mirror=0&ldc=1&nr=0"},
        // Sharpness stops at 5; the others at 10.
        {{"11", "0", "9", "10", "6", "0", "1", "0", "1"},
         {"", "", "9", "10", ""},
         "app=set&brightness=11&contrast=0&saturation=9&hue=10&sharpness=6&flip=0&mirror=1&ldc=0&nr=1"},
        // Nothing reported: nothing sent.
        {{}, {"", "", "", "", ""}, "app=set"},
    };
    // A case opens a fresh page. In the first two the device reports ldc, and the hidden box
    // returns it as loaded: 1 in the first case, 0 in the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_NE(OpenImagePage<Page>(SpecOf(kPath, setuptest::ZipValues(kKeys, c.values)), kPageId),
                  nullptr);
        EXPECT_EQ(Rows(Page::kIdHue).size(), 10);
        EXPECT_EQ(Rows(Page::kIdSharpness), (QStringList{"1", "2", "3", "4", "5"}));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Selected(kLists[i]), c.shown[i]) << kLists[i];
        EXPECT_TRUE(Hidden(Page::kIdLensCorrection));
        for (int id : {Page::kIdFlip, Page::kIdMirror, Page::kIdNoiseReduction})
            EXPECT_FALSE(Hidden(id)) << id;
        EXPECT_EQ(SaveAt(kPath), c.saved);
    }
    // The page of the last case is still open, and its device reported no keys. So the query holds
    // just the two lists picked here; flip, mirror, ldc and nr stay out although their boxes
    // exist.
    Pick(Page::kIdHue, "7");
    Pick(Page::kIdSharpness, "2");
    EXPECT_EQ(SaveAt(kPath), "app=set&hue=7&sharpness=2");
}

TEST_F(AppearanceHdv1Page, TheLensCorrectionBoxShowsUntilALoadSucceeds) {
    DeviceSpec spec =
        SpecOf(kPath, setuptest::ZipValues(kKeys, {"3", "4", "5", "6", "2", "1", "1", "1", "1"}));
    // The values stay in the spec while the load gets status 500, so the unchecked boxes below
    // show that none of these 1s reached the page.
    spec.pages.back().getRes = 500;
    ASSERT_NE(OpenImagePage<Page>(spec, kPageId), nullptr);
    EXPECT_FALSE(Hidden(Page::kIdLensCorrection));
    EXPECT_EQ(Control<QCheckBox>(Page::kIdLensCorrection)->text(), "Enable Lens distortion correction ");
    for (int id : kBoxes)
        EXPECT_EQ(page_->IsDlgButtonChecked(id), 0) << id;
    EXPECT_EQ(SaveAt(kPath), "");
}

}  // namespace appearance_hdv1_test
