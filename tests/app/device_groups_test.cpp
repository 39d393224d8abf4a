// The user's device groups in the tree: adding, renaming and deleting groups,
// their menus, dropping devices from the list, the Delete key, and how group
// members live through table updates, removals and a refresh.

#include "tests/app/device_tree_fixture.h"

#include "app/shell/dialogs/group_name_dlg.h"
#include "tests/support/process.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

namespace device_groups_test {

using namespace treetest;
using corvexa::GroupNameDlg;

// Adds two helpers to the tree fixture. SetUpDevices builds the starting tree and
// RunWithNameDialog drives the modal name dialog. group_ is null until a test calls SetUpDevices,
// and after a test deletes that group it must not be used again.
class GroupTest : public TreeTest {
protected:
    // Two model devices, one also under ONVIF, and a group holding the first.
    void SetUpDevices() {
        // The tests count on the resulting tree: model A holds dev1 and dev2, model B holds dev3,
        // ONVIF holds dev2 alone, and group_ holds dev1.
        Add(Device(1, L"A"));
        DeviceCommonInfo second = Device(2, L"A");
        second.onvif = 1;
        Add(second);
        Add(Device(3, L"B"));
        group_ = view_->OnAddGroup();
        view_->AddDeviceToGroup(Device(1, L"A"), group_);
    }
    // Runs command id; the group name dialog, if one opens, gets name and OK (or Cancel).
    bool RunWithNameDialog(int id, const QString* name) {
        // Stays false when no modal window or a different one is up, so the return value tells
        // "the command was refused" from "the dialog was cancelled".
        bool opened = false;
        // Queued before the command is sent, because a modal dialog keeps SendCommand from
        // returning. The timer then fires inside the dialog's own event loop and closes it from
        // there.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dlg = qobject_cast<GroupNameDlg*>(modal);
            if (!dlg) return;
            opened = true;
            // A null pointer means Cancel, while a pointer to an empty string types nothing and
            // still presses OK. RenameTakesTheDialogsNameOnOkOnly needs both.
            if (name) {
                ui::FindControlAs<QLineEdit>(dlg, GroupNameDlg::kIdName)->setText(*name);
                ui::FindControlAs<QPushButton>(dlg, ui::kIdOk)->click();
            } else {
                ui::FindControlAs<QPushButton>(dlg, ui::kIdCancel)->click();
            }
        });
        view_->SendCommand(id);
        // Without this the queued lambda could run after the return, when opened, which it holds
        // by reference, no longer exists.
        QCoreApplication::processEvents();  // the check runs here when no dialog ran it
        return opened;
    }
    QTreeWidgetItem* group_ = nullptr;
};

TEST_F(GroupTest, AddGroupTwiceMakesTwoNewGroups) {
    // ONVIF is made current first and the requests it causes are cleared, so anything recorded
    // later could only come from adding the groups.
    Tree()->setCurrentItem(Onvif());
    Requests().clear();
    view_->SendCommand(DeviceTreeView::kIdAddGroup);
    view_->SendCommand(DeviceTreeView::kIdAddGroup);
    ASSERT_EQ(view_->Groups().size(), 2u);
    // Names are not made unique: a second group gets the same default text and is still a separate
    // item.
    EXPECT_EQ(ChildTexts(view_->GroupItem()), QStringList({"New Group", "New Group"}));
    for (QTreeWidgetItem* g : view_->Groups()) {
        EXPECT_EQ(g->parent(), view_->GroupItem());
        EXPECT_TRUE(view_->IsGroupNode(g));
        EXPECT_EQ(DeviceTreeView::ItemImage(g), DeviceTreeView::kImgFolder);
        EXPECT_EQ(DeviceTreeView::ItemImage(g, true), DeviceTreeView::kImgFolderOpen);
        EXPECT_EQ(DeviceTreeView::ItemRecord(g), nullptr);
    }
    // The node that holds the groups is not a group itself, so commands meant for a group must not
    // act on it.
    EXPECT_FALSE(view_->IsGroupNode(view_->GroupItem()));
    // Visible, but neither selected nor asked about.
    EXPECT_TRUE(view_->GroupItem()->isExpanded());
    EXPECT_EQ(Tree()->currentItem(), Onvif());
    EXPECT_TRUE(Requests().empty());
}

