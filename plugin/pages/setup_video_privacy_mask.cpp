/*
 * Keeps a channel's privacy masks in step between the live picture, a list and the device. The
 * records in masks_, the loaded texts in texts_ and the list's rows share one index, so whatever
 * adds or removes a mask must change all three. LoadSetup empties them, reads the masks through
 * vmd_ and fills picture and rows together. Later edits on the picture arrive through AddMask,
 * UpdateMask, RemoveMask and SelectMask, while selecting or renaming a row goes out to the
 * picture. MakeSetupQuery finally writes every row, and WriteRegionChange sends a single change.
 */
#include "plugin/pages/setup_video_privacy_mask.h"

#include <QLabel>

#include "platform/ui/controls.h"
#include "platform/ui/live_wait.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/kept_values.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/region_client_setup.h"
#include "plugin/pages/region_write.h"
#include "plugin/pages/report_grid.h"

namespace setup {

namespace {

using Info = CSetupVideoPrivacyMaskInfo;

// Used both as the page's own request path and as the region client's, so loads, saves and single
// changes go to the same address.
const QString kMaskPath = QStringLiteral("/video/masking.php");

ui::DialogTemplate MaskTemplate() {
    using ui::Ctl;
    ui::ControlSpec area{LivePreview::kIdPreviewArea, Ctl::Custom};
    // The label holds the picture's place at a fixed 352 by 240; as a child of the given parent,
    // it is deleted with it.
    area.make = [](QWidget* parent) {
        auto* placeholder = new QLabel(parent);
        placeholder->setFixedSize(CSetupVideoPrivacyMask::kViewWidth, CSetupVideoPrivacyMask::kViewHeight);
        return placeholder;
    };
    return ui::DialogTemplate{
        CSetupVideoPrivacyMask::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("View")},
            area,
            {CSetupVideoPrivacyMask::kIdGroup, Ctl::Group, QStringLiteral("Privacy Masking Setting")},
            {CSetupVideoPrivacyMask::kIdEnable, Ctl::Check, QStringLiteral("Enable privacy masking")},
            {CSetupVideoPrivacyMask::kIdList, Ctl::Report},
        },
    };
}

ui::DialogTemplate InfoTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{Info::kTemplateId,
                              QStringLiteral("Privacy Masking"),
                              200,
                              62,
                              {{-1, Ctl::Static, QStringLiteral("Name :"), {7, 10, 40, 8}},
                               Placed(FilterEditSpec(Info::kIdName), {50, 8, 140, 12}),
                               {ui::kIdOk, Ctl::Button, QStringLiteral("OK"), {86, 38, 50, 14}},
                               {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {140, 38, 50, 14}}}};
}

PreviewStyle MaskPreviewStyle() {
    PreviewStyle style;
    style.menuSet = 5;
    return style;
}

}  // namespace

// preview_ is the last member declared, so it is built after vmd_, masks_ and texts_ and destroyed
// before them. Keep that order, because the preview's manager holds a pointer to this page and
// works with these members through it.
CSetupVideoPrivacyMask::CSetupVideoPrivacyMask(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, MaskTemplate(), owner), preview_(*this, MaskPreviewStyle()) {
    Bind(kIdList, ui::kSelChange, [this] { OnSelectionChanged(); });
    Bind(kIdList, ui::kItemDblClick, [this] { OnDoubleClick(); });
    // The save writes every mask: those the user left as the device holds them then, by id.
    setup::KeptList rows{QStringLiteral("masking_count"),
                         QStringLiteral("masking"),
                         QStringLiteral("_id"),
                         {QStringLiteral("_id"), QStringLiteral("_name"), QStringLiteral("_left"),
                          QStringLiteral("_top"), QStringLiteral("_right"), QStringLiteral("_bottom")}};
    // A rectangle's corners are one field: the user's resize and another client's move both change it.
    rows.together = {{QStringLiteral("_left"), QStringLiteral("_top"), QStringLiteral("_right"),
                      QStringLiteral("_bottom")}};
    // Makes the name by which a row is called in messages: id 2 with the name Gate gives Privacy
    // mask 2 "Gate". A field the row lacks comes out as empty text.
    rows.name = [](const setup::QueryPairs& row) {
        const auto text = [&](const QString& suffix) {
            for (const auto& [key, value] : row)
                if (key == suffix) return value;
            return QString();
        };
        return QStringLiteral("Privacy mask %1 \"%2\"")
            .arg(text(QStringLiteral("_id")), text(QStringLiteral("_name")));
    };
    KeepList(rows, kIdList);
}

