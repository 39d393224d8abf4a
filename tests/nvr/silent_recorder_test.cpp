// A recorder that takes the connection and never answers: the setup window
// keeps painting while its page waits, and Cancel closes it at once instead
// of after the request's own time-out. A save given up that way may still
// reach the recorder: the user always hears that it was not confirmed.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

#include "nvr/controls/title_strip.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/wait_texts.h"
#include "tests/nvr/event_page_helpers.h"
#include "tests/nvr/nvr_page_fixture.h"
#include "tests/support/paint_watch.h"

namespace silent_recorder_test {

using Clock = std::chrono::steady_clock;
using nvrtest::NvrPageTest;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kStatusReadCode = 1010300;
const QString kStatusRow = QStringLiteral("Camera Status");

class NvrSilentRecorder : public NvrPageTest {};

TEST_F(NvrSilentRecorder, CameraStatusPaintsWhileTheRecorderIsSilentAndCancelClosesTheWindow) {
    recorder.state["config"] = "total_ch=4\r\n";
    recorder.SetAnswer(kStatusReadCode, QJsonObject{{"silent", true}});
    recorder.Start();
    std::unique_ptr<testsupport::PaintWatch> watch;
    bool chosen = false;
    bool givenUp = false;
    RunSetup([&](QWidget* window) {
        watch = std::make_unique<testsupport::PaintWatch>(window);
        // Cancel once the page has asked the recorder for the status, however slow the reads before.
        watch->GiveUpAfter(
            milliseconds(2500), [window] { PressDialogButton(window, ui::kIdCancel); },
            [&] { return !recorder.Reads(kStatusReadCode).empty(); });
        Choose(window, kStatusRow);  // the page's load waits on the silent recorder
        chosen = true;
        // The Cancel reaches the window once the page's code has unwound.
        givenUp = ui::WaitGivenUp(window);
    });
    const auto closed = Clock::now();
    ASSERT_TRUE(chosen);
    ASSERT_NE(watch, nullptr);
    ASSERT_NE(watch->gaveUp, Clock::time_point{}) << "the page's load ended before Cancel was pressed";
    EXPECT_FALSE(watch->reachedLate) << "the page never asked for the status";
    EXPECT_GE(watch->paintsBefore, 0);
    EXPECT_GT(watch->paintsAtGiveUp, watch->paintsBefore) << "the window stopped painting while it waited";
    EXPECT_TRUE(givenUp) << "Cancel during the wait did not give the request up";
    EXPECT_LT(closed - watch->gaveUp, seconds(15)) << "closing waited for the request's own time-out";
    EXPECT_TRUE(PromptTexts().isEmpty()) << PromptTexts().join(" | ").toStdString();
}

constexpr int kSystemEventRead = 1030400;
constexpr int kSaveUnconfirmed = 487;
constexpr int kLeaveChanged = 93;

class NvrSilentSave : public nvrtest::NvrEventPageTest {};

// The system event page's table, under the fixture's account.
void HoldSystemEvents(nvrtest::NvrRecorder& device) {
    device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
    device.SetTable(kSystemEventRead, {{"disk_temperature_enable", "1"},
                                       {"disk_temperature_dwell", "10"},
                                       {"disk_temperature_type", "2"},
                                       {"disk_temperature_limit", "3"},
                                       {"disk_temperature_action", "11|"},
                                       {"disk_smart_enable", "0"},
                                       {"disk_smart_dwell", "5"},
                                       {"disk_smart_action", "1|"}});
}

// Apply on the system event page with an edit, the recorder silent on the write; the user gives the wait up.
// Escape gives up the wait alone: the window stays, says so, and the page is still modified (the strip's
// close then asks, answered No). Cancel says so and ends the window; the strip's close says so, asks about
// the modified page and ends it on Yes.
TEST_F(NvrSilentSave, GivingUpASavesWaitTellsTheUserTheSaveWasNotConfirmed) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> giveUp;
        bool closes;
        QStringList told;
    };
    const auto closeStrip = [](QWidget* window) { nvrtest::ClickCtrl(window, nvr::kCloseButtonId); };
    const Case cases[] = {
        {"Escape",
         [](QWidget* w) { QTest::keyClick(w->windowHandle(), Qt::Key_Escape); },
         false,
         {Text(kSaveUnconfirmed), Text(kLeaveChanged)}},
        {"Cancel", [](QWidget* w) { PressDialogButton(w, ui::kIdCancel); }, true, {Text(kSaveUnconfirmed)}},
        {"strip close", closeStrip, true, {Text(kSaveUnconfirmed), Text(kLeaveChanged)}},
    };
    const int write = kSystemEventRead + 1000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        nvrtest::NvrRecorder device;
        HoldSystemEvents(device);
        device.SetAnswer(write, QJsonObject{{"silent", true}});
        device.Start();
        bool gaveUp = false;
        bool openAfterWord = false;
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, "System");
            nvrtest::PickInCell(nvrtest::EventTable(ShownPage(window), 0), 1, 2, Text(197));
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!device.LastWrite(write)) return;
                watch.stop();
                gaveUp = true;
                c.giveUp(window);
            });
            watch.start(10);
            PressDialogButton(window, 3);
            watch.stop();
            // The window's own way out speaks before the fixture's Cancel could.
            if (c.closes) {
                EXPECT_TRUE(nvrtest::RunEventsUntil([&] { return PromptTexts().size() == c.told.size(); }));
                return;
            }
            ASSERT_TRUE(nvrtest::RunEventsUntil([&] { return !prompts.empty(); }))
                << "the user heard nothing";
            openAfterWord = window->isVisible();
            answers = {ui::kIdNo};
            closeStrip(window);
        });
        ASSERT_TRUE(gaveUp) << "the save ended before the user gave it up";
        EXPECT_EQ(PromptTexts(), c.told);
        if (!c.closes) {
            EXPECT_TRUE(openAfterWord) << "Escape closed the window";
            EXPECT_TRUE(closedByFixture);
        }
    }
}

