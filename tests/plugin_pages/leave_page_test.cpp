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
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // The device refuses saves, or takes them again, holding what it holds: the values of the last
    // save it took (another client's change would make the save a conflict, not a refusal).
    void RefuseSaves(bool refuse) {
        setuptest::PageState page;
        page.path = GetParam().path;
        page.values = Device().Held(page.path);
        if (page.values.empty()) page.values = GetParam().values;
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

// A save given up while the device is silent, whichever way: the close ends the window after the leave
// question (No); Escape, wherever pressed, ends the wait alone, and the reload button that stopped the save
// reloads nothing.
class GivenUpSave : public setuptest::PardeenPageTest {
protected:
    using Page = setup::CSetupSystemSecIPFilter;
    static constexpr const char* kPath = "/system/filtering.php";

    struct Way {
        const char* name;
        std::function<void()> giveUp;
        bool ends;
    };
    std::vector<Way> Ways() {
        return {{"Escape on the tree",
                 [this] {
                     Dialog().Tree()->setFocus();
                     QTest::keyClick(Dialog().windowHandle(), Qt::Key_Escape);
                 },
                 false},
                // Where a Save clicked with the mouse leaves the focus.
                {"Escape on the Save button",
                 [this] {
                     Dialog().Item<QPushButton>(setup::CMainDialog::kIdSave)->setFocus();
                     QTest::keyClick(Dialog().windowHandle(), Qt::Key_Escape);
                 },
                 false},
                {"close", [this] { Dialog().close(); }, true},
                {"Escape in the page",
                 [this] {
                     Control(Page::kIdRule[0])->setFocus();
                     QTest::keyClick(Dialog().windowHandle(), Qt::Key_Escape);
                 },
                 false},
                {"reload button",
                 [this] {
                     QTest::mouseClick(Dialog().Item<QPushButton>(setup::CMainDialog::kIdCancel),
                                       Qt::LeftButton);
                 },
                 false}};
    }

    // The IP filter page with its first rule ticked by the user; the rule's state after the click.
    bool OpenEdited() {
        DeviceSpec spec;
        spec.Page(kPath, {{"ipfilter_enable", "1"}, {"ipfilter1_enable", "0"}});
        EXPECT_NE(Open(spec), nullptr);
        Click("Security");
        EXPECT_NO_FATAL_FAILURE(SelectTab("IP Filtering"));
        QCoreApplication::processEvents();
        ClickControl(Page::kIdRule[0]);
        return Control<QAbstractButton>(Page::kIdRule[0])->isChecked();
    }

    // Save, given up the given way once holding says the device holds the save's request: the user hears
    // first what became of the save, then the leave question where the way ends the window.
    void GiveUpSave(const Way& way, const char* firstTold, const std::function<bool()>& holding) {
        std::vector<std::string> expected{firstTold};
        if (way.ends) expected.push_back(setuptest::kLeaveQuestion);
        prompts.clear();
        answers = {ui::kIdOk, ui::kIdNo};
        bool gaveUp = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!holding()) return;
            watch.stop();
            gaveUp = true;
            way.giveUp();
        });
        watch.start(10);
        Save();
        watch.stop();
        ASSERT_TRUE(gaveUp) << "the save ended before the user gave it up";
        EXPECT_TRUE(guitest::PumpUntil([&] { return prompts.size() == expected.size(); }));
        QCoreApplication::processEvents();
        std::vector<std::string> told;
        for (const setuptest::Prompt& p : prompts)
            told.push_back(p.content.toStdString());
        EXPECT_EQ(told, expected);
        EXPECT_EQ(Dialog().isVisible(), !way.ends);
    }
};

// Given up once the write went, the save may still reach the device: the user hears that it was not
// confirmed, and the page keeps its edit (no reload that would fail at once).
TEST_F(GivenUpSave, TheUserHearsThatTheSaveWasNotConfirmed) {
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        const bool edited = OpenEdited();
        Device().SetReplies(kPath, {setuptest::NeverAnswered(Dir(), "app=set")});
        const size_t loads = Count(kPath, "app=get");
        const auto sent = ReceivedFromNow(kPath, "app=set");
        ASSERT_NO_FATAL_FAILURE(GiveUpSave(
            way, "The device did not confirm the save. The settings may not have been stored.", sent));
        // The save reads the page again before it writes; a given-up save reloads nothing after that.
        EXPECT_EQ(Count(kPath, "app=get"), loads + 1);
        if (!way.ends) {
            EXPECT_EQ(Control<QAbstractButton>(Page::kIdRule[0])->isChecked(), edited) << "the edit was lost";
        }
    }
}

