// The Dravent window: the connection check, the page tree, the tab host's
// reloads, "Reset" and the proxy.

#include "plugin/dravent/network_page.h"
#include "plugin/framework/popup_message.h"
#include "tests/plugin_dravent/dravent_fixture.h"
#include "tests/plugin_protocol/peers.h"

#include <QTreeWidget>

namespace dravent_dialog_test {

using dravent::CSetupDeviceNetworkBasic;
using draventtest::DraventDialogTest;

// Both cases must end alike, with one prompt, no page and an empty tree, whether the device
// answers and refuses the password or nothing answers at all.
TEST_F(DraventDialogTest, ADeviceThatCannotBeReachedWithTheAccountShowsTheConnectionErrorAndNoPage) {
    // The test makes its own device because the cases choose the address and password that OpenAt
    // gets.
    onvifla::FakeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(testsupport::FreeTcpPort()) + "/onvif/device_service";
    const struct {
        const char* name;
        std::string address;
        const char* password;
    } cases[] = {{"wrong password", device.Url(), "wrong"}, {"nothing listening", closed, "secret"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts collect across the loop, so without this the second case would count two instead
        // of one.
        prompts.clear();
        EXPECT_EQ(OpenAt(c.address, "admin", c.password), nullptr);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, "Connection error");
        EXPECT_EQ(prompts[0].mainInstruction,
                  QString::fromStdString("[" + c.address + "] Connection failed."));
        EXPECT_EQ(prompts[0].content, "");
        EXPECT_EQ(prompts[0].type, 0u);
        EXPECT_EQ(Dialog().CurrentPage(), nullptr);
        EXPECT_EQ(Dialog().Tree()->topLevelItemCount(), 0);
    }
    // Checked after the loop because only the wrong password case uses this device's address. Its
    // last request is still GetDeviceInformation, so the refused check was not followed by
    // requests for page data.
    EXPECT_EQ(device.Last("GetDeviceInformation").action, "GetDeviceInformation");
}

TEST_F(DraventDialogTest, TheTreeOpensOnTheNetworkPageAndEachItemKeepsItsOwnPage) {
    ASSERT_NE(Open(), nullptr);
    QTreeWidget* tree = Dialog().Tree();
    QStringList roots;
    // Top-level items only: "Network" sits below "Device" and is checked on its own.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        roots << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(roots, QStringList({"Profile", "Video", "Image", "Audio", "Device", "User", "PTZ"}));
    QTreeWidgetItem* device = Dialog().FindTreeItem("Device");
    ASSERT_EQ(device->childCount(), 1);
    EXPECT_EQ(device->child(0)->text(0), "Network");
    for (const char* label : {"Video", "Audio", "Device"})
        EXPECT_TRUE(Dialog().FindTreeItem(label)->isExpanded()) << label;
    // The parent item is current, not its child "Network", although the tab it opens is titled
    // "Network".
    EXPECT_EQ(tree->currentItem(), device);
    ASSERT_NE(Group(), nullptr);
    EXPECT_EQ(Group()->TabTitle(0), "Network");
    // Kept to compare with later pages: the same pointer means the page was reused, another one
    // that a second page was made.
    auto* first = Shown<CSetupDeviceNetworkBasic>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Dialog().Item<QWidget>(setup::CMainDialog::kIdSave)->isVisible());
    EXPECT_EQ(Dialog().Item<QAbstractButton>(setup::CMainDialog::kIdCancel)->text(), "Reset");
    EXPECT_FALSE(Dialog().Item<QWidget>(setup::CMainDialog::kIdApplyAll)->isVisible());

    Click("Network");
    auto* second = Shown<CSetupDeviceNetworkBasic>();
    ASSERT_NE(second, nullptr);
    // "Device" and "Network" show the same page class, so only the pointers can tell that each
    // item has its own instance.
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->isVisible());
    Click("Device");
    EXPECT_EQ(Shown(), first);

    // The shown item clicked again: read again, never hidden.
    const size_t mark = Mark();
    Click("Device");
    // The mark is taken just before the click, so this counts the one reload and not the loads
    // made by the earlier clicks.
    EXPECT_EQ(CountSince(mark, "GetNetworkInterfaces"), 1u);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(Dialog().Popup()->Text(), "Loading...");

    // Every other item opens its own page in a "Basic" tab.
    const struct {
        const char* label;
        int pageId;
    } items[] = {{"Profile", 17}, {"Video", 4}, {"Image", 9}, {"Audio", 8}, {"User", 16}, {"PTZ", 18}};
    // "Device" and "Network" are not in the table, as their page was checked above and its tab is
    // not titled "Basic".
    for (const auto& item : items) {
        SCOPED_TRACE(item.label);
        Click(item.label);
        ASSERT_NE(Shown(), nullptr);
        EXPECT_EQ(Shown()->PageId(), item.pageId);
        EXPECT_EQ(Group()->TabTitle(0), "Basic");
        EXPECT_TRUE(Shown()->isVisible());
        EXPECT_FALSE(first->isVisible());
    }
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DraventDialogTest, ResizingTheTabHostAndResetEachReloadThePageOnce) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(Group(), nullptr);
    size_t mark = Mark();
    // The size has to differ from the present one, since Qt sends no resize event for an unchanged
    // size.
    Group()->resize(Group()->size() + QSize(10, 10));
    EXPECT_EQ(CountSince(mark, "GetNetworkInterfaces"), 1u);
    EXPECT_TRUE(Shown()->isVisible());

    // A value changed on the page goes back to the device's.
    Control<ui::IpAddressCtrl>(CSetupDeviceNetworkBasic::kIdRouter)->SetText("10.9.9.9");
    // A fresh mark keeps the reload caused by the resize out of the count for the button.
    mark = Mark();
    // The button with the cancel id is the one labelled "Reset"; it reloads the page in place.
    PressButton(setup::CMainDialog::kIdCancel);
    EXPECT_EQ(CountSince(mark, "GetNetworkInterfaces"), 1u);
    EXPECT_EQ(Control<ui::IpAddressCtrl>(CSetupDeviceNetworkBasic::kIdRouter)->Text(), "192.168.0.1");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DraventDialogTest, TheWindowReachesTheDeviceThroughTheProxyItWasGiven) {
    onvifla::FakeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    // The proxy is given the device's port, so the device has to be running first.
    protocol_test::Tinyproxy proxy(Dir(), {static_cast<uint16_t>(device.Port())});
    ASSERT_NE(OpenAt(device.Url(), "admin", "secret",
                     [&](setup::CMainDialog& d) { d.SetProxy("127.0.0.1", proxy.Port(), "", ""); }),
              nullptr)
        << proxy.Log();
    EXPECT_NE(Shown<CSetupDeviceNetworkBasic>(), nullptr);
    // A direct connection would show the page as well; only the device's address in the proxy's
    // log proves which way the requests went.
    EXPECT_NE(proxy.Log().find("127.0.0.1:" + std::to_string(device.Port())), std::string::npos)
        << proxy.Log();
}

}  // namespace dravent_dialog_test
