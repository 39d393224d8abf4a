/*
 * Keeps one set of motion regions in step across the picture, the list and the device. LoadSetup
 * reads them through vmd_ and fills regions_, texts_ and the list, which share one row index, so
 * whatever adds or removes a row must do it in all three. The region editor calls the page back
 * for its changes, and a double click edits one row's settings in a dialog. On the Ostrel build
 * that edit waits for the page's save, while otherwise it is written to the device at once.
 * MakeSetupQuery sends the whole list.
 */
#include "plugin/pages/setup_ein_motion.h"

#include <QLabel>

#include <span>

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

using MotionPage = CSetupEINMotion;
using MotionInfo = CSetupEINMotionInfo;

// Used for both the region client and the page's own save, so that the two address the same
// script.
const QString kMotionPath = QStringLiteral("/event/motion.php");

ui::DialogTemplate MotionTemplate(bool ostrel) {
    using ui::Ctl;
    ui::ControlSpec area{LivePreview::kIdPreviewArea, Ctl::Custom};
    // The rows of this template carry no coordinates, so the fixed 352 x 240 size is what reserves
    // the picture's space. The parent widget owns the label.
    area.make = [](QWidget* parent) {
        auto* placeholder = new QLabel(parent);
        placeholder->setFixedSize(MotionPage::kViewWidth, MotionPage::kViewHeight);
        return placeholder;
    };
    return ui::DialogTemplate{
        MotionPage::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("View")},
            area,
            {MotionPage::kIdGroup, Ctl::Group, QStringLiteral("Motion Detection Setting")},
            {MotionPage::kIdEnable, Ctl::Check, QStringLiteral("Enable VMD")},
            {MotionPage::kIdDownFps,
             Ctl::Check,
             QStringLiteral("Enable down fps"),
             {},
             ostrel ? 0u : unsigned{ui::kHidden}},
            {MotionPage::kIdList, Ctl::Report},
        },
    };
}

// Both builds share this layout and differ in the template id only. The limits given to the number
// edits repeat those in the labels beside them, so change the two together.
ui::DialogTemplate MotionInfoTemplate(bool ostrel) {
    using ui::Ctl;
    return ui::DialogTemplate{ostrel ? MotionInfo::kOstrelTemplateId : MotionInfo::kTemplateId,
                              QStringLiteral("Motion Setting"),
                              210,
                              118,
                              {{-1, Ctl::Static, QStringLiteral("Name :"), {7, 10, 50, 8}},
                               Placed(FilterEditSpec(MotionInfo::kIdName), {60, 8, 140, 12}),
                               {-1, Ctl::Static, QStringLiteral("Type :"), {7, 28, 50, 8}},
                               {MotionInfo::kIdType, Ctl::Combo, QString(), {60, 26, 70, 40}},
                               {-1, Ctl::Static, QStringLiteral("Threshold :"), {7, 46, 50, 8}},
                               Placed(NumEditSpec(MotionInfo::kIdThreshold, 1, 100), {60, 44, 40, 12}),
                               {-1, Ctl::Static, QStringLiteral("[1 ...100]"), {106, 46, 60, 8}},
                               {-1, Ctl::Static, QStringLiteral("Sensitivity :"), {7, 64, 50, 8}},
                               Placed(NumEditSpec(MotionInfo::kIdSensitivity, 1, 100), {60, 62, 40, 12}),
                               {-1, Ctl::Static, QStringLiteral("[1 ...100]"), {106, 64, 60, 8}},
                               {-1, Ctl::Static, QStringLiteral("Dwell time :"), {7, 82, 50, 8}},
                               Placed(NumEditSpec(MotionInfo::kIdTime, 1, 180), {60, 80, 40, 12}),
                               {-1, Ctl::Static, QStringLiteral("[1 ...180] sec"), {106, 82, 70, 8}},
                               {ui::kIdOk, Ctl::Button, QStringLiteral("OK"), {96, 100, 50, 14}},
                               {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {152, 100, 50, 14}}}};
}

// The Ostrel build's page connects the picture only, no event stream.
PreviewStyle MotionPreviewStyle(bool ostrel) {
    PreviewStyle style;
    style.menuSet = 4;
    style.motionPage = !ostrel;
    return style;
}

