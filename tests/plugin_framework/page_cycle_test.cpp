// The page cycle: a load is POST "app=get", a save the page's "app=set"
// query; what a rejected or failed save shows; the follow-ups of the network,
// HTTPS, date/time and live-source pages; the host callback.

#include "plugin/framework/popup_message.h"
#include "tests/plugin_framework/probe_pages.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <gtest/gtest.h>

namespace page_cycle_test {

using setuptest::DeviceSpec;
using setuptest::LocalhostIsIpv4;
using setuptest::ProbePage;
using setuptest::ReachAsLocalhost;
using setuptest::SimulatedDevice;

// Opens the setup window on a simulated device and checks both ends of a save: the requests the
// device received and the calls the host callback got. OpenWithCallback installs RecordCall with
// user word 9, and RecordCall appends to the global calls, which SetUp empties. Click or SelectTab
// then shows a page, Probe finds that page, and Save or Cancel drives it. What reached the device
// is read back with LastSet, Count, Bodies and Requests. Settings of the DeviceSpec have to be
// made before the window is opened on it.
struct Call {
    int code;
    std::wstring path, query;
    int userWord;
};
std::vector<Call> calls;

// Copies the fields into calls instead of keeping r, so a test can read them after the callback
// has returned.
int RecordCall(HostCallbackRecord* r) {
    calls.push_back({r->code, r->path, r->query, r->userWord});
    return 0;
}

class PageCycle : public setuptest::SetupDialogTest {
protected:
    void SetUp() override {
        SetupDialogTest::SetUp();
        // calls outlives the fixture, so without this the saves of an earlier test would be
        // counted in calls.size().
        calls.clear();
    }
    std::span<const setup::PageClass> Pages() const override { return setuptest::kProbePages; }

    // Opens on spec with the recording host callback (user word 9).
    bool OpenWithCallback(const DeviceSpec& spec, const std::function<void(setup::CMainDialog&)>& more = {}) {
        // more is handed the same dialog once the callback is set; the network tests pass
        // ReachAsLocalhost through it. It is empty by default, and calling an empty std::function
        // throws, hence the check before the call.
        return Open(spec, [&](setup::CMainDialog& d) {
                   d.SetHostCallback(RecordCall, 9);
                   if (more) more(d);
               }) != nullptr;
    }
    // Looked up anew on each call, so after a click or a change of tab it gives the page now
    // shown. Keep the pointer instead to go on watching an earlier page.
    ProbePage* Probe() const { return Shown<ProbePage>(); }
    QString PopupText() { return Dialog().Popup()->Text(); }
};

TEST_F(PageCycle, LoadAndSaveArePostsAndTheHostLearnsOfTheSave) {
    DeviceSpec spec;
    spec.Page("/probe/48.php", {{"value", "v1"}});
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Information");
    ASSERT_NE(Probe(), nullptr);
    EXPECT_EQ(Probe()->GetDlgItemText(ProbePage::kIdValue), "v1");
    // The whole list is compared, so a second load would fail here as much as a wrong body.
    EXPECT_EQ(Device().Bodies("/probe/48.php", ""), std::vector<std::string>{"app=get"});

    Type(ProbePage::kIdValue, QString::fromUtf8("Caf\xc3\xa9 1"));
    Save();
    EXPECT_EQ(LastSet("/probe/48.php"), "app=set&value=Caf\xc3\xa9 1");  // UTF-8, as typed
    EXPECT_EQ(PopupText(), "Saving...");
    ASSERT_EQ(calls.size(), 1u);
    // Code 0 reports a save; code 1, further down, reports Apply All.
    EXPECT_EQ(calls[0].code, 0);
    EXPECT_EQ(calls[0].path, L"/probe/48.php");
    // The host gets the query as wide text: the two bytes C3 A9 sent to the device are the one
    // character U+00E9 here.
    EXPECT_EQ(calls[0].query, L"app=set&value=Caf\u00e9 1");
    EXPECT_EQ(calls[0].userWord, 9);
    EXPECT_TRUE(prompts.empty());

    // Apply All hands the query to the host and sends nothing.
    Dialog().SendCommand(setup::CMainDialog::kIdApplyAll);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].code, 1);
    EXPECT_EQ(calls[1].query, L"app=set&value=Caf\u00e9 1");
    EXPECT_EQ(Count("/probe/48.php", "app=set"), 1u);
}