TEST_F(GroupTest, MenusOfTheGroupNodeAndOfAGroup) {
    RightClick(view_->GroupItem());
    ASSERT_EQ(view_->menus.size(), 1u);
    // Export is offered only once a group exists; compare the menu after the first group has been
    // added.
    EXPECT_EQ(view_->menus[0], (std::vector<MenuEntry>{{32796, "Add G"}}));

    // The chosen entry runs: here "Add Group".
    view_->answer = DeviceTreeView::kIdAddGroup;
    RightClick(view_->GroupItem());
    EXPECT_EQ(view_->Groups().size(), 1u);
    // Back to 0, so that the next right clicks only record their menus and add no further group.
    view_->answer = 0;

    RightClick(view_->GroupItem());
    EXPECT_EQ(view_->menus.back(), (std::vector<MenuEntry>{{32796, "Add G"}, {32799, "Export G"}}));

    // Cleared here so that the single request below is the one made by the right click, which also
    // selects the group.
    Requests().clear();
    RightClick(view_->Groups()[0]);
    EXPECT_EQ(Tree()->currentItem(), view_->Groups()[0]);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].msg, corvexa::kFilterByGroup);
    // The entry with id 0 and no text is the separator before Export.
    EXPECT_EQ(view_->menus.back(),
              (std::vector<MenuEntry>{
                  {32796, "Add G"}, {32797, "Rename G"}, {32798, "Delete G"}, {0, ""}, {32799, "Export G"}}));
}

TEST_F(GroupTest, RenameTakesTheDialogsNameOnOkOnly) {
    SetUpDevices();
    Tree()->setCurrentItem(group_);
    // An ampersand marks a shortcut letter in many Qt labels, so this name shows that the text
    // reaches the item unchanged.
    const QString name = QStringLiteral("Lobby & Hall");
    EXPECT_TRUE(RunWithNameDialog(DeviceTreeView::kIdRenameGroup, &name));
    EXPECT_EQ(group_->text(0), name);

    // The dialog did open, hence true, but Cancel leaves the earlier name in place.
    EXPECT_TRUE(RunWithNameDialog(DeviceTreeView::kIdRenameGroup, nullptr));
    EXPECT_EQ(group_->text(0), name);

    // An empty name is accepted on OK and not replaced by a default.
    const QString empty;
    EXPECT_TRUE(RunWithNameDialog(DeviceTreeView::kIdRenameGroup, &empty));
    EXPECT_EQ(group_->text(0), "");

    // Only a group can be renamed.
    for (QTreeWidgetItem* other : {view_->GroupItem(), Model(L"A"), group_->child(0)}) {
        Tree()->setCurrentItem(other);
        EXPECT_FALSE(RunWithNameDialog(DeviceTreeView::kIdRenameGroup, &name));
    }
}

TEST_F(GroupTest, DeleteGroupLeavesTheDevicesElsewhere) {
    SetUpDevices();
    QTreeWidgetItem* second = view_->OnAddGroup();
    // The same device goes into both groups, so IsInAnyGroup must stay true after the first is
    // deleted and turn false only after the second.
    view_->AddDeviceToGroup(Device(1, L"A"), second);

    Tree()->setCurrentItem(Model(L"A"));
    view_->SendCommand(DeviceTreeView::kIdDeleteGroup);  // not a group: nothing
    EXPECT_EQ(view_->Groups().size(), 2u);

    Tree()->setCurrentItem(group_);
    view_->SendCommand(DeviceTreeView::kIdDeleteGroup);
    ASSERT_EQ(view_->Groups().size(), 1u);
    EXPECT_EQ(view_->Groups()[0], second);
    // The tree and the Groups() list must shrink together, so both are checked.
    EXPECT_EQ(view_->GroupItem()->childCount(), 1);
    EXPECT_EQ(ChildTexts(Model(L"A")), QStringList({"dev1", "dev2"}));
    EXPECT_TRUE(view_->IsInAnyGroup(Device(1, L"A")));

    Tree()->setCurrentItem(second);
    view_->SendCommand(DeviceTreeView::kIdDeleteGroup);
    EXPECT_TRUE(view_->Groups().empty());
    EXPECT_FALSE(view_->IsInAnyGroup(Device(1, L"A")));
}

