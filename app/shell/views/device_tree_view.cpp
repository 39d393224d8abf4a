/*
 * Keeps a tree of devices under model nodes, an ONVIF node and user groups, and tells the owner
 * window which devices to show. Device events enter through Update, travel as a posted copy to
 * OnMessage, and are applied by the three OnDevices handlers. Caret moves and menu choices both go
 * through OnCommand; OnSelChanged turns a caret move into a filter message to the owner. Code that
 * inserts or deletes items holds a SelectionHold, so that the owner hears of a moved caret once,
 * after the tree and modelNodes_ agree again.
 */
#include "app/shell/views/device_tree_view.h"

#include "app/language/lang_ini.h"
#include "app/shell/dialogs/dialog_texts.h"
#include "app/shell/views/device_tree_images.h"
#include "app/shell/views/device_tree_items.h"
#include "app/shell/views/device_view_commands.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvexa {

using devices::DeviceCommonInfo;
using devices::DeviceList;
using namespace tree_items;

namespace {

// Model name the finder gives ONVIF devices it knows nothing more about.
const std::wstring kUnknownOnvifDevice = L"Unknown ONVIF Device";
// The bare name is kept apart because the node's own text may already carry a count.
const QString kOnvifBase = QStringLiteral("ONVIF");

// A base of "ONVIF" and a count of 3 give "ONVIF (3)".
QString CountText(const QString& base, int count) {
    return QStringLiteral("%1 (%2)").arg(base).arg(count);
}

// The model-node image of a record's class key.
int ClassImage(const std::wstring& classKey) {
    // Keys are compared exactly, letter case included; a key not listed here gets the box camera.
    if (classKey == L"AIO") return DeviceTreeView::kImgCompact;
    if (classKey == L"Dome") return DeviceTreeView::kImgDome;
    if (classKey == L"Server" || classKey == L"NVR") return DeviceTreeView::kImgServer;
    return DeviceTreeView::kImgBox;
}

}  // namespace

void tree_items::SetImages(QTreeWidgetItem* item, int normal, int selected) {
    item->setIcon(0, DeviceTreeIcon(normal, selected));
    // An index cannot be read back from an icon, so both are stored on the item for ItemImage.
    item->setData(0, kImageRole, normal);
    item->setData(0, kSelectedImageRole, selected);
}

DeviceTreeView::SelectionHold::~SelectionHold() {
    // Holds may be nested: only the end of the outermost one reports, and only once, however often
    // the caret moved in between.
    if (--view_.holds_ == 0 && view_.selectionMoved_) {
        view_.selectionMoved_ = false;
        // A deleted item's neighbour takes the caret; it is shown selected, as it is asked about.
        if (QTreeWidgetItem* item = view_.tree_ ? view_.tree_->currentItem() : nullptr)
            item->setSelected(true);
        // The flag was cleared before this call, because the owner's answer may change the tree
        // and open a new hold.
        view_.OnSelChanged();
    }
}

DeviceTreeView::DeviceTreeView(const CLangIni* lang) : lang_(lang), self_(Handle()) {}

DeviceTreeView::~DeviceTreeView() {
    // A view that is still attached would be called after it is gone.
    if (devices::ISubject* subject = GetSubject()) subject->Detach(this);
    if (tree_) {
        // Deleting the items moves the selection; nothing must hear of it now.
        tree_->blockSignals(true);
        // The tree owns its items, so the node pointers kept by this view are dead from here on.
        delete tree_;
        tree_ = nullptr;
    }
}

