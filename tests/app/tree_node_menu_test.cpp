// The tree's model-node and ONVIF-node menus and their commands, chosen by
// right-click on a real tree fed by a device table, against the recording
// double of the multiple-device library.

#include "app/shell/commands/tree_node_menu.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/devices/spreadsheet_export.h"
#include "app/shell/commands/device_menu.h"
#include "app/shell/commands/device_menu_libraries.h"
#include "app/shell/commands/device_view_command_set.h"
#include "app/shell/dialogs/web_browser_dlg.h"
#include "app/shell/pluginhost/setup_loader.h"
#include "platform/ui/prompts.h"
#include "tests/app/app_test_support.h"
#include "tests/app/device_tree_fixture.h"
#include "tests/app/menu_test_support.h"
#include "tests/support/process.h"

namespace tree_node_menu_test {

using namespace corvexa;
using devices::DeviceCommonInfo;
using devices::DeviceList;
using menutest::Call;
using treetest::RequestOwner;

// A tree whose menus are answered by the test.
class MenuTree : public DeviceTreeView {
public:
    using DeviceTreeView::DeviceTreeView;
    // Each shown menu: its entries, a pop-up's entries after its title (id -1).
    std::vector<std::vector<std::pair<int, QString>>> menus;
    // The id the next menu returns as the user's choice; 0 chooses nothing.
    int answer = 0;

protected:
    // Flattens the menu instead of showing it, so a click never blocks. A pop-up with "Restart"
    // and "Reset" gives (-1, title) followed by those two entries with their own ids, one level
    // deep. A right-click that brings up no menu adds nothing to menus, which is how the tests
    // detect it.
    int TrackPopupMenu(QMenu& menu, const QPoint&) override {
        std::vector<std::pair<int, QString>> entries;
        for (QAction* a : menu.actions()) {
            if (a->menu()) {
                entries.emplace_back(-1, a->text());
                for (QAction* sub : a->menu()->actions())
                    entries.emplace_back(sub->data().toInt(), sub->text());
            } else {
                entries.emplace_back(a->data().toInt(), a->text());
            }
        }
        menus.push_back(entries);
        return answer;
    }
};

// The shown model name decides the tree node: devices with the same model share one, even when
// their family keys differ.
DeviceCommonInfo Node(int n, const std::wstring& model, const std::wstring& key = L"Pardeen") {
    DeviceCommonInfo d = menutest::Maker(n, model, key);
    d.displayModelName = model;
    d.classKey = L"Box";
    return d;
}

// Devices added to table_ show up in the tree view_, a right-click there answers the menu with a
// preset id, and the command ends in the library double, the prompt hook or the table. The double
// writes its calls to the file record_, from which Calls() reads them back.
class TreeNodeMenu : public ::testing::Test {
protected:
    void SetUp() override {
        menutest::PrepareWebEngine();
        guitest::App();
        // Questions are answered "No" by default, so a restart gets as far as its prompt and no
        // further.
        prompts_.taskAnswer = ui::kIdNo;
        ui::SetPromptHook(&prompts_);
        record_ = dir_.File("calls.txt");
        // Tells the double where to write its calls, so it is set before a command can use the
        // library.
        setenv("CORVEXA_DOUBLE_RECORD", record_.c_str(), 1);
        SetHandOverLibraryFolder(ProgramFolder() + "/doubles");
        // Short texts that the menu checks can compare. The camera module upgrade gets none, so
        // its entry is expected with an empty label.
        for (auto [key, text] : {std::pair{u"QuickSetup", u"QS"},
                                 {u"Maintenance", u"Maint"},
                                 {u"Restart", u"Restart"},
                                 {u"Reset", u"Reset"},
                                 {u"FactoryDefault", u"Defaults"},
                                 {u"UpgradeFirmware", u"FW"},
                                 {u"Restore", u"Restore"},
                                 {u"CheckStatus", u"Check"}})
            lang_.SetValue(u"DeviceMenu", key, text, true);
        owner_ = std::make_unique<RequestOwner>();
        owner_->resize(320, 900);
        // Owned by owner_, which Create receives as the parent; TearDown therefore deletes only
        // owner_.
        view_ = new MenuTree(&lang_);
        view_->SetCommands(&commands_);
        ASSERT_TRUE(view_->Create(nullptr, &ctrler_, owner_.get()));
        view_->setGeometry(owner_->rect());
        owner_->show();
        view_->show();
        // The clicks are aimed at item rectangles, so the window must be on screen and laid out
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner_.get()));
        table_.Attach(view_);
    }
    void TearDown() override {
        // Workers stop first, while the table, the tree and the prompt hook they may use are still
        // there. The table then lets go of the view before owner_ destroys it.
        StopCommandWorkers();
        table_.Detach(view_);
        owner_.reset();
        SetHandOverLibraryFolder({});
        unsetenv("CORVEXA_DOUBLE_RECORD");
        ui::SetPromptHook(nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CDlgWebBrowser*>(w)) w->close();
    }
    // The messages are pumped so that the device's node exists when this returns. A failed ASSERT
    // leaves only this helper, not the calling test.
    void Add(const DeviceCommonInfo& d) {
        ASSERT_TRUE(table_.Add(d));
        ui::PumpWindowMessages();
    }
    QTreeWidgetItem* Model(const std::wstring& name) const { return view_->ModelNode(name); }
    // An item outside the viewport has no usable rectangle, so it is scrolled into view first. The
    // answer goes back to the tree even if the menu does not offer it.
    void RightClick(QTreeWidgetItem* item, int answer) {
        view_->answer = answer;
        QTreeWidget* tree = view_->TreeCtrl();
        tree->scrollToItem(item);
        emit tree->customContextMenuRequested(tree->visualItemRect(item).center());
    }
    std::vector<Call> Calls() const { return menutest::ReadCalls(record_); }
    // Removes the file, so that the next Calls() returns only what came after.
    void ClearCalls() { std::remove(record_.c_str()); }
    // Reads the table's own copy; the record the test holds does not change with it.
    DeviceCommonInfo Stored(const DeviceCommonInfo& d) {
        DeviceCommonInfo out;
        EXPECT_TRUE(table_.Find(d, out));
        return out;
    }

    apptest::RecordingPrompts prompts_;
    testsupport::TempDir dir_;
    std::string record_;
    CLangIni lang_;
    devices::DeviceInfoDB table_;
    devices::DeviceCtrler ctrler_{&table_};
    DeviceViewCommandSet commands_;
    std::unique_ptr<RequestOwner> owner_;
    MenuTree* view_ = nullptr;
};

