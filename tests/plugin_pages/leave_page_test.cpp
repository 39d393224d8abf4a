// Leaving a Pardeen setup page that holds edits, one test per page kind: a
// page of its own whose clock runs, and tabs of two groups (IP Filtering under
// Security, Network).

#include "platform/ui/wait_texts.h"
#include "plugin/framework/popup_message.h"
#include "plugin/pages/setup_system_date_time.h"
#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_sec_ip_filter.h"
#include "tests/plugin_framework/leave_page_check.h"
#include "tests/plugin_framework/silent_request.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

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

// A save the user gives up while the device is silent may still reach it: whichever way the wait is given up,
// the user hears that it was not confirmed, and the page keeps its edit (no reload that would fail at once).
// Escape on the tree and the close then ask about the edit (No ends the window); Escape inside the page and
// the reload button end nothing: the button that stopped the save reloads nothing.
class GivenUpSave : public setuptest::PardeenPageTest {};

TEST_F(GivenUpSave, TheUserHearsThatTheSaveWasNotConfirmed) {
    using Page = setup::CSetupSystemSecIPFilter;
    constexpr const char* kPath = "/system/filtering.php";
    constexpr const char* kUnconfirmed =
        "The device did not confirm the save. The settings may not have been stored.";
    struct Case {
        const char* name;
        std::function<void(setup::CMainDialog&)> giveUp;
        bool ends;
        std::vector<std::string> told;
        size_t reloads;
    };
    const Case cases[] = {
        {"Escape on the tree",
         [](setup::CMainDialog& d) {
             d.Tree()->setFocus();
             QTest::keyClick(d.windowHandle(), Qt::Key_Escape);
         },
         true,
         {kUnconfirmed, setuptest::kLeaveQuestion},
         0},
        {"close",
         [](setup::CMainDialog& d) { d.close(); },
         true,
         {kUnconfirmed, setuptest::kLeaveQuestion},
         0},
        {"Escape in the page",
         [this](setup::CMainDialog& d) {
             Control(Page::kIdRule[0])->setFocus();
             QTest::keyClick(d.windowHandle(), Qt::Key_Escape);
         },
         false,
         {kUnconfirmed},
         0},
        {"reload button",
         [](setup::CMainDialog& d) {
             QTest::mouseClick(d.Item<QPushButton>(setup::CMainDialog::kIdCancel), Qt::LeftButton);
         },
         false,
         {kUnconfirmed},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSpec spec;
        spec.Page(kPath, {{"ipfilter_enable", "1"}, {"ipfilter1_enable", "0"}})
            .replies.push_back(setuptest::NeverAnswered(Dir(), "app=set"));
        ASSERT_NE(Open(spec), nullptr);
        Click("Security");
        ASSERT_NO_FATAL_FAILURE(SelectTab("IP Filtering"));
        QCoreApplication::processEvents();
        ClickControl(Page::kIdRule[0]);
        const bool edited = Control<QAbstractButton>(Page::kIdRule[0])->isChecked();
        const size_t loads = Count(kPath, "app=get");
        prompts.clear();
        answers = {ui::kIdOk, ui::kIdNo};
        const auto sent = ReceivedFromNow(kPath, "app=set");
        bool gaveUp = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!sent()) return;
            watch.stop();
            gaveUp = true;
            c.giveUp(Dialog());
        });
        watch.start(10);
        Save();
        watch.stop();
        ASSERT_TRUE(gaveUp) << "the save ended before the user gave it up";
        EXPECT_TRUE(guitest::PumpUntil([&] { return prompts.size() == c.told.size(); }));
        QCoreApplication::processEvents();
        std::vector<std::string> told;
        for (const setuptest::Prompt& p : prompts)
            told.push_back(p.content.toStdString());
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(Dialog().isVisible(), !c.ends);
        // The save reads the page again before it writes; a given-up save reloads nothing after that.
        EXPECT_EQ(Count(kPath, "app=get"), loads + 1 + c.reloads);
        if (!c.ends && c.reloads == 0) {
            EXPECT_EQ(Control<QAbstractButton>(Page::kIdRule[0])->isChecked(), edited) << "the edit was lost";
        }
    }
}

