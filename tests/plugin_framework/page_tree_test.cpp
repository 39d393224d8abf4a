// The page tree from the device's options and model, the page factory with
// its tab groups, and switching pages and tabs.

#include "tests/plugin_framework/probe_pages.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <gtest/gtest.h>

namespace page_tree_test {

using setup::CBaseTabDialog;
using setuptest::DeviceSpec;
using setuptest::ProbePage;

// Opens the setup window on devices with different option words, models and model types, and
// checks which rows and tabs they get and which page a click shows. Each DeviceSpec is filled in
// before Open, since the tree is read as soon as the window is up. Clicks then go through the tree
// or the tab row, and Group, Shown and Probe give what is on screen. The requests counted at the
// device tell how often a page was loaded. Pages hands out pages_, so a test that needs another
// page table must set it before Open.
class PageTree : public setuptest::SetupDialogTest {
protected:
    std::span<const setup::PageClass> Pages() const override { return pages_; }

    ProbePage* Probe() const { return Shown<ProbePage>(); }

    // A span owns nothing, so a table put here must outlive the window; the test that replaces it
    // uses a static array.
    std::span<const setup::PageClass> pages_ = setuptest::kProbePages;
};

TEST_F(PageTree, TheTreeFollowsTheOptionWordsAndTheModel) {
    const std::string event = "Event+[Event In,Event Out,Event Map]";
    const std::string system = "System+[Information,Security,Date / Time,Network,Maintenance]";
    // MASK adds Privacy Masking, AUD_ALERT adds Audio and PTZ adds Device, but PTZ together with
    // BUILTIN_PTZ adds no Device row. Type T2C brings Dome Configuration. In the last case the
    // lower-case "mask" adds nothing, and model QE-1100 puts Live View first.
    const struct {
        const char* options;
        const char* model;
        const char* modelType;
        std::string tree;
        const char* firstPage;
    } cases[] = {
        {"", "QN-2200", "T2B", "Video & Image+[Stream] " + event + " " + system, "Stream"},
        {"MASK AUD_ALERT PTZ", "QN-2200", "T2B",
         "Video & Image+[Stream,Privacy Masking] Audio " + event + " Device " + system, "Stream"},
        {"PTZ BUILTIN_PTZ", "QN-2200", "T2B", "Video & Image+[Stream] " + event + " " + system, "Stream"},
        {"", "QN-2200", "T2C", "Video & Image+[Stream] " + event + " Dome Configuration " + system, "Stream"},
        {"mask", "QE-1100", "T2B", "Live View Video & Image+[Stream] " + event + " " + system, "Live View"},
    };
    for (const auto& c : cases) {
        DeviceSpec spec;
        spec.Set("options", c.options).Set("model", c.model).Set("model_type", c.modelType);
        ASSERT_TRUE(Open(spec));
        EXPECT_EQ(TreeText(), c.tree) << c.options << " " << c.model << " " << c.modelType;
        // The first page's row need not be a root: in four of the five cases it is Stream, a child
        // of Video & Image.
        QTreeWidgetItem* first = Dialog().FindTreeItem(c.firstPage);
        EXPECT_EQ(Dialog().Tree()->currentItem(), first);
        ASSERT_NE(Dialog().CurrentPage(), nullptr);
        // Ties the row to the page on screen: the selected item's data must hold the very page the
        // window shows.
        EXPECT_EQ(Dialog().CurrentPage(), setup::CMainDialog::ItemData(first)->page);
        EXPECT_TRUE(Dialog().CurrentPage()->isVisible());
    }
    // The stream group has its single tab; the live source is a page of its own.
    EXPECT_EQ(Dialog().CurrentPage()->PageId(), setup::pageid::kLiveSource);
    // Works on the window of the last case, which is still open. A click on the root shows the
    // group with the stream page, page 8, as its one tab.
    Click("Video & Image");
    ASSERT_NE(Group(), nullptr);
    EXPECT_EQ(TabText(Group()), "Channel1");
    EXPECT_EQ(Shown()->PageId(), 8);
}

TEST_F(PageTree, TabGroupsHoldThePagesTheDeviceHas) {
    // The order of the tabs is fixed and does not follow the option words: "WIRELESS LIVE_PUSH"
    // gives Live Push before Wireless, and Alarm In goes between On Boot and Manual Trigger.
    // Analytic and Video Loss show up in the cases with other models, without an option word of
    // their own. The doubled ampersand in "FTP && JPEG" is how Qt tab texts write a plain one; a
    // single one would mark a shortcut.
    const struct {
        const char* options;
        const char* model;
        const char* item;
        const char* tabs;
    } cases[] = {
        {"", "QN-2200", "Event In", "On Boot,Manual Trigger,Motion"},
        {"ALARM_IN NETWORK_LOSS PIR", "QN-2400A", "Event In",
         "On Boot,Alarm In,Manual Trigger,Motion,Network Loss,Analytic,PIR"},
        {"AUD_DETECTION TAMPERING", "QE-1100", "Event In",
         "On Boot,Manual Trigger,Motion,Video Loss,Audio Detection,Tampering"},
        {"", "QN-2200", "Event Out", "SMTP,FTP && JPEG,HTTP Server"},
        {"ALARM_OUT AUD_ALERT PTZ RECORD EVENT_PUSH LIGHT EVENT_NOTI BOOST", "QN-2200", "Event Out",
         "SMTP,FTP && JPEG,HTTP Server,Alarm Out,Audio Alert,PTZ Preset,Record,Event Push,Light,"
         "Event Notification,Boost"},
        {"", "QN-2200", "Network", "Network,DDNS,RTP,uPnP,QoS,NAT,Zeroconf,Bonjour"},
        {"WIRELESS LIVE_PUSH", "QN-2200", "Network",
         "Network,DDNS,RTP,uPnP,QoS,NAT,Zeroconf,Bonjour,Live Push,Wireless"},
        {"", "QN-2200", "Security", "Users,HTTPS,IP Filtering"},
        {"PTZ", "QN-2200", "Device", "PTZ,RS485"},
    };
    for (const auto& c : cases) {
        DeviceSpec spec;
        spec.Set("options", c.options).Set("model", c.model);
        ASSERT_TRUE(Open(spec));
        Click(c.item);
        ASSERT_NE(Group(), nullptr) << c.item;
        EXPECT_EQ(TabText(Group()), c.tabs) << c.options << " " << c.item;
        // The first tab is the selected one and each tab page is a child of the group.
        EXPECT_EQ(Group()->SelectedPage(), Group()->TabPage(0));
        EXPECT_EQ(Group()->TabPage(0)->parentWidget(), Group());
    }

    DeviceSpec dome;
    dome.Set("model_type", "T2C");
    ASSERT_TRUE(Open(dome));
    Click("Dome Configuration");
    ASSERT_NE(Group(), nullptr);
    EXPECT_EQ(TabText(Group()),
              "Preset,Auto Scan,Tour,Pattern,OSD,Home,Motor,RS485,View Angle,System Menu,Privacy Zone");
    // View Angle and System Menu share page id 81 and differ only in their template, so a page id
    // alone does not identify a tab.
    EXPECT_EQ(Group()->TabPage(8)->PageId(), 81);
    EXPECT_EQ(Group()->TabPage(9)->PageId(), 81);
    EXPECT_NE(Group()->TabPage(8)->Template().id, Group()->TabPage(9)->Template().id);
}

TEST_F(PageTree, RootsShowAGroupOfTheirOwn) {
    ASSERT_TRUE(Open());
    Click("System");
    CBaseTabDialog* fromRoot = Group();
    ASSERT_NE(fromRoot, nullptr);
    // The System root shows the tabs of Security, although Information is its first child.
    EXPECT_EQ(TabText(fromRoot), "Users,HTTPS,IP Filtering");
    Click("Security");
    ASSERT_NE(Group(), nullptr);
    EXPECT_NE(Group(), fromRoot) << "each item has its own group";
    // The earlier group is hidden, not deleted, which is why its pointer can still be used here.
    EXPECT_FALSE(fromRoot->isVisible());
    Click("Event");
    ASSERT_NE(Group(), nullptr);
    EXPECT_EQ(TabText(Group()), "On Boot,Manual Trigger,Motion");
}

TEST_F(PageTree, SaveAndCancelAreHiddenOnTheEventMapAndMaintenance) {
    ASSERT_TRUE(Open());
    auto* save = Dialog().Item<QPushButton>(setup::CMainDialog::kIdSave);
    auto* cancel = Dialog().Item<QPushButton>(setup::CMainDialog::kIdCancel);
    const struct {
        const char* item;
        // Hidden and shown rows alternate, so the buttons must also come back after a page that
        // hides them.
        bool shown;
    } steps[] = {{"Event Map", false}, {"Information", true}, {"Maintenance", false}, {"Network", true}};
    for (const auto& step : steps) {
        Click(step.item);
        EXPECT_EQ(save->isVisible(), step.shown) << step.item;
        EXPECT_EQ(cancel->isVisible(), step.shown) << step.item;
    }
    // The Apply All button is not shown, but its command can still be sent to the window with
    // SendCommand.
    EXPECT_FALSE(Dialog().Item<QPushButton>(setup::CMainDialog::kIdApplyAll)->isVisible());
}

TEST_F(PageTree, ShowingAGroupLoadsItsSelectedPageAndSwitchingTabsLoadsOnlyTheNewOne) {
    DeviceSpec spec;
    spec.Page("/probe/50.php", {{"value", "users"}});
    spec.Page("/probe/52.php", {{"value", "filter"}});
    ASSERT_TRUE(Open(spec));

    // First show: the group is placed and sized, and its selected page reads the device once.
    Click("Security");
    ASSERT_NE(Probe(), nullptr);
    EXPECT_EQ(Probe()->PageId(), 50);
    EXPECT_EQ(Count("/probe/50.php", "app=get"), 1u);
    EXPECT_EQ(Probe()->GetDlgItemText(ProbePage::kIdValue), "users");
    // The group gives its page exactly the placeholder's rectangle; the same comparison is made
    // again after the resize.
    EXPECT_EQ(Probe()->geometry(), Group()->PlaceholderRect());
    // Kept because Probe will return the other tab's page after the switch, and this one must then
    // be hidden.
    auto* users = Probe();

    // A size change moves the page along and reads nothing.
    Group()->resize(Group()->size() - QSize(20, 10));
    EXPECT_EQ(Probe()->geometry(), Group()->PlaceholderRect());
    EXPECT_EQ(Count("/probe/50.php", "app=get"), 1u);

    SelectTab("IP Filtering");
    ASSERT_NE(Probe(), nullptr);
    EXPECT_EQ(Probe()->PageId(), 52);
    EXPECT_EQ(Count("/probe/52.php", "app=get"), 1u);
    // Still the single read from the first show: leaving a tab does not read its page again.
    EXPECT_EQ(Count("/probe/50.php", "app=get"), 1u);
    EXPECT_FALSE(users->isVisible());
    EXPECT_TRUE(Probe()->isVisible());

    // "Save" saves the selected tab only; "Cancel" reads it again.
    Probe()->query = QStringLiteral("app=set&value=tls");
    Save();
    EXPECT_EQ(Count("/probe/52.php", "app=set"), 1u);
    EXPECT_EQ(Count("/probe/50.php", "app=set"), 0u);
    Cancel();
    // The save read it just before it wrote.
    EXPECT_EQ(Count("/probe/52.php", "app=get"), 3u);
    // The field shows "tls" only because Cancel read it back from the device, which had stored it.
    EXPECT_EQ(Probe()->GetDlgItemText(ProbePage::kIdValue), "tls");

    // Coming back keeps the tab and reads it once more.
    Click("Information");
    Click("Security");
    EXPECT_EQ(Probe()->PageId(), 52);
    EXPECT_EQ(Count("/probe/52.php", "app=get"), 4u);
}

TEST_F(PageTree, ClicksSwitchPagesButTheKeyboardDoesNot) {
    ASSERT_TRUE(Open());
    Click("Information");
    // Kept to show that later clicks and keys leave this same page object in place.
    setup::CSetupInterface* info = Dialog().CurrentPage();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->PageId(), 48);
    EXPECT_EQ(info->geometry(), Dialog().PageRect());
    // Clicking the page shown shows it again: a new load.
    Click("Information");
    EXPECT_EQ(Dialog().CurrentPage(), info);
    EXPECT_EQ(Count("/probe/48.php", "app=get"), 2u);

