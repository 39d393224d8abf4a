/*
 * Manages the device groups in the tree: their nodes under group_, their menus, and the devices
 * put in them. What counts as a group is decided by groups_, a list of node pointers, so a node
 * enters it when created and must leave it before it is deleted. Drops go through HitTest to
 * AddDeviceToGroup, which keeps a device from appearing twice in one group.
 */
#include "app/shell/views/device_groups.h"

#include "app/shell/dialogs/group_name_dlg.h"
#include "app/shell/views/device_tree_items.h"
#include "app/shell/views/device_tree_view.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

namespace corvexa {

using devices::DeviceCommonInfo;
using namespace tree_items;

QString device_groups::NewGroupName() {
    return QStringLiteral("New Group");
}

// Compares addresses without reading the item, so null gives false, and OnRenameGroup can ask
// again about a node that may be gone.
bool DeviceTreeView::IsGroupNode(const QTreeWidgetItem* item) const {
    return item && std::find(groups_.begin(), groups_.end(), item) != groups_.end();
}

bool DeviceTreeView::IsInAnyGroup(const DeviceCommonInfo& record) const {
    for (const QTreeWidgetItem* group : groups_) {
        for (int i = 0; i < group->childCount(); ++i) {
            const DeviceCommonInfo* member = ItemRecord(group->child(i));
            if (member && member->Equals(record, true)) return true;
        }
    }
    return false;
}

namespace {

void AddEntry(QMenu& menu, const device_groups::MenuEntry& entry, const QString& text) {
    // Command 0 marks a separator; its text is ignored.
    if (entry.command == 0) {
        menu.addSeparator();
        return;
    }
    menu.addAction(text)->setData(entry.command);
}

}  // namespace

std::unique_ptr<QMenu> DeviceTreeView::BuildGroupRootMenu() {
    // The view is the Qt parent, but the unique_ptr normally frees the menu first, which also
    // takes it off the parent's child list.
    auto menu = std::make_unique<QMenu>(this);
    const auto section = device_groups::kMenuSection;
    AddEntry(*menu, device_groups::kRootMenuAdd, Text(section, device_groups::kRootMenuAdd.key));
    if (!groups_.empty())
        AddEntry(*menu, device_groups::kRootMenuExport, Text(section, device_groups::kRootMenuExport.key));
    return menu;
}

std::unique_ptr<QMenu> DeviceTreeView::BuildGroupMenu() {
    auto menu = std::make_unique<QMenu>(this);
    for (const auto& entry : device_groups::kGroupMenu)
        AddEntry(*menu, entry, Text(device_groups::kMenuSection, entry.key));
    return menu;
}

void DeviceTreeView::ShowGroupRootMenu(const QPoint& globalPos) {
    auto menu = BuildGroupRootMenu();
    ShowMenu(*menu, globalPos);
}

void DeviceTreeView::ShowGroupMenu(const QPoint& globalPos) {
    auto menu = BuildGroupMenu();
    ShowMenu(*menu, globalPos);
}

// Names are not made unique: two calls give two nodes called "New Group", told apart only by their
// pointers. Null when there is no tree.
QTreeWidgetItem* DeviceTreeView::OnAddGroup() {
    if (!tree_) return nullptr;
    auto* item = new NodeItem(device_groups::NewGroupName());
    SetImages(item, kImgFolder, kImgFolderOpen);
    group_->addChild(item);
    groups_.push_back(item);
    tree_->scrollToItem(item);
    return item;
}

void DeviceTreeView::OnRenameGroup() {
    QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
    if (!IsGroupNode(item)) return;
    GroupNameDlg dlg(item->text(0), this, lang_);
    if (dlg.DoModal() != ui::kIdOk) return;
    // The group may have gone while the dialog ran.
    if (IsGroupNode(item)) item->setText(0, dlg.Name());
}

void DeviceTreeView::OnDeleteGroup() {
    QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
    if (!IsGroupNode(item)) return;
    SelectionHold hold(*this);
    // The find cannot fail after the check above. Erasing comes before the delete because
    // IsInAnyGroup walks the children of each pointer in groups_.
    groups_.erase(std::find(groups_.begin(), groups_.end(), item));
    delete item;  // members and their record copies with it
}

// Looks for duplicates in this group only, so a device can belong to several groups. A duplicate
// returns early and leaves the group's expanded state alone.
void DeviceTreeView::AddDeviceToGroup(const DeviceCommonInfo& record, QTreeWidgetItem* group) {
    if (!IsGroupNode(group)) return;
    for (int i = 0; i < group->childCount(); ++i) {
        const DeviceCommonInfo* member = ItemRecord(group->child(i));
        if (member && member->Equals(record, true)) return;
    }
    InsertDevice(group, record);
    group->setExpanded(true);
}

void DeviceTreeView::DropDevices(const devices::DeviceList& records, const QPoint& globalPos) {
    QTreeWidgetItem* target = HitTest(globalPos);
    // Only the group node itself takes a drop; a member node under the point does not.
    if (!IsGroupNode(target)) return;
    SelectionHold hold(*this);
    for (const DeviceCommonInfo& r : records)
        AddDeviceToGroup(r, target);
}

std::optional<Qt::CursorShape> DeviceTreeView::ShowDropCursor(const QPoint& globalPos) {
    QTreeWidgetItem* target = HitTest(globalPos);
    // No node under the point gives no cursor at all, which differs from a node that refuses the
    // drop.
    if (!target) return std::nullopt;
    return IsGroupNode(target) ? Qt::PointingHandCursor : Qt::ForbiddenCursor;
}

bool DeviceTreeView::OnDeleteKey() {
    QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
    // Requires a device directly under a group, so group nodes and devices elsewhere in the tree
    // return false. Copies in other groups stay.
    if (!item || !IsGroupNode(item->parent()) || !AsDevice(item)) return false;
    SelectionHold hold(*this);
    delete item;
    return true;
}

}  // namespace corvexa