// Builds the control and its three top nodes once; a second call gives false and changes nothing.
// A tree_ that is not null is what the other methods take as the sign that this has run.
bool DeviceTreeView::Create(CScoutline* discovery, devices::DeviceCtrler* ctrler, ui::WndBase* owner) {
    if (tree_) return false;
    discovery_ = discovery;
    ctrler_ = ctrler;
    if (owner) {
        owner_ = owner->Handle();
        setParent(owner->Widget());
    }

    tree_ = new QTreeWidget(this);
    tree_->setColumnCount(1);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setIconSize(QSize(16, 16));
    tree_->setUniformRowHeights(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    // OnCommand recognises the tree's notices by this id.
    AttachControl(tree_, kIdTreeCtrl);
    // The first selection of the initial caret item moves no caret, so it is caught here.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem* item = tree_->currentItem();
        // Another item gets its own caret change right after this.
        if (!caretOnly_ || item != allDevices_ || !item->isSelected()) return;
        caretOnly_ = false;
        OnCommand(kIdTreeCtrl, ui::kSelChange);
    });
    tree_->installEventFilter(this);

    allDevices_ = new NodeItem(QStringLiteral("All Devices"));
    SetImages(allDevices_, kImgAllDevices, kImgAllDevices);
    onvif_ = new NodeItem(kOnvifBase);
    SetImages(onvif_, kImgOnvif, kImgOnvif);
    group_ = new NodeItem(QStringLiteral("Group"));
    SetImages(group_, kImgFolder, kImgFolderOpen);
    {
        SelectionHold hold(*this);
        tree_->addTopLevelItems({allDevices_, onvif_, group_});
        allDevices_->setExpanded(true);
        // A caret without a selection, so that taking the focus selects nothing by itself.
        tree_->setCurrentItem(allDevices_, 0, QItemSelectionModel::NoUpdate);
        // Setting the caret above counts as a move. Cleared while the hold is still open, it makes
        // the hold end silently, without selecting the node or sending a filter.
        selectionMoved_ = false;
        // Set only after the caret is placed, since the caret notice in OnCommand clears it.
        caretOnly_ = true;
    }
    return true;
}

// The search begins with the widget itself, so a view passed in is returned as it is.
DeviceTreeView* DeviceTreeView::FromWidget(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* view = qobject_cast<DeviceTreeView*>(w)) return view;
    return nullptr;
}

QString DeviceTreeView::Text(std::u16string_view section, std::u16string_view key) const {
    // Without a language the result is an empty text.
    const CLangIni* lang = DialogLanguage(lang_);
    return lang ? DialogText(*lang, section, key) : QString();
}

void DeviceTreeView::Update(int event, const DeviceList* data) {
    if (!data || data->empty()) return;
    // The event number is also used as the message number, so only those that OnMessage handles
    // may be posted.
    if (event != devices::kDeviceAdded && event != devices::kDeviceUpdated &&
        event != devices::kDevicesRemoved)
        return;
    // A window that is gone drops the copy; nothing to report.
    self_.Post(static_cast<unsigned>(event), 1, std::make_unique<DeviceList>(*data));
}

std::intptr_t DeviceTreeView::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // The handlers copy the records they keep, so nothing refers to this list after the message is
    // done.
    const auto* list = reinterpret_cast<const DeviceList*>(lParam);
    switch (msg) {
        case devices::kDeviceAdded:
            return OnDevicesAdded(list);
        case devices::kDeviceUpdated:
            return OnDevicesUpdated(list);
        case devices::kDevicesRemoved:
            return OnDevicesRemoved(list);
        default:
            return ui::Wnd::OnMessage(msg, wParam, lParam);
    }
}

bool DeviceTreeView::PassesFilters(const DeviceCommonInfo& record) const {
    // Every filter has to match; with no filters each record passes.
    return std::all_of(filters_.begin(), filters_.end(), [&](const auto& f) { return f->Match(record); });
}

QTreeWidgetItem* DeviceTreeView::ModelNode(const std::wstring& shownModel) const {
    auto it = modelNodes_.find(shownModel);
    return it == modelNodes_.end() ? nullptr : it->second;
}