CSetupVideoPrivacyMask::~CSetupVideoPrivacyMask() {
    // The rows go before the preview, which disconnects, resets and goes with its member.
    ClearMasks();
}

CSetupInterface* CSetupVideoPrivacyMask::Make(int pageId, CMainDialog* owner) {
    auto* page = new CSetupVideoPrivacyMask(pageId, owner);
    // Must precede Create(), since OnInitDialog passes channel_ on to the overlay and the region
    // client.
    page->SetChannelStream(1, 1);
    page->Create();
    return page;
}

void CSetupVideoPrivacyMask::SetChannelStream(int channel, int stream) {
    channel_ = channel;
    stream_ = stream;
}

bool CSetupVideoPrivacyMask::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    auto* list = Item<ui::ReportList>(kIdList);
    list->InsertColumn(0, QStringLiteral("ID"), 50);
    list->InsertColumn(1, QStringLiteral("Name"), 300);
    ShowAsGrid(*list);

    // Hands the manager this page as its mask page, the route by which the editor's changes reach
    // the overrides below.
    preview_.Create([this](preview::CStreamMgr& manager) { manager.SetMaskPage(this); });
    // There may be no manager; each use of the picture checks for null, and the list works without
    // it. The preview counts channels from 0, so channel 1 becomes 0 here and in the other calls.
    if (preview::CStreamMgr* manager = preview_.Manager())
        manager->Dispatcher().SetRegionOverlay(channel_ - 1, 1, kMaxMasks);

    ConnectRegionClient(vmd_, Owner()->Connection(), kMaskPath, channel_);
    return true;
}

// Empties records, texts and rows together so that no index outlives its partner. The records go
// first: a selection change raised while rows are deleted then finds no record and is ignored. The
// list is checked for null because the destructor also comes through here.
void CSetupVideoPrivacyMask::ClearMasks() {
    masks_.clear();
    texts_.Clear();
    if (auto* list = Item<ui::ReportList>(kIdList)) list->DeleteAllItems();
}

// The old rows go before the request, so a failed load returns 0 with an empty list, not with
// masks that may be out of date.
int CSetupVideoPrivacyMask::LoadSetup() {
    SetCgiPath(kMaskPath);
    ClearMasks();
    const auto load = [this] { return vmd_.LoadMasks(); };
    if (!ui::WaitLiveFor(this, load, 0)) return 0;
    preview::CStreamMgr* manager = preview_.Manager();
    const protocol::CVardexVMD::MaskSettings& settings = vmd_.Masks();
    if (manager != nullptr) {
        // The slot is reset and given the device's own coordinate range before AddRegion below
        // puts masks into it, because their corners are expressed in that range.
        manager->Dispatcher().ResetSlot(channel_ - 1, 1);
        manager->Dispatcher().SetCoordinateSpace(channel_ - 1, 1, settings.maxWidth, settings.maxHeight);
        manager->SetEditMode(1, 8, 3, settings.maxWidth, settings.maxHeight);
    }
    // The region client's reply is part of the load: what the user leaves untouched goes back as it came.
    const auto again = [this]() -> std::optional<QString> {
        // Asks the device again and gives back the raw reply, or nothing if the request fails.
        // masks_ holds copies, so this read refreshes vmd_ without touching the rows.
        if (!ui::WaitLiveFor(
                this, [this] { return vmd_.LoadMasks(); }, 0))
            return std::nullopt;
        return QString::fromStdWString(vmd_.LoadedText());
    };
    // The second argument captures locals by reference and is usable only while LoadSetup runs;
    // the last one captures just the page.
    ShowLaterRead(
        setup::SetupReply(vmd_.LoadedText().c_str()),
        [&](const setup::SetupReply& reply) {
            ShowCheck(kIdEnable, reply.Text("masking_enable"));
            for (const preview::RegionInfo& mask : vmd_.Regions()) {
                if (manager != nullptr) manager->AddRegion(channel_ - 1, mask);
                AddMask(mask);
            }
            // Comes after the loop because it takes the number of rows just added. The suffixes
            // are the ones MakeSetupQuery writes.
            texts_.Load(reply, "masking_count", static_cast<int>(masks_.size()),
                        {"_id", "_name", "_left", "_top", "_right", "_bottom"});
        },
        again);
    return 1;
}

