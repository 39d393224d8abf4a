// Enter on the page tree of a Pardeen setup window, one test per page kind:
// a single page, a tab of a group (IP Filtering), a page whose clock runs.

#include "plugin/pages/setup_system_date_time.h"
#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_sec_ip_filter.h"
#include "tests/plugin_framework/return_key_check.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QAbstractButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace return_key_test {

using setuptest::DeviceSpec;

// Runs one shared check of the Enter key against three kinds of page. Each ReturnPage row says
// what the device reports and how to reach the page; OpenPage(), Edit() and Idle() turn the row
// into actions, which the test hands to CheckReturnOnTheTree() as callbacks. The name is more than
// a label: Edit() and Idle() branch on it, so renaming a row means changing them too.
struct ReturnPage {
    const char* name;
    const char* path;
    setuptest::Values values;
    const char* item;
    const char* tab;  // nullptr: a page of its own
};

// The result becomes part of the test's name, where GoogleTest allows no spaces or slashes, so
// "DateTime" stands beside the tree item "Date / Time".
std::string PrintReturnPage(const ::testing::TestParamInfo<ReturnPage>& info) {
    return info.param.name;
}

class ReturnKey : public setuptest::PardeenPageTest, public ::testing::WithParamInterface<ReturnPage> {
protected:
    void OpenPage() {
        const ReturnPage& p = GetParam();
        DeviceSpec spec;
        spec.Page(p.path, p.values);
        ASSERT_TRUE(Open(spec));
        Click(p.item);
        if (p.tab) {
            // A fatal failure inside SelectTab() ends only that function; the wrapper makes
            // OpenPage() stop as well.
            ASSERT_NO_FATAL_FAILURE(SelectTab(p.tab));
        }
        ASSERT_NE(Shown(), nullptr);
    }
    void Edit() {
        // Copied into a std::string so that == compares the text and not the pointers.
        const std::string name = GetParam().name;
        if (name == "DateTime") {
            // An edit has to differ from what was loaded: here 01:02:03 against 03:04:05, further
            // down "gate-2" against "gate".
            Control<QTimeEdit>(setup::CSetupSystemDateTime::kIdTimePicker)->setTime(QTime(1, 2, 3));
        } else if (name == "IpFiltering") {
            ClickControl(setup::CSetupSystemSecIPFilter::kIdRule[0]);
        } else {
            // Any other name lands here, so a new row without a host name field needs its own
            // branch above.
            Type(setup::CSetupSystemNetNetwork::kIdHostName, "gate-2");
        }
    }
    void Idle() {
        // The date page's clock and pickers run on: that is no edit.
        if (std::string(GetParam().name) == "DateTime")
            for (int tick = 0; tick < 3; ++tick)
                FireTimer(setup::CSetupSystemDateTime::kClockTimer);
    }
};

TEST_P(ReturnKey, AsksBeforeDroppingAnEdit) {
    // The return type of the dialog callback is spelled out because a lambda would otherwise drop
    // the reference and return by value. The set requests are counted under the row's own path.
    setuptest::ReturnKeyWindow window{
        [this] { OpenPage(); }, [this]() -> setup::CMainDialog& { return Dialog(); },
        [this] { Edit(); },     [this] { return Count(GetParam().path, "app=set"); },
        [this] { Idle(); },
    };
    setuptest::CheckReturnOnTheTree(window, prompts, answers);
}

// A null tab skips SelectTab(). In the last row the tree item and the tab share the name
// "Network", and both steps are needed: the first opens the group, the second its tab.
INSTANTIATE_TEST_SUITE_P(Pages, ReturnKey,
                         ::testing::Values(ReturnPage{"DateTime",
                                                      "/system/time.php",
                                                      {{"tsyncmode", "0"},
                                                       {"dt", "2025-01-02"},
                                                       {"tm", "03:04:05"},
                                                       {"tzone", "4"}},
                                                      "Date / Time",
                                                      nullptr},
                                           ReturnPage{"IpFiltering",
                                                      "/system/filtering.php",
                                                      {{"ipfilter_enable", "1"}, {"ipfilter1_enable", "0"}},
                                                      "Security",
                                                      "IP Filtering"},
                                           ReturnPage{"Network",
                                                      "/system/network.php",
                                                      {{"net_hostname", "gate"}, {"net_dhcp", "1"}},
                                                      "Network",
                                                      "Network"}),
                         PrintReturnPage);

}  // namespace return_key_test
