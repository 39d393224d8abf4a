// Reading "/config.txt" (identity, NAT, ports, model type and generation), the
// page tree it gives, and the factory's pages and tab groups.

#include "plugin/framework/popup_message.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace ostrel_tree_test {

using setup::CBaseTabDialog;
using setuptest::DeviceSpec;
using setuptest::OstrelProbe;
using setuptest::OstrelSpec;

class OstrelTree : public setuptest::OstrelPageTest {
protected:
    // The probes replace the build's pages in each window this suite opens, so a test can read a
    // page's id, stream and number of loads in place of its controls.
    void SetUp() override {
        OstrelPageTest::SetUp();
        pages = setuptest::kOstrelProbes;
    }
    std::string TabText() const { return OstrelPageTest::TabText(Group()); }
    OstrelProbe* Probe() const { return Shown<OstrelProbe>(); }
};

// Written in the form TreeText returns, with the children in brackets behind their parent. These
// two branches are the same for every option word tried here, so the expected trees share them.
const std::string kEvent = "Event+[Event In,Event Out,Event Map]";
const std::string kSystem = "System+[Information,Security,Date / Time,Network,Maintenance]";
const std::string kDomeTabs = "Auto Scan,Preset,Tour,Pattern,Home,Motor,View Angle,System Menu,RS485";
// The D_D dome differs from the C_D one by a single tab, OSD, between Pattern and Home.
const std::string kDome20Tabs = "Auto Scan,Preset,Tour,Pattern,OSD,Home,Motor,View Angle,System Menu,RS485";

// The model type is split into its first two characters and a suffix: "M1C_D" and "M1_C_D" both
// give "M1" and "C_D", and "M1XB" gives "B". The suffix picks the image group where there is one.
// With an empty model type the model decides: "qc-5102-P" gives group 10 and an empty model gives
// 8, while "QC-5101" with "M1A" stays at 8.
TEST_F(OstrelTree, TheModelTypeAndModelChooseTheImageGroupAndTheDomePages) {
    const struct {
        const char* model;
        const char* modelType;
        const char* options;
        int imageGroup;
        const char* suffix;
        std::string domeTabs;  // empty: no "Dome Configuration"
    } cases[] = {
        {"VD-2000", "M1C_D", "", 16, "C_D", kDomeTabs},
        {"VD-2000", "M1_C_D", "", 16, "C_D", kDomeTabs},
        {"VD-2000", "M1D_D", "", 24, "D_D", kDome20Tabs},
        {"VD-2000", "M1_C_B", "", 21, "C_B", ""},
        {"VD-2000", "M1D_B", "", 28, "D_B", ""},
        {"VD-2000", "M1E_D", "", 31, "E_D", ""},
        {"QC-5101", "M1B", "", 10, "B", ""},
        {"QC-5101", "M1A", "", 8, "A", ""},
        {"VX-105", "M1XB", "", 10, "B", ""},
        {"qc-5102-P", "", "", 10, "", ""},
        {"", "", "", 8, "", ""},
    };
    // Each row opens the window anew on a device of its own configuration, so no group or page is
    // carried over from the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.modelType);
        DeviceSpec spec = OstrelSpec();
        spec.Set("model", c.model).Set("model_type", c.modelType).Set("options", c.options);
        ASSERT_TRUE(Open(spec));
        EXPECT_EQ(Ostrel().ImageGroupId(), c.imageGroup);
        EXPECT_EQ(Dialog().Config().modelTypeSuffix, c.suffix);
        EXPECT_EQ(Dialog().Config().modelType, QString::fromLatin1(c.modelType).left(2));
        // The leading space belongs to the dome part, so a row without dome pages still gives
        // exactly one space between Event and System.
        const std::string dome = c.domeTabs.empty() ? "" : " Dome Configuration+";
        EXPECT_EQ(TreeText(), "Live View Video / Image+[Stream] Audio+ " + kEvent + dome + " " + kSystem);
        Click("Video / Image");
        ASSERT_NE(Group(), nullptr);
        // The group's first tab, "Basic", by its page id.
        const std::map<int, int> basic = {{8, 3}, {10, 11}, {16, 17}, {21, 22}, {24, 25}, {28, 29}, {31, 32}};
        // The page ids follow no single offset (8 gives 3, 10 gives 11), hence the table. A new
        // row above with another image group needs an entry here, because at() throws on an
        // unknown key.
        EXPECT_EQ(Probe()->PageId(), basic.at(c.imageGroup));
        if (!c.domeTabs.empty()) {
            Click("Dome Configuration");
            EXPECT_EQ(TabText(), c.domeTabs);
            // The dome pages share one title font, which has to exist by the time their node is
            // shown.
            ASSERT_NE(ostrel::DomeTitleFont(), nullptr);
            EXPECT_EQ(ostrel::DomeTitleFont()->pixelSize(), 13);
            EXPECT_EQ(ostrel::DomeTitleFont()->family(), "Tahoma");
        }
    }
}