// Returns the node for the record's shown model, making it when it is new. A new node goes in at
// the top, and the callers put the nodes in order afterwards with SortModelNodes.
QTreeWidgetItem* DeviceTreeView::FindOrCreateModelNode(const DeviceCommonInfo& record) {
    const std::wstring shown = record.GetDisplayModelName();
    if (QTreeWidgetItem* node = ModelNode(shown)) return node;
    auto* node = new NodeItem(QString::fromStdWString(shown));
    // The picture comes from the first device of the model; devices added later do not change it.
    const int image = ClassImage(record.GetClassKey());
    SetImages(node, image, image);
    allDevices_->insertChild(0, node);
    modelNodes_[shown] = node;
    allDevices_->setExpanded(true);
    return node;
}

QTreeWidgetItem* DeviceTreeView::InsertDevice(QTreeWidgetItem* parent, const DeviceCommonInfo& record) {
    auto* item = new DeviceItem(record);
    SetImages(item, kImgDevice, kImgDevice);
    // The parent takes ownership, so deleting a node also frees the record copies below it.
    parent->addChild(item);
    return item;
}

void DeviceTreeView::AddOnvifItem(const DeviceCommonInfo& record) {
    InsertDevice(onvif_, record);
    allDevices_->setExpanded(true);
    SetNodeCountText(onvif_, kOnvifBase);
}

// Finds the items that stand for one device: one under the model nodes, one under the ONVIF node
// and all those in user groups. The pointers hold only until one of these items is deleted.
DeviceTreeView::Located DeviceTreeView::LocateDevice(const DeviceCommonInfo& record) const {
    Located found;
    auto first = [&](QTreeWidgetItem* node) -> QTreeWidgetItem* {
        for (int i = 0; i < node->childCount(); ++i) {
            const DeviceItem* d = AsDevice(node->child(i));
            // Children that are not device items give null here and are skipped.
            if (d && d->record.Equals(record, true)) return node->child(i);
        }
        return nullptr;
    };
    for (const auto& [name, node] : modelNodes_)
        if (QTreeWidgetItem* item = first(node)) found.modelItem = item;
    if (onvif_) found.onvifItem = first(onvif_);
    for (QTreeWidgetItem* groupItem : groups_) {
        for (int i = 0; i < groupItem->childCount(); ++i) {
            const DeviceItem* d = AsDevice(groupItem->child(i));
            if (d && d->record.Equals(record, true)) found.groupItems.push_back(groupItem->child(i));
        }
    }
    return found;
}

// The text is always rebuilt from the base, so counts never pile up; a node without children shows
// the base alone.
void DeviceTreeView::SetNodeCountText(QTreeWidgetItem* node, const QString& base) {
    const int count = node->childCount();
    node->setText(0, count > 0 ? CountText(base, count) : base);
}

// Adds up the model nodes and those ONVIF devices that appear under no known model. Nodes with 3
// and 2 devices and one such ONVIF device give 6.
void DeviceTreeView::RecountAllDevices() {
    int total = 0;
    for (const auto& [name, node] : modelNodes_)
        total += node->childCount();
    for (int i = 0; i < onvif_->childCount(); ++i) {
        const DeviceItem* d = AsDevice(onvif_->child(i));
        // Devices with a shown model are counted under their model node already.
        if (d && !d->record.IsVendorDevice() && d->record.GetModelName() == kUnknownOnvifDevice) ++total;
    }
    // Unlike the other nodes this one shows its count even when it is 0.
    allDevices_->setText(0, CountText(Text(u"TreeView", u"AllDevices"), total));
}

void DeviceTreeView::SortModelNodes() {
    // The order is that of NodeItem's comparison. The ONVIF and Group nodes are top-level items
    // and are not touched.
    allDevices_->sortChildren(0, Qt::AscendingOrder);
}

