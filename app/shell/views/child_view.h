#pragma once
// The device list: the main pane of the main window, one row per device.
//
// What the main frame calls:
// - `new CChildView`, then `Create(frame, discoveryHandle, deviceCtrler, specCache)`
//   (false: the frame's creation fails); put it in as the central widget.
// - When discovery starts: `table.Attach(view)`; at close: `table.Detach(view)`
//   before the table or the view goes.
// - Filters (3024-3028): `ClearFilters()` / `AddFilter(f)` / `RemoveFilter(f)`
//   (the view keeps clones), then `Refill(snapshot)` with `DeviceInfoDB::GetDeviceList`.
// - Refresh: `ClearSortAndGroups()` before the table drops its records.
// - "Model Name Grouping": `SetModelNameGrouping(on)`.
// - Language switch: `ApplyLanguage()`. The texts come from the application's
//   table, or from `SetLanguageTable` when there is no application object.
// - "Export CSV": `ExportCsv(path)` with the path from the save dialog.
// - Device menus and commands: `SetCommands(&commandSet)` (the view holds the
//   pointer; the set outlives it).
// - Command routing: `view->SendCommand(id, code)` first; false means the view
//   did not take it and the frame handles it.
// - Selection for the frame's own commands: `GetSelectedDevices(list)`.

#include "app/devices/device_db.h"
#include "app/devices/device_filter.h"
#include "app/devices/device_spec.h"
#include "app/shell/views/device_list_model.h"
#include "platform/ui/window.h"

#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CScoutline;

namespace corvexa {

class CLangIni;
class DeviceViewCommands;
class ReportCtrl;
class ReportDeviceRecord;

class CChildView : public ui::Wnd, public devices::IObserver {
    Q_OBJECT
public:
    static constexpr int kPaneId = 59648;
    static constexpr int kReportId = 10000;
    static constexpr int kColumnCount = 10;
    // Column indexes.
    enum Column {
        kColSpacer = 0,
        kColStatus,
        kColModelName,
        kColName,
        kColMac,
        kColIp,
        kColWirelessIp,
        kColZeroConfIp,
        kColVersion,
        kColCheckStatus
    };

    explicit CChildView(QWidget* parent = nullptr);
    ~CChildView() override;

    // Stores the three, then builds the list inside parent (may be null).
    // False when the status images cannot be loaded.
    virtual bool Create(CScoutline* discovery, devices::DeviceCtrler* ctrler, devices::VXDeviceSpec* spec,
                        QWidget* parent, int id = kPaneId);

    // Observer side: any thread. Copies the records and posts them to the window.
    void Update(int event, const devices::DeviceList* data) override;

    // Handlers of 2024/2025/2026, called directly: everything queued before is
    // applied first, then the list, at once. owned: the view deletes the list.
    // -1 for a null list. An add for a listed device updates its row; removal
    // goes by identity, whatever the filters.
    int OnDevicesAdded(bool owned, devices::DeviceList* list);
    int OnDevicesUpdated(bool owned, devices::DeviceList* list);
    int OnDevicesRemoved(bool owned, devices::DeviceList* list);
    // Empties the list, then adds the records that pass the filters.
    void Refill(const devices::DeviceList& list);

    void ClearFilters();
    void AddFilter(const devices::IDeviceFilter* filter);
    void RemoveFilter(const devices::IDeviceFilter* filter);
    bool PassesFilters(const devices::DeviceCommonInfo& record) const;
    bool HasOnvifFilter() const;
    size_t FilterCount() const { return filters_.size(); }

    // Selected rows with a device, in the order of the selection.
    void GetSelectedDevices(devices::DeviceList& list) const;
    // The focused row's device; false when there is none.
    bool GetFocusedDevice(devices::DeviceCommonInfo& out) const;

    void SetLanguageTable(const CLangIni* lang) { lang_ = lang; }
    // Where the device menus and their commands come from; null: none.
    void SetCommands(DeviceViewCommands* commands) { commands_ = commands; }
    void ApplyLanguage();

    // Listed devices in insertion / hand order to a UTF-8 CSV file, written whole or not at all (an earlier
    // file stays as it was); false when it cannot be written.
    bool ExportCsv(const QString& path) const;

    // Sorting: column -1 is none. IP address columns compare numerically.
    void SortByColumn(int column, bool increasing);
    void OnColumnClick(int column);
    int SortColumn() const { return sortColumn_; }
    bool SortIncreasing() const { return sortIncreasing_; }
    void SetModelNameGrouping(bool on);
    bool ModelNameGrouping() const { return grouping_; }
    void ClearSortAndGroups();

    // The column chooser at a global position.
    void OnHeaderRightClick(const QPoint& globalPos);

    // Moves the selected rows to the row under pos (viewport coordinates), as a drop does.
    bool DropSelectionAt(const QPoint& viewportPos);

    // Shows at once the changes the window has received but not shown yet.
    void FlushPending();
    // Changes posted or received and not yet shown.
    bool HasPending() const;

    // Listed devices in insertion / hand order.
    devices::DeviceList ListedDevices() const;
    size_t RecordCount() const { return records_.size(); }
    ReportCtrl* Report() const { return report_; }
    DeviceListModel* Model() const { return model_; }
    QString ColumnCaption(int column) const;

    // The tooltip table built from a device's configuration values.
    QString BuildSpecTooltip(const devices::KeyValueMap& values) const;
    // The tooltip shown on a row's cells (built on first use).
    QString TooltipFor(ReportDeviceRecord& record) const;

