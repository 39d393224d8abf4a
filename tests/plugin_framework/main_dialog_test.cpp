// The setup window's opening: the device configuration, NAT test and ports,
// the model table, the title, a failed connection, the proxy, and closing.

#include "plugin/framework/popup_message.h"
#include "tests/plugin_framework/probe_pages.h"
#include "tests/plugin_framework/setup_fixture.h"
#include "tests/support/deadlines.h"

#include <gtest/gtest.h>

namespace main_dialog_test {

using setuptest::DeviceSpec;
using setuptest::LocalhostIsIpv4;
using setuptest::ProbePage;
using setuptest::ReachAsLocalhost;

class MainDialog : public setuptest::SetupDialogTest {
protected:
    std::span<const setup::PageClass> Pages() const override { return setuptest::kProbePages; }
};

TEST_F(MainDialog, ReadsTheConfigurationIntoIdentityOptionsAndPorts) {
    DeviceSpec spec;
    spec.Set("name", "Lobby\r").Set("options", "MASK  AUD_ALERT\r").Set("model_type", "T3C\r");
    spec.Set("https_mode", "1").Set("total_strm", "3").Set("tv_mode", "pal");
    ASSERT_TRUE(Open(spec));
    const setup::DeviceConfig& config = Dialog().Config();
    // Lines that end in CR LF keep no CR in any value.
    EXPECT_EQ(Dialog().windowTitle(), "[QN-2200Z] - Lobby");
    EXPECT_EQ(config.options, "MASK  AUD_ALERT");
    EXPECT_EQ(config.optionSet, (setup::DeviceOptionSet{"", "AUD_ALERT", "MASK"}));
    EXPECT_TRUE(Dialog().HasOption("MASK"));
    EXPECT_FALSE(Dialog().HasOption("mask"));
    EXPECT_EQ(config.httpsMode, 1);
    EXPECT_EQ(config.totalStreams, 3);
    EXPECT_EQ(config.tvMode, "pal");
    EXPECT_EQ(config.snd1Codec, "G711U");
    EXPECT_EQ(config.mac, "00:1A:2B:3C:4D:5E");
    // QN-2200 is in the model table: its family wins over the model type.
    EXPECT_EQ(config.modelId, 8);
    EXPECT_EQ(config.modelFamily, 1);
    EXPECT_TRUE(Dialog().CheckModelType("T3", "C"));

    // Reached at its own address: the ports are the device's own.
    const setup::DeviceConnection& c = Dialog().Connection();
    EXPECT_EQ(c.nat, 0);
    EXPECT_EQ(c.httpPort, Device().Port());
    EXPECT_EQ(c.httpsPort, 443);
    EXPECT_EQ(c.rtspPort, 554);
    EXPECT_EQ(c.activePort, Device().Port());

    // The read is one GET without a body, then the first page loads.
    const auto requests = Device().Requests();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/config.txt");
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(MainDialog, ModelTableAndModelTypeFamilies) {
    const struct {
        const char* model;
        const char* modelType;
        int modelId, family;
        const char* prefix;
        const char* suffix;
    } cases[] = {
        {"qn-2400a", "", 2, 2, "", ""},  // names compare ignoring case
        {"QE-1100", "T3C", 1, 0, "T3", "C"},
        {"NOT-IN-TABLE", "T3C", 0, 2, "T3", "C"},
        {"NOT-IN-TABLE", "T2_B", 0, 1, "T2", "B"},
        {"NOT-IN-TABLE", "T4B", 0, 0, "T4", "B"},
        {"NOT-IN-TABLE", "X1A", 0, 1, "X1", "A"},
        {"NOT-IN-TABLE", "Z9", 0, 0, "Z9", "9"},
    };
    for (const auto& c : cases) {
        DeviceSpec spec;
        spec.Set("model", c.model).Set("model_type", c.modelType);
        ASSERT_TRUE(Open(spec)) << c.model;
        EXPECT_EQ(Dialog().Config().modelId, c.modelId) << c.model << " " << c.modelType;
        EXPECT_EQ(Dialog().Config().modelFamily, c.family) << c.model << " " << c.modelType;
        EXPECT_EQ(Dialog().Config().modelType, c.prefix);
        EXPECT_EQ(Dialog().Config().modelTypeSuffix, c.suffix);
    }
}

TEST_F(MainDialog, BehindNatThePortsComeFromTheConnection) {
    // The device says it is 192.168.0.20: it is reached through another address.
    DeviceSpec spec;
    spec.Set("ipv4", "192.168.0.20");
    ASSERT_TRUE(Open(spec, [](setup::CMainDialog& d) { d.Connection().secondPort = 8554; }));
    const setup::DeviceConnection& c = Dialog().Connection();
    EXPECT_EQ(c.nat, 1);
    EXPECT_EQ(c.httpPort, Device().Port());
    EXPECT_EQ(c.httpsPort, Device().Port());
    EXPECT_EQ(c.rtspPort, 8554);
}

TEST_F(MainDialog, AHostNameIsResolvedForTheNatTest) {
    if (!LocalhostIsIpv4()) GTEST_SKIP() << "localhost does not resolve to 127.0.0.1 first here";
    ASSERT_TRUE(Open(DeviceSpec{}, ReachAsLocalhost));
    EXPECT_EQ(Dialog().Connection().nat, 0);
    EXPECT_EQ(Dialog().Connection().httpsPort, 443);

    DeviceSpec elsewhere;
    elsewhere.Set("ipv4", "10.9.8.7");
    ASSERT_TRUE(Open(elsewhere, ReachAsLocalhost));
    EXPECT_EQ(Dialog().Connection().nat, 1);
    EXPECT_EQ(Dialog().Connection().httpsPort, Device().Port());
}

TEST_F(MainDialog, AFailedConnectionIsReportedAndTheWindowDoesNotOpen) {
    EXPECT_EQ(OpenOn(testsupport::FreeTcpPort()), nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Connection error");
    EXPECT_EQ(prompts[0].mainInstruction, "[127.0.0.1] Connection failed.");
    EXPECT_EQ(prompts[0].content, "");
    EXPECT_EQ(prompts[0].type, 0u);
    EXPECT_EQ(Dialog().Result(), ui::kIdCancel);
    EXPECT_EQ(Dialog().Popup(), nullptr);
    EXPECT_EQ(Dialog().CurrentPage(), nullptr);
}

TEST_F(MainDialog, EveryRequestGoesThroughTheProxyWhileOneIsSet) {
    DeviceSpec spec;
    spec.Page("/probe/48.php", {{"value", "v1"}});
    // Started first so that the proxy may tunnel to its port.
    setuptest::SimulatedDevice device(Dir(), spec);
    protocol_test::Tinyproxy proxy(Dir(), {device.Port()});
    ASSERT_TRUE(OpenOn(device.Port(), spec,
                       [&](setup::CMainDialog& d) { d.SetProxy("127.0.0.1", proxy.Port(), "", ""); }));
    Click("Information");
    EXPECT_EQ(Shown()->GetDlgItemText(ProbePage::kIdValue), "v1");
    const auto tunnels = [&] {
        const std::string log = proxy.Log();
        const std::string request = "CONNECT 127.0.0.1:" + std::to_string(device.Port());
        size_t n = 0;
        for (size_t at = log.find(request); at != std::string::npos; at = log.find(request, at + 1))
            ++n;
        return n;
    };
    const size_t tunnelled = tunnels();
    EXPECT_GE(tunnelled, 3u) << proxy.Log();  // configuration, the first page, information

    // An empty host turns the proxy off again: the next request goes straight to the device.
    Dialog().SetProxy("", 0, "", "");
    const size_t before = device.Requests().size();
    Cancel();
    EXPECT_EQ(device.Requests().size(), before + 1);
    EXPECT_EQ(tunnels(), tunnelled);
}

TEST_F(MainDialog, TheCloseButtonEndsTheLiveSessionAndTheWorkers) {
    ASSERT_TRUE(Open());
    void* session = Dialog().LiveSession();
    EXPECT_NE(session, nullptr);
    EXPECT_TRUE(Dialog().WorkerPool().IsStarted());
    EXPECT_EQ(Dialog().WorkerPool().GetWorkerCount(), 2);

    // Ended by a close message: session and workers stay for the next open.
    Dialog().SendMessage(setup::CMainDialog::kCloseMessage);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().LiveSession(), session);
    EXPECT_TRUE(Dialog().WorkerPool().IsStarted());
    Dialog().DestroySetupWindow();

    // The next open reuses them, and the title bar's close ends both.
    Dialog().Create();
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().LiveSession(), session);
    Dialog().close();
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().Result(), ui::kIdCancel);
    EXPECT_EQ(Dialog().LiveSession(), nullptr);
    EXPECT_FALSE(Dialog().WorkerPool().IsStarted());
}