// Asks the owner instead of ostrel_, because the base class needs the answer for its template
// before any member of the page is initialised.
bool OstrelMotion(const CMainDialog* owner) {
    return owner->Build() == PluginBuild::Ostrel;
}

// Only 1 reads as "Include"; 2 and every other value read as "Exclude".
QString TypeText(int type) {
    return type == 1 ? QStringLiteral("Include") : QStringLiteral("Exclude");
}

}  // namespace

// ostrel_ is declared ahead of preview_ and so is ready when the preview's style is chosen.
// preview_ is declared last, which means it is destroyed before the region client, the records and
// the texts.
CSetupEINMotion::CSetupEINMotion(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, MotionTemplate(OstrelMotion(owner)), owner),
      ostrel_(OstrelMotion(owner)),
      preview_(*this, MotionPreviewStyle(ostrel_)) {
    Bind(kIdList, ui::kSelChange, [this] { OnSelectionChanged(); });
    Bind(kIdList, ui::kItemDblClick, [this] { OnDoubleClick(); });
    // The save writes every region: those the user left as the device holds them then, by id.
    setup::KeptList rows{
        QStringLiteral("md_rgn_count"),
        QStringLiteral("md_rgn"),
        QStringLiteral("_id"),
        {QStringLiteral("_id"), QStringLiteral("_name"), QStringLiteral("_type"), QStringLiteral("_thre"),
         QStringLiteral("_sen"), QStringLiteral("_time"), QStringLiteral("_rgntype"), QStringLiteral("_left"),
         QStringLiteral("_top"), QStringLiteral("_right"), QStringLiteral("_bottom")}};
    // A rectangle's corners are one field: the user's resize and another client's move both change it.
    rows.together = {{QStringLiteral("_left"), QStringLiteral("_top"), QStringLiteral("_right"),
                      QStringLiteral("_bottom")}};
    // Names a row by its "_name" value, so a region called Door becomes: Motion region "Door". A
    // row without that key gets the plain words.
    rows.name = [](const setup::QueryPairs& row) {
        for (const auto& [key, value] : row)
            if (key == QStringLiteral("_name")) return QStringLiteral("Motion region \"%1\"").arg(value);
        return QStringLiteral("Motion region");
    };
    KeepList(rows, kIdList);
}

CSetupEINMotion::~CSetupEINMotion() {
    // The rows go first; the preview then disconnects the picture and the event
    // stream before its manager goes with the member.
    ClearRegions();
}

// Has to come before OnInitDialog, which passes RegionChannel() to the region client. With channel
// 1 and stream 2 the client gets 3 on the Ostrel build and 1 otherwise.
void CSetupEINMotion::SetChannelStream(int channel, int stream) {
    channel_ = channel;
    stream_ = stream;
    preview_.SetChannelStream(channel, stream);
}

// The column order here must match the indexes WriteRowTexts uses. The Ostrel titles have no
// "Type", which moves each number one column to the left.
void CSetupEINMotion::InsertColumns() {
    auto* list = Item<ui::ReportList>(kIdList);
    const char* const titles[] = {"Name", "Type", "Threshold", "Sensitivity", "Time"};
    const char* const ostrelTitles[] = {"Name", "Threshold", "Sensitivity", "Dwell time"};
    int column = 0;
    // The arrays have different lengths and thus different types; turning both into spans gives
    // the conditional one common type.
    for (const char* title :
         ostrel_ ? std::span<const char* const>(ostrelTitles) : std::span<const char* const>(titles))
        list->InsertColumn(column++, QString::fromLatin1(title), 100);
    ShowAsGrid(*list);
}

