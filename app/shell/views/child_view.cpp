/*
 * Shows a live table of devices and keeps it in step with a stream of notifications. Update copies
 * a notification into a posted message, OnMessage queues it, and a timer applies the queue to
 * records_ in short slices and then shows the outcome, by editing rows in place or by rebuilding
 * the layout. Records taken out of records_ wait in retired_ until the model has given up its
 * pointers to them. Sorting and grouping arrange pointers for display, while a hand move renumbers
 * the records themselves. Menus, drags, tooltips and the export read from the same records.
 */
#include "app/shell/views/child_view.h"

#include "app/language/lang_ini.h"
#include "app/shell/dialogs/dialog_texts.h"
#include "app/shell/views/device_csv.h"
#include "app/shell/views/device_list_model.h"
#include "app/shell/views/device_record.h"
#include "app/shell/views/device_tree_view.h"
#include "app/shell/views/device_view_commands.h"
#include "app/shell/views/report_ctrl.h"
#include "platform/ui/resources.h"
#include "platform/ui/whole_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <array>
#include <cwctype>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <utility>

namespace corvexa {

namespace {

// Longest stretch of queued changes applied in one turn of the event loop.
constexpr int kSliceMs = 5;
// After showing changes, the list's paint comes before the next slice.
constexpr int kAfterShowMs = 4;
// Beyond this many changed rows the visible rows are simply repainted.
constexpr size_t kMaxRowNotices = 64;
// Shortest time between two showings of changes from the event loop: arrivals
// are shown once a frame, and a rebuild of the rows at most every 40 ms.
constexpr qint64 kMinShowMs = 16;
constexpr qint64 kMinPopulateMs = 40;
// Beyond this many runs of added or removed rows at once, rebuilding the rows is cheaper.
constexpr size_t kMaxRowRuns = 256;
constexpr int kStepTimer = 1;
// Outside input sizes the tooltip loops; no device has more.
constexpr long kMaxTooltipChannels = 256;
constexpr long kMaxTooltipStreams = 16;

struct ColumnSpec {
    const char16_t* caption;
    const char16_t* key;
    int width;
};

constexpr ColumnSpec kColumns[CChildView::kColumnCount] = {
    {u"", nullptr, 22},
    {u"Status", u"Status", 22},
    {u"Model Name", u"ModelName", 120},
    {u"Name", u"Name", 160},
    {u"MAC Address", u"MACAddress", 120},
    {u"IP Address", u"IPAddress", 120},
    {u"Wireless IP Address", u"Wireless", 120},
    {u"Zero Conf. IP", u"Zeroconf", 120},
    {u"Version", u"Version", 120},
    {u"Check Status", u"CheckStatus", 120},
};

// Makes addresses that differ in letter case one key: 00:1a:2B and 00:1A:2b both become 00:1A:2B.
// IndexRecord, UnindexRecord and FindReportRecord have to share it, or a row would be filed under
// one spelling and sought under another.
std::wstring UpperMac(const std::wstring& mac) {
    std::wstring out = mac;
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

long DecimalValue(const std::wstring& text) {
    // Leading decimal integer, empty as 0; bounded so that any text is safe.
    size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Tested after the digit is added, so the largest result is 10000009, reached from 1000000
        // with one more 9, and a 32-bit long holds it. Text after the digits is ignored: "12ab"
        // gives 12, and "-7" gives -7.
        if (value > 1000000) break;
    }
    return negative ? -value : value;
}

QString Escaped(const std::wstring& value) {
    return QString::fromStdWString(value).toHtmlEscaped();
}

}  // namespace

CChildView::CChildView(QWidget* parent) : ui::Wnd(parent) {}

CChildView::~CChildView() {
    if (devices::ISubject* subject = GetSubject()) subject->Detach(this);
    {
        std::lock_guard<std::mutex> lock(postMu_);
        closed_ = true;
        openList_ = nullptr;
    }
    // The grid reads the rows until it is gone, and the rows go before the children.
    // Its viewport still sends events while the grid is half destroyed: stop filtering them first.
    if (report_) report_->viewport()->removeEventFilter(this);
    // The exchange nulls report_ before the grid is destroyed, so a handler that runs during the
    // delete and tests report_, as resizeEvent does, finds no grid instead of half of one.
    delete std::exchange(report_, nullptr);
    delete model_;
    model_ = nullptr;
}

// Builds the widgets once. A later call with the grid in place just takes the new pointers, parent
// and id and returns true. False means that a status icon did not load; this is tested before the
// grid and the model exist, so a failed call leaves nothing half built and can be repeated.
bool CChildView::Create(CScoutline* discovery, devices::DeviceCtrler* ctrler, devices::VXDeviceSpec* spec,
                        QWidget* parent, int id) {
    discovery_ = discovery;
    ctrler_ = ctrler;
    spec_ = spec;
    if (parent) setParent(parent);
    ui::SetControlId(this, id);
    if (report_) return true;

    std::vector<QIcon> icons;
    for (int bitmap : {148, 146, 147, 149}) {
        QPixmap picture = ui::LoadPixmap(QStringLiteral("corvexa"), bitmap, QSize(16, 16));
        if (picture.isNull()) return false;
        icons.emplace_back(picture);
    }

    report_ = new ReportCtrl(this);
    ui::SetControlId(report_, kReportId);
    report_->LoadWatermark();
    report_->SetWatermarkMargins(50, 50);
    report_->SetWatermarkAlpha(100);

    model_ = new DeviceListModel(this);
    model_->SetStatusIcons(std::move(icons));
    model_->SetTooltipProvider([this](ReportDeviceRecord& record) { return TooltipFor(record); });
    for (int c = 0; c < kColumnCount; ++c)
        model_->SetCaption(c, QString::fromUtf16(kColumns[c].caption));
    model_->SetCheckingText(Text(u"DeviceView", u"CheckingStatus"));
    report_->setModel(model_);

    report_->setRootIsDecorated(false);
    report_->setUniformRowHeights(true);
    report_->setAllColumnsShowFocus(true);
    report_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    report_->setSortingEnabled(false);
    report_->setDragEnabled(false);
    report_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    report_->setContextMenuPolicy(Qt::CustomContextMenu);

    QHeaderView* header = report_->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int c = 0; c < kColumnCount; ++c) {
        header->resizeSection(c, kColumns[c].width);
        header->setSectionResizeMode(c, c == kColStatus ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
    // A longer title widens its column, also after a language change, without widening the list.
    FitColumnsToTitles();
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this] { FitColumnsToTitles(); });

    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint& pos) { OnHeaderRightClick(header->mapToGlobal(pos)); });
    connect(report_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!suppressSelection_) OnSelectionChanged();
    });
    connect(report_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OnRowDoubleClick(index); });
    connect(report_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (report_->indexAt(pos).isValid()) OnRowRightClick(report_->viewport()->mapToGlobal(pos));
    });
    report_->viewport()->installEventFilter(this);
    setFocusProxy(report_);
    report_->setGeometry(rect());
    report_->show();
    Populate();
    return true;
}