TEST_F(PageCycle, ARejectedSaveSaysSoReloadsAndTellsThePage) {
    DeviceSpec spec;
    // Only the set is answered with 500. Loads still succeed, so the reload after the rejection
    // can bring "kept" back.
    spec.Page("/probe/48.php", {{"value", "kept"}}).setRes = 500;
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Information");
    Type(ProbePage::kIdValue, "changed");
    // Taken before the save, so the comparison below measures only what the save adds: one reload.
    const int loads = Probe()->loads;
    Save();
    EXPECT_EQ(LastSet("/probe/48.php"), "app=set&value=changed");
    EXPECT_EQ(PopupText(), "Saving failed. Try again please.");
    EXPECT_EQ(Probe()->loads, loads + 1);
    // The reload replaces what the user typed: "changed" is gone and the device's value is back.
    EXPECT_EQ(Probe()->GetDlgItemText(ProbePage::kIdValue), "kept");
    EXPECT_EQ(Probe()->failedRes, 500);
    // The host hears only of saves the device accepted.
    EXPECT_TRUE(calls.empty());
}

TEST_F(PageCycle, ASaveThatCannotReachTheDeviceSaysSo) {
    DeviceSpec spec;
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Information");
    const int loads = Probe()->loads;
    // Stopped after the page has loaded, so the save is the first thing to fail.
    Device().Stop();
    Save();
    EXPECT_EQ(PopupText(), "Saving failed. Try again please.");
    // Unlike a rejected save, this one is not followed by a reload.
    EXPECT_EQ(Probe()->loads, loads);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(prompts.empty());
}

TEST_F(PageCycle, NothingIsSentWhenThePageRefusesItsValues) {
    DeviceSpec spec;
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Information");
    Probe()->refuse = true;
    // Both counts are taken after the page's own load, which would otherwise be mixed into them.
    const size_t requests = Device().Requests().size();
    const int queries = Probe()->queries;
    Save();
    Dialog().SendCommand(setup::CMainDialog::kIdApplyAll);
    // Save and Apply All each ask the page for its query once, which shows that both got as far as
    // the page and stopped at its refusal.
    EXPECT_EQ(Probe()->queries, queries + 2);
    EXPECT_EQ(Device().Requests().size(), requests);
    // The text is still the one from the load: "Saving..." does not appear before the page has
    // given its query.
    EXPECT_EQ(PopupText(), "Loading...");
    EXPECT_TRUE(calls.empty());
}

TEST_F(PageCycle, AFailedLoadIsReportedOnThePage) {
    DeviceSpec spec;
    // The device answers the load with 404. The value "v" is there to show that none of it reaches
    // the field, which is checked as empty at the end.
    spec.Page("/probe/48.php", {{"value", "v"}}).getRes = 404;
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Information");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Message");
    EXPECT_EQ(prompts[0].mainInstruction, "");
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    EXPECT_EQ(prompts[0].type, 0x30u);
    // The prompt belongs to the page, and the page stays visible behind it with its field empty.
    EXPECT_EQ(prompts[0].owner, Probe());
    EXPECT_TRUE(Probe()->isVisible());
    EXPECT_EQ(Probe()->GetDlgItemText(ProbePage::kIdValue), "");
}

TEST_F(PageCycle, PagesThatSaveThemselvesAreNotSaved) {
    DeviceSpec spec;
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Information");
    const size_t requests = Device().Requests().size();
    // The same probe plays both pages, since its path is what changes. This path is not saved even
    // though the probe's query has not been touched.
    Probe()->UsePath("/ptz/privacy_zone.php");
    Save();
    Probe()->UsePath("event/analytic.php");
    // For the analytic path it is the empty query that stops the save, so the path alone would not
    // do.
    Probe()->query = QString();
    Save();
    EXPECT_EQ(Device().Requests().size(), requests);
    EXPECT_EQ(PopupText(), "Loading...");
    EXPECT_TRUE(calls.empty());
    // An analytic query that is not empty is sent like any other, to the path as it stands.
    Probe()->query = QStringLiteral("app=set&rule=1");
    Save();
    EXPECT_EQ(LastSet("event/analytic.php"), "app=set&rule=1");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, L"event/analytic.php");
}

TEST_F(PageCycle, TheDateAndTimePageIsReadAgainAfterASave) {
    DeviceSpec spec;
    spec.Page("/probe/53.php", {{"value", "12:00"}});
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Date / Time");
    Type(ProbePage::kIdValue, "13:30");
    Save();
    // The load, the read just before the save, the read after it.
    EXPECT_EQ(Count("/probe/53.php", "app=get"), 3u);
    // The device keeps what a set brings, so the read after the save shows 13:30 and not the 12:00
    // it started with.
    EXPECT_EQ(Probe()->GetDlgItemText(ProbePage::kIdValue), "13:30");
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PageCycle, ALiveSourceSaveThatRestartsTheDeviceClosesTheWindow) {
    DeviceSpec spec;
    // This model has a Live View row, and its page is the first one shown, so the test needs no
    // click.
    spec.Set("model", "QE-1100");
    spec.Page("/probe/68.php", {{"value", "ntsc"}}).setExtra = "reboot=1";
    ASSERT_TRUE(OpenWithCallback(spec));
    ASSERT_EQ(Dialog().CurrentPage()->PageId(), setup::pageid::kLiveSource);
    Type(ProbePage::kIdValue, "pal");
    Save();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Message");
    EXPECT_EQ(prompts[0].mainInstruction, "Video mode is changed.");
    EXPECT_EQ(prompts[0].content, "Restarting server will take about 40 seconds.");
    EXPECT_EQ(prompts[0].type, 0x40u);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().Result(), ui::kIdCancel);
    // The host is told of the save even though the window closes.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].query, L"app=set&value=pal");
}