TEST_F(GroupTest, DroppingRowsAddsEachDeviceOnce) {
    SetUpDevices();
    Requests().clear();
    QTreeWidgetItem* current = Tree()->currentItem();
    // Three rows, one of them already in the group.
    const DeviceList rows{Device(1, L"A"), Device(2, L"A"), Device(3, L"B")};
    // dev1 is a member already, so three dropped rows add two items: 1 + 2 = 3.
    view_->DropDevices(rows, GlobalPos(group_));
    EXPECT_EQ(ChildTexts(group_), QStringList({"dev1", "dev2", "dev3"}));
    EXPECT_TRUE(group_->isExpanded());
    for (int i = 0; i < group_->childCount(); ++i)
        EXPECT_EQ(DeviceTreeView::ItemImage(group_->child(i)), DeviceTreeView::kImgDevice);
    // The drop neither selects the group nor asks the owner.
    EXPECT_EQ(Tree()->currentItem(), current);
    EXPECT_TRUE(Requests().empty());

    // A device may be in several groups.
    QTreeWidgetItem* other = view_->OnAddGroup();
    // dev3 is already in group_, yet it is accepted here, since the check for duplicates looks at
    // one group at a time.
    view_->DropDevices({Device(3, L"B")}, GlobalPos(other));
    EXPECT_EQ(ChildTexts(other), QStringList({"dev3"}));
}

TEST_F(GroupTest, DropTargetsAndCursors) {
    SetUpDevices();
    // dev3 is not in group_, so a drop wrongly accepted by any target below would show up as a
    // second child.
    const DeviceList rows{Device(3, L"B")};
    const struct {
        const char* what;
        QTreeWidgetItem* item;
        Qt::CursorShape cursor;
    } targets[] = {
        {"member of a group", group_->child(0), Qt::ForbiddenCursor},
        {"model node", Model(L"A"), Qt::ForbiddenCursor},
        {"device under a model", Model(L"B")->child(0), Qt::ForbiddenCursor},
        {"ONVIF", Onvif(), Qt::ForbiddenCursor},
        {"Group node", view_->GroupItem(), Qt::ForbiddenCursor},
        {"All Devices", All(), Qt::ForbiddenCursor},
    };
    for (const auto& t : targets) {
        const QPoint at = GlobalPos(t.item);
        // The cursor and the drop are tried at the same point, because what the cursor promises
        // must match what the drop does.
        EXPECT_EQ(view_->ShowDropCursor(at), t.cursor) << t.what;
        view_->DropDevices(rows, at);
        EXPECT_EQ(ChildTexts(group_), QStringList({"dev1"})) << t.what;
    }
    EXPECT_EQ(view_->ShowDropCursor(GlobalPos(group_)), Qt::PointingHandCursor);
    // Off the items: the cursor stays, nothing is added.
    const QPoint below = Tree()->viewport()->mapToGlobal(QPoint(5, Tree()->viewport()->height() - 2));
    // Makes sure the point near the lower edge really is blank. With a row there the checks below
    // would test something else.
    ASSERT_EQ(Tree()->itemAt(Tree()->viewport()->mapFromGlobal(below)), nullptr);
    // No value means "leave the cursor alone", which is different from the forbidden cursor shown
    // over a wrong item.
    EXPECT_EQ(view_->ShowDropCursor(below), std::nullopt);
    view_->DropDevices(rows, below);
    EXPECT_EQ(ChildTexts(group_), QStringList({"dev1"}));
}

TEST_F(GroupTest, DeleteKeyRemovesOnlyAGroupsMember) {
    SetUpDevices();
    QTreeWidgetItem* other = view_->OnAddGroup();
    // With dev1 in two groups, the key press further down can show that it ends one membership and
    // leaves the other.
    view_->AddDeviceToGroup(Device(1, L"A"), other);

    // These cover a device under its model, a device under ONVIF, a model node and a group itself.
    // The key must leave each of them in place.
    for (QTreeWidgetItem* item : {Model(L"A")->child(0), Onvif()->child(0), Model(L"A"), group_}) {
        Tree()->setCurrentItem(item);
        QTest::keyClick(Tree(), Qt::Key_Delete);
    }
    EXPECT_EQ(ChildTexts(Model(L"A")), QStringList({"dev1", "dev2"}));
    EXPECT_EQ(Onvif()->childCount(), 1);
    EXPECT_EQ(view_->Groups().size(), 2u);
    EXPECT_EQ(group_->childCount(), 1);

    Tree()->setCurrentItem(group_->child(0));
    Requests().clear();
    QTest::keyClick(Tree(), Qt::Key_Delete);
    EXPECT_EQ(group_->childCount(), 0);
    EXPECT_EQ(ChildTexts(other), QStringList({"dev1"}));
    EXPECT_EQ(ChildTexts(Model(L"A")), QStringList({"dev1", "dev2"}));
    // The emptied group stays; the selection moved to it and the owner got its empty list.
    EXPECT_EQ(view_->Groups().size(), 2u);
    // Qt reports a current item only when it changes. Moving to the model first makes the return
    // to group_ a real change that sends one request.
    Tree()->setCurrentItem(Model(L"A"));
    Requests().clear();
    Tree()->setCurrentItem(group_);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].msg, corvexa::kFilterByGroup);
    // A group without members still sends its request, with an empty list, so that the owner shows
    // nothing instead of the previous rows.
    EXPECT_TRUE(Requests()[0].records.empty());
}

