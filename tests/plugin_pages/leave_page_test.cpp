// Leaving a Pardeen setup page that holds edits, one test per page kind: a
// page of its own whose clock runs, and tabs of two groups (IP Filtering under
// Security, Network).

#include "plugin/pages/setup_system_date_time.h"
#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_sec_ip_filter.h"
#include "tests/plugin_framework/leave_page_check.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QAbstractButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace leave_page_test {

using setuptest::DeviceSpec;

struct LeavePage {
    const char* name;
    const char* path;
    setuptest::Values values;
    const char* item;
    const char* tab;       // nullptr: a page of its own
    const char* otherTab;  // nullptr: no tab to switch to
};

std::string PrintLeavePage(const ::testing::TestParamInfo<LeavePage>& info) {
    return info.param.name;
}

class LeavePageTest : public setuptest::PardeenPageTest, public ::testing::WithParamInterface<LeavePage> {
protected:
    const std::string& Name() const { return name_; }
    void Back() {
        const LeavePage& p = GetParam();
        Click(p.item);
        if (p.tab) {
            ASSERT_NO_FATAL_FAILURE(SelectTab(p.tab));
        }
    }
    bool OnPage() const {
        if (Name() == "DateTime") return Shown<setup::CSetupSystemDateTime>() != nullptr;
        if (Name() == "IpFiltering") return Shown<setup::CSetupSystemSecIPFilter>() != nullptr;
        return Shown<setup::CSetupSystemNetNetwork>() != nullptr;
    }
    // Each edit differs from what the device holds, whatever an earlier row saved.
    void Edit() {
        if (Name() == "DateTime") {
            auto* picker = Control<QTimeEdit>(setup::CSetupSystemDateTime::kIdTimePicker);
            editedTime_ = picker->time().addSecs(3600);
            picker->setTime(editedTime_);
        } else if (Name() == "IpFiltering") {
            auto* rule = Control<QAbstractButton>(setup::CSetupSystemSecIPFilter::kIdRule[0]);
            editedTick_ = !rule->isChecked();
            ClickControl(setup::CSetupSystemSecIPFilter::kIdRule[0]);
        } else {
            const int id = setup::CSetupSystemNetNetwork::kIdHostName;
            editedName_ = Control<QLineEdit>(id)->text() == "gate-2" ? "gate-3" : "gate-2";
            Type(id, editedName_);
        }
    }
    bool Edited() const {
        if (!OnPage()) return false;
        if (Name() == "DateTime")
            return Control<QTimeEdit>(setup::CSetupSystemDateTime::kIdTimePicker)->time() == editedTime_;
        if (Name() == "IpFiltering")
            return Control<QAbstractButton>(setup::CSetupSystemSecIPFilter::kIdRule[0])->isChecked() ==
                   editedTick_;
        return Control<QLineEdit>(setup::CSetupSystemNetNetwork::kIdHostName)->text() == editedName_;
    }
    void Idle() {
        // The date page's clock and pickers run on: that is no edit.
        if (Name() == "DateTime")
            for (int tick = 0; tick < 3; ++tick)
                FireTimer(setup::CSetupSystemDateTime::kClockTimer);
    }
    void RefuseSaves(bool refuse) {
        setuptest::PageState page;
        page.path = GetParam().path;
        page.values = GetParam().values;
        page.setRes = refuse ? 500 : 200;
        Device().SetPages({page});
    }

private:
    std::string name_ = GetParam().name;
    QTime editedTime_;
    bool editedTick_ = false;
    QString editedName_;
};

TEST_P(LeavePageTest, AsksBeforeDroppingAnEdit) {
    const LeavePage& p = GetParam();
    DeviceSpec spec;
    spec.Page(p.path, p.values);
    ASSERT_TRUE(Open(spec));
    setuptest::LeaveWindow window;
    window.dialog = [this]() -> setup::CMainDialog& { return Dialog(); };
    window.back = [this] { Back(); };
    window.edit = [this] { Edit(); };
    window.onPage = [this] { return OnPage(); };
    window.edited = [this] { return Edited(); };
    window.saves = [this] { return Count(GetParam().path, "app=set"); };
    window.moveInTree = [this] { Click("Information"); };
    if (p.otherTab) window.switchTab = [this] { SelectTab(GetParam().otherTab); };
    window.refuseSaves = [this](bool refuse) { RefuseSaves(refuse); };
    window.idle = [this] { Idle(); };
    setuptest::CheckLeavingThePage(window, prompts, answers);
}

INSTANTIATE_TEST_SUITE_P(Pages, LeavePageTest,
                         ::testing::Values(LeavePage{"DateTime",
                                                     "/system/time.php",
                                                     {{"tsyncmode", "0"},
                                                      {"dt", "2025-01-02"},
                                                      {"tm", "03:04:05"},
                                                      {"tzone", "4"}},
                                                     "Date / Time",
                                                     nullptr,
                                                     nullptr},
                                           LeavePage{"IpFiltering",
                                                     "/system/filtering.php",
                                                     {{"ipfilter_enable", "1"}, {"ipfilter1_enable", "0"}},
                                                     "Security",
                                                     "IP Filtering",
                                                     "HTTPS"},
                                           LeavePage{"Network",
                                                     "/system/network.php",
                                                     {{"net_hostname", "gate"}, {"net_dhcp", "1"}},
                                                     "Network",
                                                     "Network",
                                                     "DDNS"}),
                         PrintLeavePage);

}  // namespace leave_page_test