TEST_F(TreeNodeMenu, ModelNodeMenuFollowsConnectionKeysAndTheLastDevicesFlags) {
    DeviceCommonInfo a = Node(1, L"QN-2200"), b = Node(2, L"QN-2200");
    b.cameraModuleUpgrade = true;  // the last child decides
    Add(a);
    Add(b);
    RightClick(Model(L"QN-2200"), 0);
    ASSERT_EQ(view_->menus.size(), 1u);
    using E = std::vector<std::pair<int, QString>>;
    EXPECT_EQ(view_->menus[0], (E{{kIdTreeQuickSetup, "QS"},
                                  {-1, "Maint"},
                                  {kIdTreeRestart, "Restart"},
                                  {kIdTreeReset, "Reset"},
                                  {kIdTreeFactoryDefault, "Defaults"},
                                  {kIdTreeUpgradeFirmware, "FW"},
                                  {kIdTreeUpgradeCameraModule, ""},
                                  {kIdTreeRestore, "Restore"},
                                  {kIdTreeCheckStatus, "Check"}}));

    // One device not connected: the pop-up goes, the rest stays.
    b.checkState = 2;
    ASSERT_TRUE(table_.Update(b));
    ui::PumpWindowMessages();
    RightClick(Model(L"QN-2200"), 0);
    ASSERT_EQ(view_->menus.size(), 2u);
    // Of the nine entries, the pop-up's title and its three commands are gone, which leaves five
    // and moves the firmware upgrade up to index 1.
    EXPECT_EQ(view_->menus[1].size(), 5u);
    EXPECT_EQ(view_->menus[1][1].first, kIdTreeUpgradeFirmware);

    // Different families under one shown model: no menu at all.
    Add(Node(3, L"QN-2200", L"Ostrel"));
    RightClick(Model(L"QN-2200"), 0);
    // Still two menus: the third click recorded none.
    EXPECT_EQ(view_->menus.size(), 2u);
}