// Gives -1 without a list and 0 otherwise. One device may get an item under its model node and
// another under the ONVIF node; with neither a shown model nor ONVIF it gets none.
int DeviceTreeView::OnDevicesAdded(const DeviceList* list) {
    if (!list) return -1;
    if (!tree_) return 0;
    SelectionHold hold(*this);
    for (const DeviceCommonInfo& r : *list) {
        // Filters decide only about adding; OnDevicesUpdated does not ask them.
        if (!PassesFilters(r)) continue;
        const std::wstring shown = r.GetDisplayModelName();
        if (!shown.empty()) {
            QTreeWidgetItem* node = FindOrCreateModelNode(r);
            // A device stands once under its model node, however often it is reported.
            const QTreeWidgetItem* existing = LocateDevice(r).modelItem;
            if (!existing || existing->parent() != node) InsertDevice(node, r);
            SetNodeCountText(node, QString::fromStdWString(shown));
        }
        if (r.onvif != 0 && LocateDevice(r).onvifItem == nullptr) AddOnvifItem(r);
    }
    // Count and order depend on the whole tree, so they are brought up to date once after the loop
    // rather than for each device.
    RecountAllDevices();
    SortModelNodes();
    return 0;
}

// Replaces the stored records of devices already in the tree. A device found under neither a model
// node nor the ONVIF node is not added here.
int DeviceTreeView::OnDevicesUpdated(const DeviceList* list) {
    if (!list) return -1;
    if (!tree_) return 0;
    SelectionHold hold(*this);
    for (const DeviceCommonInfo& r : *list) {
        Located at = LocateDevice(r);
        for (QTreeWidgetItem* item : at.groupItems)
            AsDevice(item)->record = r;
        const std::wstring shown = r.GetDisplayModelName();
        if (at.onvifItem) {
            AsDevice(at.onvifItem)->record = r;
            at.onvifItem->setText(0, QString::fromStdWString(r.GetName()));
            // Only a device not yet under any model node gets one (and its node);
            // a changed shown model must not leave an empty node behind.
            if (!shown.empty() && !at.modelItem) {
                QTreeWidgetItem* node = FindOrCreateModelNode(r);
                // The new item is noted in the result, so that the step for model items below
                // treats it like one that was already there.
                at.modelItem = InsertDevice(node, r);
                SetNodeCountText(node, QString::fromStdWString(shown));
            }
        }
        if (at.modelItem) {
            AsDevice(at.modelItem)->record = r;
            // A device first known only by its model gets its ONVIF item once a record says that
            // it has ONVIF.
            if (r.onvif != 0 && !at.onvifItem) AddOnvifItem(r);
        }
    }
    RecountAllDevices();
    SortModelNodes();
    return 0;
}

// Deletes the items of each device, then repairs the counts and drops model nodes that have become
// empty.
int DeviceTreeView::OnDevicesRemoved(const DeviceList* list) {
    if (!list) return -1;
    if (!tree_) return 0;
    SelectionHold hold(*this);
    for (const DeviceCommonInfo& r : *list) {
        // A device in a user group keeps all its items, those under the model and ONVIF nodes
        // included.
        if (IsInAnyGroup(r)) continue;
        Located at = LocateDevice(r);
        std::vector<QTreeWidgetItem*> items = at.groupItems;
        if (at.modelItem) items.push_back(at.modelItem);
        if (at.onvifItem) items.push_back(at.onvifItem);
        for (QTreeWidgetItem* item : items) {
            // The parent must be read before the item is deleted.
            QTreeWidgetItem* parent = item->parent();
            delete item;
            // The ONVIF node stays even when empty, so only its text is renewed.
            if (parent == onvif_) {
                SetNodeCountText(onvif_, kOnvifBase);
                RecountAllDevices();
                continue;
            }
            // The name is looked up by node, because the node's text may include a count while the
            // map key is the bare name.
            auto node = std::find_if(modelNodes_.begin(), modelNodes_.end(),
                                     [&](const auto& entry) { return entry.second == parent; });
            if (node == modelNodes_.end()) continue;
            SetNodeCountText(parent, QString::fromStdWString(node->first));
            RecountAllDevices();
            if (parent->childCount() == 0) {
                // The entry goes before the node, so the map never holds a pointer to a deleted
                // item. No other item waiting in this loop can be below the node, as it has no
                // children left.
                modelNodes_.erase(node);
                delete parent;
            }
        }
    }
    return 0;
}