TEST_F(MainDialog, EscapeClosesTheWindowOnlyOutsideAPage) {
    DeviceSpec spec;
    spec.Page("/probe/48.php", {{"value", "v1"}});
    ASSERT_TRUE(Open(spec));
    Click("Information");
    QWidget* edit = Shown()->GetDlgItem(ProbePage::kIdValue);
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(Dialog().isVisible());
    QTest::keyClick(Dialog().Tree(), Qt::Key_Escape);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().Result(), ui::kIdCancel);
}

TEST_F(MainDialog, ThePopupSaysLoadingUntilItsTimeHasPassed) {
    ASSERT_TRUE(Open());
    setup::CPopupMessage* popup = Dialog().Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Text(), "Loading...");
    EXPECT_EQ(popup->size(), QSize(280, 80));
    // A loaded machine can open the window after the popup's time has passed;
    // until then it stays up (only the event loop's tick hides it, and only
    // after that time).
    if (std::time(nullptr) <= popup->HideTime()) {
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(popup->IsShown());
    }
    // It goes away by itself once the thread is back in its loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, testsupport::kWorkEndsMs));
    EXPECT_GT(std::time(nullptr), popup->HideTime());
}

TEST(Popup, StaysUpUntilAShowArmsItsTimer) {
    guitest::App();
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    setup::CPopupMessage popup;
    ASSERT_TRUE(popup.CreatePopup(QRect(150, 150, 280, 80), &owner));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.IsShown());
    // Shown without ShowFor: the timer leaves it alone.
    popup.show();
    QTest::qWait(1300);
    EXPECT_TRUE(popup.isVisible());

    // Two shows for 0 seconds: up until the second after the later one.
    popup.SetText("Saving...");
    popup.ShowFor(0);
    popup.ShowFor(0);
    EXPECT_TRUE(popup.IsShown());
    EXPECT_EQ(popup.geometry().center(), owner.frameGeometry().center());
    const std::int64_t hide = popup.HideTime();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, testsupport::kWorkEndsMs));
    EXPECT_GT(std::time(nullptr), hide);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(popup.Text(), "Saving...");
}