TEST_F(GroupTest, MembersFollowUpdatesAndOutliveRemoval) {
    SetUpDevices();
    // Built with the same number and model as the member, so the change below reaches the existing
    // device and adds no new one.
    DeviceCommonInfo first = Device(1, L"A");
    first.name = L"renamed";
    first.firmwareVersion = L"9.9";
    Change(first);
    // The copy is replaced, the text stays as created.
    EXPECT_EQ(group_->child(0)->text(0), "dev1");
    EXPECT_EQ(DeviceTreeView::ItemRecord(group_->child(0))->firmwareVersion, L"9.9");

    // A removed member keeps all its items.
    RemoveAllBut({});
    // dev1 stays under its model because it is in a group. dev2 is in none, so it leaves both
    // model A and ONVIF, and model B goes once dev3 is gone.
    EXPECT_EQ(ChildTexts(Model(L"A")), QStringList({"dev1"}));
    EXPECT_EQ(Model(L"B"), nullptr);
    EXPECT_EQ(Onvif()->childCount(), 0);
    EXPECT_EQ(ChildTexts(group_), QStringList({"dev1"}));
}

TEST_F(GroupTest, GroupMembersSurviveARefresh) {
    SetUpDevices();
    // What the frame's refresh does: keep group members in the table, drop the rest.
    DeviceList all, keep;
    // The full list is taken before anything is removed, because it serves again below as the
    // devices that discovery finds.
    table_.GetDeviceList(all);
    for (const DeviceCommonInfo& d : all)
        if (view_->IsInAnyGroup(d)) keep.push_back(d);
    // Only dev1 is in a group, so the keep list must hold exactly one device.
    ASSERT_EQ(keep.size(), 1u);
    RemoveAllBut(keep);
    EXPECT_EQ(table_.Count(), 1u);
    EXPECT_EQ(ChildTexts(All()), QStringList({"A (1)"}));
    EXPECT_EQ(All()->text(0), "Every Device (1)");

    // Discovery finds them all again; the member was never gone.
    for (const DeviceCommonInfo& d : all) {
        // dev1 is still in the table at this point. Adding it again must not give it a second item
        // under its model or in the group.
        table_.Add(d);
        ui::PumpWindowMessages();
    }
    EXPECT_EQ(ChildTexts(Model(L"A")), QStringList({"dev1", "dev2"}));
    EXPECT_EQ(ChildTexts(Model(L"B")), QStringList({"dev3"}));
    EXPECT_EQ(ChildTexts(Onvif()), QStringList({"dev2"}));
    EXPECT_EQ(ChildTexts(group_), QStringList({"dev1"}));
    EXPECT_EQ(All()->text(0), "Every Device (3)");
}

TEST_F(GroupTest, GroupsAreNeitherSavedNorRestored) {
    testsupport::TempDir dir;
    // Settings, state and data would all be written below this empty directory. The variables are
    // set before the tree is deleted, so that anything saved at that moment is caught too.
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    setenv("XDG_STATE_HOME", dir.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    SetUpDevices();
    Tree()->setCurrentItem(group_);
    const QString name = QStringLiteral("Kept?");
    ASSERT_TRUE(RunWithNameDialog(DeviceTreeView::kIdRenameGroup, &name));
    // The table must let go of the view before the view is deleted, or a later notification would
    // reach a dead object.
    table_.Detach(view_);
    delete view_;  // the end of a run

    auto* next = new TestTree(&lang_);
    ASSERT_TRUE(next->Create(nullptr, &ctrler_, owner_.get()));
    // The fixture's helpers work through view_, so it has to point to the new tree once the old
    // one is deleted.
    view_ = next;
    EXPECT_EQ(next->GroupItem()->childCount(), 0);
    EXPECT_TRUE(next->Groups().empty());
    // Hidden entries are listed as well, so a dot file or a dot directory would also fail the
    // test.
    EXPECT_TRUE(QDir(QString::fromStdString(dir.Path()))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

}  // namespace device_groups_test
