// The device tree fed by a real device table: nodes, counts, updates and
// removals, filters and refills, language texts, and the selection requests
// its owner receives.

#include "tests/app/device_tree_fixture.h"

#include <atomic>
#include <thread>

namespace device_tree_view_test {

using namespace treetest;

TEST_F(TreeTest, StartsWithThreeTopNodes) {
    ASSERT_EQ(Tree()->topLevelItemCount(), 3);
    EXPECT_EQ(Tree()->topLevelItem(0), All());
    EXPECT_EQ(All()->text(0), "All Devices");
    EXPECT_EQ(Onvif()->text(0), "ONVIF");
    EXPECT_EQ(view_->GroupItem()->text(0), "Group");
    EXPECT_TRUE(All()->isExpanded());
    EXPECT_EQ(DeviceTreeView::ItemImage(All()), DeviceTreeView::kImgAllDevices);
    EXPECT_EQ(DeviceTreeView::ItemImage(Onvif()), DeviceTreeView::kImgOnvif);
    EXPECT_EQ(DeviceTreeView::ItemImage(view_->GroupItem()), DeviceTreeView::kImgFolder);
    EXPECT_EQ(DeviceTreeView::ItemImage(view_->GroupItem(), true), DeviceTreeView::kImgFolderOpen);
    EXPECT_EQ(DeviceTreeView::FromWidget(Tree()->viewport()), view_);
    EXPECT_EQ(DeviceTreeView::FromWidget(owner_.get()), nullptr);
    // Taking the focus selects nothing; the first choice of All Devices still asks the owner.
    Tree()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(Tree()->selectedItems().isEmpty());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, ViewportPos(All()));
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].msg, corvexa::kFilterAll);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, ViewportPos(All()));
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(TreeTest, ModelNodesOnvifAndCounts) {
    Add(Device(1, L"B-Cam"));
    Add(Device(2, L"a-Cam"));
    Add(Device(3, L"a-Cam"));
    DeviceCommonInfo dome = Device(4, L"C-Dome", L"Dome");
    dome.onvif = 1;
    Add(dome);
    Add(OnvifOnly(5));
    Add(OnvifOnly(6, L"unknown ONVIF device"));  // counted only by the exact text

    EXPECT_EQ(ChildTexts(All()), QStringList({"a-Cam (2)", "B-Cam (1)", "C-Dome (1)"}));
    EXPECT_EQ(ChildTexts(Model(L"a-Cam")), QStringList({"dev2", "dev3"}));
    EXPECT_EQ(ChildTexts(Onvif()), QStringList({"dev4", "dev5", "dev6"}));
    EXPECT_EQ(Onvif()->text(0), "ONVIF (3)");
    // The dome counts once although it stands twice; dev6 not at all.
    EXPECT_EQ(All()->text(0), "Every Device (5)");

    for (QTreeWidgetItem* item : {Model(L"a-Cam")->child(0), Onvif()->child(0)})
        EXPECT_EQ(DeviceTreeView::ItemImage(item), DeviceTreeView::kImgDevice);
    const DeviceCommonInfo* copy = DeviceTreeView::ItemRecord(Onvif()->child(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Equals(dome, false));
    EXPECT_EQ(DeviceTreeView::ItemRecord(Model(L"a-Cam")), nullptr);
}

TEST_F(TreeTest, ModelNodeImageFollowsTheClassKeyOfItsFirstDevice) {
    const struct {
        const wchar_t* key;
        int image;
    } cases[] = {{L"Pardeen", 5}, {L"Box", 5}, {L"", 5},       {L"AIO", 6},
                 {L"Dome", 7},    {L"NVR", 8}, {L"Server", 8}, {L"dome", 5}};
    int n = 1;
    for (const auto& c : cases) {
        const std::wstring model = L"M" + std::to_wstring(n);
        Add(Device(n++, model, c.key));
        ASSERT_NE(Model(model), nullptr);
        EXPECT_EQ(DeviceTreeView::ItemImage(Model(model)), c.image)
            << QString::fromWCharArray(c.key).toStdString();
        EXPECT_EQ(DeviceTreeView::ItemImage(Model(model), true), c.image);
    }
    // A later device of another class does not change the node's image.
    Add(Device(50, L"M1", L"Dome"));
    EXPECT_EQ(DeviceTreeView::ItemImage(Model(L"M1")), 5);
}

TEST_F(TreeTest, UpdatesPlaceDevicesAndOnlyTheOnvifTextFollowsTheName) {
    DeviceCommonInfo onvifOnly = OnvifOnly(1);
    Add(onvifOnly);
    EXPECT_EQ(All()->childCount(), 0);
    EXPECT_EQ(All()->text(0), "Every Device (1)");

    // The check describes it: it gets its model node.
    onvifOnly.displayModelName = onvifOnly.modelName = L"X-100";
    Change(onvifOnly);
    ASSERT_NE(Model(L"X-100"), nullptr);
    EXPECT_EQ(Model(L"X-100")->text(0), "X-100 (1)");
    EXPECT_EQ(Onvif()->childCount(), 1);
    EXPECT_EQ(All()->text(0), "Every Device (1)");

    // A model device that turns out to speak ONVIF is added under ONVIF.
    DeviceCommonInfo cam = Device(2, L"P-1");
    Add(cam);
    cam.onvif = 1;
    Change(cam);
    EXPECT_EQ(ChildTexts(Onvif()), QStringList({"dev1", "dev2"}));
    EXPECT_EQ(Onvif()->text(0), "ONVIF (2)");

    // A new name: only the ONVIF item's text follows; every copy is replaced.
    cam.name = L"renamed";
    cam.firmwareVersion = L"2.0";
    Change(cam);
    EXPECT_EQ(Model(L"P-1")->child(0)->text(0), "dev2");
    EXPECT_EQ(Onvif()->child(1)->text(0), "renamed");
    EXPECT_EQ(DeviceTreeView::ItemRecord(Model(L"P-1")->child(0))->firmwareVersion, L"2.0");
    EXPECT_EQ(DeviceTreeView::ItemRecord(Onvif()->child(1))->firmwareVersion, L"2.0");

    // A changed shown model leaves the device where it stands; no empty node appears.
    cam.displayModelName = L"P-2";
    Change(cam);
    EXPECT_EQ(Model(L"P-2"), nullptr);
    EXPECT_EQ(ChildTexts(All()), QStringList({"P-1 (1)", "X-100 (1)"}));
}

TEST_F(TreeTest, RemovalsDeleteEmptyModelNodesAndRecount) {
    Add(Device(1, L"A"));
    Add(Device(2, L"A"));
    Add(Device(3, L"B"));
    DeviceCommonInfo onvifOnly = OnvifOnly(4);
    Add(onvifOnly);
    EXPECT_EQ(All()->text(0), "Every Device (4)");

    RemoveAllBut({Device(1, L"A"), Device(2, L"A")});
    EXPECT_EQ(Model(L"B"), nullptr);
    EXPECT_EQ(ChildTexts(All()), QStringList({"A (2)"}));
    EXPECT_EQ(Onvif()->text(0), "ONVIF");  // bare base once empty
    EXPECT_EQ(All()->text(0), "Every Device (2)");

    RemoveAllBut({Device(2, L"A")});
    EXPECT_EQ(ChildTexts(All()), QStringList({"A (1)"}));
    RemoveAllBut({});
    EXPECT_EQ(Model(L"A"), nullptr);
    EXPECT_EQ(All()->childCount(), 0);
    EXPECT_EQ(All()->text(0), "Every Device (0)");

    // The node comes back with the next device of its model.
    Add(Device(3, L"B"));
    ASSERT_NE(Model(L"B"), nullptr);
    EXPECT_EQ(Model(L"B")->text(0), "B (1)");
}

TEST_F(TreeTest, NullListsAreRefused) {
    for (unsigned msg : {2024u, 2025u, 2026u})
        EXPECT_EQ(view_->SendMessage(msg, 1, 0), -1) << msg;
    EXPECT_EQ(view_->OnDevicesAdded(nullptr), -1);
    const DeviceList empty;
    EXPECT_EQ(view_->OnDevicesAdded(&empty), 0);
    EXPECT_EQ(All()->text(0), "Every Device (0)");
}

TEST_F(TreeTest, TableChangesFromWorkerThreadsArriveOnTheGuiThread) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 1; i <= 40; ++i)
            table_.Add(Device(i, i % 2 ? L"Odd" : L"Even"));
        DeviceCommonInfo d = Device(1, L"Odd");
        d.onvif = 1;
        table_.Update(d);
        done = true;
    });
    ASSERT_TRUE(ui::PumpWindowMessagesUntil([&] { return done.load() && Onvif()->childCount() == 1; },
                                            std::chrono::seconds(10)));
    worker.join();
    ui::PumpWindowMessages();
    EXPECT_EQ(ChildTexts(All()), QStringList({"Even (20)", "Odd (20)"}));
    EXPECT_EQ(All()->text(0), "Every Device (40)");
}

