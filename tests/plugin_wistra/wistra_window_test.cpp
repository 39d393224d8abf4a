// The Wistra window: its reading of the configuration and MAC address, the
// NAT test and ports, the tree and "Video" tabs by model and options, a device
// that cannot be reached, the pages behind the tree, and the close-down.

#include "plugin/framework/popup_message.h"
#include "plugin/wistra/setup_sys_date_time.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_wistra/probe_page.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace wistra_window_test {

using setuptest::DeviceReply;
using setuptest::WistraSpec;

// Opens the Wistra setup window against a scripted device and checks what it reads, shows and
// tears down. A test fills a WistraSpec, passes it to Open, then inspects Dialog() and the
// requests that Device() has recorded. Several tests open more than once in one fixture, so their
// expectations refer to the latest Open. WistraSpareNode swaps in a window with one more tree
// node, and WistraCloseDown records the order in which session, workers and page end.
class WistraWindow : public setuptest::WistraPageTest {
protected:
    QStringList Roots() const { return setuptest::TreeRoots(dialog_.get()); }
    QStringList Tabs() const {
        QStringList tabs;
        // Group() is tested on each pass before it is used, so a window without a tab group gives
        // an empty list, not a null dereference.
        for (int i = 0; Group() && i < Group()->TabCount(); ++i)
            tabs << Group()->TabTitle(i);
        return tabs;
    }
};

TEST_F(WistraWindow, ReadsItsConfigurationPortsAndMacAddress) {
    WistraSpec spec;
    // The values end in a carriage return, as lines of a CRLF file do. The expectations below have
    // none, so reading must drop it, also from the number in https_mode.
    spec.Set("name", "Gate\r").Set("options", "ALRM PTZ\r").Set("https_mode", "1\r").Set("input", "pal\r");
    // Set before Open. Both rtspPort and secondPort are expected to take 4520, while activePort
    // and httpPort stay on the device's own port.
    secondPort = 4520;
    ASSERT_TRUE(Open(spec));
    const setup::DeviceConfig& config = Dialog().Config();
    EXPECT_EQ(Dialog().windowTitle(), "[VE-1100Z] - Gate");
    EXPECT_EQ(config.model, "VE-1100");
    EXPECT_EQ(config.ipv4, "127.0.0.1");
    EXPECT_EQ(config.firmware, "3.1.0");
    EXPECT_EQ(config.customer, "ZELVO");
    EXPECT_EQ(config.options, "ALRM PTZ");
    EXPECT_EQ(config.input, "pal");
    EXPECT_EQ(config.httpsMode, 1);
    EXPECT_EQ(config.mac, "001A2B3C4D5E");
    const setup::DeviceConnection& c = Dialog().Connection();
    EXPECT_EQ(c.nat, 0);
    EXPECT_EQ(c.activePort, Device().Port());
    EXPECT_EQ(c.httpPort, Device().Port());
    EXPECT_EQ(c.httpsPort, 443);
    EXPECT_EQ(c.rtspPort, 4520);
    EXPECT_EQ(c.secondPort, 4520);

    const auto requests = Device().Requests();
    // Guards the indexing below. Further requests may follow, but the configuration must be asked
    // for first and the MAC address second.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].method + " " + requests[0].target, "GET /config.txt");
    EXPECT_EQ(requests[1].method + " " + requests[1].target, "GET /admin/loadmac.cgi");
}

TEST_F(WistraWindow, AMacAddressComesOnlyFromAnAnswerOfTheDevice) {
    // text is what the MAC path answers, nullopt for no such path; close drops the connection
    // instead; mac is what the window should then hold.
    struct Case {
        const char* name;
        std::optional<std::string> text;
        bool close;
        const char* mac;
    };
    // "MAC: 00:AA:bb:01" loses its prefix and colons and becomes 00AAbb01, with letter case and
    // the short length kept. The dropped case has the same text, so an address appearing there
    // would not have come from a proper answer.
    for (const Case& c : {Case{"answered", "MAC: 00:AA:bb:01", false, "00AAbb01"},
                          Case{"connection dropped", "MAC: 00:AA:bb:01", true, ""},
                          Case{"no such path", std::nullopt, false, ""}}) {
        SCOPED_TRACE(c.name);
        WistraSpec spec;
        spec.loadmac = c.text;
        if (c.close) spec.Page("/admin/loadmac.cgi").replies.push_back(DeviceReply("", 200, "", {}, true));
        ASSERT_TRUE(Open(spec));
        EXPECT_EQ(Dialog().Config().mac, c.mac);
        // A missing MAC address must not keep the window from opening with its usual title.
        EXPECT_EQ(Dialog().windowTitle(), "[VE-1100Z] - Gate");
    }
}

