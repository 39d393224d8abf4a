/*
 * Lists the recorder's storages and holds the fields for network shares below them. LoadSetup
 * parses the read values into entries_, whose index is also the list row, and InsertRow, FillRow
 * and ColourRow show a row from its entry. Selecting a row copies its times, capacity and share
 * data to the lower part of the page and settles which buttons are enabled. Rows, entries_ and
 * selected_ must stay in step, so ResetList and RebuildRows drop the selection along with the
 * rows.
 */
#include "nvr/pages/rec_format.h"

#include <QPainter>

#include <algorithm>

#include "nvr/controls/edit2.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/text_list.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kStorageModelColumn = 1;
constexpr int kStorageCapacityColumn = 2;
constexpr int kStorageUseColumn = 4;
constexpr int kStorageStatusColumn = 5;
// Serves only to measure how wide the capacity column has to be.
constexpr wchar_t kStorageWidestCapacity[] = L"1023.9 GBytes";
// A cell's text keeps this much room beside it; the model column gives up room down to its least.
constexpr int kStorageCellMargin = 12;
constexpr int kStorageModelLeast = 90;
// The longest status the list shows: formatting, with its dots.
constexpr wchar_t kStorageLongestDots[] = L" ...";
const QRect kStorageListPlace(30, 52, 665, 150);
const QColor kStorageRecordingColor(255, 80, 20);

struct StorageColumn {
    int caption;  // language string, 0: "S.M.A.R.T"
    int width;
};
// The position in this array is the column number, so the column constants above must follow any
// change of order. The widths add up to 640 of the list's 665 pixels.
constexpr StorageColumn kStorageColumns[] = {{37, 40}, {150, 130}, {296, 80}, {187, 80},
                                             {86, 70}, {297, 80},  {298, 80}, {0, 80}};

struct StorageButton {
    int id;
    QPoint at;
    int caption;
};
constexpr StorageButton kStorageButtons[] = {
    {CRecFormat::kFormatId, {578, 208}, 299}, {CRecFormat::kUnmountId, {578, 235}, 443},
    {CRecFormat::kAddId, {435, 432}, 300},    {CRecFormat::kRemoveId, {435, 462}, 301},
    {CRecFormat::kChangeId, {435, 492}, 302},
};
constexpr int kStorageButtonImage = 1026;
constexpr int kStorageButtonPressedImage = 1027;

struct StorageLabel {
    int caption;
    int top;
};
constexpr StorageLabel kShareLabels[] = {{307, 330}, {87, 357}, {142, 384}, {308, 411}, {56, 465}, {57, 492}};

}  // namespace

CRecFormat::CRecFormat() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kSaveCode);
}

bool CRecFormat::OnInitDialog() {
    // Must come before MakeList, which measures these translated words for its column widths.
    texts_.Translate([this](int id) { return LangString(id); });
    MakeList();
    MakeButtons();
    MakeShareFields();
    Bind(kListId, ui::kSelChange, [this] { OnSelectionChanged(); });
    Bind(kProtocolId, ui::kSelChange, [this] { OnProtocolChanged(); });
    Bind(kFormatId, ui::kClicked, [this] { Format(); });
    Bind(kUnmountId, ui::kClicked, [this] { Unmount(); });
    Bind(kAddId, ui::kClicked, [this] { AddShare(); });
    Bind(kRemoveId, ui::kClicked, [this] { RemoveShare(); });
    Bind(kChangeId, ui::kClicked, [this] { ChangeShare(); });
    ShowNasFields(blank_);
    return false;
}

void CRecFormat::MakeList() {
    list_ = new CTextLV(this);
    list_->setGeometry(kStorageListPlace);
    AttachControl(list_, kListId);
    std::vector<std::pair<std::wstring, int>> columns;
    for (const StorageColumn& column : kStorageColumns)
        columns.emplace_back(column.caption != 0 ? LangString(column.caption) : L"S.M.A.R.T", column.width);
    // The columns of the list's own words as wide as their longest in this language, the room taken
    // from the model's, a device's own text that the list may elide.
    const QFontMetrics metrics(list_->font());
    // Widens a column to its longest text plus the margin and takes the difference from the model
    // column. If the use column needs 95 instead of 70, the model column drops from 130 to 105;
    // once it is at 90 it gives no more, and the columns together get wider instead.
    const auto widen = [&](int column, const auto& texts, const std::wstring& suffix) {
        int width = columns[column].second;
        for (const std::wstring& text : texts)
            width = std::max(width, metrics.horizontalAdvance(QString::fromStdWString(text + suffix)) +
                                        kStorageCellMargin);
        const int more = width - columns[column].second;
        columns[kStorageModelColumn].second =
            std::max(kStorageModelLeast, columns[kStorageModelColumn].second - more);
        columns[column].second = width;
    };
    widen(kStorageCapacityColumn, std::array<std::wstring, 1>{kStorageWidestCapacity}, L"");
    widen(kStorageUseColumn, texts_.Uses(), L"");
    // The dots are measured with every status, so the column has room for the longest one even
    // with them.
    widen(kStorageStatusColumn, texts_.Statuses(), kStorageLongestDots);
    ListInsertColumns(list_, columns);
}