// Works out the widths in an array and touches the header at the end. A column too narrow for its
// title takes room from the others, nearest first and left before right, and a giver keeps what
// its own title needs. If the others have too little to spare, the column is widened all the same
// and the list grows by the rest.
void CChildView::FitColumnsToTitles() {
    QHeaderView* header = report_->header();
    std::array<int, kColumnCount> need{}, width{};
    for (int c = 0; c < kColumnCount; ++c) {
        width[c] = header->sectionSize(c);
        // A column without a title text (the spacer, the status icon) keeps its width.
        const bool titled = !model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty();
        need[c] = titled ? header->sectionSizeHint(c) : width[c];
    }
    for (int c = 0; c < kColumnCount; ++c) {
        int missing = need[c] - width[c];
        if (missing <= 0) continue;
        width[c] = need[c];
        for (int step = 1; missing > 0 && step < kColumnCount; ++step)
            for (int other : {c - step, c + step}) {
                if (other < 0 || other >= kColumnCount || missing <= 0) continue;
                // Example: column 4 is 120 wide and needs 150, so 30 are missing. Column 3 with
                // 160 and a need of 150 gives 10, column 5 with 120 and a need of 100 gives the
                // other 20. A column still below its own need comes out negative, and the clamp
                // turns that into giving nothing.
                const int taken = std::clamp(width[other] - need[other], 0, missing);
                width[other] -= taken;
                missing -= taken;
            }
    }
    for (int c = 0; c < kColumnCount; ++c)
        if (header->sectionSize(c) != width[c]) header->resizeSection(c, width[c]);
}

// ---- changes from the table ----

void CChildView::Update(int event, const devices::DeviceList* data) {
    if (!data || data->empty()) return;
    if (event != devices::kDeviceAdded && event != devices::kDeviceUpdated &&
        event != devices::kDevicesRemoved)
        return;
    // Copied before the lock, which the window's thread takes too: it never waits for the copying.
    devices::DeviceList copy(*data);
    std::lock_guard<std::mutex> lock(postMu_);
    if (closed_) return;
    // While the last message is still queued, its list takes these too: a burst
    // of single-record notifications becomes one message.
    if (openList_ && openEvent_ == event) {
        // The queued message owns this list, yet it may be added to here: OnMessage sets openList_
        // to null under the same lock before it reads the list, so the two do not touch it at
        // once.
        openList_->insert(openList_->end(), std::make_move_iterator(copy.begin()),
                          std::make_move_iterator(copy.end()));
        return;
    }
    auto list = std::make_unique<devices::DeviceList>(std::move(copy));
    devices::DeviceList* raw = list.get();
    // Moving the list hands it to the message, hence raw was taken before. It is remembered only
    // when posting succeeded, because after a failure the list may no longer exist.
    if (PostMessage(static_cast<unsigned>(event), 1, std::move(list))) {
        openList_ = raw;
        openEvent_ = event;
    } else {
        openList_ = nullptr;
    }
}

std::intptr_t CChildView::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (msg) {
        case devices::kDeviceAdded:
        case devices::kDeviceUpdated:
        case devices::kDevicesRemoved: {
            auto* list = reinterpret_cast<devices::DeviceList*>(lParam);
            if (!list) return -1;
            {
                std::lock_guard<std::mutex> lock(postMu_);
                if (openList_ == list) openList_ = nullptr;
            }
            // The message owns a posted list: with wParam 1 it may be emptied, not freed.
            if (wParam) {
                work_.push_back(
                    Work{static_cast<int>(msg), std::make_unique<devices::DeviceList>(std::move(*list))});
            } else {
                work_.push_back(Work{static_cast<int>(msg), std::make_unique<devices::DeviceList>(*list)});
            }
            if (!stepArmed_) ArmStep(0);
            return 0;
        }
        default:
            return ui::Wnd::OnMessage(msg, wParam, lParam);
    }
}

// With owned true the pointer is taken over and the caller must not free it; otherwise the list is
// copied and stays the caller's. Either way list must not be null, which the three callers test
// first.
void CChildView::Enqueue(int event, devices::DeviceList* list, bool owned) {
    if (owned) {
        work_.push_back(Work{event, std::unique_ptr<devices::DeviceList>(list)});
    } else {
        work_.push_back(Work{event, std::make_unique<devices::DeviceList>(*list)});
    }
}

// The direct way in, as opposed to the posted message: the queue, with whatever was waiting in
// front, is applied and shown before this returns, so the caller can read the new rows at once. A
// null list gives -1 and changes nothing.
int CChildView::OnDevicesAdded(bool owned, devices::DeviceList* list) {
    if (!list) return -1;
    Enqueue(devices::kDeviceAdded, list, owned);
    ProcessWork();
    return 0;
}

int CChildView::OnDevicesUpdated(bool owned, devices::DeviceList* list) {
    if (!list) return -1;
    Enqueue(devices::kDeviceUpdated, list, owned);
    ProcessWork();
    return 0;
}

int CChildView::OnDevicesRemoved(bool owned, devices::DeviceList* list) {
    if (!list) return -1;
    Enqueue(devices::kDevicesRemoved, list, owned);
    ProcessWork();
    return 0;
}