    CScoutline* Discovery() const { return discovery_; }
    devices::DeviceCtrler* Ctrler() const { return ctrler_; }

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool OnCommand(int id, int code) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnTimer(int id) override;

    virtual void OnSelectionChanged();
    virtual void OnRowDoubleClick(const QModelIndex& index);
    virtual void OnRowRightClick(const QPoint& globalPos);
    // The device menus; their commands (32772-32838) run in OnCommand, both
    // through the command set the frame handed over.
    virtual void ShowDeviceMenu(const devices::DeviceCommonInfo& device, const QPoint& globalPos);
    virtual void ShowMultiDeviceMenu(const devices::DeviceList& devices, const QPoint& globalPos);
    virtual void OpenWebPage(const devices::DeviceCommonInfo& device);
    // A drop released over another window: the group tree puts the devices in the group under the
    // point; false: not taken.
    virtual bool DropOnWindow(QWidget* target, const devices::DeviceList& devices, const QPoint& globalPos);

private:
    // Runs the device menu of these devices and sends the chosen command to this view.
    void RunMenu(const devices::DeviceList& devices, const QPoint& globalPos);

    struct Work {
        int event;
        std::unique_ptr<devices::DeviceList> list;
        size_t next = 0;
    };
    QString Text(std::u16string_view section, std::u16string_view key) const;
    void Enqueue(int event, devices::DeviceList* list, bool owned);
    // Applies queued changes until the time budget (ms; <0 none) is spent; true when all done.
    bool ApplyWork(int budgetMs);
    // Applies and shows everything queued, at once.
    void ProcessWork();
    // Works off queued changes from the event loop, a piece per turn.
    void ArmStep(int ms);
    void Step();
    void ApplyOne(int event, devices::DeviceCommonInfo& record);
    ReportDeviceRecord* FindReportRecord(const devices::DeviceCommonInfo& record) const;
    void IndexRecord(ReportDeviceRecord* record);
    void UnindexRecord(ReportDeviceRecord* record);
    // Shows what changed since the last showing: row by row in a flat list,
    // else by rebuilding the rows.
    void ShowChanges();
    // Rebuilds the rows, keeping focus and selection.
    void Populate();
    // Widens each column whose title needs it, taking that room from the other columns' room beyond their
    // own titles, nearest first, so the columns together stay as wide as they were.
    void FitColumnsToTitles();
    DeviceListModel::RowOrder RowOrder() const;
    // The list's own order: where hand moves put the rows, then address, then MAC address.
    static bool BeforeInListOrder(const ReportDeviceRecord* a, const ReportDeviceRecord* b);
    void NoticeChanged(const std::vector<ReportDeviceRecord*>& rows);
    // Hands the records removed by ApplyOne to retired_.
    void DropLeaving();
    void BuildLayout();
    void RestoreFocusAndSelection();
    void CaptureFocusAndSelection();
    void MoveRecords(const std::vector<ReportDeviceRecord*>& moved, size_t position);
    void EndDrag(const QPoint& viewportPos, const QPoint& globalPos);
    // The hand over the list and over a user group, the no-entry cursor elsewhere.
    void ShowDragCursor(const QPoint& viewportPos, const QPoint& globalPos);

    CScoutline* discovery_ = nullptr;
    devices::DeviceCtrler* ctrler_ = nullptr;
    devices::VXDeviceSpec* spec_ = nullptr;
    const CLangIni* lang_ = nullptr;
    DeviceViewCommands* commands_ = nullptr;
    ReportCtrl* report_ = nullptr;
    DeviceListModel* model_ = nullptr;
    std::vector<std::unique_ptr<devices::IDeviceFilter>> filters_;

    // Rows in collection order, and lookups by upper-case MAC address.
    std::vector<std::unique_ptr<ReportDeviceRecord>> records_;
    std::unordered_map<std::wstring, ReportDeviceRecord*> byMac_;
    size_t noMacCount_ = 0;
    std::vector<std::unique_ptr<ReportDeviceRecord>> retired_;  // removed, freed after the next showing
    std::unordered_set<ReportDeviceRecord*> leaving_;           // removed, still in records_
    std::unordered_set<ReportDeviceRecord*> changed_;           // rows refilled since the last showing
    std::vector<ReportDeviceRecord*> added_;                    // rows added since the last showing
    uint64_t nextListOrder_ = 0;
    bool dirty_ = false;
    bool relayout_ = false;  // the rows must be rebuilt, not edited
    bool layoutReset_ = false;
    bool suppressSelection_ = false;

    // Filled by Update on the writing threads; the open list still takes copies
    // until its message is handled, so a burst becomes one message.
    mutable std::mutex postMu_;
    devices::DeviceList* openList_ = nullptr;
    int openEvent_ = 0;
    bool closed_ = false;

    std::deque<Work> work_;
    bool stepArmed_ = false;
    ReportDeviceRecord* keptFocus_ = nullptr;
    std::vector<ReportDeviceRecord*> keptSelection_;
    QElapsedTimer sincePopulate_;

    int sortColumn_ = -1;
    bool sortIncreasing_ = true;
    bool grouping_ = false;

    bool dragging_ = false;
    QPoint dragStart_;
    bool pressedOnRow_ = false;
    QPersistentModelIndex pendingClick_;
    devices::DeviceList dragList_;
};

}  // namespace corvexa