void CRecFormat::MakeButtons() {
    for (const StorageButton& spec : kStorageButtons) {
        CTextButton* button = MakeTextButton(
            this, spec.id, spec.at, {kStorageButtonImage, kStorageButtonImage, kStorageButtonPressedImage},
            LangString(spec.caption), kStorageButtonImage);
        // These two pointers are kept because the selection later changes whether the buttons are
        // enabled.
        if (spec.id == kFormatId) formatButton_ = button;
        if (spec.id == kUnmountId) unmountButton_ = button;
    }
    // Stays off until OnSelectionChanged finds a USB disk that is not unmounted.
    unmountButton_->EnableButton(false);
    // Without a main dialog, or with its flag at 0, the button is hidden but still exists, so
    // OnSelectionChanged can use it without a test.
    unmountButton_->setVisible(MainDialog() != nullptr && MainDialog()->unmountButtonFlag != 0);
}

void CRecFormat::MakeShareFields() {
    MakePageEdit(*this, kCapacityId, QRect(450, 210, 50, 20), 9, kEditNumber)->setEnabled(false);
    MakePageList(*this, kProtocolId, QRect(200, 330, 200, 60), {L"CIFS", L"NFS"});
    MakePageEdit(*this, kModelId, QRect(200, 357, 200, 20), 0);
    MakePageEdit(*this, kAddressId, QRect(200, 384, 200, 20), 0);
    MakePageEdit(*this, kPathId, QRect(200, 411, 200, 20), 0);
    MakePageEdit(*this, kUserId, QRect(200, 465, 200, 20), 0);
    MakePageEdit(*this, kPasswordId, QRect(200, 492, 200, 20), 0, kEditPassword);
}

std::intptr_t CRecFormat::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

void CRecFormat::ResetList() {
    list_->DeleteAllItems();
    // paintEvent draws the recording times from these two members, not from an entry, so they have
    // to be cleared separately.
    shownFirst_ = SystemTime{};
    shownLast_ = SystemTime{};
    selected_ = -1;
    followed_ = -1;
    entries_.clear();
    loadedEntries_.clear();
    listed_ = false;
}

int CRecFormat::LoadSetup() {
    // Runs before the read, so a failed read or a cut list leaves the page empty and listed_ false
    // instead of showing the former storages.
    ResetList();
    if (!ReadSetup(kReadCode)) return 0;
    std::vector<StorageEntry> read;
    // A list with fewer storages than its count is cut: no list.
    if (!ReadStorageList(CurrentTable(), read)) return 0;
    listed_ = true;
    for (size_t n = 0; n < read.size(); ++n) {
        // InsertRow reads entries_[n], so the entry has to be stored first. The copy in
        // loadedEntries_ gets the same index and starts out equal.
        entries_.push_back(read[n]);
        InsertRow(static_cast<int>(n));
        loadedEntries_.push_back(entries_.back());
        if (entries_.back().status == kStorageFormatting) Follow(static_cast<int>(n));
    }
    ShowNasFields(blank_);
    update();
    return 1;
}

bool ReadStorageList(const TokenTable* table, std::vector<StorageEntry>& entries) {
    entries.clear();
    // A count without a number or below 0 becomes 0, and one that is too high is cut to
    // kMaxStorages, which bounds the loop below.
    const int count =
        std::clamp(IntOfValue(TokenTableGet(table, std::string("storage_count"))), 0, kMaxStorages);
    // The return type is spelled out because a deduced one would drop the reference and return a
    // copy.
    const StorageValueOf valueOf = [table](const std::string& key) -> const std::string& {
        return TokenTableGet(table, key);
    };
    for (int n = 1; n <= count; ++n) {
        // The type key shows whether storage n is there. With a count of 3 and no "storage3_type"
        // the result is false while entries already holds two, so a caller must go by the result
        // and not by the vector.
        if (table == nullptr || table->Find("storage" + std::to_string(n) + "_type") == nullptr) return false;
        entries.push_back(ReadStorageEntry(n, valueOf));
        // Keeps the place in the recorder's list counted from 0, so storage1 gets 0.
        entries.back().origin = n - 1;
    }
    return true;
}

void CRecFormat::InsertRow(int row) {
    ListInsertRow(list_, row, StorageRowTexts(row + 1, entries_[static_cast<size_t>(row)], texts_));
    ColourRow(row);
}

void CRecFormat::FillRow(int row) {
    // Rewrites the cells of an existing row, so the selection is not dropped as it is in
    // RebuildRows. The colour follows, as it depends on the same entry.
    const std::vector<std::wstring> texts =
        StorageRowTexts(row + 1, entries_[static_cast<size_t>(row)], texts_);
    for (size_t column = 0; column < texts.size(); ++column)
        list_->SetItemText(row, static_cast<int>(column), QString::fromStdWString(texts[column]));
    ColourRow(row);
}