constexpr int kSaveNotMade = 520;
constexpr int kWaitMessage = 521;
constexpr int kWaitHint = 522;

// The read an Apply makes just before it writes, given up while the recorder is silent: no write went, so
// the user hears that the save was not made (never "not confirmed"), first thing, before any question about
// the modified page. Meanwhile the window carries the wait's sign in the recorder's language table.
TEST_F(NvrSilentSave, GivingUpTheReadBeforeASaveTellsTheUserTheSaveWasNotMade) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> giveUp;
        bool closes;
        QStringList told;
    };
    const auto closeStrip = [](QWidget* window) { nvrtest::ClickCtrl(window, nvr::kCloseButtonId); };
    const Case cases[] = {
        {"Escape",
         [](QWidget* w) { QTest::keyClick(w->windowHandle(), Qt::Key_Escape); },
         false,
         {Text(kSaveNotMade), Text(kLeaveChanged)}},
        {"Cancel", [](QWidget* w) { PressDialogButton(w, ui::kIdCancel); }, true, {Text(kSaveNotMade)}},
        {"strip close", closeStrip, true, {Text(kSaveNotMade), Text(kLeaveChanged)}},
    };
    const int write = kSystemEventRead + 1000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        nvrtest::NvrRecorder device;
        HoldSystemEvents(device);
        // The page's load is answered; the read before the save is not.
        device.SetAnswer(kSystemEventRead, QJsonObject{{"silent", true}, {"from_request", 2}});
        device.Start();
        bool gaveUp = false;
        QString sign;
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, "System");
            nvrtest::PickInCell(nvrtest::EventTable(ShownPage(window), 0), 1, 2, Text(197));
            QTimer watch;
            std::optional<Clock::time_point> readAt;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (device.Reads(kSystemEventRead).size() < 2) return;
                if (!readAt) readAt = Clock::now();
                if (Clock::now() - *readAt < ui::kWaitSignDelay + milliseconds(400)) return;
                watch.stop();
                if (const auto* shown = window->findChild<QLabel*>(QLatin1String(ui::kWaitSignName)))
                    sign = shown->isVisible() ? shown->text() : QString();
                gaveUp = true;
                c.giveUp(window);
            });
            watch.start(10);
            PressDialogButton(window, 3);
            watch.stop();
            if (c.closes) {
                EXPECT_TRUE(nvrtest::RunEventsUntil([&] { return PromptTexts().size() == c.told.size(); }));
                return;
            }
            ASSERT_TRUE(nvrtest::RunEventsUntil([&] { return !prompts.empty(); }))
                << "the user heard nothing";
            answers = {ui::kIdNo};
            closeStrip(window);
        });
        ASSERT_TRUE(gaveUp) << "the save ended before the user gave it up";
        EXPECT_EQ(PromptTexts(), c.told);
        EXPECT_FALSE(device.LastWrite(write)) << "a write went after the given-up read";
        EXPECT_EQ(sign, Text(kWaitMessage) + QLatin1Char('\n') + Text(kWaitHint));
    }
}

}  // namespace silent_recorder_test