TEST_F(TreeTest, AddressRangeFilterAndRefill) {
    const devices::DeviceIPFilter range(L"10.0.0.1", L"10.0.0.2");
    view_->AddFilter(&range);
    view_->AddFilter(&range);  // an equal one is not held twice
    view_->AddFilter(nullptr);
    EXPECT_EQ(view_->FilterCount(), 1u);

    Add(Device(1, L"A"));
    DeviceCommonInfo outside = Device(9, L"A");
    outside.onvif = 1;
    Add(outside);  // placed nowhere
    EXPECT_EQ(ChildTexts(Model(L"A")), QStringList({"dev1"}));
    EXPECT_EQ(Onvif()->childCount(), 0);
    outside.name = L"still outside";
    Change(outside);  // an update of a device not in the tree places nothing
    EXPECT_EQ(Onvif()->childCount(), 0);
    EXPECT_EQ(All()->text(0), "Every Device (1)");

    // A group is not touched by the range.
    QTreeWidgetItem* group = view_->OnAddGroup();
    view_->AddDeviceToGroup(outside, group);

    // The frame drops the range: clear, then refill from the table without giving the list away.
    view_->RemoveFilter(&range);
    EXPECT_EQ(view_->FilterCount(), 0u);
    view_->ClearModelNodes();
    view_->ClearOnvifNode();
    EXPECT_EQ(All()->childCount(), 0);
    EXPECT_EQ(All()->text(0), "Every Device (0)");
    DeviceList snapshot;
    table_.GetDeviceList(snapshot);
    EXPECT_EQ(view_->OnDevicesAdded(&snapshot), 0);
    EXPECT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(ChildTexts(Model(L"A")), QStringList({"dev1", "still outside"}));
    EXPECT_EQ(ChildTexts(Onvif()), QStringList({"still outside"}));
    EXPECT_EQ(ChildTexts(group), QStringList({"still outside"}));
    EXPECT_EQ(All()->text(0), "Every Device (2)");
}