bool CSetupEINMotion::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    InsertColumns();
    // The manager needs the page before the editor can report changes to it. The Ostrel build also
    // caps the regions at four and leaves moves to the page, since its device hears of them only
    // at the save.
    preview_.Create([this](preview::CStreamMgr& manager) {
        manager.SetMotionPage(this);
        if (!ostrel_) return;
        manager.SetRegionLimits(kOstrelMaxRegions, 0);
        manager.SetMovesKeptByPage(true);
    });
    if (preview::CStreamMgr* manager = preview_.Manager()) {
        // The page counts channels from 1 and the picture from 0, hence channel_ - 1 here and in
        // the other calls. The other build starts with the default 10 x 8 grid until LoadSetup
        // knows the device's.
        if (ostrel_)
            manager->Dispatcher().SetRegionOverlay(channel_ - 1, 1, 8);
        else
            manager->SetEditMode(1, 8, 2, kDefaultColumns, kDefaultRows);
    }
    ConnectRegionClient(vmd_, Owner()->Connection(), kMotionPath, RegionChannel());
    return true;
}

// Empties the records before the list, so a selection signal raised while the items go finds no
// record and OnSelectionChanged returns. The list is checked for null because the destructor calls
// this too.
void CSetupEINMotion::ClearRegions() {
    regions_.clear();
    texts_.Clear();
    if (auto* list = Item<ui::ReportList>(kIdList)) list->DeleteAllItems();
}

// Returns 0 when the read fails and 1 once the regions are shown. The old rows are cleared before
// the read, so after a failure the list is empty instead of stale.
int CSetupEINMotion::LoadSetup() {
    SetCgiPath(kMotionPath);
    ClearRegions();
    const auto load = [this] { return vmd_.LoadMotionRegions(); };
    if (!ui::WaitLiveFor(this, load, 0)) return 0;
    const protocol::CVardexVMD::MotionSettings& settings = vmd_.Motion();
    // A width or height of zero or less counts as not given. A reply with width 22 and height 0
    // gives 22 columns and the default 8 rows.
    const int columns = settings.maxWidth > 0 ? settings.maxWidth : kDefaultColumns;
    const int rows = settings.maxHeight > 0 ? settings.maxHeight : kDefaultRows;
    preview::CStreamMgr* manager = preview_.Manager();
    preview_.ResetAtLoad();
    // The Ostrel build edits plain rectangles, not cells of the device's grid.
    if (manager != nullptr && ostrel_) manager->SetEditMode(1, 8, 1, 1, 1);
    if (manager != nullptr && !ostrel_) manager->SetEditMode(1, 8, 2, columns, rows);
    // The region client's reply is part of the load: what the user leaves untouched goes back as it came.
    const auto again = [this]() -> std::optional<QString> {
        if (!ui::WaitLiveFor(
                this, [this] { return vmd_.LoadMotionRegions(); }, 0))
            return std::nullopt;
        return QString::fromStdWString(vmd_.LoadedText());
    };
    ShowLaterRead(
        setup::SetupReply(vmd_.LoadedText().c_str()),
        [&](const setup::SetupReply& reply) {
            ShowCheck(kIdEnable, reply.Text("md_enable"));
            if (ostrel_) ShowCheck(kIdDownFps, reply.Text("md_down_fps"));
            // Picture and list get the same regions in the same order. AddRegion also appends a
            // row to texts_ for each.
            for (const preview::RegionInfo& region : vmd_.Regions()) {
                if (manager != nullptr) manager->AddRegion(channel_ - 1, region);
                AddRegion(region);
            }
            // Comes after the loop because it needs the final row count. The suffixes must cover
            // every key that MakeSetupQuery looks up in texts_, or a loaded value could not go
            // back in the device's own text.
            texts_.Load(reply, "md_rgn_count", static_cast<int>(regions_.size()),
                        {"_id", "_name", "_type", "_thre", "_sen", "_time", "_rgntype", "_left", "_top",
                         "_right", "_bottom"});
        },
        again);
    return 1;
}