TEST_F(TreeNodeMenu, GrennetOperationsGetTheNodesDevicesInTreeOrder) {
    DeviceCommonInfo a = Node(1, L"QN-2200"), b = Node(2, L"QN-2200"), other = Node(3, L"QN-3300");
    a.cameraModuleUpgrade = b.cameraModuleUpgrade = b.ptzModuleUpgrade = b.analyticsUpgrade = true;
    // Shows in the hand-over as port 8443 with https "1" for this device.
    b.protocolFlags = 2;
    // b goes in before a, so that tree order differs from the order of their numbers. The third
    // device sits under another node and must not be handed over.
    for (const auto& d : {b, a, other})
        Add(d);
    struct Case {
        int id;
        const char* function;
        const char* upgrade;
    } cases[] = {
        {kIdTreeUpgradeFirmware, "DoFirmwareUpdate", "0"},
        {kIdTreeUpgradeCameraModule, "DoFirmwareUpdate", "1"},
        {kIdTreeUpgradePtzModule, "DoFirmwareUpdate", "2"},
        {kIdTreeVcaUpgradeFirmware, "DoFirmwareUpdate", "3"},
        {kIdTreeRestore, "DoRestore", "<missing>"},
        {kIdTreeQuickSetup, "DoQuickSetup", "<missing>"},
    };
    for (const Case& c : cases) {
        ClearCalls();
        RightClick(Model(L"QN-2200"), c.id);
        const std::vector<Call> calls = Calls();
        // One record for the library function and one for each of the node's two devices. The size
        // is asserted before the records are indexed.
        ASSERT_EQ(calls.size(), 3u) << c.id;
        EXPECT_EQ(calls[0].function, c.function);
        // The four upgrades share one function and differ only in this value; restore and quick
        // setup pass none.
        EXPECT_EQ(calls[0]["upgrade"], c.upgrade);
        EXPECT_EQ(calls[0]["count"], "2");
        // Tree order is the order of arrival under the node.
        EXPECT_EQ(calls[1]["address"], "192.0.2.2");
        EXPECT_EQ(calls[1]["port"], "8443");
        EXPECT_EQ(calls[1]["https"], "1");
        EXPECT_EQ(calls[2]["address"], "192.0.2.1");
        EXPECT_EQ(calls[2]["user"], "admin");
    }
}

TEST_F(TreeNodeMenu, QuickSetupOfWebSetUpNvrsOpensTheirLogInPagesInTheProgramsBrowser) {
    DeviceCommonInfo a = Node(1, L"QV-9000", L"Quorrin2"), b = Node(2, L"QV-9000", L"Quorrin2");
    b.SetPassword("p#w");
    Add(a);
    Add(b);
    // Answer 0 only brings the menu up, so its entries can be checked before a command runs.
    RightClick(Model(L"QV-9000"), 0);
    ASSERT_EQ(view_->menus.size(), 1u);
    for (const auto& [id, text] : view_->menus[0])
        EXPECT_NE(id, kIdTreeRestore);
    RightClick(Model(L"QV-9000"), kIdTreeQuickSetup);
    QStringList opened;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* browser = qobject_cast<CDlgWebBrowser*>(w))
            opened << browser->Address().toString(QUrl::FullyEncoded);
    // The order of the top-level windows is not fixed, so the addresses are sorted before
    // comparing.
    opened.sort();
    // One window for each device, each with its own account: "1234" stays as it is, while "p#w"
    // becomes p%23w.
    EXPECT_EQ(opened,
              (QStringList{"http://192.0.2.1:8080/cgi-bin/login_setup.cgi?username=admin&&password=1234",
                           "http://192.0.2.2:8080/cgi-bin/login_setup.cgi?username=admin&&password=p%23w"}));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(TreeNodeMenu, OnvifNodeOffersOnlyMaintenanceWhileEveryDeviceIsConnected) {
    DeviceCommonInfo a = Node(1, L""), b = Node(2, L"");
    for (DeviceCommonInfo* d : {&a, &b}) {
        d->modelType.clear();
        d->modelName = L"Unknown ONVIF Device";
        d->onvif = 1;
    }
    Add(a);
    Add(b);
    RightClick(view_->OnvifItem(), 0);
    ASSERT_EQ(view_->menus.size(), 1u);
    using E = std::vector<std::pair<int, QString>>;
    // Only the pop-up and its three commands are here; quick setup, upgrades, restore and the
    // status check belong to model nodes.
    EXPECT_EQ(view_->menus[0], (E{{-1, "Maint"},
                                  {kIdTreeRestart, "Restart"},
                                  {kIdTreeReset, "Reset"},
                                  {kIdTreeFactoryDefault, "Defaults"}}));
    // The restart asks first, with the count; "No" sends nothing.
    RightClick(view_->OnvifItem(), kIdTreeRestart);
    // One question covers both devices, rather than one for each.
    ASSERT_EQ(prompts_.tasks.size(), 1u);

    b.checkState = 1;
    ASSERT_TRUE(table_.Update(b));
    ui::PumpWindowMessages();
    RightClick(view_->OnvifItem(), 0);
    // The first click and the restart click made two menus. With b not connected the pop-up goes,
    // and as this node has nothing else to offer, no third menu appears.
    EXPECT_EQ(view_->menus.size(), 2u);
}