TEST_F(WistraWindow, TheNatTestComparesTheResolvedHostWithNetIp) {
    // The expected 0 rests on localhost resolving to 127.0.0.1. On a machine that puts another
    // address first, the comparison would fail for reasons outside the window.
    if (!setuptest::LocalhostIsIpv4()) GTEST_SKIP() << "localhost does not resolve to 127.0.0.1 first here";
    ASSERT_TRUE(Open(WistraSpec{}, setuptest::ReachAsLocalhost));
    EXPECT_EQ(Dialog().Connection().nat, 0);

    WistraSpec elsewhere;
    elsewhere.Set("net_ip", "10.9.8.7");
    ASSERT_TRUE(Open(elsewhere));
    EXPECT_EQ(Dialog().Connection().nat, 1);
    // A different letter case is a different address text.
    WistraSpec named;
    named.Set("net_ip", "LOCALHOST");
    ASSERT_TRUE(Open(named, setuptest::ReachAsLocalhost));
    EXPECT_EQ(Dialog().Connection().nat, 1);
}

TEST_F(WistraWindow, TheTreeAndTheVideoTabsFollowModelAndOptions) {
    struct Case {
        const char* model;
        const char* options;
        QStringList roots;
        QStringList videoTabs;
    };
    const QStringList basic = {"Basic"};
    const QStringList fourChannel = {"Channel 1", "Channel 2", "Channel 3", "Channel 4", "Quad", "Sequence"};
    // Matching heeds letter case: eMIR2 and e-MIR2 gain the second tab but EMIR2 does not, and
    // "aud ptz" adds nothing. AUD_ALERT is enough for Audio, so the option need not be exactly
    // AUD. ALRM changes nothing, as Alarm is there without it. The doubled ampersand is Qt's
    // spelling for one shown in a tab title.
    const Case cases[] = {
        {"VE-1100", "", {"Video", "Alarm", "System"}, basic},
        {"eSorn4CH", "", {"Video", "Live View", "Alarm", "System"}, fourChannel},
        {"eMIR2", "", {"Video", "Alarm", "System"}, {"Basic", "AE && AWB"}},
        {"e-MIR2", "", {"Video", "Alarm", "System"}, {"Basic", "AE && AWB"}},
        {"EMIR2", "", {"Video", "Alarm", "System"}, basic},
        {"VE-1100", "AUD_ALERT", {"Video", "Audio", "Alarm", "System"}, basic},
        {"VE-1100", "PTZ", {"Video", "Alarm", "PTZ", "System"}, basic},
        {"VE-1100", "ALRM", {"Video", "Alarm", "System"}, basic},
        {"VE-1100", "aud ptz", {"Video", "Alarm", "System"}, basic},
        {"eSorn4CH", "AUD PTZ", {"Video", "Audio", "Live View", "Alarm", "PTZ", "System"}, fourChannel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " / " + c.options);
        WistraSpec spec;
        spec.Set("model", c.model).Set("options", c.options);
        ASSERT_TRUE(Open(spec));
        EXPECT_EQ(Roots(), c.roots);
        EXPECT_EQ(Tabs(), c.videoTabs);
        // Looked up by name because its place moves with the options: third for a plain VE-1100,
        // sixth for eSorn4CH with AUD PTZ.
        QTreeWidgetItem* system = Dialog().FindTreeItem("System");
        ASSERT_NE(system, nullptr);
        ASSERT_EQ(system->childCount(), 3);
        EXPECT_EQ(system->child(0)->text(0), "Date & Time");
        EXPECT_EQ(system->child(1)->text(0), "Network");
        EXPECT_EQ(system->child(2)->text(0), "Maintenance");
        EXPECT_TRUE(system->isExpanded());
        // Video is the node selected at opening, which is why Tabs() could read the video tabs
        // without a click.
        EXPECT_EQ(Dialog().Tree()->currentItem(), Dialog().FindTreeItem("Video"));
    }
}