void CChildView::Refill(const devices::DeviceList& list) {
    // Changes queued before the snapshot was taken go first, so none lands after it stale.
    ProcessWork();
    // The model still points at these records, so they are set aside in retired_ and freed by
    // Populate after the new layout is in place.
    for (auto& record : records_)
        retired_.push_back(std::move(record));
    records_.clear();
    // These hold plain pointers to the records just retired and would dangle later. leaving_ needs
    // no clearing, because ApplyWork ends by emptying it.
    changed_.clear();
    added_.clear();
    byMac_.clear();
    noMacCount_ = 0;
    // Set here because an empty snapshot queues no record that would set it, and the old rows must
    // still disappear.
    dirty_ = true;
    relayout_ = true;
    work_.push_back(Work{devices::kDeviceAdded, std::make_unique<devices::DeviceList>(list)});
    ProcessWork();
}

void CChildView::FlushPending() {
    ProcessWork();
}

bool CChildView::HasPending() const {
    std::lock_guard<std::mutex> lock(postMu_);
    return !work_.empty() || dirty_ || openList_ != nullptr || stepArmed_;
}

void CChildView::ProcessWork() {
    // A negative budget means no time limit. A timer armed earlier is left alone and finds nothing
    // to do when it fires, unless new work has come by then.
    ApplyWork(-1);
    if (dirty_) ShowChanges();
}

void CChildView::ArmStep(int ms) {
    SetTimer(kStepTimer, ms);
    stepArmed_ = true;
}

void CChildView::Step() {
    // One piece per turn of the event loop: a slice of the queued changes, or
    // showing what they changed, which the list paints before the next piece.
    const qint64 spacing = relayout_ || grouping_ ? kMinPopulateMs : kMinShowMs;
    // Milliseconds until the next showing is due: -1 with nothing to show, 0 before the first one.
    // With the last showing 10 ms ago and no rebuild due it is 16 - 10 = 6.
    const qint64 showIn = !dirty_ ? -1 : !sincePopulate_.isValid() ? 0 : spacing - sincePopulate_.elapsed();
    if (dirty_ && (showIn <= 0 || work_.empty())) {
        if (showIn > 0) return ArmStep(static_cast<int>(showIn));
        ShowChanges();
        if (!work_.empty()) ArmStep(kAfterShowMs);
        return;
    }
    if (work_.empty()) return;
    ApplyWork(kSliceMs);
    ArmStep(0);  // expired timers wait for the events queued meanwhile: input and paint still come first
}

bool CChildView::ApplyWork(int budgetMs) {
    QElapsedTimer timer;
    timer.start();
    size_t applied = 0;
    while (!work_.empty()) {
        Work& work = work_.front();
        devices::DeviceList& list = *work.list;
        while (work.next < list.size()) {
            ApplyOne(work.event, list[work.next++]);
            // The clock is read after 16 records, then after 32 and so on, so a slice can overrun
            // its budget by the time of up to 16 records. The place is kept in work.next, and the
            // next slice goes on from there in the same list.
            if (budgetMs >= 0 && (++applied & 15) == 0 && timer.elapsed() >= budgetMs) break;
        }
        if (work.next < list.size()) break;
        work_.pop_front();
    }
    DropLeaving();
    return work_.empty();
}

void CChildView::OnTimer(int id) {
    if (id != kStepTimer) return ui::Wnd::OnTimer(id);
    KillTimer(kStepTimer);
    // Cleared before Step, which may arm the timer again; the other way round would wipe out that
    // mark.
    stepArmed_ = false;
    Step();
}

void CChildView::ApplyOne(int event, devices::DeviceCommonInfo& record) {
    if (event == devices::kDevicesRemoved) {
        // By identity, whatever the filters: a row never outlives its device.
        ReportDeviceRecord* row = FindReportRecord(record);
        if (!row) return;
        // Out of the index at once, although the record stays in records_ until DropLeaving: an
        // add of the same device later in this batch then makes a new row instead of filling one
        // about to go.
        UnindexRecord(row);
        leaving_.insert(row);  // out of records_ in one pass when the batch is applied
        changed_.erase(row);
        dirty_ = true;
        return;
    }
    if (!PassesFilters(record)) return;
    if (ReportDeviceRecord* row = FindReportRecord(record)) {
        // An add for a device already listed refreshes its row.
        UnindexRecord(row);
        // New data can carry another MAC address. The row therefore left the index under the old
        // one and returns below under the new one, and noMacCount_ follows in both steps.
        row->Fill(std::move(record));
        IndexRecord(row);
        changed_.insert(row);
        dirty_ = true;
        return;
    }
    if (event != devices::kDeviceAdded) return;
    records_.push_back(std::make_unique<ReportDeviceRecord>(std::move(record)));
    ReportDeviceRecord* row = records_.back().get();
    // Devices that arrive between two hand moves share a place in the list's order and are ordered by
    // address among themselves: the order in which their replies happen to arrive changes from one
    // discovery to the next.
    row->SetListOrder(nextListOrder_);
    IndexRecord(row);
    added_.push_back(row);
    dirty_ = true;
}

void CChildView::DropLeaving() {
    if (leaving_.empty()) return;
    // One pass instead of a search and a shift for each removed row. It has to be a partition:
    // remove_if would leave the tail in an unspecified state, but the owners there are moved to
    // retired_ next.
    auto kept = std::stable_partition(records_.begin(), records_.end(),
                                      [this](const auto& r) { return !leaving_.count(r.get()); });
    for (auto it = kept; it != records_.end(); ++it)
        retired_.push_back(std::move(*it));
    records_.erase(kept, records_.end());
    leaving_.clear();
}

// Looks in byMac_ first and walks records_ just when that cannot settle it: the record has no MAC
// address, or some row has none and may still match. With 5000 rows that have addresses, 5000
// updates cost 5000 lookups instead of up to 25 million comparisons.
ReportDeviceRecord* CChildView::FindReportRecord(const devices::DeviceCommonInfo& record) const {
    const std::wstring mac = record.GetMacAddress();
    if (!mac.empty()) {
        auto it = byMac_.find(UpperMac(mac));
        if (it != byMac_.end()) return it->second;
        // Two known MAC addresses decide alone; only rows without one may still match.
        if (noMacCount_ == 0) return nullptr;
    }
    // Rows in leaving_ are still part of records_ until the batch ends and must not be found
    // again.
    for (const auto& row : records_)
        if (!leaving_.count(row.get()) && row->Device().Equals(record, true)) return row.get();
    return nullptr;
}