TEST_F(OstrelTree, OptionWordsAddNodesAndTabs) {
    // AEAWB adds the Image node, though the "AE && AWB" tab is there without it, and DAY_NIGHT
    // adds a tab. PTZ adds both the Device node and the PTZ Preset tab; BUILTIN_PTZ takes the node
    // away again and leaves the tab. The doubled ampersand is how Qt writes a literal one in a
    // label.
    const struct {
        const char* options;
        std::string tree;
        std::string imageTabs;
        std::string eventOutTabs;
    } cases[] = {
        {"", "Live View Video / Image+[Stream] Audio+ " + kEvent + " " + kSystem, "Basic,AE && AWB",
         "SMTP,FTP && JPEG,Alarm Out"},
        {"AEAWB DAY_NIGHT PTZ HTTP_NOTIFY AUD_ALERT RECORD",
         "Live View Video / Image+[Image,Stream] Audio+ " + kEvent + " Device+ " + kSystem,
         "Basic,AE && AWB,Day && Night",
         "SMTP,FTP && JPEG,HTTP Server,Alarm Out,Audio Alert,PTZ Preset,Record"},
        {"PTZ BUILTIN_PTZ", "Live View Video / Image+[Stream] Audio+ " + kEvent + " " + kSystem,
         "Basic,AE && AWB", "SMTP,FTP && JPEG,Alarm Out,PTZ Preset"},
        // The last word keeps no carriage return.
        {"AEAWB PTZ\r", "Live View Video / Image+[Image,Stream] Audio+ " + kEvent + " Device+ " + kSystem,
         "Basic,AE && AWB", "SMTP,FTP && JPEG,Alarm Out,PTZ Preset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        DeviceSpec spec = OstrelSpec();
        spec.Set("options", c.options);
        ASSERT_TRUE(Open(spec));
        EXPECT_EQ(TreeText(), c.tree);
        // The stored words equal what the device sent apart from the carriage return, so the row
        // ending in one must come out clean.
        EXPECT_EQ(Dialog().Config().options, QString::fromLatin1(c.options).remove(u'\r'));
        Click("Video / Image");
        EXPECT_EQ(TabText(), c.imageTabs);
        Click("Event Out");
        EXPECT_EQ(TabText(), c.eventOutTabs);
    }
}

TEST_F(OstrelTree, CrLfLinesGiveTheSameIdentityAndTitle) {
    DeviceSpec spec = OstrelSpec();
    // Ends each value with a carriage return, as a reader that splits at line feeds alone would
    // see a file with CR LF lines.
    for (auto& [key, value] : spec.config)
        value += "\r";
    // Set replaces the whole value, so the ending added by the loop has to be written again for
    // these two.
    spec.Set("model_type", "M1C_D\r").Set("options", "AEAWB\r");
    ASSERT_TRUE(Open(spec));
    EXPECT_EQ(Dialog().windowTitle(), "[VD-2000Z] - Dock");
    EXPECT_EQ(Dialog().Config().modelTypeSuffix, "C_D");
    EXPECT_EQ(Dialog().Connection().nat, 0);
    EXPECT_EQ(Dialog().Connection().httpsPort, 443);
    EXPECT_TRUE(Dialog().HasOption("AEAWB"));
    EXPECT_NE(Dialog().FindTreeItem("Dome Configuration"), nullptr);
}

TEST_F(OstrelTree, PortsComeFromTheFileOnlyWhenTheDeviceIsReachedAtItsOwnAddress) {
    DeviceSpec spec = OstrelSpec();
    spec.Set("ipv4", "10.9.8.7");
    ASSERT_TRUE(Open(spec, [](setup::CMainDialog& d) {
        const setup::DeviceConnection c = d.Connection();
        // Host and active port are passed back unchanged. Only the RTSP port gets a value, 8554,
        // that cannot be mistaken for the file's 554.
        d.SetConnection(3, c.host, c.activePort, 8554, c.user, c.password, 0);
    }));
    // A copy, not a reference, so it must be fetched again after the second Open.
    setup::DeviceConnection c = Dialog().Connection();
    EXPECT_EQ(c.nat, 1);
    // Behind NAT the file's ports mean nothing to the caller: HTTP and HTTPS both take the port in
    // use, and RTSP keeps the one the connection was given.
    EXPECT_EQ(c.httpPort, Device().Port());
    EXPECT_EQ(c.httpsPort, Device().Port());
    EXPECT_EQ(c.rtspPort, 8554);
    EXPECT_EQ(c.host, "127.0.0.1");

    // The skip leaves the test here, so the NAT half has already been checked on any machine. The
    // second half needs the name to resolve to the address in the file.
    if (!setuptest::LocalhostIsIpv4()) GTEST_SKIP() << "localhost does not resolve to 127.0.0.1 first here";
    ASSERT_TRUE(Open(OstrelSpec(), setuptest::ReachAsLocalhost));
    c = Dialog().Connection();
    EXPECT_EQ(c.nat, 0);
    EXPECT_EQ(c.host, "localhost");  // the name is resolved for the comparison only
    EXPECT_EQ(c.httpPort, Device().Port());
    EXPECT_EQ(c.httpsPort, 443);
    EXPECT_EQ(c.rtspPort, 554);
}

TEST_F(OstrelTree, AnUnreachableDeviceClosesTheWindowWithTheConnectionError) {
    // Nothing listens on a free port, so the configuration cannot even be read and Open has no
    // window to return.
    EXPECT_EQ(OpenOn(testsupport::FreeTcpPort(), OstrelSpec()), nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Connection error");
    EXPECT_EQ(prompts[0].mainInstruction, "[127.0.0.1] Connection failed.");
    // The failure comes before anything is built: no tree nodes, no pop-up message and no live
    // session may be left behind.
    EXPECT_EQ(Dialog().Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(Dialog().Popup(), nullptr);
    EXPECT_EQ(Dialog().LiveSession(), nullptr);
}

TEST_F(OstrelTree, TheWindowOpensOnTheLiveViewPage) {
    ASSERT_TRUE(Open(OstrelSpec()));
    EXPECT_EQ(Dialog().windowTitle(), "[VD-2000Z] - Dock");
    EXPECT_EQ(Dialog().Tree()->currentItem()->text(0), "Live View");
    EXPECT_EQ(Probe()->PageId(), 70);
    // Opening reads the first page once; a second request would mean that selecting the node had
    // loaded it again.
    EXPECT_EQ(Count("/probe/70.php", "app=get"), 1u);
    EXPECT_NE(Dialog().LiveSession(), nullptr);
    EXPECT_EQ(Dialog().Tree()->iconSize(), QSize(14, 14));
    EXPECT_FALSE(Dialog().FindTreeItem("Stream")->icon(0).isNull());
    EXPECT_FALSE(Dialog().GetDlgItem(setup::CMainDialog::kIdApplyAll)->isVisible());
}

TEST_F(OstrelTree, ParentNodesShowGroupsOfTheirOwn) {
    // Without AEAWB there is no Image node to click.
    ASSERT_TRUE(Open(OstrelSpec().Set("options", "AEAWB")));
    Click("Video / Image");
    CBaseTabDialog* video = Group();
    Click("Image");
    CBaseTabDialog* image = Group();
    ASSERT_TRUE(video && image);
    EXPECT_NE(video, image);
    EXPECT_EQ(image->PageId(), 0);
    // The group shown earlier still exists once another takes its place, so it is the hiding that
    // must be checked.
    EXPECT_FALSE(video->isVisible());

    Click("Event");
    EXPECT_EQ(TabText(), "Alarm In,Manual Trigger,Motion Stream1,Motion Stream3,Motion Stream4");
    // Motion pages count streams from 0, so the tabs Motion Stream1, 3 and 4 carry 0, 2 and 3. The
    // Stream tabs further down count from 1.
    const int motionStreams[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        // The first two tabs are Alarm In and Manual Trigger, so the motion pages start at index
        // 2.
        auto* motion = dynamic_cast<OstrelProbe*>(Group()->TabPage(2 + i));
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(motion->PageId(), 39);
        EXPECT_EQ(motion->channel, 1);
        EXPECT_EQ(motion->stream, motionStreams[i]);
        EXPECT_TRUE(motion->beforeWindow);
    }
    Click("Event In");
    EXPECT_NE(Group(), nullptr);
    Click("System");
    EXPECT_EQ(TabText(), "Users,HTTPS,IP Filtering");
    Click("Stream");
    EXPECT_EQ(TabText(), "Stream1,Stream2,Stream3,Stream4");
    for (int i = 0; i < 4; ++i) {
        auto* stream = dynamic_cast<OstrelProbe*>(Group()->TabPage(i));
        ASSERT_NE(stream, nullptr);
        // The second stream has a page class of its own, id 7; the other three share id 6 and are
        // told apart by their stream number alone.
        EXPECT_EQ(stream->PageId(), i == 1 ? 7 : 6);
        EXPECT_EQ(stream->stream, i + 1);
        EXPECT_TRUE(stream->beforeWindow);
    }
}

TEST_F(OstrelTree, EventMapAndMaintenanceHideSaveAndCancel) {
    ASSERT_TRUE(Open(OstrelSpec()));
    auto* save = Dialog().GetDlgItem(setup::CMainDialog::kIdSave);
    auto* cancel = Dialog().GetDlgItem(setup::CMainDialog::kIdCancel);
    // Pages with and without the buttons alternate, so the loop checks that they come back as well
    // as that they go.
    for (const char* node : {"Maintenance", "Network", "Event Map", "Information"}) {
        Click(node);
        const bool hidden = std::string(node) == "Maintenance" || std::string(node) == "Event Map";
        EXPECT_EQ(save->isVisible(), !hidden) << node;
        EXPECT_EQ(cancel->isVisible(), !hidden) << node;
    }
}

TEST_F(OstrelTree, ClickingTheShownNodeReloadsItInPlace) {
    ASSERT_TRUE(Open(OstrelSpec()));
    Click("Information");
    OstrelProbe* info = Probe();
    ASSERT_NE(info, nullptr);
    Click("Information");
    // The same object, loaded twice: a second click reads the device again without building a new
    // page.
    EXPECT_EQ(Probe(), info);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->loads, 2);
}

// The build's own pages less those of the 3x camera module's image group.
class OstrelOwnPages : public setuptest::OstrelPageTest {
protected:
    // Takes the real page list and leaves out two templates, so the tree still has nodes whose
    // pages cannot be made.
    void SetUp() override {
        OstrelPageTest::SetUp();
        for (const ostrel::PageClass& page : ostrel::OstrelPages())
            if (page.templateId != 3032 && page.templateId != 3033) withoutThe3xImage_.push_back(page);
        pages = withoutThe3xImage_;
    }

private:
    // Held by the fixture so that the filtered list lasts as long as the windows opened with it.
    std::vector<ostrel::PageClass> withoutThe3xImage_;
};

TEST_F(OstrelOwnPages, ANodeWithoutItsClassesLeavesThePageShown) {
    DeviceSpec spec = OstrelSpec();
    // M1E_D selects image group 31, the one whose templates were left out, and AEAWB adds the
    // Image node, so there are two nodes to try.
    spec.Set("model_type", "M1E_D").Set("options", "AEAWB");
    // These are the real pages, not probes, so the live view gets an answer to what it reads.
    spec.Page("/liveview/source.php", {{"tv_mode", "ntsc"}});
    ASSERT_TRUE(Open(spec));
    setup::CSetupInterface* live = Dialog().CurrentPage();
    ASSERT_NE(live, nullptr);
    Click("Image");
    Click("Video / Image");
    // The old page must not be hidden before the new one is known to exist, or a failed click
    // would leave the window blank.
    EXPECT_EQ(Dialog().CurrentPage(), live);
    EXPECT_TRUE(live->isVisible());
}

}  // namespace ostrel_tree_test
