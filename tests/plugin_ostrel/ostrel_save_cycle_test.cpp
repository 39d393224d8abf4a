// The Ostrel save cycle around a page: what a rejected, failed or empty save
// does, the follow-ups of the date/time, network and HTTPS pages, the paths
// that are never sent, and the load-failure box.

#include "plugin/framework/popup_message.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <gtest/gtest.h>

namespace ostrel_save_cycle_test {

using setuptest::DeviceSpec;
using setuptest::OstrelProbe;
using setuptest::OstrelSpec;
using setuptest::SimulatedDevice;

// One report made to the host callback, copied into strings of its own so that a test can check it
// after the callback has returned.
struct OstrelCall {
    int code;
    std::wstring path, query;
};
// Kept at file level because the recorder is a plain function with no object to write to. The
// suite's tests share it, so SetUp empties it before each one.
std::vector<OstrelCall> ostrelCalls;

int RecordOstrelCall(HostCallbackRecord* r) {
    ostrelCalls.push_back({r->code, r->path, r->query});
    return 0;
}

class OstrelSaveCycle : public setuptest::OstrelPageTest {
protected:
    // The probe pages must be chosen before a test calls Open, and after the base set-up so that
    // this choice is the one that stands.
    void SetUp() override {
        OstrelPageTest::SetUp();
        pages = setuptest::kOstrelProbes;
        ostrelCalls.clear();
    }
    // The recorder is installed in the hook given to Open, so a host call made by any later save
    // is caught. False means that no window came up, which is why callers assert on it.
    bool OpenWithCallback(const DeviceSpec& spec) {
        return Open(spec, [](setup::CMainDialog& d) { d.SetHostCallback(RecordOstrelCall, 5); }) != nullptr;
    }
    OstrelProbe* Probe() const { return Shown<OstrelProbe>(); }
    QString PopupText() { return Dialog().Popup()->Text(); }
};

// The device answers reads normally and refuses the save with res 500. The page is told that code
// and loaded again, while the host hears nothing, since nothing was saved.
TEST_F(OstrelSaveCycle, ARejectedSaveSaysServerBusyReloadsAndTellsThePage) {
    DeviceSpec spec = OstrelSpec();
    spec.Page("/probe/55.php", {{"value", "a"}}).setRes = 500;
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Information");
    Type(OstrelProbe::kIdValue, "b");
    Save();
    EXPECT_EQ(LastSet("/probe/55.php"), "app=set&value=b");
    EXPECT_EQ(PopupText(), "Server busy or Saving failed.");
    // One load from the click and one after the refusal.
    EXPECT_EQ(Probe()->loads, 2);
    EXPECT_EQ(Probe()->failedRes, 500);
    EXPECT_TRUE(ostrelCalls.empty());
}

// Two failures with different ends: a dropped connection still lets the page be read again, which
// replaces the input, whereas a stopped device gives no reload and so the typed text has to
// survive.
TEST_F(OstrelSaveCycle, AClosedConnectionIsAFailedSaveAndAnUnreachableDeviceKeepsTheInput) {
    DeviceSpec spec = OstrelSpec();
    spec.Page("/probe/55.php", {{"value", "a"}}).replies.push_back({"app=set", 200, "", {}, true});
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Information");
    // Preset to a value no reply gives, so the 0 expected below must have been written by this
    // save and cannot be a leftover.
    Probe()->failedRes = -1;
    Type(OstrelProbe::kIdValue, "typed");
    Save();
    // Closed without a reply: a reply without "res".
    EXPECT_EQ(Count("/probe/55.php", "app=set"), 1u);
    // The single request counted above also shows that a dropped save is not sent a second time.
    EXPECT_EQ(PopupText(), "Server busy or Saving failed.");
    EXPECT_EQ(Probe()->loads, 2);
    EXPECT_EQ(Probe()->failedRes, 0);

    Device().Stop();
    Type(OstrelProbe::kIdValue, "typed again");
    // The first save left the very message that the second is expected to show. Another text is
    // put up in between, so the check below cannot pass on the old one.
    Dialog().ShowPopupMessage(QStringLiteral("Loading..."), 0);
    Save();
    EXPECT_EQ(PopupText(), "Server busy or Saving failed.");
    // Still the two loads of the first half: reloading here would have put the typed text at risk.
    EXPECT_EQ(Probe()->loads, 2);
    EXPECT_EQ(Control<QLineEdit>(OstrelProbe::kIdValue)->text(), "typed again");
    EXPECT_TRUE(ostrelCalls.empty());
}

TEST_F(OstrelSaveCycle, AnAutoScanSaveWithNothingToSendSucceedsSilently) {
    // This model type brings the dome pages, whose first tab is the Auto Scan page with id 75.
    ASSERT_TRUE(OpenWithCallback(OstrelSpec().Set("model_type", "M1C_D")));
    Click("Dome Configuration");
    ASSERT_EQ(Probe()->PageId(), 75);
    Probe()->query = QString();
    // The text is compared with itself across the save, because a silent success may neither
    // announce itself nor clear what was there.
    const QString popup = PopupText();
    EXPECT_EQ(Probe()->SaveSetup(), 1);
    EXPECT_EQ(Count("/probe/75.php", "app=set"), 0u);
    EXPECT_EQ(Count("/probe/75.php", ""), 1u);  // the load only
    EXPECT_EQ(PopupText(), popup);
    EXPECT_TRUE(ostrelCalls.empty());

    // The counterpart on the same page: with a query the save is sent and the host told once, so
    // the silence above came from the empty query.
    Probe()->query = QStringLiteral("app=set&scan=1");
    Save();
    EXPECT_EQ(LastSet("/probe/75.php"), "app=set&scan=1");
    EXPECT_EQ(ostrelCalls.size(), 1u);
}

TEST_F(OstrelSaveCycle, RecordPathsAreNeverSentNorReportedSaved) {
    DeviceSpec spec = OstrelSpec();
    // A reply that would pass as a success if it were judged again.
    spec.Page("/probe/55.php", {{"value", "a"}});
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Information");
    for (const char* path : {"/record/record", "/record/schedule"}) {
        // The page on show is pointed at a record path, so its own working save is what gets held
        // back. The result is 0, unlike the 1 of a save with nothing to send.
        Probe()->UsePath(QString::fromLatin1(path));
        EXPECT_EQ(Probe()->SaveSetup(), 0);
        EXPECT_EQ(Count(path, ""), 0u);
    }
    EXPECT_EQ(PopupText(), "Loading...");
    EXPECT_TRUE(ostrelCalls.empty());
}

TEST_F(OstrelSaveCycle, TheDateAndTimePageIsReadAgainAfterASave) {
    DeviceSpec spec = OstrelSpec();
    spec.Page("/probe/60.php", {{"value", "a"}});
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Date / Time");
    Save();
    // The load, the read just before the save, the read after it.
    EXPECT_EQ(Count("/probe/60.php", "app=get"), 3u);
    // Three reads but one report: only the save reaches the host, with the path and query that
    // were sent.
    ASSERT_EQ(ostrelCalls.size(), 1u);
    EXPECT_EQ(ostrelCalls[0].code, 0);
    EXPECT_EQ(ostrelCalls[0].path, L"/probe/60.php");
    EXPECT_EQ(ostrelCalls[0].query, L"app=set&value=a");
}

TEST_F(OstrelSaveCycle, ANetworkSaveMovesTheConnection) {
    DeviceSpec spec = OstrelSpec();
    // A second device with a port of its own plays the camera after its network change; the window
    // starts out on the first one.
    SimulatedDevice moved(Dir(), spec);
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Network");
    ASSERT_EQ(Probe()->PageId(), 62);
    const QString query =
        QStringLiteral("app=set&net_ip=127.0.0.1&http_port=%1&https_port=8443").arg(moved.Port());
    Probe()->query = query;
    Save();
    const setup::DeviceConnection& c = Dialog().Connection();
    EXPECT_EQ(c.httpPort, moved.Port());
    EXPECT_EQ(c.httpsPort, 8443);
    // HTTPS is off in this configuration, so the active port follows the new HTTP port and not
    // 8443.
    EXPECT_EQ(c.activePort, moved.Port());
    EXPECT_EQ(c.secondPort, moved.Port());
    ASSERT_EQ(ostrelCalls.size(), 1u);
    EXPECT_EQ(ostrelCalls[0].query, query.toStdWString());
    // Cancel reads the page again. That the read arrives at the second device proves the new port
    // is used and not merely stored.
    Cancel();
    EXPECT_EQ(moved.Bodies("/probe/62.php", "app=get").size(), 1u);
}

TEST_F(OstrelSaveCycle, AnHttpsSaveSwitchesToTlsAndHandsThePortsToTheHost) {
    setuptest::Certificate certificate(Dir());
    DeviceSpec secure = OstrelSpec();
    // The device is given a pointer, so the certificate is declared first and outlives it.
    secure.tls = &certificate;
    SimulatedDevice tls(Dir(), secure);
    DeviceSpec spec = OstrelSpec();
    // The plain device names the TLS device's port as its HTTPS port, so switching to HTTPS leads
    // from one to the other.
    spec.Set("https_port", std::to_string(tls.Port()));
    ASSERT_TRUE(OpenWithCallback(spec));
    Click("Security");
    SelectTab("HTTPS");
    ASSERT_EQ(Probe()->PageId(), 58);
    Probe()->query = QStringLiteral("app=set&https_mode=1");
    Save();
    EXPECT_EQ(Dialog().Connection().https, 1);
    EXPECT_EQ(Dialog().Connection().activePort, tls.Port());
    ASSERT_EQ(ostrelCalls.size(), 1u);
    // The page's query holds only the mode. The host receives it with the RTSP, HTTP and HTTPS
    // ports added, in that order, with 554 coming from the configuration.
    EXPECT_EQ(ostrelCalls[0].query,
              QStringLiteral("app=set&https_mode=1&rtsp_port=554&http_port=%1&https_port=%2")
                  .arg(Device().Port())
                  .arg(tls.Port())
                  .toStdWString());
    Cancel();
    EXPECT_EQ(tls.Bodies("/probe/58.php", "app=get").size(), 1u);
}

TEST_F(OstrelSaveCycle, AFailedLoadShowsTheWarningBox) {
    DeviceSpec spec = OstrelSpec();
    spec.Page("/probe/55.php", {{"value", "a"}}).getRes = 500;
    ASSERT_TRUE(OpenWithCallback(spec));
    // Drops anything asked while the window opened, so the count of one belongs to the click
    // alone.
    prompts.clear();
    Click("Information");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Warning");
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
    EXPECT_EQ(prompts[0].content, "");
    EXPECT_EQ(prompts[0].type, ui::kMbOk | ui::kMbIconWarning);
}

TEST_F(OstrelSaveCycle, HidePopupMessageHidesItAtOnce) {
    ASSERT_TRUE(OpenWithCallback(OstrelSpec()));
    Dialog().ShowPopupMessage(QStringLiteral("Saving..."), 30);
    ASSERT_TRUE(Dialog().Popup()->IsShown());
    Dialog().HidePopupMessage();
    EXPECT_FALSE(Dialog().Popup()->IsShown());
    // No event loop runs between the call and these checks, so both the pop-up's own state and the
    // widget's visibility must change within the call.
    EXPECT_FALSE(Dialog().Popup()->isVisible());
}

}  // namespace ostrel_save_cycle_test