TEST(Popup, ATickJustAfterItShowsDoesNotHideIt) {
    guitest::App();
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    setup::CPopupMessage popup;
    ASSERT_TRUE(popup.CreatePopup(QRect(150, 150, 280, 80), &owner));
    // An earlier show, long over.
    popup.ShowFor(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup.IsShown(); }, testsupport::kWorkEndsMs));
    // The show lets no event through itself; the timer's next tick compares with the new time.
    popup.SetText("Saving failed. Try again please.");
    popup.ShowFor(1);
    EXPECT_TRUE(popup.FireTimer(setup::CPopupMessage::kTimerId));
    EXPECT_TRUE(popup.IsShown());
    EXPECT_TRUE(popup.isVisible());
}

TEST(HideCover, LiesOverAGroupFrameAndTakesNoInput) {
    guitest::App();
    QWidget page;
    page.resize(400, 300);
    auto* frame = new QWidget(&page);
    frame->setGeometry(20, 30, 200, 100);
    auto* field = new QLineEdit(&page);
    field->setGeometry(40, 60, 100, 20);
    page.show();
    setup::CSetupHideCover cover(&page);
    cover.Create();
    EXPECT_FALSE(cover.isVisible());
    cover.Cover(frame);
    EXPECT_TRUE(cover.isVisible());
    EXPECT_FALSE(cover.isEnabled());
    EXPECT_EQ(cover.geometry(), QRect(15, 27, 210, 110));
    EXPECT_EQ(page.childAt(50, 70), &cover);
}

}  // namespace main_dialog_test
