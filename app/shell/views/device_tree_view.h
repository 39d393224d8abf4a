#pragma once
// The device group tree in the main window's left pane: every device under a
// node of its shown model name below "All Devices", ONVIF devices again under
// "ONVIF", and the user's own groups under "Group".
//
// What the main frame calls:
//   auto* tree = new DeviceTreeView;                  // or a member; the frame owns it
//   tree->Create(finderHandle, &ctrler, frame);        // child of frame; requests go to frame
//   tree->SetCommands(&commandSet);                    // the node menus; the set outlives the tree
//   dock->setWidget(tree);                            // re-parenting keeps the request target
//   table.Attach(tree);  ...  table.Detach(tree);      // it is an IObserver of DeviceInfoDB
//   tree->ApplyLanguage();                            // after the language table changed
//   tree->AddFilter(&ipFilter) / RemoveFilter(&ipFilter); ClearModelNodes(); ClearOnvifNode();
//   tree->OnDevicesAdded(&snapshot);                   // refill after a new address range
//   tree->IsInAnyGroup(record);                        // refresh keeps group members in the table
//   tree->SelectAllDevices();                          // refresh: answers with kFilterAll
// The frame handles the requests below in OnMessage; each is sent synchronously
// and its pointers are valid during the call only:
//   kFilterByModel (3024)  wParam const std::wstring* (shown model name), lParam 0
//   kFilterAll     (3025)  0, 0
//   kFilterOnvif   (3026)  0, 0
//   kFilterByGroup (3027)  wParam const std::wstring* (group name), lParam const GroupRecordRefs*
// What the device list calls while it drags rows (DeviceTreeView::FromWidget on
// the widget under the cursor tells whether that is the tree):
//   tree->ShowDropCursor(globalPos);                   // each mouse move over the tree
//   tree->DropDevices(draggedRecords, globalPos);       // button released over the tree

#include "app/devices/device_db.h"
#include "app/devices/device_filter.h"
#include "platform/ui/window.h"

#include <QPoint>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CScoutline;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvexa {

class CLangIni;
class DeviceViewCommands;

// Requests to the owner window.
inline constexpr unsigned kFilterByModel = 3024;
inline constexpr unsigned kFilterAll = 3025;
inline constexpr unsigned kFilterOnvif = 3026;
inline constexpr unsigned kFilterByGroup = 3027;

// The record copies of a group's members, in item order (lParam of kFilterByGroup).
using GroupRecordRefs = std::vector<const devices::DeviceCommonInfo*>;

class DeviceTreeView : public ui::Wnd, public devices::IObserver {
    Q_OBJECT
public:
    // Menu commands.
    static constexpr int kIdAddGroup = 32796;
    static constexpr int kIdRenameGroup = 32797;
    static constexpr int kIdDeleteGroup = 32798;
    static constexpr int kIdExport = 32799;
    // Control id of the tree control inside the view.
    static constexpr int kIdTreeCtrl = 0;

    // Images of the tree, by index.
    enum Image {
        kImgFolder = 0,
        kImgFolderOpen = 1,
        kImgAllDevices = 2,
        kImgOnvif = 3,
        kImgDevice = 4,
        kImgBox = 5,
        kImgCompact = 6,
        kImgDome = 7,
        kImgServer = 8,
        kImageCount = 9
    };

    // lang: the table the texts come from; null takes the application's.
    explicit DeviceTreeView(const CLangIni* lang = nullptr);
    ~DeviceTreeView() override;

    // Builds the tree control, its images and the three top nodes as a child of
    // owner's widget; owner receives the selection requests. The discovery
    // handle and the controller are kept for the node commands.
    bool Create(CScoutline* discovery, devices::DeviceCtrler* ctrler, ui::WndBase* owner);
    bool IsCreated() const { return tree_ != nullptr; }

    // The tree view a widget belongs to (itself or an ancestor), or nullptr.
    static DeviceTreeView* FromWidget(QWidget* widget);

    // Observer side: runs on the table's writing threads, only copies and posts.
    void Update(int event, const devices::DeviceList* data) override;

    // The handlers of 2024, 2025 and 2026; also called directly by the frame,
    // which keeps its list. -1 for a null list, else 0.
    int OnDevicesAdded(const devices::DeviceList* list);
    int OnDevicesUpdated(const devices::DeviceList* list);
    int OnDevicesRemoved(const devices::DeviceList* list);

    // Filters a device must all pass to be placed under a model node or ONVIF.
    // AddFilter keeps a clone unless an equal one is held; RemoveFilter drops the equal one.
    void AddFilter(const devices::IDeviceFilter* filter);
    void RemoveFilter(const devices::IDeviceFilter* filter);
    void ClearModelNodes();
    void ClearOnvifNode();

    bool IsInAnyGroup(const devices::DeviceCommonInfo& record) const;
    void ApplyLanguage();
    // Selects "All Devices" (which sends kFilterAll to the owner).
    void SelectAllDevices();