// The read a save makes before it writes, given up while the device is silent: nothing was sent, so the user
// hears that the save was not made (never "not confirmed"), the page keeps the edit, no reload runs, and the
// next Save writes the edit. A close says so before it asks about the edit.
TEST_F(GivenUpSave, AGivenUpReadBeforeTheSaveWritesNothingAndKeepsTheEdit) {
    using Page = setup::CSetupSystemSecIPFilter;
    constexpr const char* kPath = "/system/filtering.php";
    constexpr const char* kNotMade =
        "The save was stopped before anything was sent: the device's settings are unchanged, and your "
        "changes "
        "are still on the page.";
    struct Case {
        const char* name;
        std::function<void(setup::CMainDialog&)> giveUp;
        bool ends;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"Escape in the page",
         [this](setup::CMainDialog& d) {
             Control(Page::kIdRule[0])->setFocus();
             QTest::keyClick(d.windowHandle(), Qt::Key_Escape);
         },
         false,
         {kNotMade}},
        {"reload button",
         [](setup::CMainDialog& d) {
             QTest::mouseClick(d.Item<QPushButton>(setup::CMainDialog::kIdCancel), Qt::LeftButton);
         },
         false,
         {kNotMade}},
        {"close", [](setup::CMainDialog& d) { d.close(); }, true, {kNotMade, setuptest::kLeaveQuestion}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSpec spec;
        spec.Page(kPath, {{"ipfilter_enable", "1"}, {"ipfilter1_enable", "0"}});
        ASSERT_NE(Open(spec), nullptr);
        Click("Security");
        ASSERT_NO_FATAL_FAILURE(SelectTab("IP Filtering"));
        QCoreApplication::processEvents();
        ClickControl(Page::kIdRule[0]);
        const bool edited = Control<QAbstractButton>(Page::kIdRule[0])->isChecked();
        const size_t loads = Count(kPath, "app=get");
        Device().SetReplies(kPath, {setuptest::NeverAnswered(Dir(), "app=get")});
        prompts.clear();
        answers = {ui::kIdOk, ui::kIdNo};
        const auto read = ReceivedFromNow(kPath, "app=get");
        bool gaveUp = false;
        bool popupUp = false, signUp = false;
        std::optional<std::chrono::steady_clock::time_point> readAt;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!read()) return;
            // "Saving..." and the wait's sign stay up past the pop-up's own second.
            if (!readAt) readAt = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - *readAt < std::chrono::milliseconds(1500)) return;
            watch.stop();
            const auto* popup = Dialog().findChild<setup::CPopupMessage*>();
            popupUp = popup && popup->isVisible() && popup->Text() == QLatin1String("Saving...");
            const auto* sign = Dialog().findChild<QLabel*>(QLatin1String(ui::kWaitSignName));
            signUp = sign && sign->isVisible();
            gaveUp = true;
            c.giveUp(Dialog());
        });
        watch.start(10);
        Save();
        watch.stop();
        ASSERT_TRUE(gaveUp) << "the save ended before the user gave it up";
        EXPECT_TRUE(guitest::PumpUntil([&] { return prompts.size() == c.told.size(); }));
        QCoreApplication::processEvents();
        std::vector<std::string> told;
        for (const setuptest::Prompt& p : prompts)
            told.push_back(p.content.toStdString());
        EXPECT_EQ(told, c.told);
        EXPECT_TRUE(popupUp);
        EXPECT_TRUE(signUp);
        EXPECT_EQ(Count(kPath, "app=set"), 0u);
        EXPECT_EQ(Count(kPath, "app=get"), loads + 1) << "a reload ran after the given-up read";
        EXPECT_EQ(Dialog().isVisible(), !c.ends);
        if (c.ends) continue;
        EXPECT_EQ(Control<QAbstractButton>(Page::kIdRule[0])->isChecked(), edited) << "the edit was lost";
        // The page is still savable: once the device answers, Save writes the edit.
        Device().SetReplies(kPath, {});
        prompts.clear();
        Save();
        EXPECT_TRUE(guitest::PumpUntil([&] { return Count(kPath, "app=set") == 1; }));
        EXPECT_TRUE(prompts.empty());
    }
}

}  // namespace leave_page_test
