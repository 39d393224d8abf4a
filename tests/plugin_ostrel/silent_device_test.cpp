// A dome that takes the connection and never answers: the Ostrel window keeps
// painting while a page loads or the PTZ pop-up sends a command, and closing it
// gives the request up at once; its Cancel or Escape end just the wait.

#include "platform/ui/live_wait.h"
#include "platform/ui/wait_texts.h"
#include "plugin/ostrel/ptz_control_dlg.h"
#include "tests/plugin_framework/silent_request.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"
#include "tests/support/paint_watch.h"
#include "tests/support/silent_host.h"
#include "tests/ui/fit_checks.h"
#include "tests/ui/wait_sign_check.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace silent_device_test {

class OstrelSilentDevice : public setuptest::OstrelPageTest {
protected:
    void SetUp() override {
        OstrelPageTest::SetUp();
        pages = setuptest::kOstrelProbes;
    }
    // The stop a given-up press owes the silent dome would be tried for two minutes after the test, at
    // a port a later test's device may take: dropped as the next press would.
    void DropStopOwed() {
        setup::OwedStops::Plugin().Drop(setup::RemoteConnectInfo(Dialog().Connection(), 0));
    }
};

TEST_F(OstrelSilentDevice, APageLoadPaintsOnAndClosingTheWindowGivesItUpAtOnce) {
    setuptest::DeviceSpec spec = setuptest::OstrelSpec();
    spec.Page("/probe/55.php", {{"value", "a"}})
        .replies.push_back(setuptest::NeverAnswered(Dir(), "app=get"));
    ASSERT_TRUE(Open(spec));
    setuptest::ExpectLiveWhileSilent(
        Dialog(), [this] { Click("Information"); }, std::chrono::seconds(15),
        ReceivedFromNow("/probe/55.php", "app=get"));
}

// A page's load on a silent dome, given up with the window's Cancel or with Escape where the user clicked:
// that ends the wait and nothing else. The window stays, asks nothing, and loads nothing again.
TEST_F(OstrelSilentDevice, CancelOrEscapeDuringAPageLoadEndsJustTheWait) {
    struct Way {
        const char* name;
        void (*giveUp)(setup::CMainDialog&);
    };
    const Way ways[] = {
        {"Cancel",
         [](setup::CMainDialog& w) {
             QTest::mouseClick(w.GetDlgItem(setup::CMainDialog::kIdCancel), Qt::LeftButton);
         }},
        {"Escape", [](setup::CMainDialog& w) { QTest::keyClick(w.Tree(), Qt::Key_Escape); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        setuptest::DeviceSpec spec = setuptest::OstrelSpec();
        spec.Page("/probe/55.php", {{"value", "a"}})
            .replies.push_back(setuptest::NeverAnswered(Dir(), "app=get"));
        ASSERT_TRUE(Open(spec));
        prompts.clear();
        const size_t mark = Mark();
        testsupport::PaintWatch watch(&Dialog());
        watch.GiveUpAfter(
            std::chrono::milliseconds(1500), [&] { way.giveUp(Dialog()); },
            ReceivedFromNow("/probe/55.php", "app=get"));
        Click("Information");
        ASSERT_NE(watch.gaveUp, std::chrono::steady_clock::time_point{}) << "the load ended by itself";
        EXPECT_LT(std::chrono::steady_clock::now() - watch.gaveUp, std::chrono::seconds(15))
            << "the load ran to its own time-out";
        // Whatever the give-up brings runs here, a new load's wait included.
        EXPECT_TRUE(
            guitest::PumpUntil([&] { return !ui::WaitGivenUp(&Dialog()) && !ui::WaitInHand(&Dialog()); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(Dialog().isVisible()) << "the give-up closed the window";
        size_t loads = 0;
        const auto requests = Device().Requests();
        for (size_t i = mark; i < requests.size(); ++i)
            loads += requests[i].path == "/probe/55.php" ? 1 : 0;
        EXPECT_EQ(loads, 1u) << "the give-up started the load again";
        for (const auto& asked : prompts)
            ADD_FAILURE() << "asked: " << asked.content.toStdString();
    }
}

// The window speaks English whatever the program's language: its wait's sign names the Cancel it shows, in
// English, and lies over none of its controls (the page's captions and tab buttons included).
TEST_F(OstrelSilentDevice, ThePageLoadsSignSpeaksTheWindowsLanguageAndHidesNothing) {
    const ui::WaitWindowTexts before = ui::CurrentWaitWindowTexts();
    ui::SetWaitWindowTexts({QStringLiteral("잠시 기다려 주십시오"),
                            QStringLiteral("장치의 응답을 기다리는 중입니다..."), QStringLiteral("취소"),
                            QStringLiteral("Esc 키나 [취소]를 누르십시오."),
                            QStringLiteral("기다리지 않으려면 Esc 키나 [취소]를 누르십시오.")});
    setuptest::DeviceSpec spec = setuptest::OstrelSpec();
    spec.Page("/probe/55.php", {{"value", "a"}})
        .replies.push_back(setuptest::NeverAnswered(Dir(), "app=get"));
    ASSERT_TRUE(Open(spec));
    const auto asked = ReceivedFromNow("/probe/55.php", "app=get");
    std::optional<std::chrono::steady_clock::time_point> askedAt;
    QString sign;
    QStringList covered{QStringLiteral("never looked")};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!asked()) return;
        if (!askedAt) askedAt = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - *askedAt < ui::kWaitSignDelay + std::chrono::milliseconds(400))
            return;
        watch.stop();
        if (const QLabel* shown = guitest::ShownWaitSign(&Dialog())) sign = shown->text();
        covered = guitest::CoveredBySign(&Dialog());
        guitest::SaveWindowPicture(&Dialog(), "ostrel_wait_sign");
        Dialog().close();
    });
    watch.start(10);
    Click("Information");
    watch.stop();
    ui::SetWaitWindowTexts(before);
    const ui::WaitWindowTexts english;
    EXPECT_EQ(sign, english.message + QLatin1Char('\n') + english.signHint);
    EXPECT_TRUE(covered.isEmpty()) << covered.join(" | ").toStdString();
}

TEST_F(OstrelSilentDevice, APopUpCommandPaintsOnAndClosingTheWindowGivesItUpAtOnce) {
    testsupport::SilentListener dome;
    ASSERT_NE(dome.Port(), 0);
    ASSERT_TRUE(Open(setuptest::OstrelSpec()));
    Dialog().Connection().httpPort = dome.Port();
    Ostrel().ShowPTZControl(1, 18);
    ostrel::CPTZControlDlg* popup = Ostrel().PtzControl();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->Client()->IsConnected(), 1) << "the dome takes the connection";
    QWidget* up = popup->GetDlgItem(ostrel::CPTZControlDlg::kIdUp);
    ASSERT_NE(up, nullptr);
    // The command's own limit is the client's 10 s receive time-out.
    setuptest::ExpectLiveWhileSilent(
        Dialog(), [&] { QTest::mousePress(up, Qt::LeftButton, {}, up->rect().center()); },
        std::chrono::seconds(5));
    DropStopOwed();
}

