// A recorder that takes the connection and never answers: the setup window
// keeps painting while its page waits, and Cancel closes it at once instead
// of after the request's own time-out.

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>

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
    int paintsBefore = -1;
    int paintsAtCancel = -1;
    Clock::time_point cancelled{};
    bool chosen = false;
    RunSetup([&](QWidget* window) {
        auto* watch = new testsupport::PaintWatch(window);
        QObject::connect(window, &QObject::destroyed, watch, [watch] { delete watch; });
        QTimer::singleShot(milliseconds(300), window, [&, watch] { paintsBefore = watch->Paints(); });
        QTimer::singleShot(milliseconds(2500), window, [&, window, watch] {
            paintsAtCancel = watch->Paints();
            cancelled = Clock::now();
            PressDialogButton(window, ui::kIdCancel);
        });
        Choose(window, kStatusRow);  // the page's load waits on the silent recorder
        chosen = true;
    });
    const auto closed = Clock::now();
    ASSERT_TRUE(chosen);
    ASSERT_NE(cancelled, Clock::time_point{}) << "the page's load ended before Cancel was pressed";
    EXPECT_GT(paintsAtCancel, paintsBefore) << "the window stopped painting while it waited";
    EXPECT_GE(paintsBefore, 0);
    EXPECT_FALSE(closedByFixture) << "Cancel during the wait did not close the window";
    EXPECT_LT(closed - cancelled, seconds(15)) << "closing waited for the request's own time-out";
    EXPECT_TRUE(PromptTexts().isEmpty()) << PromptTexts().join(" | ").toStdString();
}

}  // namespace silent_recorder_test