void CRecFormat::ColourRow(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (item == nullptr) return;
    const StorageEntry& entry = entries_[static_cast<size_t>(row)];
    QVariant colour;  // the list's own
    // The order decides: an unmounted USB disk is black even if its recording flag is set. When
    // neither case applies, the empty QVariant removes a colour set earlier.
    if (entry.IsUnmountedUsbDisk())
        colour = QColor(Qt::black);
    else if (entry.recording != 0)
        colour = kStorageRecordingColor;
    for (int column = 0; column < list_->columnCount(); ++column)
        item->setData(column, Qt::ForegroundRole, colour);
}

void CRecFormat::RebuildRows() {
    list_->DeleteAllItems();
    // The new rows start unselected, so the old index must not live on; entries_ is kept and shown
    // again from row 0.
    selected_ = -1;
    for (int row = 0; row < static_cast<int>(entries_.size()); ++row)
        InsertRow(row);
}

void CRecFormat::SetStatusText(int row, const std::wstring& text) {
    // Changes the shown cell only; the next FillRow or RebuildRows puts the entry's own status
    // back.
    list_->SetItemText(row, kStorageStatusColumn, QString::fromStdWString(text));
}

void CRecFormat::OnSelectionChanged() {
    const std::vector<int> rows = list_->GetSelectedRows();
    // A row beyond entries_ counts as no selection, which keeps the index below in range.
    if (rows.empty() || rows.front() >= static_cast<int>(entries_.size())) {
        selected_ = -1;
        return;
    }
    selected_ = rows.front();
    const StorageEntry& entry = entries_[static_cast<size_t>(selected_)];
    // Reads selected_, so it can only run once that is set.
    EnableFormatButton();
    shownFirst_ = entry.firstRecording;
    shownLast_ = entry.lastRecording;
    // The field is labelled GBytes, and two divisions by 1024 bring the capacity to that unit:
    // 524288000 shows as 500.
    SetDlgItemText(kCapacityId, QString::number(entry.capacity / 1024 / 1024));
    EnableDlgItem(kCapacityId, entry.IsShare());
    ShowNasFields(entry.IsShare() ? entry : blank_);
    update();
    unmountButton_->EnableButton(entry.type == kStorageUsbHdd && entry.unmounted == 0);
}

bool CRecFormat::LoadedValueIs(int row, const char* suffix, const char* value) const {
    // Keys count from 1 while rows count from 0: row 0 with "use" looks at "storage1_use". The
    // loaded value is compared, not the entry.
    return GetLoadedValue("storage" + std::to_string(row + 1) + "_" + suffix) == value;
}

void CRecFormat::EnableFormatButton() {
    // A followed row blocks the button whichever storage is selected, while the two loaded values
    // block it for the selected storage alone.
    const bool busy =
        followed_ >= 0 || LoadedValueIs(selected_, "use", "4") || LoadedValueIs(selected_, "status", "2");
    formatButton_->EnableButton(!busy);
}

void CRecFormat::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintStorageGroup(painter);
    PaintShareGroup(painter);
}

void CRecFormat::PaintStorageGroup(QPainter& painter) {
    PaintPageGroup(painter, rect(), LangString(303), 20, 260);
    std::wstring first;
    std::wstring last;
    FormatDateTimeText(first, &shownFirst_);
    FormatDateTimeText(last, &shownLast_);
    DrawLabel(LangString(68) + L" : " + first, painter, Rect{50, 210, 300, 230}, nullptr, Qt::AlignLeft);
    DrawLabel(L"~ " + LangString(69) + L" : " + last, painter, Rect{50, 230, 300, 250}, nullptr,
              Qt::AlignLeft);
    DrawLabel(LangString(304) + L" :", painter, Rect{300, 210, 440, 230}, nullptr, Qt::AlignRight);
    DrawLabel(L"GBytes", painter, Rect{510, 210, 570, 230}, nullptr, Qt::AlignLeft);
    DrawLabel(LangString(305), painter, Rect{450, 230, 550, 250}, &SmallFont(), Qt::AlignLeft);
}

void CRecFormat::PaintShareGroup(QPainter& painter) {
    PaintPageGroup(painter, rect(), LangString(306), 290, 527);
    for (const StorageLabel& label : kShareLabels)
        DrawLabel(LangString(label.caption), painter, Rect{50, label.top, 180, label.top + 20}, nullptr,
                  Qt::AlignRight);
    // The example uses the separator of the protocol shown, a slash for NFS and a backslash
    // otherwise. It is chosen at each paint, so it changes only with a repaint.
    const wchar_t* example = ShownNasType() == kNasNfs ? L"ex) NVR/Storage1" : L"ex) NVR\\Storage1";
    DrawLabel(example, painter, Rect{200, 430, 400, 450}, nullptr, Qt::AlignLeft);
}

}  // namespace nvr