void CChildView::IndexRecord(ReportDeviceRecord* record) {
    const std::wstring mac = record->Device().GetMacAddress();
    if (mac.empty()) {
        ++noMacCount_;
        return;
    }
    byMac_.emplace(UpperMac(mac), record);
}

void CChildView::UnindexRecord(ReportDeviceRecord* record) {
    const std::wstring mac = record->Device().GetMacAddress();
    if (mac.empty()) {
        --noMacCount_;
        return;
    }
    auto it = byMac_.find(UpperMac(mac));
    // The pointer is compared because the entry may belong to another row with the same address:
    // emplace keeps the row indexed first, and that one must stay findable.
    if (it != byMac_.end() && it->second == record) byMac_.erase(it);
}

// ---- rows ----

void CChildView::ShowChanges() {
    // In-place editing is for the flat list. With grouping on, a changed model name can move a row
    // to another group or open a new one, so the layout is rebuilt.
    if (relayout_ || grouping_ || !model_ || !report_) {
        Populate();
        return;
    }
    dirty_ = false;
    const DeviceListModel::RowOrder order = RowOrder();
    std::vector<ReportDeviceRecord*> gone;
    gone.reserve(retired_.size());
    for (const auto& r : retired_)
        gone.push_back(r.get());
    // A device added and removed between two showings is in added_ and in retired_. goneSet keeps
    // its pointer out of the insertion, as the record is freed at the end of this method.
    const std::unordered_set<const ReportDeviceRecord*> goneSet(gone.begin(), gone.end());
    // A row that was added and then refreshed before its first showing is in changed_ too; the
    // model does not hold it yet, so it is left to the insertion.
    const std::unordered_set<const ReportDeviceRecord*> fresh(added_.begin(), added_.end());
    std::vector<ReportDeviceRecord*> refilled;
    for (ReportDeviceRecord* r : changed_)
        if (!fresh.count(r)) refilled.push_back(r);
    std::vector<ReportDeviceRecord*> added;
    for (ReportDeviceRecord* r : added_)
        if (!goneSet.count(r)) added.push_back(r);

    suppressSelection_ = true;
    // A false from RemoveRecords skips the other two steps. A failure there or in InsertRecords
    // ends in Populate, which starts from records_ and does not depend on how far the edits came.
    // The limit counts runs, not rows: rows 3, 4, 5 and 9 are two runs.
    bool edited = model_->RemoveRecords(gone, kMaxRowRuns);
    const bool moved = edited && model_->Resort(refilled, order);
    edited = edited && model_->InsertRecords(std::move(added), order, kMaxRowRuns);
    suppressSelection_ = false;
    if (!edited) {
        Populate();
        return;
    }
    if (!moved) NoticeChanged(refilled);
    added_.clear();
    changed_.clear();
    retired_.clear();
    sincePopulate_.start();
}

bool CChildView::BeforeInListOrder(const ReportDeviceRecord* a, const ReportDeviceRecord* b) {
    if (a->ListOrder() != b->ListOrder()) return a->ListOrder() < b->ListOrder();
    if (a->AddressNumber(0) != b->AddressNumber(0)) return a->AddressNumber(0) < b->AddressNumber(0);
    return a->Text(kColMac) < b->Text(kColMac);
}

DeviceListModel::RowOrder CChildView::RowOrder() const {
    // Rows equal in the sorted column keep the list's own order, as with no sort; rows equal in that too
    // (arrived since the last hand move) go by address, then MAC address, so that the same devices show
    // in the same order after every refresh and start.
    return [column = sortColumn_, increasing = sortIncreasing_](const ReportDeviceRecord* a,
                                                                const ReportDeviceRecord* b) {
        // Addresses are compared as numbers, since as text one ending in .10 would come before one
        // ending in .9. The difference to kColIp is 0, 1 or 2 and picks which of the device's
        // addresses to compare.
        if (column >= kColIp && column <= kColZeroConfIp) {
            const uint32_t x = a->AddressNumber(column - kColIp);
            const uint32_t y = b->AddressNumber(column - kColIp);
            if (x != y) return increasing ? x < y : x > y;
        } else if (column == kColCheckStatus) {
            // Every check under way shows the same text.
            const bool x = a->Device().checkPending, y = b->Device().checkPending;
            if (x != y) return increasing ? y : x;
        } else if (column > kColSpacer) {
            const int c = a->Text(column).compare(b->Text(column), Qt::CaseInsensitive);
            if (c != 0) return increasing ? c < 0 : c > 0;
        }
        // Reached on ties, and with no sort column or the spacer. It does not look at increasing,
        // so reversing a sort leaves equal rows in the same order among themselves.
        return BeforeInListOrder(a, b);
    };
}

void CChildView::NoticeChanged(const std::vector<ReportDeviceRecord*>& rows) {
    if (rows.empty()) return;
    if (!model_->Grouped()) {
        // Only rows on screen are painted again.
        const QRect area = report_->viewport()->rect();
        const QModelIndex top = report_->indexAt(area.topLeft());
        if (!top.isValid()) return;
        const QModelIndex bottom = report_->indexAt(QPoint(area.left(), area.bottom()));
        // When the rows end above the lower edge, the last row of the list closes the range: with
        // 40 rows and free space below them, last is 39. A record with an invalid index has row -1
        // and falls out.
        const int last = bottom.isValid() ? bottom.row() : model_->rowCount() - 1;
        std::vector<ReportDeviceRecord*> onScreen;
        for (ReportDeviceRecord* r : rows) {
            const int row = model_->IndexOf(r).row();
            if (row >= top.row() && row <= last) onScreen.push_back(r);
        }
        model_->RowsChanged(onScreen);
        return;
    }
    // Row by row for a few; for many, repainting what is visible is cheaper
    // than telling the view about rows it does not show.
    if (rows.size() <= kMaxRowNotices) {
        model_->RowsChanged(rows);
    } else {
        report_->viewport()->update();
    }
}