TEST_F(PageCycle, ANetworkSaveMovesEveryLaterRequestToTheNewAddressAndPort) {
    if (!LocalhostIsIpv4()) GTEST_SKIP() << "localhost does not resolve to 127.0.0.1 first here";
    DeviceSpec spec;
    // A second device on its own port plays the new address. It must exist before the query is
    // built, because the query carries its port.
    SimulatedDevice moved(Dir(), spec);
    ASSERT_TRUE(OpenWithCallback(spec, ReachAsLocalhost));
    ASSERT_EQ(Dialog().Connection().nat, 0);
    Click("Network");
    ASSERT_EQ(Probe()->PageId(), setup::pageid::kNetwork);
    const std::string query =
        "app=set&net_ip=127.0.0.1&http_port=" + std::to_string(moved.Port()) + "&https_port=8443";
    Probe()->query = QString::fromStdString(query);
    Save();
    const setup::DeviceConnection& c = Dialog().Connection();
    EXPECT_EQ(c.host, "127.0.0.1");
    EXPECT_EQ(c.httpPort, moved.Port());
    EXPECT_EQ(c.httpsPort, 8443);
    // Without HTTPS both ports in use follow http_port; 8443 is only stored as httpsPort.
    EXPECT_EQ(c.activePort, moved.Port());
    EXPECT_EQ(c.secondPort, moved.Port());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].query, QString::fromStdString(query).toStdWString());
    // Cancel reads the page again, which is the first request after the move; the moved device
    // must be the one to get it.
    Cancel();
    EXPECT_EQ(moved.Bodies("/probe/55.php", "app=get").size(), 1u);
}

TEST_F(PageCycle, BehindNatANetworkSaveMovesOnlyTheHost) {
    if (!LocalhostIsIpv4()) GTEST_SKIP() << "localhost does not resolve to 127.0.0.1 first here";
    DeviceSpec spec;
    spec.Set("ipv4", "10.9.8.7");
    ASSERT_TRUE(OpenWithCallback(spec, ReachAsLocalhost));
    ASSERT_EQ(Dialog().Connection().nat, 1);
    Click("Network");
    Probe()->query = QStringLiteral("app=set&net_ip=127.0.0.1&http_port=81&https_port=8443");
    Save();
    const setup::DeviceConnection& c = Dialog().Connection();
    EXPECT_EQ(c.host, "127.0.0.1");
    // Port 81 from the query is not taken over. If it were, the read that Cancel makes below would
    // not reach this device.
    EXPECT_EQ(c.activePort, Device().Port());
    EXPECT_EQ(c.secondPort, Device().Port());
    Cancel();
    EXPECT_EQ(Count("/probe/55.php", "app=get"), 2u);  // one on the show, then this one
}

TEST_F(PageCycle, AnHttpsSaveSwitchesToTlsAndTellsTheHostThePorts) {
    // secure holds a pointer to the certificate, so it is declared before the device that uses it
    // and destroyed after it.
    setuptest::Certificate certificate(Dir());
    DeviceSpec secure;
    secure.tls = &certificate;
    SimulatedDevice tls(Dir(), secure);
    DeviceSpec spec;
    // The plain device gives the second device's port as its https port, so the switch to TLS
    // leads there.
    spec.Set("https_port", std::to_string(tls.Port()));
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Security");
    SelectTab("HTTPS");
    ASSERT_EQ(Probe()->PageId(), setup::pageid::kHttps);
    Probe()->query = QStringLiteral("app=set&https_mode=1");
    Save();
    const setup::DeviceConnection& c = Dialog().Connection();
    EXPECT_EQ(c.https, 1);
    EXPECT_EQ(c.activePort, tls.Port());
    ASSERT_EQ(calls.size(), 1u);
    // The host's query is longer than the device's: the RTSP, HTTP and HTTPS ports are appended to
    // what the page sent.
    EXPECT_EQ(calls[0].query, QStringLiteral("app=set&https_mode=1&rtsp_port=554&http_port=%1&https_port=%2")
                                  .arg(Device().Port())
                                  .arg(tls.Port())
                                  .toStdWString());
    // The plain device got the save; the next request speaks TLS to the https port.
    EXPECT_EQ(LastSet("/probe/51.php"), "app=set&https_mode=1");
    Cancel();
    EXPECT_EQ(tls.Bodies("/probe/51.php", "app=get").size(), 1u);
}

}  // namespace page_cycle_test