// Writes the flags and the count first, then every region in list order. With no regions the query
// ends at md_rgn_count=0. It never fails, so the result is always true.
bool CSetupEINMotion::MakeSetupQuery(QString& query) {
    query = QStringLiteral("app=set&method=save&ch=%1&md_enable=%2")
                .arg(RegionChannel())
                .arg(CheckText(kIdEnable));
    if (ostrel_) query += QStringLiteral("&md_down_fps=") + CheckText(kIdDownFps);
    query += QStringLiteral("&md_rgn_count=%1").arg(regions_.size());
    // Keys count the rows from 1; names go as typed (the name edit refuses what would split the query).
    for (size_t at = 0; at < regions_.size(); ++at) {
        const preview::RegionInfo& r = regions_[at];
        const int row = static_cast<int>(at);
        const auto pair = [&](const char* suffix, const QString& value) {
            query += QLatin1Char('&') + FormatRegionKey(row + 1, suffix) + QLatin1Char('=') + value;
        };
        // Goes through texts_ so that a number the user left alone is sent as the device wrote it,
        // not as this page would format it.
        const auto number = [&](const char* suffix, int value) {
            pair(suffix, texts_.Number(row, suffix, value));
        };
        number("_id", r.id);
        pair("_name", QString::fromStdWString(r.name));
        // The page shows the type and kind without changing them: a loaded region keeps the device's.
        if (texts_.Text(row, "_type")) number("_type", r.type);
        number("_thre", r.threshold);
        number("_sen", r.sensitivity);
        number("_time", r.time);
        // The loaded text is sent as it stands; without one the key is left out, as there is no
        // fallback to the record's kind.
        if (const std::optional<QString> kind = texts_.Text(row, "_rgntype")) pair("_rgntype", *kind);
        number("_left", r.left);
        number("_top", r.top);
        number("_right", r.right);
        number("_bottom", r.bottom);
    }
    return true;
}

int CSetupEINMotion::ShowSetup(const QRect& rect) {
    // The picture connects while the regions are read; they are drawn over it once they come.
    return preview_.ShowWhileLoading([&] { return CSetupInterface::ShowSetup(rect); });
}

// The base class hides the page first and its result is kept, as the preview's Hide has no say in
// what is returned.
int CSetupEINMotion::HideSetup() {
    const int result = CSetupInterface::HideSetup();
    preview_.Hide();
    return result;
}

// Returns the first match when an id occurs twice, and -1 when no row has it; callers must test
// for that before indexing.
int CSetupEINMotion::FirstRowOf(int id) const {
    for (size_t row = 0; row < regions_.size(); ++row)
        if (regions_[row].id == id) return static_cast<int>(row);
    return -1;
}

// Leaves the type column alone, since AddRegion writes it once. Threshold, sensitivity and time
// land in columns 1, 2 and 3 on the Ostrel build and in 2, 3 and 4 otherwise. The row must exist
// in both regions_ and the list.
void CSetupEINMotion::WriteRowTexts(int row) {
    const preview::RegionInfo& r = regions_[static_cast<size_t>(row)];
    auto* list = Item<ui::ReportList>(kIdList);
    // The Ostrel list has no type column.
    const int numbers = ostrel_ ? 1 : 2;
    list->SetItemText(row, 0, QString::fromStdWString(r.name));
    list->SetItemText(row, numbers, QString::number(r.threshold));
    list->SetItemText(row, numbers + 1, QString::number(r.sensitivity));
    list->SetItemText(row, numbers + 2, QString::number(r.time));
}

// Serves the load as well as the editor. The new item goes at the list's end and the record at the
// vector's end, so both get the same index, and WriteRowTexts can run only after the push_back.
void CSetupEINMotion::AddRegion(const preview::RegionInfo& region) {
    auto* list = Item<ui::ReportList>(kIdList);
    const int row = list->InsertItem(list->GetItemCount(), QString());
    regions_.push_back(region);
    texts_.Append();
    if (!ostrel_) list->SetItemText(row, 1, TypeText(region.type));
    WriteRowTexts(row);
}

// An id that no row holds is ignored. When a region is resized from right = 5 to right = 7, the
// record takes the 7, but its threshold, sensitivity and time stay even if the given region
// carries others.
void CSetupEINMotion::UpdateRegion(const preview::RegionInfo& region) {
    const int row = FirstRowOf(region.id);
    if (row < 0) return;
    // The shape and identity change; the settings and the row's texts stay.
    preview::RegionInfo& r = regions_[static_cast<size_t>(row)];
    r.id = region.id;
    r.name = region.name;
    r.left = region.left;
    r.top = region.top;
    r.right = region.right;
    r.bottom = region.bottom;
    r.type = region.type;
    r.kind = region.kind;
}