// Keeps a clone, so the caller's filter may go away afterwards. An equal filter is held only once,
// and one RemoveFilter call is then enough to take it out. Items already in the tree are not
// tested again.
void DeviceTreeView::AddFilter(const devices::IDeviceFilter* filter) {
    if (!filter) return;
    for (const auto& held : filters_)
        if (held->IsEqual(*filter)) return;
    filters_.push_back(filter->Clone());
}

void DeviceTreeView::RemoveFilter(const devices::IDeviceFilter* filter) {
    if (!filter) return;
    auto it = std::find_if(filters_.begin(), filters_.end(),
                           [&](const auto& held) { return held->IsEqual(*filter); });
    if (it != filters_.end()) filters_.erase(it);
}

void DeviceTreeView::ClearModelNodes() {
    if (!tree_) return;
    // Deleting nodes moves the caret, and OnSelChanged walks modelNodes_. The hold puts that off
    // until the map has been cleared of the deleted nodes.
    SelectionHold hold(*this);
    for (auto& [name, node] : modelNodes_)
        delete node;  // its device items and their copies with it
    modelNodes_.clear();
}

void DeviceTreeView::ClearOnvifNode() {
    if (!tree_) return;
    SelectionHold hold(*this);
    while (onvif_->childCount() > 0)
        delete onvif_->child(onvif_->childCount() - 1);
    RecountAllDevices();
}

void DeviceTreeView::ApplyLanguage() {
    if (!tree_) return;
    allDevices_->setText(0, Text(u"TreeView", u"AllDevices"));
    onvif_->setText(0, Text(u"TreeView", u"Onvif"));
    group_->setText(0, Text(u"TreeView", u"Group"));
}

void DeviceTreeView::SelectAllDevices() {
    if (tree_) tree_->setCurrentItem(allDevices_);
}

// The pointer leads into the item itself and is valid only as long as the item is; null for
// anything that is not a device.
const DeviceCommonInfo* DeviceTreeView::ItemRecord(const QTreeWidgetItem* item) {
    const DeviceItem* d = AsDevice(item);
    return d ? &d->record : nullptr;
}

int DeviceTreeView::ItemImage(const QTreeWidgetItem* item, bool selected) {
    // A missing item and an item without stored images both give -1.
    if (!item) return -1;
    const QVariant v = item->data(0, selected ? kSelectedImageRole : kImageRole);
    return v.isValid() ? v.toInt() : -1;
}

QTreeWidgetItem* DeviceTreeView::HitTest(const QPoint& globalPos) const {
    if (!tree_) return nullptr;
    // The tree looks items up in viewport coordinates, so the screen position is converted first.
    return tree_->itemAt(tree_->viewport()->mapFromGlobal(globalPos));
}

bool DeviceTreeView::OnCommand(int id, int code) {
    if (id == kIdTreeCtrl) {
        if (code == ui::kSelChange) {
            // Any caret move ends the starting state in which the first node has the caret but is
            // not selected.
            caretOnly_ = false;
            // While a hold is open the move is only noted, and the hold's destructor reports it.
            if (holds_ > 0)
                selectionMoved_ = true;
            else
                OnSelChanged();
        } else if (code == ui::kItemRightClick) {
            OnRightClick(LastContextPos());
        }
        return true;
    }
    if (code == ui::kClicked) {
        switch (id) {
            case kIdAddGroup:
                OnAddGroup();
                return true;
            case kIdRenameGroup:
                OnRenameGroup();
                return true;
            case kIdDeleteGroup:
                OnDeleteGroup();
                return true;
            case kIdExport:
                OnExport();
                return true;
            default:
                // Ids that are not the view's own are offered to the command handler, and to the
                // base class if that does not take them.
                if (commands_ && commands_->RunNodeCommand(*this, id, lang_)) return true;
                break;
        }
    }
    return ui::Wnd::OnCommand(id, code);
}

