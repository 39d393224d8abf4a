// The VA models' stabilisation page, made directly: two lists by position,
// and no picture.

#include "plugin/pages/setup_video_white_va.h"
#include "tests/plugin_pages/image_page_fixture.h"

#include <gtest/gtest.h>

namespace dis_va_test {

using Page = setup::CSetupVideoDisVA;

// Opens the page once for each table row on a device reporting that row's values, then compares
// the rows offered, the text selected and the query a save posts back. The last page opened stays
// up after the loop, and the two picks at the end work on it.
constexpr const char* kPath = "/video/dis.php";
constexpr int kPageId = 16;

class DisVaPage : public setuptest::ImagePageTest {};

TEST_F(DisVaPage, LoadsAndSavesBothListsWithoutAPicture) {
    const struct {
        setuptest::Values values;
        const char* use;
        const char* show;
        std::string saved;
    } cases[] = {
        {{{"dis_use", "1"}, {"dis_image_show", "2"}}, "On", "PBP", "app=set&dis_use=1&dis_image_show=2"},
        {{{"dis_use", "0"}, {"dis_image_show", "1"}}, "Off", "PIP", "app=set&dis_use=0&dis_image_show=1"},
        {{{"dis_use", "2"}, {"dis_image_show", "3"}}, "", "", "app=set&dis_use=2&dis_image_show=3"},
        {{}, "Off", "None", "app=set"},  // not reported: shown as 0, not sent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        auto* page = OpenImagePage<Page>(SpecOf(kPath, c.values), kPageId);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Preview(), nullptr);
        EXPECT_TRUE(live_.connects.empty());
        EXPECT_EQ(Rows(Page::kIdUse), (QStringList{"Off", "On"}));
        EXPECT_EQ(Rows(Page::kIdImageShow), (QStringList{"None", "PIP", "PBP"}));
        // A value of 2 for the use, or 3 for the image, is one past the last row: the list shows
        // no selection, yet the save returns the loaded number.
        EXPECT_EQ(Selected(Page::kIdUse), c.use);
        EXPECT_EQ(Selected(Page::kIdImageShow), c.show);
        EXPECT_EQ(SaveAt(kPath), c.saved);
    }
    // This page's device reported neither key, so both enter the query only because they are
    // picked here.
    Pick(Page::kIdUse, "On");
    Pick(Page::kIdImageShow, "PIP");
    EXPECT_EQ(SaveAt(kPath), "app=set&dis_use=1&dis_image_show=1");
}

}  // namespace dis_va_test