void CSetupEINMotion::RemoveRegion(int id) {
    const int row = FirstRowOf(id);
    if (row < 0) return;
    // The same row leaves all three stores, so later rows move up together: after row 1 of three
    // goes, the old row 2 is row 1 everywhere.
    regions_.erase(regions_.begin() + row);
    texts_.Erase(row);
    Item<ui::ReportList>(kIdList)->DeleteItem(row);
}

// Where an id repeats, the last row wins, unlike in FirstRowOf: ids 3, 5, 5 and a call with 5
// select row 2. An unknown id just clears the selection.
void CSetupEINMotion::SelectRegion(int id) {
    auto* list = Item<ui::ReportList>(kIdList);
    int last = -1;
    for (size_t row = 0; row < regions_.size(); ++row)
        if (regions_[row].id == id) last = static_cast<int>(row);
    // Without the blocker the selection change would reach OnSelectionChanged, which would tell
    // the picture to select the region again.
    QSignalBlocker quiet(list);  // the picture chose it already
    list->clearSelection();
    if (last < 0) return;
    list->SelectRow(last);
    list->scrollToItem(list->topLevelItem(last));
}

void CSetupEINMotion::OnSelectionChanged() {
    const std::vector<int> rows = Item<ui::ReportList>(kIdList)->GetSelectedRows();
    // The bound matters because records are erased before their list items, so a signal sent in
    // between can name a row that regions_ no longer has.
    if (rows.empty() || static_cast<size_t>(rows.front()) >= regions_.size() || preview_.Manager() == nullptr)
        return;
    preview_.Manager()->SelectRegion(channel_ - 1, regions_[static_cast<size_t>(rows.front())].id);
}

// Edits a copy of the row's settings and stores them back only if the dialog ends with OK and the
// change was taken.
void CSetupEINMotion::OnDoubleClick() {
    const std::vector<int> rows = Item<ui::ReportList>(kIdList)->GetSelectedRows();
    if (rows.empty() || static_cast<size_t>(rows.front()) >= regions_.size()) return;
    const int row = rows.front();
    const preview::RegionInfo& region = regions_[static_cast<size_t>(row)];
    CSetupEINMotionInfo dialog(this, Owner()->Build());
    dialog.name = QString::fromStdWString(region.name);
    dialog.type = region.type;
    dialog.threshold = region.threshold;
    dialog.sensitivity = region.sensitivity;
    dialog.time = region.time;
    // The Ostrel device takes the change with the page's save.
    DialogWrite write;
    // Starts as true on the Ostrel build, where no request is sent that could be refused.
    // Otherwise only WriteRegion sets it.
    bool taken = ostrel_;
    if (!ostrel_) {
        // Rebuilds the four editable fields from the loaded texts with the keys a modify uses,
        // such as md_rgn_thre=50, so that they can be compared with a fresh read. A field without
        // a loaded text is left out.
        QStringList held;
        for (const char* suffix : {"_name", "_thre", "_sen", "_time"})
            if (const std::optional<QString> text = texts_.Text(row, suffix))
                held.push_back(QStringLiteral("md_rgn") + QLatin1String(suffix) + u'=' + *text);
        // Taken as a value now, because the read below runs later and looks the region up by this
        // id, not by its row.
        const QString id = texts_.Number(row, "_id", region.id);
        write.Open(
            held.join(u'&'), ModifyQuery(row, dialog.name, dialog.threshold, dialog.sensitivity, dialog.time),
            [this, id]() -> DialogRead {
                const auto load = [this] { return vmd_.LoadMotionRegions(); };
                // A failed read gives a default DialogRead, kept distinct from Gone, which means
                // the read worked but no region in the reply has the id.
                if (!ui::WaitLiveFor(this, load, 0)) return {};
                const std::optional<QString> fields =
                    NumberedRowFields(QString::fromStdWString(vmd_.LoadedText()), QStringLiteral("md_rgn"),
                                      id, {"_name", "_thre", "_sen", "_time"});
                if (!fields) return {DialogRead::Kind::Gone, {}};
                return {DialogRead::Kind::Held, *fields};
            });
        // The Ostrel build leaves confirm empty, so there OK closes the dialog directly.
        dialog.confirm = [&](CSetupEINMotionInfo& d) { return WriteRegion(row, d, write, taken); };
    }
    // OK alone is not enough: after a refused write WriteRegion also closes the dialog, but taken
    // is still false and the reloaded list must not be overwritten.
    if (dialog.DoModal() != ui::kIdOk || !taken) return;
    preview::RegionInfo& edited = regions_[static_cast<size_t>(row)];
    // The picture holds its own copy of the name, so it is told separately.
    if (preview_.Manager() != nullptr)
        preview_.Manager()->SetRegionName(channel_ - 1, edited.id, dialog.name);
    edited.name = dialog.name.toStdWString();
    edited.threshold = dialog.threshold;
    edited.sensitivity = dialog.sensitivity;
    edited.time = dialog.time;
    WriteRowTexts(row);
}