bool CSetupVideoPrivacyMask::MakeSetupQuery(QString& query) {
    // The Ostrel build has mask pages of its own: this one saves nothing there.
    if (Owner()->Build() == PluginBuild::Ostrel) {
        // An empty query with true means success with nothing to send; false would mean that the
        // query could not be made.
        query.clear();
        return true;
    }
    query = QStringLiteral("app=set&method=save&ch=%1&masking_enable=%2&masking_count=%3")
                .arg(channel_)
                .arg(CheckText(kIdEnable))
                .arg(masks_.size());
    // Names go as they are: the rename dialog refuses what would split the query.
    for (size_t at = 0; at < masks_.size(); ++at) {
        const preview::RegionInfo& m = masks_[at];
        const int row = static_cast<int>(at);
        const auto pair = [&](const char* suffix, const QString& value) {
            // Keys count from 1 while rows count from 0, so row 0 is written under number 1.
            query += QLatin1Char('&') + FormatMaskingKey(row + 1, suffix) + QLatin1Char('=') + value;
        };
        const auto number = [&](const char* suffix, int value) {
            // Passes the row as well as the current value, so that a number the user left alone
            // can go back in the text the device used for it.
            pair(suffix, texts_.Number(row, suffix, value));
        };
        number("_id", m.id);
        pair("_name", QString::fromStdWString(m.name));
        number("_left", m.left);
        number("_top", m.top);
        number("_right", m.right);
        number("_bottom", m.bottom);
    }
    return true;
}

// The base places the page first; its result goes into the preview, whose own result is returned.
int CSetupVideoPrivacyMask::ShowSetup(const QRect& rect) {
    return preview_.Show(CSetupInterface::ShowSetup(rect));
}

int CSetupVideoPrivacyMask::HideSetup() {
    const int result = CSetupInterface::HideSetup();
    preview_.Hide();
    return result;
}

// Finds the row by id, as the picture knows masks by id and not by row. The first match wins, and
// -1 means no row has it.
int CSetupVideoPrivacyMask::RowOf(int id) const {
    for (size_t row = 0; row < masks_.size(); ++row)
        if (masks_[row].id == id) return static_cast<int>(row);
    return -1;
}

// Appends to the list, the records and the texts alike, so the new row's number is also its index
// in the other two.
void CSetupVideoPrivacyMask::AddMask(const preview::RegionInfo& mask) {
    auto* list = Item<ui::ReportList>(kIdList);
    const int row = list->InsertItem(list->GetItemCount(), QString::number(mask.id));
    list->SetItemText(row, 1, QString::fromStdWString(mask.name));
    masks_.push_back(mask);
    texts_.Append();
}

// Replaces the record only. The list shows id and name but no corners, so a move or resize needs
// no redraw. An unknown id is ignored.
void CSetupVideoPrivacyMask::UpdateMask(const preview::RegionInfo& mask) {
    if (const int row = RowOf(mask.id); row >= 0) masks_[static_cast<size_t>(row)] = mask;
}