void CChildView::Populate() {
    // The order is fixed. The layout can reset the model and with it the selection, so focus and
    // selection are noted before and put back after. The noted pointers may belong to removed
    // records, which is why retired_ is emptied last.
    CaptureFocusAndSelection();
    BuildLayout();
    RestoreFocusAndSelection();
    // Removed rows lived on until the model let go of them.
    retired_.clear();
    sincePopulate_.start();
}

void CChildView::BuildLayout() {
    dirty_ = false;
    relayout_ = false;
    added_.clear();
    if (!model_) return;
    std::vector<ReportDeviceRecord*> order;
    order.reserve(records_.size());
    for (const auto& r : records_)
        order.push_back(r.get());
    std::sort(order.begin(), order.end(), RowOrder());

    std::vector<DeviceListModel::Group> groups;
    if (grouping_) {
        std::vector<ReportDeviceRecord*> byGroup = order;
        // Stable, so the order made by RowOrder survives inside a group. Rows A, B, C with the
        // model names X, Y, X end up as X with A and C, then Y with B.
        std::stable_sort(byGroup.begin(), byGroup.end(), [](auto* a, auto* b) {
            return a->Text(kColModelName).compare(b->Text(kColModelName), Qt::CaseInsensitive) < 0;
        });
        for (ReportDeviceRecord* r : byGroup) {
            if (groups.empty() ||
                groups.back().value.compare(r->Text(kColModelName), Qt::CaseInsensitive) != 0)
                groups.push_back(DeviceListModel::Group{r->Text(kColModelName), {}});
            groups.back().rows.push_back(r);
        }
    } else {
        groups.push_back(DeviceListModel::Group{QString(), std::move(order)});
    }

    suppressSelection_ = true;
    const bool reset = model_->SetLayout(std::move(groups), grouping_);
    // With no reset the view keeps its rows, selection and open groups, and the refilled rows just
    // have to be painted. layoutReset_ carries this on to RestoreFocusAndSelection, which then
    // does nothing.
    if (!reset) NoticeChanged(std::vector<ReportDeviceRecord*>(changed_.begin(), changed_.end()));
    changed_.clear();
    if (reset && grouping_) {
        for (int g = 0; g < model_->rowCount(); ++g)
            report_->setFirstColumnSpanned(g, QModelIndex(), true);
        report_->expandAll();
    }
    suppressSelection_ = false;
    layoutReset_ = reset;
}

void CChildView::CaptureFocusAndSelection() {
    keptFocus_ = nullptr;
    keptSelection_.clear();
    if (!report_) return;
    const QModelIndex current = report_->currentIndex();
    if (model_->IsGroupRow(current)) {
        // A group row has no record to remember. Its first device stands in for it, so the focus
        // comes back near the same place after a rebuild. Children hang under column 0, hence the
        // sibling.
        keptFocus_ = model_->RecordAt(model_->index(0, 0, current.siblingAtColumn(0)));
    } else {
        keptFocus_ = model_->RecordAt(current);
    }
    for (const QModelIndex& index : report_->selectionModel()->selectedRows())
        if (ReportDeviceRecord* r = model_->RecordAt(index)) keptSelection_.push_back(r);
}

void CChildView::RestoreFocusAndSelection() {
    if (!report_ || !layoutReset_) return;
    layoutReset_ = false;
    suppressSelection_ = true;
    QItemSelectionModel* selection = report_->selectionModel();
    const QModelIndex focus = model_->IndexOf(keptFocus_);
    if (focus.isValid()) selection->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
    // Contiguous runs as one range each: thousands of selected rows stay cheap.
    std::vector<QModelIndex> rows;
    rows.reserve(keptSelection_.size());
    for (ReportDeviceRecord* r : keptSelection_) {
        const QModelIndex index = model_->IndexOf(r);
        if (index.isValid()) rows.push_back(index);
    }
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
        if (a.parent() != b.parent()) return a.parent().row() < b.parent().row();
        return a.row() < b.row();
    });
    QItemSelection ranges;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        // Rows 2, 3, 4 and 9 of one group become the ranges 2 to 4 and 9. A selection range needs
        // a common parent, so a run also ends where the group does.
        while (j + 1 < rows.size() && rows[j + 1].parent() == rows[i].parent() &&
               rows[j + 1].row() == rows[j].row() + 1)
            ++j;
        ranges.select(rows[i], rows[j].siblingAtColumn(kColumnCount - 1));
        i = j + 1;
    }
    selection->select(ranges, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    suppressSelection_ = false;
    keptFocus_ = nullptr;
    keptSelection_.clear();
}