TEST_F(TreeNodeMenu, CheckStatusAsksAgainForTheNodesDevicesOnly) {
    DeviceCommonInfo a = Node(1, L"QN-2200"), b = Node(2, L"QN-2200"), c = Node(3, L"QN-3300");
    for (DeviceCommonInfo* d : {&a, &b, &c}) {
        // Cleared before adding, so that a pending check found later can only come from the
        // command.
        d->checkPending = false;
        Add(*d);
    }
    RightClick(Model(L"QN-2200"), kIdTreeCheckStatus);
    EXPECT_TRUE(Stored(a).checkPending);
    EXPECT_TRUE(Stored(b).checkPending);
    EXPECT_FALSE(Stored(c).checkPending);
}

TEST_F(TreeNodeMenu, NodeCommandsOnAGroupAndTheEmergencyUpgradeDoNothing) {
    Add(Node(1, L"QN-2200"));
    QTreeWidgetItem* group = view_->OnAddGroup();
    view_->AddDeviceToGroup(Node(1, L"QN-2200"), group);
    view_->TreeCtrl()->setCurrentItem(group);
    // The command counts as handled, but a group is not a model node, so not even the restart
    // question is asked.
    EXPECT_TRUE(view_->SendCommand(kIdTreeRestart));
    EXPECT_TRUE(prompts_.tasks.empty());
    view_->TreeCtrl()->setCurrentItem(Model(L"QN-2200"));
    // False means the command was not taken at all, even on a model node where the others work.
    EXPECT_FALSE(view_->SendCommand(kIdTreeEmergencyUpgrade));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(TreeNodeMenu, ExportWritesTheSelectedGroupsDevices) {
    Add(Node(1, L"QN-2200"));
    Add(Node(2, L"QN-2200"));
    QTreeWidgetItem* group = view_->OnAddGroup();
    view_->AddDeviceToGroup(Node(1, L"QN-2200"), group);
    view_->AddDeviceToGroup(Node(2, L"QN-2200"), group);
    view_->TreeCtrl()->setCurrentItem(group);
    // The hook gives this path as the answer to the question for a file name.
    prompts_.path = QString::fromStdString(dir_.File("devices.xlsx"));
    EXPECT_TRUE(view_->SendCommand(DeviceTreeView::kIdExport));
    // The export runs on a worker; it must have ended before the file's size is read.
    StopCommandWorkers();
    EXPECT_GT(QFileInfo(prompts_.path).size(), 0);
    // The closing message box comes through the event loop, so it is waited for rather than
    // checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts_.boxes.empty(); }, testsupport::kWorkEndsMs));
}

}  // namespace tree_node_menu_test
