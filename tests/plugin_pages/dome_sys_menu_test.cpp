// "System Menu" of the dome group: "/ptz/system_menu.php", four Off/On lists
// sent by position.

#include "plugin/pages/setup_dome_sys_menu.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <gtest/gtest.h>

namespace dome_sys_menu_test {

using Page = setup::CSetupDomeSysMenu;
using setuptest::Values;

// Checks that four Off/On lists mirror the device's values and send them back by position. A value
// that fits no row shows as no selection but is kept for the save until the user picks a row. The
// last test covers a refused load, after which there is nothing to show or to save.
constexpr const char* kPath = "/ptz/system_menu.php";
// Selections() reports in this order, so the expected row vectors below depend on it: calibration,
// menu time out, dome answer, password use.
constexpr int kLists[] = {Page::kIdCalibration, Page::kIdMenuTimeOut, Page::kIdDomeAnswer,
                          Page::kIdPasswordUse};

class DomeSysMenuPage : public setuptest::ListPageTest {
protected:
    Page* OpenSysMenu(const setuptest::DeviceSpec& spec) {
        return OpenTab<Page>(spec, "Dome Configuration", "System Menu");
    }
    std::vector<int> Selections() const {
        std::vector<int> rows;
        for (int id : kLists)
            rows.push_back(Selected(id));
        return rows;
    }
};

TEST_F(DomeSysMenuPage, ListsShowTheDevicePositionsAndSendThemBack) {
    const struct {
        Values values;
        std::vector<int> rows;
        const char* query;
    } cases[] = {
        {{{"sys_calibration", "1"},
          {"sys_menu_time_out", "0"},
          {"sys_dome_answer", "1"},
          {"sys_passwd_use", "0"}},
         {1, 0, 1, 0},
         "app=set&sys_calibration=1&sys_menu_time_out=0&sys_dome_answer=1&sys_passwd_use=0"},
        // Values no row stands for show no selection and go back as they came.
        {{{"sys_calibration", "2"},
          {"sys_menu_time_out", "-1"},
          {"sys_dome_answer", "17"},
          {"sys_passwd_use", "1"}},
         {-1, -1, -1, 1},
         "app=set&sys_calibration=2&sys_menu_time_out=-1&sys_dome_answer=17&sys_passwd_use=1"},
        // A missing key reads as 0 and is not sent.
        {{}, {0, 0, 0, 0}, "app=set"},
    };
    for (const auto& c : cases) {
        Page* page = OpenSysMenu(DomeSpec(kPath, c.values));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PageId(), 81);
        for (int id : kLists)
            EXPECT_EQ(Rows(id), (QStringList{"Off", "On"})) << id;
        EXPECT_EQ(Selections(), c.rows) << c.query;
        // Each round expects exactly one load, so opening the page must start with a fresh request
        // record.
        EXPECT_EQ(Count(kPath, "app=get"), 1u);
        Save();
        EXPECT_EQ(LastSet(kPath), c.query);
        EXPECT_TRUE(prompts.empty());
    }
}

TEST_F(DomeSysMenuPage, APickedRowReplacesTheDeviceValue) {
    ASSERT_NE(OpenSysMenu(DomeSpec(kPath, {{"sys_calibration", "2"},
                                           {"sys_menu_time_out", "5"},
                                           {"sys_dome_answer", "1"},
                                           {"sys_passwd_use", "1"}})),
              nullptr);
    Pick(Page::kIdCalibration, 1);
    Pick(Page::kIdPasswordUse, 0);
    Save();
    // Calibration came as 2, which has no row, and the pick turns it into 1. The time out of 5 was
    // not picked and goes back as 5.
    EXPECT_EQ(LastSet(kPath),
              "app=set&sys_calibration=1&sys_menu_time_out=5&sys_dome_answer=1&sys_passwd_use=0");
    // The device stored what it got: a reload shows it.
    Cancel();
    // The stored 5 still has no row, hence -1 in second place; the two picked values now come from
    // the device.
    EXPECT_EQ(Selections(), (std::vector<int>{1, -1, 1, 0}));
}

TEST_F(DomeSysMenuPage, WithoutALoadNothingIsSelectedAndNothingIsSent) {
    auto spec = DomeSpec(kPath, {{"sys_calibration", "1"}});
    // The spec still holds a calibration value, but the refused load must keep it from the page.
    spec.pages.back().getRes = 500;
    ASSERT_NE(OpenSysMenu(spec), nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    // No selection at all differs from a load that succeeds with keys missing, where the lists
    // show row 0.
    EXPECT_EQ(Selections(), (std::vector<int>{-1, -1, -1, -1}));
    // No values to send: the save says why and sends nothing.
    Save();
    // Guards the index used on the next line, and shows that the save added a message of its own.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].content, prompts[0].content);
    EXPECT_EQ(Count(kPath, "app=set"), 0u);
}

}  // namespace dome_sys_menu_test