TEST_F(WistraWindow, AnUnreachableDeviceIsReportedAndTheWindowCloses) {
    // A free port has no listener, so the connection is refused and opening must return null.
    EXPECT_EQ(OpenOn(testsupport::FreeTcpPort(), WistraSpec{}), nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Connection error");
    EXPECT_EQ(prompts[0].mainInstruction, "[127.0.0.1] Connection failed.");
    EXPECT_EQ(prompts[0].content, "");
    EXPECT_EQ(prompts[0].type, 0u);
    EXPECT_EQ(Dialog().Result(), ui::kIdCancel);
    // The failure has to end the opening before the popup, the live session or any tree node
    // exists.
    EXPECT_EQ(Dialog().Popup(), nullptr);
    EXPECT_EQ(Dialog().LiveSession(), nullptr);
    EXPECT_EQ(Dialog().Tree()->topLevelItemCount(), 0);
}

int windowHostCalls = 0;
// The host callback is a plain function that ignores its record, so the count lives in a global,
// which the test sets to zero before opening.
int CountWindowHostCall(HostCallbackRecord*) {
    return ++windowHostCalls;
}

TEST_F(WistraWindow, OpeningStartsThePopupTheSessionAndTheWorkers) {
    windowHostCalls = 0;
    ASSERT_TRUE(Open(WistraSpec{}, [](setup::CMainDialog& d) { d.SetHostCallback(CountWindowHostCall, 0); }));
    EXPECT_EQ(Dialog().windowTitle(), "[VE-1100Z] - Gate");
    setup::CPopupMessage* popup = Dialog().Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->size(), QSize(280, 80));
    EXPECT_NE(Dialog().LiveSession(), nullptr);
    EXPECT_EQ(Dialog().WorkerPool().GetWorkerCount(), 2);
    EXPECT_FALSE(Dialog().Tree()->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(Dialog().Tree()->iconSize(), QSize(14, 14));
    // "Apply All" is there, hidden, and does nothing: no request, no report to the host.
    auto* applyAll = Dialog().Item<QPushButton>(setup::CMainDialog::kIdApplyAll);
    ASSERT_NE(applyAll, nullptr);
    EXPECT_FALSE(applyAll->isVisible());
    // Opening has already sent requests, so the count is compared with this one and not with zero.
    // click() also works on a hidden button while it is enabled, so a connected handler would run.
    const size_t before = Device().Requests().size();
    applyAll->click();
    EXPECT_EQ(Device().Requests().size(), before);
    EXPECT_EQ(windowHostCalls, 0);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(WistraWindow, SystemAndDateTimeShowADateTimePageEachAndAClickReloadsTheShownPage) {
    WistraSpec spec;
    spec.Set("options", "ALRM PTZ");
    spec.Page("/admin/time.html", {{"tzone", "GMT9"}});
    ASSERT_TRUE(Open(spec));
    Click("System");
    auto* fromSystem = Shown<wistra::CSetupSysDateTime>();
    ASSERT_NE(fromSystem, nullptr);
    EXPECT_TRUE(Dialog().Item<QPushButton>(setup::CMainDialog::kIdSave)->isVisible());
    Click("Date & Time");
    auto* fromDateTime = Shown<wistra::CSetupSysDateTime>();
    ASSERT_NE(fromDateTime, nullptr);
    // Both nodes show the same class but must have a page object each. Each page loads once when
    // first shown, which makes two requests.
    EXPECT_NE(fromSystem, fromDateTime);
    EXPECT_FALSE(fromSystem->isVisible());
    EXPECT_EQ(Count("/admin/time.html", "app=get"), 2u);

    // The node is already current. A reload tied only to a change of selection would leave the
    // count at 2.
    Click("Date & Time");
    EXPECT_TRUE(fromDateTime->isVisible());
    EXPECT_EQ(Count("/admin/time.html", "app=get"), 3u);
}

// A window whose tree has a node the factory has no page for.
class SpareNodeDialog : public wistra::CMainDialog {
public:
    void BuildPageTree() override {
        // The base builds the usual nodes first, so the spare one is added to a complete tree. Its
        // id, 99, must stay one without a page.
        wistra::CMainDialog::BuildPageTree();
        AddTreeItem(nullptr, QStringLiteral("Spare"), 99);
    }
};

class WistraSpareNode : public WistraWindow {
protected:
    // Replaces only the window object; the fixture's Open and helpers work on it as before.
    std::unique_ptr<setup::CMainDialog> MakeDialog() const override {
        return std::make_unique<SpareNodeDialog>();
    }
};

TEST_F(WistraSpareNode, AnIdWithoutAPageLeavesThePageShownInPlace) {
    WistraSpec spec;
    spec.Page("/admin/time.html", {{"tzone", "GMT9"}});
    ASSERT_TRUE(Open(spec));
    // A page has to be showing first, or there would be nothing for the spare node to displace.
    Click("Date & Time");
    auto* dateTime = Shown<wistra::CSetupSysDateTime>();
    ASSERT_NE(dateTime, nullptr);
    Click("Spare");
    EXPECT_EQ(Shown(), dateTime);
    EXPECT_TRUE(dateTime->isVisible());
    EXPECT_TRUE(Dialog().Item<QPushButton>(setup::CMainDialog::kIdCancel)->isVisible());
}

// Ends the window one way; the probe pages go afterwards.
class WistraCloseDown : public setuptest::WistraProbeTest {};

TEST_F(WistraCloseDown, EveryWayOfClosingEndsTheSessionAndWorkersBeforePagesGo) {
    struct Way {
        const char* name;
        std::function<void(setup::CMainDialog&)> close;
    };
    const Way ways[] = {
        {"title bar", [](setup::CMainDialog& d) { d.close(); }},
        {"Enter", [](setup::CMainDialog& d) { QTest::keyClick(d.Tree(), Qt::Key_Return); }},
        {"Escape", [](setup::CMainDialog& d) { QTest::keyClick(d.Tree(), Qt::Key_Escape); }},
        {"close message", [](setup::CMainDialog& d) { d.SendMessage(setup::CMainDialog::kCloseMessage); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        doubles::LiveCallsRecorder live;
        // The probe page notes its end in the same list as the live calls, so one vector shows the
        // order between them.
        gone = &live.order;
        WistraSpec spec;
        ASSERT_TRUE(Open(spec));
        void* first = Dialog().LiveSession();
        ASSERT_NE(first, nullptr);
        way.close(Dialog());
        EXPECT_FALSE(Dialog().isVisible());
        EXPECT_EQ(Dialog().LiveSession(), nullptr);
        EXPECT_FALSE(Dialog().WorkerPool().IsStarted());
        // Closing only hides the window and stops its work; the pages stay until this call. That
        // puts the page entry after the eight disconnects, 0 to 7.
        Dialog().DestroySetupWindow();
        const std::vector<std::string> expected = {
            "disconnect 0", "disconnect 1", "disconnect 2",
            "disconnect 3", "disconnect 4", "disconnect 5",
            "disconnect 6", "disconnect 7", "page gone: session ended, workers stopped"};
        EXPECT_EQ(live.order, expected);

        // The next open of the same object starts a new session and its workers.
        live.order.clear();
        Dialog().Create();
        ASSERT_TRUE(Dialog().isVisible());
        EXPECT_NE(Dialog().LiveSession(), nullptr);
        EXPECT_TRUE(Dialog().WorkerPool().IsStarted());
        EXPECT_EQ(Probe().GetDlgItemText(setuptest::WistraProbePage::kIdValue), "");
        Dialog().close();
        // Must run while live still exists, because the page's end is written through gone. The
        // pointer is cleared next, before live leaves scope at the end of the pass.
        Dialog().DestroySetupWindow();
        gone = nullptr;
    }
}

}  // namespace wistra_window_test