// A negative column turns sorting off: the indicator is hidden and RowOrder falls back on the
// list's own order. A column past the last is ignored and the present sort stays.
void CChildView::SortByColumn(int column, bool increasing) {
    if (column >= kColumnCount) return;
    sortColumn_ = column;
    sortIncreasing_ = increasing;
    if (report_) {
        report_->header()->setSortIndicatorShown(column >= 0);
        if (column >= 0)
            report_->header()->setSortIndicator(column,
                                                increasing ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    Populate();
}

void CChildView::OnColumnClick(int column) {
    SortByColumn(column, column == sortColumn_ ? !sortIncreasing_ : true);
}

void CChildView::SetModelNameGrouping(bool on) {
    grouping_ = on;
    if (report_) report_->setRootIsDecorated(on);
    Populate();
}

void CChildView::ClearSortAndGroups() {
    sortColumn_ = -1;
    sortIncreasing_ = true;
    grouping_ = false;
    if (report_) {
        report_->header()->setSortIndicatorShown(false);
        report_->setRootIsDecorated(false);
    }
    Populate();
}

// ---- filters ----

void CChildView::ClearFilters() {
    // None of the filter methods touches the rows. Filters are asked when a record is applied, so
    // for rows already listed a change takes effect with the next Refill.
    filters_.clear();
}

void CChildView::AddFilter(const devices::IDeviceFilter* filter) {
    if (!filter) return;
    for (const auto& held : filters_)
        if (held->IsEqual(*filter)) return;
    filters_.push_back(filter->Clone());
}

void CChildView::RemoveFilter(const devices::IDeviceFilter* filter) {
    if (!filter) return;
    for (auto it = filters_.begin(); it != filters_.end(); ++it) {
        if ((*it)->IsEqual(*filter)) {
            filters_.erase(it);
            return;
        }
    }
}

bool CChildView::PassesFilters(const devices::DeviceCommonInfo& record) const {
    for (const auto& filter : filters_)
        if (!filter->Match(record)) return false;
    return true;
}

bool CChildView::HasOnvifFilter() const {
    return std::any_of(filters_.begin(), filters_.end(), [](const auto& f) { return f->Kind() == 4; });
}

// ---- selection ----

void CChildView::GetSelectedDevices(devices::DeviceList& list) const {
    if (!report_) return;
    // Adds copies to the end of list without emptying it, so a caller that reuses a list clears it
    // first. Group rows have no record and are passed over.
    for (const QModelIndex& index : report_->selectionModel()->selectedRows())
        if (ReportDeviceRecord* r = model_->RecordAt(index)) list.push_back(r->Device());
}

bool CChildView::GetFocusedDevice(devices::DeviceCommonInfo& out) const {
    if (!report_) return false;
    ReportDeviceRecord* r = model_->RecordAt(report_->currentIndex());
    if (!r) return false;
    out = r->Device();
    return true;
}

void CChildView::OnSelectionChanged() {
    // Group rows are not devices: one of them leaves the selection per change.
    for (const QModelIndex& index : report_->selectionModel()->selectedRows()) {
        if (model_->IsGroupRow(index)) {
            // Deselecting fires selectionChanged again, so this handler runs anew inside the call
            // and takes the next group row, until none is left. The outer run then stops, as its
            // list of rows is out of date.
            report_->selectionModel()->select(index,
                                              QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            break;
        }
    }
}

// ---- gestures ----

void CChildView::OnRowDoubleClick(const QModelIndex& index) {
    if (ReportDeviceRecord* r = model_->RecordAt(index)) OpenWebPage(r->Device());
}

void CChildView::OnRowRightClick(const QPoint& globalPos) {
    devices::DeviceList selected;
    GetSelectedDevices(selected);
    if (selected.size() > 1) {
        ShowMultiDeviceMenu(selected, globalPos);
    } else if (selected.size() == 1) {
        ShowDeviceMenu(selected.front(), globalPos);
    }
}

void CChildView::ShowDeviceMenu(const devices::DeviceCommonInfo& device, const QPoint& globalPos) {
    RunMenu({device}, globalPos);
}

void CChildView::ShowMultiDeviceMenu(const devices::DeviceList& devices, const QPoint& globalPos) {
    RunMenu(devices, globalPos);
}

void CChildView::RunMenu(const devices::DeviceList& devices, const QPoint& globalPos) {
    if (!commands_) return;
    if (const int id = commands_->TrackListMenu(devices, lang_, this, globalPos)) SendCommand(id);
}

void CChildView::OpenWebPage(const devices::DeviceCommonInfo& device) {
    if (commands_) commands_->OpenWebPage(device, this);
}

bool CChildView::DropOnWindow(QWidget* target, const devices::DeviceList& devices, const QPoint& globalPos) {
    DeviceTreeView* tree = DeviceTreeView::FromWidget(target);
    if (!tree) return false;
    tree->DropDevices(devices, globalPos);
    return true;
}

void CChildView::ShowDragCursor(const QPoint& viewportPos, const QPoint& globalPos) {
    // The list holds the mouse during the drag, so the window under the cursor is asked by position.
    if (DeviceTreeView* tree = DeviceTreeView::FromWidget(QApplication::widgetAt(globalPos))) {
        // Off the tree's items the cursor stays as it was.
        if (const std::optional<Qt::CursorShape> shape = tree->ShowDropCursor(globalPos))
            QApplication::changeOverrideCursor(*shape);
        return;
    }
    const bool overList = report_->viewport()->rect().contains(viewportPos);
    QApplication::changeOverrideCursor(overList ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
}

bool CChildView::OnCommand(int id, int code) {
    if (code == ui::kClicked && commands_ && commands_->RunListCommand(*this, id, lang_)) return true;
    return ui::Wnd::OnCommand(id, code);
}

void CChildView::OnHeaderRightClick(const QPoint& globalPos) {
    if (!report_) return;
    QHeaderView* header = report_->header();
    QMenu menu(this);
    const int count = header->count();
    for (int position = 0; position < count; ++position) {
        const int column = header->logicalIndex(position);
        QAction* action = menu.addAction(model_->Caption(column));
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(column));
        action->setData(position + 1);
    }
    QAction* chosen = menu.exec(globalPos);
    const int result = chosen ? chosen->data().toInt() : 0;
    if (result < 1 || result > count) return;
    const int column = header->logicalIndex(result - 1);
    header->setSectionHidden(column, !header->isSectionHidden(column));
}

bool CChildView::DropSelectionAt(const QPoint& viewportPos) {
    if (!report_) return false;
    const QModelIndex hit = report_->indexAt(viewportPos);
    if (!hit.isValid()) return false;
    ReportDeviceRecord* target = model_->RecordAt(hit);
    if (!target && model_->IsGroupRow(hit))
        target = model_->RecordAt(model_->index(0, 0, hit.siblingAtColumn(0)));
    if (!target) return false;
    std::vector<ReportDeviceRecord*> moved;
    for (const QModelIndex& index : report_->selectionModel()->selectedRows())
        if (ReportDeviceRecord* r = model_->RecordAt(index)) moved.push_back(r);
    if (moved.empty()) return true;
    // Positions count in the order the list shows without a sort.
    std::sort(records_.begin(), records_.end(),
              [](const auto& a, const auto& b) { return BeforeInListOrder(a.get(), b.get()); });
    auto positionOf = [this](const ReportDeviceRecord* r) {
        return static_cast<size_t>(
            std::find_if(records_.begin(), records_.end(), [r](const auto& p) { return p.get() == r; }) -
            records_.begin());
    };
    const size_t to = positionOf(target);
    const size_t from = positionOf(moved.front());
    // Rows dragged down land behind the target, rows dragged up land before it. In A B C D, A
    // dropped on C has from 0 and to 2, so position 3 gives B C A D; D dropped on B has from 3 and
    // to 1, so position 1 gives A D B C. The first row of moved decides the direction for the
    // whole selection.
    MoveRecords(moved, from < to ? to + 1 : to);
    // With a sort active the new order shows just among rows that are equal in the sorted column.
    Populate();
    return true;
}

// Takes the moved records out and puts them back as one block, in the order of moved. position
// counts in records_ as it was before, which is why the old index of each kept record is noted and
// compared with it.
void CChildView::MoveRecords(const std::vector<ReportDeviceRecord*>& moved, size_t position) {
    std::unordered_set<const ReportDeviceRecord*> movedSet(moved.begin(), moved.end());
    std::vector<std::unique_ptr<ReportDeviceRecord>> owners;
    owners.resize(moved.size());
    std::vector<std::unique_ptr<ReportDeviceRecord>> result;
    result.reserve(records_.size());
    std::vector<std::unique_ptr<ReportDeviceRecord>> kept;  // the others, with their old positions
    std::vector<size_t> keptPositions;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (movedSet.count(records_[i].get())) {
            const size_t slot =
                static_cast<size_t>(std::find(moved.begin(), moved.end(), records_[i].get()) - moved.begin());
            owners[slot] = std::move(records_[i]);
        } else {
            keptPositions.push_back(i);
            kept.push_back(std::move(records_[i]));
        }
    }
    bool inserted = false;
    for (size_t k = 0; k <= kept.size(); ++k) {
        // After the last kept record the old size stands in for an index, so a block meant for the
        // end is placed too: in a list of four, position 4 meets 4 >= 4.
        const size_t oldPosition = k < kept.size() ? keptPositions[k] : records_.size();
        if (!inserted && oldPosition >= position) {
            for (auto& owner : owners)
                if (owner) result.push_back(std::move(owner));
            inserted = true;
        }
        if (k < kept.size()) result.push_back(std::move(kept[k]));
    }
    if (!inserted)
        for (auto& owner : owners)
            if (owner) result.push_back(std::move(owner));
    records_ = std::move(result);
    // Gives each record a number of its own, so the present order no longer rests on addresses.
    // nextListOrder_ ends up beyond them: four records starting at 5 get 5 to 8, and devices that
    // arrive later share 9 and come after them.
    for (auto& record : records_)
        record->SetListOrder(nextListOrder_++);
}

// Turns mouse events into a click or a drag. A press notes where it began, a move past the drag
// distance starts the drag with a copy of the selected devices, and the release either ends it or
// carries out a postponed click. Returning true keeps an event from the grid, whose own handling
// could otherwise change the selection during a drag.
bool CChildView::eventFilter(QObject* watched, QEvent* event) {
    if (!report_ || watched != report_->viewport()) return ui::Wnd::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            const QPoint pos = mouse->position().toPoint();
            const QModelIndex hit = report_->indexAt(pos);
            dragStart_ = pos;
            pressedOnRow_ = model_->RecordAt(hit) != nullptr;
            pendingClick_ = QPersistentModelIndex();
            // A plain press on a selected row may start dragging the whole
            // selection: the click only narrows the selection on release.
            if (pressedOnRow_ && mouse->modifiers() == Qt::NoModifier &&
                report_->selectionModel()->isRowSelected(hit.row(), hit.parent()) &&
                report_->selectionModel()->selectedRows().size() > 1) {
                // The index is persistent because the timer can edit rows between press and
                // release. It follows a row that moves and becomes invalid when the row goes, and
                // the release then skips the postponed click.
                pendingClick_ = hit;
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & Qt::LeftButton)) break;
            if (!dragging_) {
                // A drag has to begin on a device. With a drag distance of 10, moving from (50,
                // 50) to (54, 57) makes 4 + 7 = 11 and starts it, while smaller moves go on to the
                // grid.
                if (!pressedOnRow_ || (mouse->position().toPoint() - dragStart_).manhattanLength() <
                                          QApplication::startDragDistance())
                    break;
                dragList_.clear();
                // Copied at the start, so a tree gets the devices selected then, even if rows
                // leave the list before the drop. A drop inside the list reads the selection anew
                // in DropSelectionAt.
                GetSelectedDevices(dragList_);
                if (dragList_.empty()) break;
                dragging_ = true;
                pendingClick_ = QPersistentModelIndex();
                QApplication::setOverrideCursor(Qt::PointingHandCursor);
            }
            ShowDragCursor(mouse->position().toPoint(), mouse->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            pressedOnRow_ = false;
            if (dragging_) {
                dragging_ = false;
                QApplication::restoreOverrideCursor();
                EndDrag(mouse->position().toPoint(), mouse->globalPosition().toPoint());
                return true;
            }
            if (pendingClick_.isValid()) {
                const QModelIndex index = pendingClick_;
                pendingClick_ = QPersistentModelIndex();
                report_->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return ui::Wnd::eventFilter(watched, event);
}

void CChildView::EndDrag(const QPoint& viewportPos, const QPoint& globalPos) {
    // Inside the grid the drop is a hand move, elsewhere it goes to the widget under the cursor.
    // widgetAt gives null outside the program's own windows, and the drag then ends without
    // effect.
    if (report_->viewport()->rect().contains(viewportPos)) {
        DropSelectionAt(viewportPos);
        return;
    }
    if (QWidget* target = QApplication::widgetAt(globalPos)) DropOnWindow(target, dragList_, globalPos);
}

void CChildView::resizeEvent(QResizeEvent* event) {
    ui::Wnd::resizeEvent(event);
    if (report_) report_->setGeometry(0, 0, event->size().width(), event->size().height());
}

// ---- texts ----

QString CChildView::Text(std::u16string_view section, std::u16string_view key) const {
    const CLangIni* lang = DialogLanguage(lang_);
    return lang ? DialogText(*lang, section, key) : QString();
}

void CChildView::ApplyLanguage() {
    if (!model_) return;
    for (int c = 1; c < kColumnCount; ++c)
        model_->SetCaption(c, Text(u"DeviceView", kColumns[c].key));
    model_->SetCheckingText(Text(u"DeviceView", u"CheckingStatus"));
}

QString CChildView::ColumnCaption(int column) const {
    return model_ && column >= 0 && column < kColumnCount ? model_->Caption(column) : QString();
}

QString CChildView::BuildSpecTooltip(const devices::KeyValueMap& values) const {
    // The tooltip is rich text, so device values and language texts are escaped: a less-than sign
    // in one of them would otherwise be read as the start of a tag.
    QString html = QStringLiteral("<table cellpadding=4 cellspacing=0 border=1 bordercolor=#808080>");
    bool data = false;
    const long channels = std::min(DecimalValue(values.Get(L"total_ch")), kMaxTooltipChannels);
    const long streams = std::min(DecimalValue(values.Get(L"total_strm")), kMaxTooltipStreams);
    const QString channelText = Text(u"DeviceSpec", u"Channel").toHtmlEscaped();
    const QString streamText = Text(u"DeviceSpec", u"Stream").toHtmlEscaped();
    const QString codecText = Text(u"DeviceSpec", u"Codec").toHtmlEscaped();
    const QString resolutionText = Text(u"DeviceSpec", u"Resolution").toHtmlEscaped();
    for (long c = 1; c <= channels; ++c) {
        for (long s = 1; s <= streams; ++s) {
            // Channels and streams count from 1, so the second stream of channel 1 is read from
            // ch1_strm2_codec and ch1_strm2_res.
            const std::wstring prefix = L"ch" + std::to_wstring(c) + L"_strm" + std::to_wstring(s) + L"_";
            const std::wstring codec = values.Get(prefix + L"codec");
            const std::wstring resolution = values.Get(prefix + L"res");
            if (codec.empty() && resolution.empty()) continue;
            html += QStringLiteral("<tr><td bgColor=#e0e0e0 colspan=2 align=center><b>") + channelText +
                    QString::number(c) + QLatin1Char(' ') + streamText + QString::number(s) +
                    QStringLiteral("</b></td></tr><tr><td bgColor=#e0e0e0>") + codecText +
                    QStringLiteral("</td><td width='80'>") + Escaped(codec) +
                    QStringLiteral("</td></tr><tr><td bgColor=#e0e0e0>") + resolutionText +
                    QStringLiteral("</td><td>") + Escaped(resolution) + QStringLiteral("</td></tr>");
            data = true;
        }
    }
    const std::wstring http = values.Get(L"http_port");
    const std::wstring https = values.Get(L"https_port");
    const std::wstring rtsp = values.Get(L"rtsp_port");
    if (!http.empty() || !https.empty() || !rtsp.empty()) {
        html += QStringLiteral("<tr><td bgColor=#e0e0e0 colspan=2 align=center><b>") +
                Text(u"DeviceSpec", u"PortInfo").toHtmlEscaped() +
                QStringLiteral("</b></td></tr><tr><td bgColor=#e0e0e0>HTTP</td><td>") + Escaped(http) +
                QStringLiteral("</td></tr><tr><td bgColor=#e0e0e0>HTTPS</td><td>") + Escaped(https) +
                QStringLiteral("</td></tr><tr><td bgColor=#e0e0e0>RTSP</td><td>") + Escaped(rtsp) +
                QStringLiteral("</td></tr>");
        data = true;
    }
    const std::wstring options = values.Get(L"options");
    if (!options.empty()) {
        html += QStringLiteral("<tr><td bgColor=#e0e0e0 colspan=2 align=center><b>") +
                Text(u"DeviceSpec", u"Functions").toHtmlEscaped() + QStringLiteral("</b></td></tr>");
        const struct {
            const wchar_t* word;
            const char* label;
        } functions[] = {{L"ONVIF", "ONVIF"}, {L"PTZ", "PTZ"}, {L"ALARM_IN", "Sensor Alarm"}};
        // With options known, a word that is not in it counts as a no and its row says so. With
        // options empty nothing is known, and the section is left out.
        for (const auto& f : functions) {
            html += QStringLiteral("<tr><td bgColor=#e0e0e0>") + QLatin1String(f.label) +
                    (options.find(f.word) != std::wstring::npos
                         ? QStringLiteral("</td><td>Support</td></tr>")
                         : QStringLiteral("</td><td>Not Support</td></tr>"));
        }
    }
    html += QStringLiteral("</table>");
    return data ? html : Text(u"DeviceSpec", u"NoData");
}

QString CChildView::TooltipFor(ReportDeviceRecord& record) const {
    // Built at the first request and kept in the record, so showing it again needs no lookup.
    // Without spec_ the map stays empty and the text for missing data is kept in the same way.
    if (!record.HasTooltip()) {
        devices::KeyValueMap values;
        if (spec_) spec_->Find(record.Device().GetMacAddress(), values);
        record.SetTooltip(BuildSpecTooltip(values));
    }
    return record.Tooltip();
}

// ---- export ----

devices::DeviceList CChildView::ListedDevices() const {
    devices::DeviceList out;
    out.reserve(records_.size());
    for (const auto& r : records_)
        out.push_back(r->Device());
    return out;
}

bool CChildView::ExportCsv(const QString& path) const {
    std::vector<QString> header;
    for (const char16_t* key :
         {u"ModelName", u"Name", u"MACAddress", u"IPAddress", u"Wireless", u"Zeroconf", u"Version"})
        header.push_back(Text(u"DeviceView", key));
    std::vector<std::vector<QString>> rows;
    rows.reserve(records_.size());
    // Exports the whole of records_, whatever is selected. Cells go by position, so their order
    // has to match the header keys above: GetAddress(0), (1) and (2) belong to IPAddress, Wireless
    // and Zeroconf.
    for (const auto& r : records_) {
        const devices::DeviceCommonInfo& d = r->Device();
        rows.push_back({QString::fromStdWString(d.GetModelName()), QString::fromStdWString(d.GetName()),
                        QString::fromStdWString(d.GetMacAddress()), QString::fromStdWString(d.GetAddress(0)),
                        QString::fromStdWString(d.GetAddress(1)), QString::fromStdWString(d.GetAddress(2)),
                        QString::fromStdWString(d.GetFirmwareVersion())});
    }
    const QByteArray bytes = CsvDocument(header, rows);
    // Whole or not at all: a failed write leaves an earlier file as it was.
    return ui::WriteWholeFile(path, bytes.constData(), bytes.size(), nullptr);
}

}  // namespace corvexa