TEST_F(TreeTest, LanguageTexts) {
    Add(Device(1, L"A"));
    view_->ApplyLanguage();
    EXPECT_EQ(All()->text(0), "Every Device");
    EXPECT_EQ(Onvif()->text(0), "ONVIF devices");
    EXPECT_EQ(view_->GroupItem()->text(0), "Groups");

    // The next count puts the counts back; the ONVIF node's base is the literal one.
    lang_.SetValue(u"TreeView", u"AllDevices", u"Tous", false);
    Add(OnvifOnly(2));
    EXPECT_EQ(All()->text(0), "Tous (2)");
    EXPECT_EQ(Onvif()->text(0), "ONVIF (1)");

    // A missing text leaves the count alone.
    corvexa::CLangIni empty;
    auto* bare = new TestTree(&empty);
    ASSERT_TRUE(bare->Create(nullptr, nullptr, owner_.get()));
    DeviceList one{Device(3, L"B")};
    bare->OnDevicesAdded(&one);
    EXPECT_EQ(bare->AllDevicesItem()->text(0), " (1)");
    delete bare;
}

TEST_F(TreeTest, SelectionSendsRequestsToTheOwner) {
    Add(Device(1, L"A"));
    Add(OnvifOnly(2));
    QTreeWidgetItem* group = view_->OnAddGroup();
    DeviceCommonInfo member = Device(1, L"A");
    view_->AddDeviceToGroup(member, group);
    view_->AddDeviceToGroup(Device(3, L"C"), group);
    Requests().clear();

    Tree()->setCurrentItem(Model(L"A"));
    Tree()->setCurrentItem(Onvif());
    Tree()->setCurrentItem(group);
    Tree()->setCurrentItem(view_->GroupItem());     // nothing
    Tree()->setCurrentItem(Model(L"A")->child(0));  // nothing
    view_->SelectAllDevices();

    ASSERT_EQ(Requests().size(), 4u);
    EXPECT_EQ(Requests()[0].msg, corvexa::kFilterByModel);
    EXPECT_EQ(Requests()[0].text, L"A");
    EXPECT_EQ(Requests()[1].msg, corvexa::kFilterOnvif);
    EXPECT_EQ(Requests()[2].msg, corvexa::kFilterByGroup);
    EXPECT_EQ(Requests()[2].text, L"New Group");
    ASSERT_EQ(Requests()[2].records.size(), 2u);
    EXPECT_TRUE(Requests()[2].records[0].Equals(member, true));
    EXPECT_EQ(Requests()[2].records[1].GetName(), L"dev3");
    EXPECT_EQ(Requests()[3].msg, corvexa::kFilterAll);
}

