// The VA models' auto-focus page, made directly: three lists sent as their
// positions, nothing selected before a load.

#include "plugin/pages/setup_video_va.h"
#include "tests/plugin_pages/image_page_fixture.h"

#include <gtest/gtest.h>

namespace auto_focus_va_test {

using Page = setup::CSetupVideoAutoFocusVA;
using setuptest::DeviceSpec;

constexpr const char* kPath = "/video/auto_focus.php";
constexpr int kPageId = 14;
// Paired by position with each case's values and, through the index in the load test, with kLists
// and the shown texts, so a key moved here must move there too. Saved bodies list their keys in
// this order.
const std::vector<std::string> kKeys = {"af_mode", "af_sensitivity", "af_focus_limit"};
constexpr int kLists[] = {Page::kIdMode, Page::kIdSensitivity, Page::kIdFocusLimit};

class AutoFocusVaPage : public setuptest::ImagePageTest {};

TEST_F(AutoFocusVaPage, LoadsAndSavesPositions) {
    const struct {
        std::vector<std::string> values;
        QStringList shown;
        std::string saved;
    } cases[] = {
        {{"3", "1", "4"},
         {"Con-Manual", "Normal", "32Cm"},
         "app=set&af_mode=3&af_sensitivity=1&af_focus_limit=4"},
        {{"0", "0", "10"}, {"Auto", "Low", "20m"}, "app=set&af_mode=0&af_sensitivity=0&af_focus_limit=10"},
        {{"4", "-1", "11"}, {"", "", ""}, "app=set&af_mode=4&af_sensitivity=-1&af_focus_limit=11"},
        // Not reported: the first rows show, and nothing is sent for them.
        {{}, {"Auto", "Low", "1.0Cm"}, "app=set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_NE(OpenImagePage<Page>(SpecOf(kPath, setuptest::ZipValues(kKeys, c.values)), kPageId),
                  nullptr);
        // A saved number is a row index, so the row order matters as much as the texts: "4" is the
        // fifth focus limit, "32Cm", and "10" the last, "20m". That is why 11, mode 4 and
        // sensitivity -1 select nothing.
        EXPECT_EQ(Rows(Page::kIdMode), (QStringList{"Auto", "Manual", "One Push", "Con-Manual"}));
        EXPECT_EQ(Rows(Page::kIdSensitivity), (QStringList{"Low", "Normal"}));
        EXPECT_EQ(Rows(Page::kIdFocusLimit), (QStringList{"1.0Cm", "2.0Cm", "4.5Cm", "9.5Cm", "32Cm", "1.5m",
                                                          "2m", "3m", "5m", "10m", "20m"}));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Selected(kLists[i]), c.shown[i]) << kLists[i];
        EXPECT_EQ(SaveAt(kPath), c.saved);
    }
    // The page still open is the last case's, which reported no keys. Only the two picked lists
    // are sent, as rows 5 and 2, in key order rather than pick order.
    Pick(Page::kIdFocusLimit, "1.5m");
    Pick(Page::kIdMode, "One Push");
    EXPECT_EQ(SaveAt(kPath), "app=set&af_mode=2&af_focus_limit=5");
}

TEST_F(AutoFocusVaPage, NothingIsSelectedOrSentBeforeALoad) {
    DeviceSpec spec = SpecOf(kPath, setuptest::ZipValues(kKeys, {"1", "1", "1"}));
    spec.pages.back().setRes = 500;
    // The failed read keeps the page in its state before a load.
    spec.pages.back().getRes = 500;
    ASSERT_NE(OpenImagePage<Page>(spec, kPageId), nullptr);
    // Qt gives -1 for a combo box with no current row, unlike a load that reports nothing, which
    // selects row 0.
    for (int id : kLists)
        EXPECT_EQ(Control<QComboBox>(id)->currentIndex(), -1) << id;
    EXPECT_EQ(SaveAt(kPath), "");
}

}  // namespace auto_focus_va_test