// The window's Cancel reloads its page; pressed while the pop-up's command
// waits on a silent dome, it gives the command up, as Escape would, and no more.
TEST_F(OstrelSilentDevice, TheWindowsCancelGivesThePopUpsCommandUp) {
    testsupport::SilentListener dome;
    ASSERT_NE(dome.Port(), 0);
    ASSERT_TRUE(Open(setuptest::OstrelSpec()));
    Dialog().Connection().httpPort = dome.Port();
    Ostrel().ShowPTZControl(1, 18);
    ostrel::CPTZControlDlg* popup = Ostrel().PtzControl();
    ASSERT_NE(popup, nullptr);
    QWidget* up = popup->GetDlgItem(ostrel::CPTZControlDlg::kIdUp);
    QWidget* cancel = Dialog().GetDlgItem(setup::CMainDialog::kIdCancel);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(cancel, nullptr);
    std::vector<std::string> events;
    bool busyMeanwhile = false;
    QTimer::singleShot(ui::kBusyCursorDelay + std::chrono::milliseconds(200), [&] {
        busyMeanwhile = QApplication::overrideCursor() != nullptr;
        events.push_back("Cancel");
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    QTest::mousePress(up, Qt::LeftButton, {}, up->rect().center());
    events.push_back("command ended");
    const bool givenUp = ui::WaitGivenUp(&Dialog());
    EXPECT_EQ(events, (std::vector<std::string>{"Cancel", "command ended"}));
    EXPECT_TRUE(givenUp) << "the command ended by its own bound, not by the Cancel";
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor stayed";
    EXPECT_TRUE(guitest::PumpUntil([&] { return !ui::WaitGivenUp(&Dialog()); }));
    EXPECT_TRUE(Dialog().isVisible()) << "Cancel closed the window";
    DropStopOwed();
}

}  // namespace silent_device_test