// Later rows move up by one in all three places: with rows 0 to 2, removing row 1 turns row 2 into
// row 1 everywhere. An unknown id changes nothing.
void CSetupVideoPrivacyMask::RemoveMask(int id) {
    const int row = RowOf(id);
    if (row < 0) return;
    masks_.erase(masks_.begin() + row);
    texts_.Erase(row);
    Item<ui::ReportList>(kIdList)->DeleteItem(row);
}

// Signals are blocked because the list would otherwise report the change to OnSelectionChanged,
// which would select the region on the picture again. An id without a row just clears the
// selection.
void CSetupVideoPrivacyMask::SelectMask(int id) {
    auto* list = Item<ui::ReportList>(kIdList);
    const int row = RowOf(id);
    QSignalBlocker quiet(list);  // the picture chose it already
    list->clearSelection();
    if (row < 0) return;
    list->SelectRow(row);
    list->scrollToItem(list->topLevelItem(row));
}

void CSetupVideoPrivacyMask::OnSelectionChanged() {
    const std::vector<int> rows = Item<ui::ReportList>(kIdList)->GetSelectedRows();
    // Only the first selected row counts. The size check covers moments when the list has a row
    // but masks_ has no record for it.
    if (rows.empty() || static_cast<size_t>(rows.front()) >= masks_.size() || preview_.Manager() == nullptr)
        return;
    preview_.Manager()->SelectRegion(channel_ - 1, masks_[static_cast<size_t>(rows.front())].id);
}

void CSetupVideoPrivacyMask::OnDoubleClick() {
    const std::vector<int> rows = Item<ui::ReportList>(kIdList)->GetSelectedRows();
    if (rows.empty() || static_cast<size_t>(rows.front()) >= masks_.size()) return;
    const int row = rows.front();
    preview::RegionInfo& mask = masks_[static_cast<size_t>(row)];
    CSetupVideoPrivacyMaskInfo dialog(QString::fromStdWString(mask.name), this);
    // Any result but OK leaves the name alone. After OK it goes to the picture, the record and the
    // row; the record is what the next save reads.
    if (dialog.DoModal() != ui::kIdOk) return;
    if (preview_.Manager() != nullptr)
        preview_.Manager()->SetRegionName(channel_ - 1, mask.id, dialog.Name());
    mask.name = dialog.Name().toStdWString();
    Item<ui::ReportList>(kIdList)->SetItemText(row, 1, dialog.Name());
}

CSetupVideoPrivacyMaskInfo::CSetupVideoPrivacyMaskInfo(const QString& name, QWidget* parent)
    : ui::Dialog(InfoTemplate(), parent), name_(name) {}

bool CSetupVideoPrivacyMaskInfo::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    SetDlgItemText(kIdName, name_);
    return true;
}

// Surrounding blanks are cut, so "  Gate " becomes "Gate" and blanks alone count as empty. name_
// is set before the dialog ends because the caller reads Name() once DoModal returns; after Cancel
// it still holds the name given at the start.
void CSetupVideoPrivacyMaskInfo::OnOK() {
    const QString name = GetDlgItemText(kIdName).trimmed();
    if (name.isEmpty()) return;  // stays open
    name_ = name;
    EndDialog(ui::kIdOk);
}

// Describes the mask as this page holds it, then lets the shared function send the change. With id
// 0, or an id that has no row, the description keeps its blank fields.
std::optional<QString> CSetupVideoPrivacyMask::WriteRegionChange(int id, const QString& tail) {
    RegionWrite region{true, {}, {}, {}};
    for (size_t row = 0; id != 0 && row < masks_.size(); ++row)
        if (masks_[row].id == id) {
            const int at = static_cast<int>(row);
            region.id = texts_.Number(at, "_id", id);
            region.name = QString::fromStdWString(masks_[row].name);
            region.shown = RegionShownFields(texts_, at, masks_[row], true);
            break;
        }
    // The qualifier is needed: inside the class the plain name would find this method and not the
    // shared function.
    return setup::WriteRegionChange(*this, vmd_, region, tail);
}

}  // namespace setup
