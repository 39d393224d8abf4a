// A recorder that takes the connection and never answers: the setup window
// keeps painting while its page waits, and Cancel closes it at once instead
// of after the request's own time-out.

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <memory>

#include "platform/ui/live_wait.h"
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

}  // namespace silent_recorder_test