TEST_F(TreeTest, RightClickSelectsAndOpensTheNodesMenu) {
    Add(Device(1, L"A"));
    Add(OnvifOnly(2));
    Requests().clear();

    RightClick(Model(L"A")->child(0));  // a device: selected, no menu
    EXPECT_EQ(Tree()->currentItem(), Model(L"A")->child(0));
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(view_->menus.empty());
    EXPECT_EQ(view_->modelMenus + view_->onvifMenus, 0);

    RightClick(Model(L"A"));  // selected first, which asks the owner
    EXPECT_EQ(Tree()->currentItem(), Model(L"A"));
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].msg, corvexa::kFilterByModel);
    EXPECT_EQ(view_->modelMenus, 1);

    RightClick(Onvif());
    EXPECT_EQ(view_->onvifMenus, 1);
    RightClick(All());
    EXPECT_TRUE(view_->menus.empty());
    EXPECT_EQ(Requests().back().msg, corvexa::kFilterAll);
}

TEST_F(TreeTest, RemovingTheSelectedNodeAsksForTheNewSelectionOnce) {
    Add(Device(1, L"A"));
    Add(Device(2, L"B"));
    Tree()->setCurrentItem(Model(L"A"));
    Requests().clear();
    RemoveAllBut({Device(2, L"B")});
    EXPECT_EQ(Model(L"A"), nullptr);
    // Wherever the selection went, the owner hears of it once and after the change.
    ASSERT_EQ(Requests().size(), 1u);
    QTreeWidgetItem* now = Tree()->currentItem();
    ASSERT_NE(now, nullptr);
    if (now == Model(L"B")) {
        EXPECT_EQ(Requests()[0].msg, corvexa::kFilterByModel);
        EXPECT_EQ(Requests()[0].text, L"B");
    } else {
        EXPECT_EQ(now, All());
        EXPECT_EQ(Requests()[0].msg, corvexa::kFilterAll);
    }
}

}  // namespace device_tree_view_test