// Builds the request for one region. Id 3 named Door with 50, 60 and 5 gives
// method=modify&md_rgn_id=3&md_rgn_name=Door&md_rgn_thre=50&md_rgn_sen=60&md_rgn_time=5. The type
// is not part of it.
QString CSetupEINMotion::ModifyQuery(int row, const QString& name, int threshold, int sensitivity,
                                     int time) const {
    const preview::RegionInfo& region = regions_[static_cast<size_t>(row)];
    return QStringLiteral(
               "method=modify&md_rgn_id=%1&md_rgn_name=%2&md_rgn_thre=%3&md_rgn_sen=%4&md_rgn_time=%5")
        .arg(texts_.Number(row, "_id", region.id), name)
        .arg(threshold)
        .arg(sensitivity)
        .arg(time);
}

bool CSetupEINMotion::WriteRegion(int row, CSetupEINMotionInfo& dialog, DialogWrite& write, bool& taken) {
    // Reads the dialog's fields at each call, which matters below: the second call comes after
    // ShowHeld has changed them.
    const auto rendered = [&] {
        return ModifyQuery(row, dialog.name, dialog.threshold, dialog.sensitivity, dialog.time);
    };
    // Decides whether to write. Only the Write outcome sends anything; every other one reaches the
    // message below and keeps the dialog open.
    const DialogWrite::Result result = write.Edit(rendered());
    if (result.outcome == DialogWrite::Outcome::Write) {
        // Taken only with status 200 and, when the reply carries one, res 200.
        const auto send = [&] { return vmd_.SendSet(result.query.toStdWString(), nullptr); };
        // Returns true with taken left false, so the dialog closes and OnDoubleClick drops the
        // edit in favour of the reloaded rows.
        if (!ui::WaitLiveFor(this, send, 0)) {
            // The list shows what the device holds, as after a refused save.
            Owner()->ShowPopupMessage(Owner()->SaveFailedText(), 1);
            Load();
            return true;
        }
        taken = true;
        // The region now holds what was sent: the values the user left as the device held them.
        const QueryPairs sent = SplitQuery(result.query);
        // A key that the query lacks leaves its field unchanged.
        const auto number = [&](const char* key, int& field) {
            if (const QString* text = DialogValue(sent, QLatin1String(key))) field = TextToInt(*text);
        };
        if (const QString* name = DialogValue(sent, QStringLiteral("md_rgn_name"))) dialog.name = *name;
        number("md_rgn_thre", dialog.threshold);
        number("md_rgn_sen", dialog.sensitivity);
        number("md_rgn_time", dialog.time);
        return true;
    }
    // Ties each key to a label and its edit, so that the message can name the fields concerned.
    const std::vector<DialogField> fields = {
        {QStringLiteral("md_rgn_name"), QStringLiteral("Name"), {dialog.Item<QWidget>(dialog.kIdName)}, {}},
        {QStringLiteral("md_rgn_thre"),
         QStringLiteral("Threshold"),
         {dialog.Item<QWidget>(dialog.kIdThreshold)},
         {}},
        {QStringLiteral("md_rgn_sen"),
         QStringLiteral("Sensitivity"),
         {dialog.Item<QWidget>(dialog.kIdSensitivity)},
         {}},
        {QStringLiteral("md_rgn_time"),
         QStringLiteral("Dwell time"),
         {dialog.Item<QWidget>(dialog.kIdTime)},
         {}},
    };
    TellDialogOutcome(
        &dialog, *Owner(),
        QStringLiteral("the region ") + QString::fromStdWString(regions_[static_cast<size_t>(row)].name),
        QStringLiteral("OK"), fields, result);
    // Suppose the user set the threshold to 50 while another client changed the sensitivity from
    // 60 to 70. ShowHeld then shows 70 and leaves the 50. Rebase has to follow it, so that the
    // next OK starts from a query with both values.
    if (result.outcome == DialogWrite::Outcome::Conflict) {
        dialog.ShowHeld(result.held, result.edited);
        write.Rebase(result, rendered());
    }
    return false;
}

