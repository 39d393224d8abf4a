// The IR page, made directly: the strength "1" ... "4" sent as position + 1.

#include "plugin/pages/setup_video_day_night.h"
#include "tests/plugin_pages/image_page_fixture.h"

#include <gtest/gtest.h>

namespace ir_test {

using Page = setup::CSetupVideoIR;

constexpr const char* kPath = "/video/ir_control.php";
constexpr int kPageId = 12;

class IrPage : public setuptest::ImagePageTest {};

TEST_F(IrPage, LoadsAndSavesTheStrength) {
    const struct {
        setuptest::Values values;
        const char* shown;
        // For "0" and "5", which the list lacks, nothing is selected but the loaded value is still
        // sent. A bare "app=set" means a save with no values, whereas SaveAt returns an empty
        // string when no save arrived.
        std::string saved;
    } cases[] = {
        {{{"ir_strength", "1"}}, "1", "app=set&ir_strength=1"},
        {{{"ir_strength", "4"}}, "4", "app=set&ir_strength=4"},
        {{{"ir_strength", "0"}}, "", "app=set&ir_strength=0"},
        {{{"ir_strength", "5"}}, "", "app=set&ir_strength=5"},
        {{}, "", "app=set"},  // not reported: not sent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_NE(OpenImagePage<Page>(SpecOf(kPath, c.values), kPageId), nullptr);
        EXPECT_EQ(Rows(Page::kIdStrength), (QStringList{"1", "2", "3", "4"}));
        EXPECT_EQ(Selected(Page::kIdStrength), c.shown);
        EXPECT_EQ(SaveAt(kPath), c.saved);
    }
    // The page left open is the last case's, which reported no strength. Picking "3", at position
    // 2, sends 2 + 1 = 3, so the key left out before now appears.
    Pick(Page::kIdStrength, "3");
    EXPECT_EQ(SaveAt(kPath), "app=set&ir_strength=3");
}

}  // namespace ir_test