    // Moves the selection to Date / Time and then, with the arrow key, one row on. Neither loads a
    // page, so the selected row and the page shown can differ; code that needs the page must ask
    // CurrentPage, not the tree.
    Dialog().Tree()->setCurrentItem(Dialog().FindTreeItem("Date / Time"));
    QTest::keyClick(Dialog().Tree(), Qt::Key_Down);
    EXPECT_EQ(Dialog().CurrentPage(), info);
    EXPECT_EQ(Count("/probe/53.php", "app=get"), 0u);
}

TEST_F(PageTree, ItemsWithoutAPageClassLeaveThePageShown) {
    // Static, because pages_ only points at the table and the window uses it after this line.
    static constexpr setup::PageClass kOnlyInformation[] = {{2052, &setuptest::MakeProbe<2052>}};
    pages_ = kOnlyInformation;
    ASSERT_TRUE(Open());
    EXPECT_EQ(Dialog().CurrentPage(), nullptr);  // no stream page in this build
    Click("Information");
    setup::CSetupInterface* info = Dialog().CurrentPage();
    ASSERT_NE(info, nullptr);
    Click("Event Map");
    EXPECT_EQ(Dialog().CurrentPage(), info);
    EXPECT_TRUE(info->isVisible());
    // The buttons follow the row clicked, not the page shown: Information is still on screen, yet
    // Save is hidden as for the Event Map.
    EXPECT_FALSE(Dialog().Item<QPushButton>(setup::CMainDialog::kIdSave)->isVisible());
    Click("Network");
    EXPECT_EQ(Dialog().CurrentPage(), info);
}

TEST_F(PageTree, ClosingTheWindowDeletesEveryPage) {
    ASSERT_TRUE(Open());
    Click("Security");
    // A QPointer turns null when its object is deleted, so the checks below never touch a deleted
    // page. The three cover a group, a tab inside it and a plain page.
    QPointer<setup::CSetupInterface> group = Dialog().CurrentPage();
    QPointer<setup::CSetupInterface> tab = Shown();
    // Hides the group and its tab, so the window is closed with both hidden and visible pages
    // alive.
    Click("Information");
    QPointer<setup::CSetupInterface> info = Dialog().CurrentPage();
    ASSERT_TRUE(group && tab && info);
    // The pages must be gone when this returns, as nothing runs the event loop before the checks.
    // The dialog object itself stays, and afterwards reports no page, no rows and no popup.
    Dialog().DestroySetupWindow();
    EXPECT_TRUE(group.isNull());
    EXPECT_TRUE(tab.isNull());
    EXPECT_TRUE(info.isNull());
    EXPECT_EQ(Dialog().CurrentPage(), nullptr);
    EXPECT_EQ(Dialog().Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(Dialog().Popup(), nullptr);
}

}  // namespace page_tree_test