// Sends the owner the filter that fits the caret's item. The name and the records are passed as
// pointers to locals, so the owner has to copy whatever it needs after the call.
void DeviceTreeView::OnSelChanged() {
    QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
    if (!item || !owner_.IsWindow()) return;
    if (item == allDevices_) {
        owner_.Send(kFilterAll);
        return;
    }
    for (const auto& [name, node] : modelNodes_) {
        if (node != item) continue;
        const std::wstring model = name;  // the frame may change the tree meanwhile
        owner_.Send(kFilterByModel, reinterpret_cast<std::uintptr_t>(&model), 0);
        // The loop must not go on after the message, because the owner may have changed
        // modelNodes_.
        return;
    }
    if (item == onvif_) {
        owner_.Send(kFilterOnvif);
        return;
    }
    if (IsGroupNode(item)) {
        const std::wstring name = item->text(0).toStdWString();
        // Copies, so the request stays valid whatever the frame does with the tree.
        DeviceList records;
        for (int i = 0; i < item->childCount(); ++i)
            if (const DeviceCommonInfo* r = ItemRecord(item->child(i))) records.push_back(*r);
        // Addresses are taken only once records is complete, since a growing list may move its
        // elements.
        GroupRecordRefs refs;
        for (const DeviceCommonInfo& r : records)
            refs.push_back(&r);
        owner_.Send(kFilterByGroup, reinterpret_cast<std::uintptr_t>(&name),
                    reinterpret_cast<std::intptr_t>(&refs));
    }
}

void DeviceTreeView::OnRightClick(const QPoint& globalPos) {
    QTreeWidgetItem* item = HitTest(globalPos);
    if (!item) return;
    // The caret moves to the clicked node before a menu opens, so the owner can be sent that
    // node's filter first.
    tree_->setCurrentItem(item);
    if (item == group_) {
        ShowGroupRootMenu(globalPos);
    } else if (IsGroupNode(item)) {
        ShowGroupMenu(globalPos);
    } else if (item == onvif_) {
        ShowOnvifNodeMenu(item, globalPos);
    } else {
        for (const auto& [name, node] : modelNodes_) {
            if (node == item) {
                ShowModelNodeMenu(item, globalPos);
                // The chosen command may add or remove model nodes, so the loop is left without
                // touching the map again.
                return;
            }
        }
    }
}

void DeviceTreeView::ShowModelNodeMenu(QTreeWidgetItem* node, const QPoint& globalPos) {
    if (!commands_) return;
    // No menu from the command handler means that nothing is shown.
    if (auto menu = commands_->ModelNodeMenu(node, lang_, this)) ShowMenu(*menu, globalPos);
}

void DeviceTreeView::ShowOnvifNodeMenu(QTreeWidgetItem* node, const QPoint& globalPos) {
    if (!commands_) return;
    if (auto menu = commands_->OnvifNodeMenu(node, lang_, this)) ShowMenu(*menu, globalPos);
}

void DeviceTreeView::OnExport() {
    if (commands_) commands_->ExportNode(*this);
}

int DeviceTreeView::TrackPopupMenu(QMenu& menu, const QPoint& globalPos) {
    QAction* chosen = menu.exec(globalPos);
    // Each action carries its command id as data. A menu closed without a choice gives 0, which
    // ShowMenu takes as nothing to do.
    return chosen ? chosen->data().toInt() : 0;
}

void DeviceTreeView::ShowMenu(QMenu& menu, const QPoint& globalPos) {
    if (menu.actions().isEmpty()) return;
    // The choice re-enters OnCommand as a click, so the view's own commands and those of the
    // handler share one path.
    if (const int id = TrackPopupMenu(menu, globalPos)) OnCommand(id, ui::kClicked);
}

// Key presses reach the tree control and not this widget, so Delete is caught on its way there.
bool DeviceTreeView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnDeleteKey();
        return true;  // the tree control never sees it
    }
    return ui::Wnd::eventFilter(watched, event);
}

}  // namespace corvexa