    // Drag and drop from the device list. ShowDropCursor gives the hand over a
    // user group, the no-entry cursor over any other item and nothing (cursor
    // unchanged) off the items; the dragging list shows it.
    std::optional<Qt::CursorShape> ShowDropCursor(const QPoint& globalPos);
    void DropDevices(const devices::DeviceList& records, const QPoint& globalPos);

    // Groups.
    QTreeWidgetItem* OnAddGroup();
    void OnRenameGroup();
    void OnDeleteGroup();
    void AddDeviceToGroup(const devices::DeviceCommonInfo& record, QTreeWidgetItem* group);
    bool IsGroupNode(const QTreeWidgetItem* item) const;

    // Inspection (the frame's commands and tests).
    QTreeWidget* TreeCtrl() const { return tree_; }
    QTreeWidgetItem* AllDevicesItem() const { return allDevices_; }
    QTreeWidgetItem* OnvifItem() const { return onvif_; }
    QTreeWidgetItem* GroupItem() const { return group_; }
    QTreeWidgetItem* ModelNode(const std::wstring& shownModel) const;
    const std::vector<QTreeWidgetItem*>& Groups() const { return groups_; }
    size_t FilterCount() const { return filters_.size(); }
    // Where the node menus and their commands come from; null: none.
    void SetCommands(DeviceViewCommands* commands) { commands_ = commands; }
    CScoutline* DiscoveryHandle() const { return discovery_; }
    devices::DeviceCtrler* Controller() const { return ctrler_; }
    // The record copy a device item holds; nullptr for nodes.
    static const devices::DeviceCommonInfo* ItemRecord(const QTreeWidgetItem* item);
    // The image index an item shows (normal or selected).
    static int ItemImage(const QTreeWidgetItem* item, bool selected = false);

    // The group menus, built from the language texts; each action's data is its command id.
    std::unique_ptr<QMenu> BuildGroupRootMenu();
    std::unique_ptr<QMenu> BuildGroupMenu();

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool OnCommand(int id, int code) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Right-click menus of model nodes and of the ONVIF node (from the command set).
    virtual void ShowModelNodeMenu(QTreeWidgetItem* node, const QPoint& globalPos);
    virtual void ShowOnvifNodeMenu(QTreeWidgetItem* node, const QPoint& globalPos);
    // Export of the selected node's devices to a workbook.
    virtual void OnExport();
    // Runs a popup menu at globalPos and returns the chosen command id, 0 for none.
    virtual int TrackPopupMenu(QMenu& menu, const QPoint& globalPos);

private:
    // Holds selection requests while the tree is changed; one request for the
    // final selection follows when it moved meanwhile.
    class SelectionHold {
    public:
        explicit SelectionHold(DeviceTreeView& view) : view_(view) { ++view_.holds_; }
        ~SelectionHold();
        SelectionHold(const SelectionHold&) = delete;
        SelectionHold& operator=(const SelectionHold&) = delete;

    private:
        DeviceTreeView& view_;
    };

    struct Located {
        QTreeWidgetItem* modelItem = nullptr;
        QTreeWidgetItem* onvifItem = nullptr;
        std::vector<QTreeWidgetItem*> groupItems;
    };

    QString Text(std::u16string_view section, std::u16string_view key) const;
    bool PassesFilters(const devices::DeviceCommonInfo& record) const;
    QTreeWidgetItem* FindOrCreateModelNode(const devices::DeviceCommonInfo& record);
    QTreeWidgetItem* InsertDevice(QTreeWidgetItem* parent, const devices::DeviceCommonInfo& record);
    void AddOnvifItem(const devices::DeviceCommonInfo& record);
    Located LocateDevice(const devices::DeviceCommonInfo& record) const;
    void SetNodeCountText(QTreeWidgetItem* node, const QString& base);
    void RecountAllDevices();
    void SortModelNodes();
    QTreeWidgetItem* HitTest(const QPoint& globalPos) const;
    void OnSelChanged();
    void OnRightClick(const QPoint& globalPos);
    void ShowGroupRootMenu(const QPoint& globalPos);
    void ShowGroupMenu(const QPoint& globalPos);
    void ShowMenu(QMenu& menu, const QPoint& globalPos);
    bool OnDeleteKey();

    const CLangIni* lang_;
    ui::WndHandle self_;
    ui::WndHandle owner_;
    CScoutline* discovery_ = nullptr;
    devices::DeviceCtrler* ctrler_ = nullptr;
    DeviceViewCommands* commands_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTreeWidgetItem* allDevices_ = nullptr;
    std::map<std::wstring, QTreeWidgetItem*> modelNodes_;
    QTreeWidgetItem* onvif_ = nullptr;
    QTreeWidgetItem* group_ = nullptr;
    std::vector<QTreeWidgetItem*> groups_;
    std::vector<std::unique_ptr<devices::IDeviceFilter>> filters_;
    int holds_ = 0;
    bool selectionMoved_ = false;
    bool caretOnly_ = true;  // the caret is still on the item Create put it on, unselected
};

}  // namespace corvexa