// The read a save makes before it writes, given up while the device is silent: nothing was sent, so the user
// hears that the save was not made (never "not confirmed"), the page keeps the edit, no reload runs, and the
// next Save writes the edit. A close says so before it asks about the edit.
TEST_F(GivenUpSave, AGivenUpReadBeforeTheSaveWritesNothingAndKeepsTheEdit) {
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        const bool edited = OpenEdited();
        const size_t loads = Count(kPath, "app=get");
        Device().SetReplies(kPath, {setuptest::NeverAnswered(Dir(), "app=get")});
        const auto read = ReceivedFromNow(kPath, "app=get");
        bool popupUp = false, signUp = false;
        std::optional<std::chrono::steady_clock::time_point> readAt;
        ASSERT_NO_FATAL_FAILURE(GiveUpSave(
            way,
            "The save was stopped before anything was sent: the device's settings are unchanged, and your "
            "changes are still on the page.",
            [&] {
                if (!read()) return false;
                // "Saving..." and the wait's sign stay up past the pop-up's own second.
                if (!readAt) readAt = std::chrono::steady_clock::now();
                if (std::chrono::steady_clock::now() - *readAt < std::chrono::milliseconds(1500))
                    return false;
                const auto* popup = Dialog().findChild<setup::CPopupMessage*>();
                popupUp = popup && popup->isVisible() && popup->Text() == QLatin1String("Saving...");
                const auto* sign = Dialog().findChild<QLabel*>(QLatin1String(ui::kWaitSignName));
                signUp = sign && sign->isVisible();
                return true;
            }));
        EXPECT_TRUE(popupUp);
        EXPECT_TRUE(signUp);
        EXPECT_EQ(Count(kPath, "app=set"), 0u);
        EXPECT_EQ(Count(kPath, "app=get"), loads + 1) << "a reload ran after the given-up read";
        if (way.ends) continue;
        EXPECT_EQ(Control<QAbstractButton>(Page::kIdRule[0])->isChecked(), edited) << "the edit was lost";
        // The page is still savable: once the device answers, Save writes the edit.
        Device().SetReplies(kPath, {});
        prompts.clear();
        Save();
        EXPECT_TRUE(guitest::PumpUntil([&] { return Count(kPath, "app=set") == 1; }));
        EXPECT_TRUE(prompts.empty());
    }
}

// A click or key the user gave while the window was still busy with the Save click (a loaded machine) waits
// in the queue: it reaches the save's read as giving that read up, never the window in the middle of the
// save. So Cancel reloads nothing and Escape (where a mouse Save leaves the focus) ends nothing: the user
// hears that the save was not made, nothing is written, the page keeps its edit and saves it once the device
// answers.
TEST_F(GivenUpSave, InputQueuedBeforeTheSaveReadsGivesTheReadUp) {
    const auto postClick = [](QWidget* button) {
        const QPointF at = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(at);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };
    const auto postEscape = [](QWidget* target) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(target,
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    };
    struct Case {
        const char* name;
        std::function<void()> queue;
    };
    const Case cases[] = {
        {"Cancel clicked", [&] { postClick(Dialog().Item<QPushButton>(setup::CMainDialog::kIdCancel)); }},
        {"Escape on the Save button",
         [&] {
             auto* save = Dialog().Item<QPushButton>(setup::CMainDialog::kIdSave);
             save->setFocus();
             postEscape(save);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool edited = OpenEdited();
        const size_t loads = Count(kPath, "app=get");
        Device().SetReplies(kPath, {setuptest::NeverAnswered(Dir(), "app=get")});
        prompts.clear();
        answers = {ui::kIdOk, ui::kIdCancel};
        c.queue();
        Save();
        EXPECT_TRUE(guitest::PumpUntil([&] { return !prompts.empty(); }));
        QCoreApplication::processEvents();
        std::vector<std::string> told;
        for (const setuptest::Prompt& p : prompts)
            told.push_back(p.content.toStdString());
        EXPECT_EQ(told,
                  std::vector<std::string>{
                      "The save was stopped before anything was sent: the device's settings are unchanged, "
                      "and your changes are still on the page."});
        EXPECT_TRUE(Dialog().isVisible());
        EXPECT_EQ(Count(kPath, "app=set"), 0u);
        EXPECT_LE(Count(kPath, "app=get"), loads + 1) << "a reload ran";
        EXPECT_EQ(Control<QAbstractButton>(Page::kIdRule[0])->isChecked(), edited) << "the edit was lost";
        Device().SetReplies(kPath, {});
        prompts.clear();
        Save();
        EXPECT_TRUE(guitest::PumpUntil([&] { return Count(kPath, "app=set") == 1; }));
        EXPECT_TRUE(prompts.empty());
    }
}

}  // namespace leave_page_test