CSetupEINMotionInfo::CSetupEINMotionInfo(QWidget* parent, PluginBuild build)
    : ui::Dialog(MotionInfoTemplate(build == PluginBuild::Ostrel), parent),
      ostrel_(build == PluginBuild::Ostrel) {}

// The combo gets only the region's own type as its single entry, so the user can see the type but
// not change it.
bool CSetupEINMotionInfo::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    auto* combo = Item<QComboBox>(kIdType);
    const bool exclude = type == 2;
    ui::AddString(combo, exclude ? QStringLiteral("Exclude") : QStringLiteral("Include"));
    ui::SetCurSel(combo, 0);
    SetDlgItemText(kIdName, name);
    SetDlgItemText(kIdThreshold, QString::number(threshold));
    SetDlgItemText(kIdSensitivity, QString::number(sensitivity));
    SetDlgItemText(kIdTime, QString::number(time));
    // The numbers are greyed only for type 2 outside the Ostrel build; the name stays editable in
    // every case.
    for (int id : {kIdThreshold, kIdSensitivity, kIdTime})
        EnableDlgItem(id, !exclude || ostrel_);
    return true;
}

// The controls are read first because confirm works on the fields. If it returns false, EndDialog
// is not reached and the dialog stays open.
void CSetupEINMotionInfo::OnOK() {
    TakeControls();
    if (confirm && !confirm(*this)) return;
    EndDialog(ui::kIdOk);
}

// Leaves type out, since the combo cannot change it.
void CSetupEINMotionInfo::TakeControls() {
    name = GetDlgItemText(kIdName);
    threshold = TextToInt(GetDlgItemText(kIdThreshold));
    sensitivity = TextToInt(GetDlgItemText(kIdSensitivity));
    time = TextToInt(GetDlgItemText(kIdTime));
}

void CSetupEINMotionInfo::ShowHeld(const QueryPairs& held, const QStringList& edited) {
    const std::pair<const char*, int> shown[] = {{"md_rgn_name", kIdName},
                                                 {"md_rgn_thre", kIdThreshold},
                                                 {"md_rgn_sen", kIdSensitivity},
                                                 {"md_rgn_time", kIdTime}};
    // A field is overwritten only if the device's values include it and the user has not edited
    // it, so typed input survives a conflict.
    for (const auto& [key, id] : shown)
        if (const QString* text = DialogValue(held, QLatin1String(key));
            text && !edited.contains(QLatin1String(key)))
            SetDlgItemText(id, *text);
    // Brings the fields back in line with the controls, as the caller builds its next query from
    // the fields.
    TakeControls();
}

// Gathers what the page knows of the region before handing the change on. With id 0, or an id no
// row has, the description stays blank and the change is still passed along.
std::optional<QString> CSetupEINMotion::WriteRegionChange(int id, const QString& tail) {
    RegionWrite region{false, {}, {}, {}};
    for (size_t row = 0; id != 0 && row < regions_.size(); ++row)
        if (regions_[row].id == id) {
            const int at = static_cast<int>(row);
            // Identifies the region by the id text as loaded, and passes the fields the page shows
            // so they can be set against the fresh read.
            region.id = texts_.Number(at, "_id", id);
            region.name = QString::fromStdWString(regions_[row].name);
            region.shown = RegionShownFields(texts_, at, regions_[row], false);
            break;
        }
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return setup::WriteRegionChange(*this, vmd_, region, tail);
}

}  // namespace setup
