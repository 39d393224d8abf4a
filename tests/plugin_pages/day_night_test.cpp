// The HDV1 models' day/night page, made directly: the mode by value, the IR
// mode by position, and a device without the "IR" capability, whose IR group
// gives its place to the picture while the IR mode is still loaded and sent.

#include "plugin/pages/setup_video_day_night.h"
#include "tests/plugin_pages/image_page_fixture.h"

#include <gtest/gtest.h>

namespace day_night_test {

using Page = setup::CSetupVideoDayNightHDV1;
using setuptest::DeviceSpec;
using setuptest::Values;

constexpr const char* kPath = "/video/day_night.php";
constexpr int kPageId = 7;

// Each test builds a device description, opens the page on it and compares the exact query a save
// sends, so a change to a key's name, order or value shows up as a failed string comparison.
class DayNightPage : public setuptest::ImagePageTest {
protected:
    Page* OpenDayNight(const Values& values, const std::string& options = "IR") {
        // Every call describes a new device, so nothing picked in an earlier case carries over.
        // The default options hold "IR"; a caller passes other options to get the page without its
        // IR group.
        DeviceSpec spec = SpecOf(kPath, values);
        spec.Set("options", options);
        return OpenImagePage<Page>(spec, kPageId);
    }
};

TEST_F(DayNightPage, LoadsTheModeByValueAndTheIrModeByPosition) {
    // The mode's values 0, 3 and 4 stand for rows 0, 1 and 2, while the IR mode's value is the row
    // itself. Modes 1 and 2 would be valid rows but match no value, so they must select nothing;
    // IR modes 4 and -1 lie just outside the four rows. All of them must go back as loaded.
    const struct {
        const char* dnn;
        const char* ir;
        const char* mode;
        const char* irMode;
        std::string saved;
    } cases[] = {
        {"0", "0", "Auto", "All", "app=set&dnn_mode=0&ir_mode=0"},
        {"3", "2", "Day", "Far", "app=set&dnn_mode=3&ir_mode=2"},
        {"4", "3", "Night", "Off", "app=set&dnn_mode=4&ir_mode=3"},
        {"1", "4", "", "", "app=set&dnn_mode=1&ir_mode=4"},
        {"2", "-1", "", "", "app=set&dnn_mode=2&ir_mode=-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_NE(OpenDayNight({{"dnn_mode", c.dnn}, {"ir_mode", c.ir}}), nullptr);
        EXPECT_EQ(Rows(Page::kIdMode), (QStringList{"Auto", "Day", "Night"}));
        EXPECT_EQ(Rows(Page::kIdIrMode), (QStringList{"All", "Near", "Far", "Off"}));
        EXPECT_EQ(Selected(Page::kIdMode), c.mode);
        EXPECT_EQ(Selected(Page::kIdIrMode), c.irMode);
        EXPECT_EQ(SaveAt(kPath), c.saved);
    }
    // The page is still the one from the last case, with nothing selected in either list. A pick
    // replaces the kept 2 and -1: "Night" sends its value 4, not its row 2.
    Pick(Page::kIdMode, "Night");
    Pick(Page::kIdIrMode, "Near");
    EXPECT_EQ(SaveAt(kPath), "app=set&dnn_mode=4&ir_mode=1");

    // Missing keys read as 0, and are not sent until picked.
    ASSERT_NE(OpenDayNight({}), nullptr);
    EXPECT_EQ(Selected(Page::kIdMode), "Auto");
    EXPECT_EQ(Selected(Page::kIdIrMode), "All");
    EXPECT_EQ(SaveAt(kPath), "app=set");
    Pick(Page::kIdIrMode, "Far");
    EXPECT_EQ(SaveAt(kPath), "app=set&ir_mode=2");
}

TEST_F(DayNightPage, AutoIsChosenAndTheIrModeEmptyUntilALoad) {
    DeviceSpec spec = SpecOf(kPath, {{"dnn_mode", "3"}});
    // The read fails although the device holds mode 3. Had that value reached the page, the list
    // would show "Day" instead of "Auto".
    spec.pages.back().getRes = 500;
    spec.Set("options", "IR");
    ASSERT_NE(OpenImagePage<Page>(spec, kPageId), nullptr);
    EXPECT_EQ(Selected(Page::kIdMode), "Auto");
    EXPECT_EQ(Control<QComboBox>(Page::kIdIrMode)->currentIndex(), -1);
    // After a failed load a save sends no query, so the default selections never overwrite the
    // device's settings.
    EXPECT_EQ(SaveAt(kPath), "");
}

TEST_F(DayNightPage, WithoutTheIrCapabilityThePictureTakesTheIrGroupsPlace) {
    Page* withIr = OpenDayNight({{"ir_mode", "2"}});
    ASSERT_NE(withIr, nullptr);
    // The rectangles are kept as copies, because the comparisons below are made after a second
    // page has been opened.
    const QRect irGroup = withIr->GetDlgItem(Page::kIdIrGroup)->geometry();
    const QRect view = withIr->GetDlgItem(Page::kIdViewGroup)->geometry();
    const QRect area = withIr->GetDlgItem(setup::LivePreview::kIdPreviewArea)->geometry();
    for (int id : {Page::kIdIrGroup, Page::kIdIrMode})
        EXPECT_FALSE(Hidden(id)) << id;
    // The picture lies inside the area's frame line.
    const QWidget* areaWidget = withIr->GetDlgItem(setup::LivePreview::kIdPreviewArea);
    EXPECT_EQ(withIr->Preview()->Manager()->Window()->parentWidget(), areaWidget);
    EXPECT_EQ(withIr->Preview()->Manager()->Window()->geometry(), areaWidget->contentsRect());

    Page* without = OpenDayNight({{"dnn_mode", "4"}, {"ir_mode", "2"}}, "PTZ");
    ASSERT_NE(without, nullptr);
    for (int id : {Page::kIdIrGroup, Page::kIdIrMode})
        EXPECT_TRUE(Hidden(id)) << id;
    const QRect movedView = without->GetDlgItem(Page::kIdViewGroup)->geometry();
    // Only the group's corner moves; its size stays that of the layout with IR.
    EXPECT_EQ(movedView, QRect(irGroup.topLeft(), view.size()));
    const QRect movedArea(irGroup.topLeft() + QPoint(Page::kPreviewOffsetX, Page::kPreviewOffsetY),
                          area.size());
    EXPECT_EQ(without->GetDlgItem(setup::LivePreview::kIdPreviewArea)->geometry(), movedArea);
    // The picture is made in the moved area.
    const QWidget* movedWidget = without->GetDlgItem(setup::LivePreview::kIdPreviewArea);
    EXPECT_EQ(without->Preview()->Manager()->Window()->parentWidget(), movedWidget);
    EXPECT_EQ(without->Preview()->Manager()->Window()->geometry(), movedWidget->contentsRect());
    // No label of the IR group is left on screen.
    for (const QWidget* child : without->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isHidden()) {
            // Direct children and the saved rectangle share the page's coordinates, so they
            // compare directly. Only a visible child lying wholly inside the old IR group fails;
            // the moved view group may overlap it.
            EXPECT_FALSE(irGroup.contains(child->geometry())) << child->metaObject()->className();
        }
    // Hiding the list does not stop it from loading 2 as "Far", and the save still sends it.
    EXPECT_EQ(Selected(Page::kIdIrMode), "Far");
    EXPECT_EQ(SaveAt(kPath), "app=set&dnn_mode=4&ir_mode=2");
}

}  // namespace day_night_test
