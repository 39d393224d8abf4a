/*
 * Keeps every channel's registration twice, in loaded_ and edited_, and treats their difference as
 * the unsaved change. LoadSetup fills both, and the list, the buttons and the dialogs work on
 * edited_. ApplyControls turns edited_ into writeValues_, TakeFreshValues checks these against a
 * fresh read and merges or refuses them, BuildQuery encodes them, and SaveSetup makes edited_ the
 * new loaded_ once the recorder accepts. List row and slot share one number, and shownRow_ says
 * whose camera fills the details, so code that empties the cells or moves cameras must reset it.
 */
#include "nvr/cameras/cam_man_reg.h"

#include <QPainter>

#include <algorithm>
#include <utility>

#include "nvr/cameras/cam_edit.h"
#include "nvr/cameras/cam_reg.h"
#include "nvr/cameras/camera_name.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/table.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/text_list.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/core/url_codec.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"
#include "platform/ui/dialog.h"

namespace nvr {

namespace {

// Numbers for LangString: the first four are messages given to Tell, the last two the captions
// paintEvent draws on the group frames.
constexpr int kCamManRegNoSelectionString = 95;
constexpr int kCamManRegEasyInstallOnString = 99;
constexpr int kCamManRegNoAddressString = 100;
constexpr int kCamManRegNoPortString = 101;
constexpr int kCamManRegListGroupString = 158;
constexpr int kCamManRegDetailsGroupString = 159;

const QColor kCamManRegLabelCell{0xAC, 0xAC, 0xAC};
const QColor kCamManRegValueCell{0xDF, 0xDF, 0xDF};
const QColor kCamManRegCellFrame{0x82, 0x82, 0x82};
const QColor kCamManRegCellText{0x3C, 0x3C, 0x3C};
const QColor kCamManRegTableBackground{0x64, 0x64, 0x64};
const QColor kCamManRegTableText{0xDC, 0xDC, 0xDC};

// The id is also what Bind listens to, and the caption is a LangString number, looked up only when
// the button is made.
struct CamManRegButton {
    int id;
    QPoint at;
    std::array<int, 3> images;
    int caption;
};
constexpr CamManRegButton kCamManRegButtons[] = {
    {CBasicCamManReg::kAddId, {30, 235}, {1032, 1032, 1033}, 145},
    {CBasicCamManReg::kEditId, {180, 235}, {1032, 1032, 1033}, 146},
    {CBasicCamManReg::kRemoveId, {450, 235}, {1026, 1026, 1027}, 36},
    {CBasicCamManReg::kRemoveAllId, {578, 235}, {1026, 1026, 1027}, 147},
    {CBasicCamManReg::kStreamSettingsId, {601, 533}, {1028, 1028, 1029}, 148},
};

// Label cells of the details table: (row, column, string).
constexpr int kCamManRegLabels[][3] = {{0, 0, 60},  {0, 2, 87},  {1, 0, 149}, {1, 2, 150},
                                       {2, 0, 142}, {2, 2, 143}, {3, 0, 56},  {3, 2, 57}};
// Value cells: (row, column, flags, limit).
constexpr int kCamManRegValues[][4] = {{0, 1, kCellReadOnly, 0}, {0, 3, kCellClick, 63},
                                       {1, 1, kCellReadOnly, 0}, {1, 3, kCellReadOnly, 0},
                                       {2, 1, kCellEdit, 127},   {2, 3, kCellEdit, 5},
                                       {3, 1, kCellEdit, 31},    {3, 3, kCellEdit | kCellPassword, 31}};

// Channels count from 1 and slots from 0, so callers pass slot + 1: the port of slot 0 is
// "ch1_port".
std::string CamManRegKey(int channel, const char* field) {
    std::string key;
    FormatStringA(key, "ch%d_%s", channel, field);
    return key;
}

// The slot (0..31) of a "ch<n>_..." key, any case; -1 for another key.
int CamManRegSlotOfKey(const std::string& key) {
    // The shortest key that can match has four characters, such as "ch1_".
    if (key.size() < 4 || !EqualsNoCase(key.substr(0, 2), "ch")) return -1;
    size_t at = 2;
    int channel = 0;
    // Reading stops once the number passes 32, so a long run of digits cannot overflow.
    // "ch12_port" gives 12 and stops at "_"; "ch330_port" stops at 33 with a "0" next, which the
    // check below rejects.
    while (at < key.size() && key[at] >= '0' && key[at] <= '9' && channel <= CBasicCamManReg::kSlots)
        channel = channel * 10 + (key[at++] - '0');
    // No digit at all, no "_" right after the number, or a channel outside 1 to 32 makes it
    // another kind of key.
    if (at == 2 || at >= key.size() || key[at] != '_' || channel < 1 || channel > CBasicCamManReg::kSlots)
        return -1;
    return channel - 1;
}

// Stands in a conflict note in place of the changed fields when the recorder's channel now holds
// no camera.
constexpr int kCamManRegFreeString = 496;

std::string CamManRegRowLabel(int slot) {
    std::string label;
    FormatStringA(label, "%02d CH", slot + 1);
    return label;
}

}  // namespace

CBasicCamManReg::CBasicCamManReg() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

CBasicCamManReg::~CBasicCamManReg() {
    // The list goes after this object's data: no selection change of its may reach the page.
    if (list_ != nullptr) list_->disconnect(this);
}

// Without a main dialog the count is 0: the list stays empty and FreeSlot finds nothing. The clamp
// keeps each row number a valid index into the slot arrays.
int CBasicCamManReg::ChannelCount() const {
    return MainDialog() != nullptr ? std::clamp(MainDialog()->channelCount, 0, kSlots) : 0;
}

// The details table comes before the stream table because making it also chooses the label widths
// that both share.
bool CBasicCamManReg::OnInitDialog() {
    MakeList();
    MakeButtons();
    MakeDetailsTable();
    MakeStreamTable();
    return false;
}

void CBasicCamManReg::MakeList() {
    list_ = new CTextLV(this);
    list_->setGeometry(30, 30, width() - 60, 195);
    AttachControl(list_, kListId);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    ListInsertColumns(list_, {{LangString(60), 90},
                              {LangString(87), 220},
                              {LangString(142), 150},
                              {LangString(143), 70},
                              {LangString(144), 110}});
    // Before the first load the rows carry the bare number, "01"; RefillList later writes the
    // whole label, "01 CH".
    for (int slot = 0; slot < ChannelCount(); ++slot)
        ListInsertRow(list_, slot, {ToWide(CamManRegRowLabel(slot).substr(0, 2))});
    Bind(kListId, ui::kSelChange, [this] { ShowSelected(); });
}

void CBasicCamManReg::MakeButtons() {
    for (const CamManRegButton& button : kCamManRegButtons)
        MakeTextButton(this, button.id, button.at, button.images, LangString(button.caption));
    GetDlgItem(kStreamSettingsId)->hide();
    Bind(kAddId, ui::kClicked, [this] { AddCameras(); });
    Bind(kEditId, ui::kClicked, [this] { EditCamera(); });
    Bind(kRemoveId, ui::kClicked, [this] { RemoveCamera(); });
    Bind(kRemoveAllId, ui::kClicked, [this] { RemoveAllCameras(); });
}

void CBasicCamManReg::ChooseLabelWidths(int tableWidth) {
    // A label column is 120 wide, or wider where a translation needs it; the value columns keep room
    // for an address and a resolution.
    constexpr int kLabelWidth = 120;
    constexpr int kValueWidth = 120;
    constexpr int kLabelPadding = 10 + 8;  // the cell's left indent, and a little air
    // Half the table is one label and one value column. With a table 764 wide the cap is 382 - 120
    // = 262: a text of 150 needs 168 and gets it, one of 300 would need 318 and gets 262. Below a
    // width of 480 the labels stay at 120.
    const int widest = std::max(kLabelWidth, tableWidth / 2 - kValueWidth);
    labelWidths_ = {kLabelWidth, kLabelWidth};
    for (const std::span<const int[3]> labels : {std::span<const int[3]>(kCamManRegLabels), StreamLabels()})
        for (const auto& [row, column, text] : labels) {
            // Labels stand in columns 0 and 2, which halve to the indexes 0 and 1.
            int& width = labelWidths_[column / 2];
            const int need = MeasureText(RegularFont(), LangString(text)).width() + kLabelPadding;
            width = std::max(width, std::min(need, widest));
        }
}

void CBasicCamManReg::MakeDetailsTable() {
    // Must run before MakeCellTable, which sets the columns from labelWidths_; these are zero
    // until chosen. The width passed is that of the table made next.
    ChooseLabelWidths(width() - 64);
    details_ = MakeCellTable(QRect(32, 305, width() - 64, 100), 4, kDetailsTableId, kCamManRegLabels);
    ClearDetails();
}

CTable* CBasicCamManReg::MakeCellTable(const QRect& rect, int rows, int tableId,
                                       std::span<const int[3]> labels) {
    auto* table = new CTable(this);
    table->Create(rect, this, rows, 4, kCamManRegTableBackground, kCamManRegCellFrame, kCamManRegTableText,
                  tableId);
    table->SetColumnWidth(0, labelWidths_[0]);
    table->SetColumnWidth(2, labelWidths_[1]);
    for (const auto& [row, column, text] : labels)
        table->SetCell(row, column, LangString(text), RegularFont(), 0, kCamManRegLabelCell,
                       kCamManRegCellFrame, kCamManRegCellText, kCellCentre);
    return table;
}

void CBasicCamManReg::SetValueCell(CTable* table, int row, int column, const std::wstring& text,
                                   const QFont& font, int flags) {
    table->SetCell(row, column, text, font, flags, kCamManRegValueCell, kCamManRegCellFrame,
                   kCamManRegCellText, kCellCentre);
}

void CBasicCamManReg::ClearDetails() {
    // Nothing is shown now: the next selection must fill the tables again,
    // or Apply would take the empty details into that camera.
    shownRow_ = -1;
    ClearStreamCells(0);
    for (const auto& [row, column, flags, limit] : kCamManRegValues) {
        SetValueCell(details_, row, column, std::wstring(), RegularFont(), flags);
        // A limit of 0 belongs to the read-only cells, which take no typing and so need none.
        if (limit > 0) details_->SetEditLimit(row, column, limit);
    }
}

// A failed easy install read counts as off and does not fail the load. A failed registration read
// returns 0 and leaves the slots and the list as they were.
int CBasicCamManReg::LoadSetup() {
    // The page's own read follows and replaces the tables this read leaves.
    easyInstall_ = ReadSetup(kEasyInstallReadCode) && EqualsNoCase(GetValue("enable"), "1") ? 1 : 0;
    // Reset ahead of the read, so that after a failed one too the cells are not taken into a slot
    // and the next selection fills them again.
    shownRow_ = -1;
    if (!ReadSetup(kReadCode)) return 0;
    // All 32 slots are filled, also those past the channel count that have no row: the write
    // carries every channel, and an unfilled slot would go out empty.
    for (int slot = 0; slot < kSlots; ++slot)
        FillSlot(slot);
    RefillList();
    ClearDetails();
    return 1;
}

// Makes both copies of the slot equal to the recorder's values, so it counts as unmodified
// afterwards. A free channel leaves both reset. TakeFreshValues uses this too and therefore has to
// save the user's copy first.
void CBasicCamManReg::FillSlot(int slot) {
    CRegisteredCam& cam = edited_[slot];
    cam.Reset();
    loaded_[slot].Reset();
    const int channel = slot + 1;
    const auto value = [&](const char* field) -> const std::string& {
        return GetValue(CamManRegKey(channel, field));
    };
    // A camera without a name is still the recorder's camera: it holds the channel by its address.
    if (value("name").empty() && value("address").empty()) return;
    cam.model = value("model");
    // The name is a C text: one that decodes to a NUL first is no name.
    cam.name = std::string(UrlDecode(value("name").c_str()).c_str());
    if (cam.name.empty()) cam.name = cam.model;
    // Set after the fallback to the model, because ApplyControls compares the slot's name with the
    // shown one to tell whether the user left it. Set earlier, a nameless camera would seem
    // renamed to its model.
    cam.heldName = {true, value("name"), cam.name};
    cam.address = value("address");
    cam.port = IntOfValue(value("port"));
    cam.user = value("user");
    cam.password = value("password");
    cam.profile = CTok(value("profile_token"), value("profile_name"));
    cam.protocol = value("protocol");
    cam.vendor = value("vendor");
    cam.accessible = IntOfValue(value("accessible"));
    cam.lanPort = IntOfValue(value("eth_number"));
    cam.registered = 1;
    loaded_[slot].CopyFrom(cam);
}

// Free channels get a row too, which keeps row number and slot number equal; selection, dragging
// and the text updates rely on that. The rebuild also drops the " *" marks of earlier conflicts.
void CBasicCamManReg::RefillList() {
    list_->DeleteAllItems();
    for (int slot = 0; slot < ChannelCount(); ++slot) {
        ListInsertRow(list_, slot, {ToWide(CamManRegRowLabel(slot))});
        ShowListRowOf(slot);
    }
}

// Does nothing for a free slot, so whoever frees one has to clear its row or rebuild the list.
// Column 0 is left alone, and a conflict mark there stays.
void CBasicCamManReg::ShowListRowOf(int slot) {
    const CRegisteredCam& cam = edited_[slot];
    if (!cam.registered) return;
    ListSetTextA(cam.name.c_str(), list_, slot, 1);
    ListSetTextA(cam.address.c_str(), list_, slot, 2);
    ListSetTextA(std::to_string(cam.port).c_str(), list_, slot, 3);
    ListSetTextA(cam.profile.name.c_str(), list_, slot, 4);
}

int CBasicCamManReg::SelectedListRow() const {
    const std::vector<int> rows = list_->GetSelectedRows();
    return rows.empty() ? -1 : rows.front();
}

// The row already shown is passed over so that text being typed is not overwritten. A free row
// leaves the former camera in the tables; shownRow_ then differs from the selection, and
// ApplyControls takes nothing from the cells.
void CBasicCamManReg::ShowSelected() {
    const int row = SelectedListRow();
    if (row < 0 || row >= kSlots || row == shownRow_ || !edited_[row].registered) return;
    shownRow_ = row;
    const CRegisteredCam& cam = edited_[row];
    // Copied from the list rather than built from the slot, so a conflict mark shows here as well.
    details_->SetText(0, 1, list_->GetItemText(row, 0).toStdWString());
    SetValueCell(details_, 0, 3, ToWide(cam.name), SmallFont(), kCellClick);
    details_->SetEditLimit(0, 3, 63);
    details_->SetText(1, 1, cam.vendor.c_str());
    details_->SetText(1, 3, cam.model.c_str());
    details_->SetText(2, 1, cam.address.c_str());
    details_->SetText(2, 3, std::to_string(cam.port).c_str());
    details_->SetText(3, 1, cam.user.c_str());
    details_->SetText(3, 3, cam.password.c_str());
    FillStreamTable(row);
}

// Reads back only the five cells a user can change. Until this runs, typed text and a new name
// exist in the table alone, and IsModified does not see them. The caller has checked that the row
// is the shown one.
void CBasicCamManReg::TakeDetails(int row) {
    CRegisteredCam& cam = edited_[row];
    cam.name = details_->GetTextA(0, 3);
    cam.address = details_->GetTextA(2, 1);
    cam.port = IntOfValue(details_->GetTextA(2, 3));
    cam.user = details_->GetTextA(3, 1);
    cam.password = details_->GetTextA(3, 3);
    if (cam.address.empty()) return Tell(kCamManRegNoAddressString);
    if (cam.port == 0) return Tell(kCamManRegNoPortString);
    ShowListRowOf(row);
}

int CBasicCamManReg::ApplyControls() {
    // The page keeps the recorder's text of every slot itself.
    if (NotingShownValues()) return 1;
    // The cells belong to shownRow_. Taking them for any other selected row would write one
    // camera's address and account into another's slot.
    const int row = SelectedListRow();
    if (row >= 0 && row < kSlots && edited_[row].registered && row == shownRow_) TakeDetails(row);
    // The values go into the write as they are: an "&" or "=" in an address
    // or a password must reach the recorder whole.
    writeValues_.clear();
    for (int slot = 0; slot < kSlots; ++slot) {
        const CRegisteredCam& cam = edited_[slot];
        const int channel = slot + 1;
        // A name the user left goes back in the recorder's own text, empty too (the list shows the model).
        const bool nameLeft = cam.registered && cam.heldName.held && cam.name == cam.heldName.shown;
        // A name is encoded here and once more in BuildQuery: "A&B" becomes "A%26B" in
        // writeValues_ and "A%2526B" in the query. The recorder's own text in heldName already has
        // the first encoding and must not get it again.
        std::string name = nameLeft ? cam.heldName.text : UrlEncode(cam.name);
        // A name the user emptied is replaced by the model; one that was empty at the recorder and
        // left alone stays empty.
        if (name.empty() && !nameLeft) name = cam.model;
        // Kept for SaveSetup, which makes this text the held name once the write succeeds.
        sentNames_[slot] = name;
        // Eleven fields for each channel, 352 values in all. The accessible field is read by
        // FillSlot but not sent, so TakeFreshValues has to pass over it: with no value here to
        // compare, any change of it would count as a clash.
        const std::pair<const char*, std::string> values[] = {
            {"name", name},
            {"address", cam.address},
            {"port", std::to_string(cam.port)},
            {"user", cam.user},
            {"password", cam.password},
            {"profile_token", cam.profile.token},
            {"profile_name", cam.profile.name},
            {"protocol", cam.protocol},
            {"vendor", cam.vendor},
            {"model", cam.model},
            {"eth_number", std::to_string(cam.lanPort)},
        };
        // A number the slot still holds keeps the recorder's text ("08080", "01").
        for (const auto& [field, text] : values) {
            const std::string key = CamManRegKey(channel, field);
            const CTokenA* loaded = LoadedTable() != nullptr ? LoadedTable()->Find(key) : nullptr;
            const bool number = std::string(field) == "port" || std::string(field) == "eth_number";
            // TakeFreshValues compares texts, not numbers. If the slot's 8080 went out as "8080"
            // where the recorder holds "08080", an untouched channel would be reported as having
            // newer values.
            const bool kept =
                loaded != nullptr && std::string(field) != "name" &&
                (loaded->value == text || (number && IntOfValue(loaded->value) == IntOfValue(text)));
            writeValues_.emplace_back(key, kept ? loaded->value : text);
        }
    }
    return 1;
}

// Needs the values ApplyControls gathered and TakeFreshValues may have merged. Keys go in plain,
// being only "ch", digits, letters and underscores; a value adds a piece such as "&ch1_port=8080".
void CBasicCamManReg::BuildQuery(std::string& query) {
    FormatStringA(query, "setup_code=%d", WriteCode());
    for (const auto& [key, value] : writeValues_)
        query += "&" + key + "=" + UrlEncode(value);
}

// Compares the fresh reply with the loaded table, so it has to run before the fresh values are put
// into that table. A field absent from the reply is skipped, and one absent from the loaded table
// counts as changed.
std::wstring CBasicCamManReg::ChangedFieldsText(int slot, const TokenTable& fresh) const {
    // The fields another client changed, by the captions the page shows them under (a password unshown).
    static const std::pair<const char*, int> kNamedFields[] = {
        {"name", 87}, {"address", 142}, {"port", 143}, {"user", 56}, {"password", 57}, {"profile_name", 144}};
    std::wstring text;
    for (const auto& [field, caption] : kNamedFields) {
        const std::string key = CamManRegKey(slot + 1, field);
        const CTokenA* now = fresh.Find(key);
        const CTokenA* was = LoadedTable() != nullptr ? LoadedTable()->Find(key) : nullptr;
        if (now == nullptr || (was != nullptr && was->value == now->value)) continue;
        if (!text.empty()) text += L", ";
        text += LangString(caption);
        if (std::string(field) != "password") text += L" " + ToWide(now->value);
    }
    return text;
}

// Works in two passes: the first only collects clashing channels, and any clash ends the save with
// false. Only without one does the second pass replace the values of untouched channels by the
// fresh ones.
bool CBasicCamManReg::TakeFreshValues(const TokenTable& fresh) {
    // A registration is one unit: a channel the user changed (registered, edited or freed) in which
    // another client changed a field to anything but the user's value (whether a camera answers is no
    // change) is a conflict; an edit of a registration removed meanwhile is one too.
    const auto mineOf = [this](const std::string& key) -> const std::string* {
        for (const auto& [written, value] : writeValues_)
            if (EqualsNoCase(written, key)) return &value;
        return nullptr;
    };
    std::vector<int> clashes;
    for (const CTokenA& now : fresh) {
        const int slot = CamManRegSlotOfKey(now.key);
        // Untouched channels cannot clash, and one clash is enough to list a channel.
        if (slot < 0 || edited_[slot].Equals(loaded_[slot]) ||
            EqualsNoCase(now.key, CamManRegKey(slot + 1, "accessible")) ||
            std::find(clashes.begin(), clashes.end(), slot) != clashes.end())
            continue;
        const CTokenA* was = LoadedTable() != nullptr ? LoadedTable()->Find(now.key) : nullptr;
        if (was != nullptr && was->value == now.value) continue;
        const std::string* mine = mineOf(now.key);
        // With "80" loaded and 8080 entered by the user, a fresh "80" was passed over above, a
        // fresh "8080" agrees with the user and is no clash, and a fresh "81" is one. A key that
        // was not loaded before clashes even when the values agree.
        if (was == nullptr || mine == nullptr || *mine != now.value) clashes.push_back(slot);
    }
    if (!clashes.empty()) {
        // Nothing is written: the recorder's registration becomes the channel's base, the user's stays
        // shown (marked) and goes at the next Apply.
        std::sort(clashes.begin(), clashes.end());
        // The channels are sorted first, so the notes come in channel order and not in that of the
        // reply.
        for (int slot : clashes) {
            // Taken before the loop below overwrites the old values it is compared with;
            // afterwards no difference would be left to name.
            const std::wstring changed = ChangedFieldsText(slot, fresh);
            for (const CTokenA& now : fresh)
                if (CamManRegSlotOfKey(now.key) == slot) TakeTheirValue(now.key, now.value);
            // FillSlot overwrites both copies, so the user's is set aside and put back into
            // edited_ afterwards. The slot then still differs from loaded_, which now holds the
            // recorder's registration, and the next Apply sends it unless the channel changes
            // again.
            CRegisteredCam mine;
            mine.CopyFrom(edited_[slot]);
            FillSlot(slot);
            const CRegisteredCam& theirs = loaded_[slot];
            NoteConflict(ToWide(CamManRegRowLabel(slot) + ": ") +
                         (theirs.registered ? changed : LangString(kCamManRegFreeString)));
            edited_[slot].CopyFrom(mine);
            ListSetTextA((CamManRegRowLabel(slot) + " *").c_str(), list_, slot, 0);
        }
        return false;
    }
    CSubSetup::TakeFreshValues(fresh);
    std::vector<std::pair<std::string, std::string>> merged;
    for (const auto& [key, value] : writeValues_) {
        const int slot = CamManRegSlotOfKey(key);
        // A channel the user changed goes out as ApplyControls built it; the clash test has
        // already passed it.
        if (slot < 0 || !edited_[slot].Equals(loaded_[slot])) {
            merged.emplace_back(key, value);
            continue;
        }
        // Gone from the recorder's reply: not written back.
        const CTokenA* now = fresh.Find(key);
        if (now == nullptr || now->value != value) NoteNewerValues();
        if (now == nullptr) continue;
        merged.emplace_back(key, now->value);
        // The held name must be the text really written, or the next Apply would send back the
        // older one as a name left alone.
        if (EqualsNoCase(key, CamManRegKey(slot + 1, "name"))) sentNames_[slot] = now->value;
    }
    writeValues_ = std::move(merged);
    return true;
}

// Any result but kReplyOk leaves loaded_ as it was, so the changes still count as modified and can
// be applied again.
int CBasicCamManReg::SaveSetup() {
    const int result = CSubSetup::SaveSetup();
    if (result == kReplyOk)
        for (int slot = 0; slot < kSlots; ++slot) {
            CRegisteredCam& cam = edited_[slot];
            // Pairs the text sent with the name shown, so that the next Apply sees the name as
            // left and repeats the same text.
            if (cam.registered) cam.heldName = {true, sentNames_[slot], cam.name};
            loaded_[slot].CopyFrom(cam);
        }
    return result;
}

// Compares contents instead of keeping a flag: a camera moved away and back again is no change.
int CBasicCamManReg::IsModified() {
    for (int slot = 0; slot < kSlots; ++slot)
        if (!edited_[slot].Equals(loaded_[slot])) return 1;
    return 0;
}

// Looks through the edited slots, so a camera added on the page counts before it is saved and a
// removed one no longer does. The same address with port 80 and with port 8080 makes two cameras.
int CBasicCamManReg::IsCameraRegistered(const CDiscCamera& camera) const {
    const int port = IntOfValue(camera.port);
    for (const CRegisteredCam& cam : edited_)
        if (cam.registered && EqualsNoCase(cam.address, camera.address) && cam.port == port) return 1;
    return 0;
}

// Goes by the edited copy: a channel freed on the page can be filled again before the next Apply.
int CBasicCamManReg::FreeSlot() const {
    for (int slot = 0; slot < ChannelCount(); ++slot)
        if (!edited_[slot].registered) return slot;
    return -1;
}

// Needs a main dialog, unlike ChannelCount, which copes without one.
RecorderLink CBasicCamManReg::Recorder() const {
    return {MainDialog()->Host(), MainDialog()->Port(), MainDialog()->Credential()};
}

int CBasicCamManReg::RegisterCamera(const CDiscCamera& camera, const std::string& user,
                                    const std::string& password) {
    // Asked before the read so that a full page costs no exchange with the camera; PlaceCamera
    // looks for the slot again.
    if (FreeSlot() < 0) return 0;
    const CameraAccount account{camera.address, IntOfValue(camera.port), user, password};
    return PlaceCamera(camera, account, ReadCameraRegistration(Recorder(), account));
}

int CBasicCamManReg::PlaceCamera(const CDiscCamera& camera, const CameraAccount& account,
                                 std::unique_ptr<CameraRegistration> read) {
    // The slot is looked up here and not handed in, because a caller that read on another thread
    // may find its earlier free slot taken by now. A read that is not null must carry its device,
    // which is used unchecked below.
    const int slot = FreeSlot();
    if (slot < 0 || read == nullptr) return 0;
    CRegisteredCam& cam = edited_[slot];
    cam.Reset();
    cam.name = camera.name;
    cam.address = account.address;
    cam.port = account.port;
    cam.accessible = camera.accessible;
    cam.user = account.user;
    cam.password = account.password;
    cam.profile = read->profile;
    cam.protocol = "HTTP";
    cam.vendor = read->device->vendor;
    cam.model = read->device->model;
    cam.lanPort = camera.lanPort;
    cam.registered = 1;
    // Moved only after vendor and model were copied out of it; the order of these lines matters.
    cam.device = std::move(read->device);
    cam.profileList = std::move(read->profiles);
    // The stream table's first showing need not read these again.
    cam.profileDetail = std::move(read->profileDetail);
    cam.videoEncoders = std::move(read->videoEncoders);
    RefillList();
    return 1;
}

void CBasicCamManReg::AddCameras() {
    CCamReg search(*MainDialog(), *this, this);
    search.DoModal();
}

void CBasicCamManReg::EditCamera() {
    const int row = SelectedListRow();
    if (row < 0 || row >= kSlots || !edited_[row].registered) return Tell(kCamManRegNoSelectionString);
    CRegisteredCam& cam = edited_[row];
    CCamEdit edit(*MainDialog(), cam.Account(), this);
    edit.DoModal();
    // A change made in the window outdates what was read from the camera before, so the cached
    // lists are dropped and the stream cells emptied.
    if (edit.ChangedFlag()) {
        cam.profileList.reset();
        cam.profileDetail.reset();
        cam.videoEncoders.reset();
        cam.audioEncoders.reset();
        ClearStreamCells(0);
        NotifyChannel(*MainDialog(), row + 1);
    }
    // The window may have given the camera a new address. The details cell must follow along with
    // the slot and the list, or ApplyControls would take the old address back from it.
    if (!EqualsNoCase(edit.Camera().address, cam.address)) {
        cam.address = edit.Camera().address;
        ListSetTextA(cam.address.c_str(), list_, row, 2);
        details_->SetText(2, 1, cam.address.c_str());
    }
}

// Changes the page only; the recorder learns of it with the next write. The row's text is blanked
// here because ShowListRowOf skips a free slot, and column 0 keeps the channel label.
void CBasicCamManReg::RemoveCamera() {
    const int row = SelectedListRow();
    if (row < 0 || row >= kSlots) return Tell(kCamManRegNoSelectionString);
    for (int column = 1; column < list_->GetColumnCount(); ++column)
        ListSetTextA("", list_, row, column);
    edited_[row].Reset();
    ClearDetails();
}

// Reaches only the channels the recorder has. Slots past the channel count keep what was loaded
// and go out with it.
void CBasicCamManReg::RemoveAllCameras() {
    for (int slot = 0; slot < ChannelCount(); ++slot)
        edited_[slot].Reset();
    RefillList();
    ClearDetails();
}

void CBasicCamManReg::RenameCamera() {
    CCameraName dialog(MainDialog()->Lang(), MainDialog()->logoBitmapId, this);
    dialog.name = details_->GetTextA(0, 3);
    // Only the cell changes; the slot gets the name when ApplyControls takes the details. Any
    // other result of the dialog leaves the cell alone.
    if (dialog.DoModal() == ui::kIdOk) details_->SetText(0, 3, ToWide(dialog.name));
}

// Slot data and list row change places together, so row and slot numbers stay equal.
void CBasicCamManReg::SwapSlots(int first, int second) {
    CRegisteredCam held;
    held.CopyFrom(edited_[second]);
    edited_[second].CopyFrom(edited_[first]);
    edited_[first].CopyFrom(held);
    list_->SwapRows(first, second);
}

// Onto a free channel the camera simply moves and leaves its own free. Onto a held one, the
// channels between shift by one: with A, B, C, D in slots 0 to 3, dragging 0 to 3 gives B, C, D,
// A, and dragging 3 to 0 gives D, A, B, C. Dropping a camera on its own row moves nothing.
void CBasicCamManReg::MoveCamera(const ListDrop& drop) {
    if (easyInstall_) return Tell(kCamManRegEasyInstallOnString);
    const int from = drop.dragged;
    const int to = drop.drop;
    if (drop.selectedCount <= 0 || from < 0 || to < 0 || from >= ChannelCount() || to >= ChannelCount() ||
        !edited_[from].registered)
        return;
    if (!edited_[to].registered) {
        edited_[to].CopyFrom(edited_[from]);
        edited_[from].Reset();
        list_->SwapRows(from, to);
    } else if (from < to) {
        for (int i = from; i < to; ++i)
            SwapSlots(i, i + 1);
    } else {
        for (int i = from; i > to; --i)
            SwapSlots(i, i - 1);
    }
    // The shown row's number may now stand for another camera. Without the reset ShowSelected
    // would take it as already shown, and Apply could store the old cells in the wrong slot.
    shownRow_ = -1;
    ShowSelected();
}

std::intptr_t CBasicCamManReg::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // The table's id comes in lParam, the cell in wParam: row in the low word, column in the high
    // one. Row 0, column 3 is the name, the one cell made with kCellClick; the table's other
    // commands end here without effect.
    if (msg == kWmCommand && LoWord(static_cast<std::uintptr_t>(lParam)) == kDetailsTableId) {
        if (LoWord(wParam) == 0 && HiWord(wParam) == 3) RenameCamera();
        return 0;
    }
    // The message carries a pointer, so the sender's ListDrop has to live until the call returns.
    if (msg == kWmListDropped) {
        MoveCamera(*reinterpret_cast<const ListDrop*>(lParam));
        return 0;
    }
    // The text travels in pendingMessage_ and not in the message, so it must be set before the
    // message is handled.
    if (msg == kDeferredMessage) {
        TellText(pendingMessage_);
        return 0;
    }
    // Runs the handlers set with Bind; what none of them takes goes on to the base page.
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

void CBasicCamManReg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    // The frames are painted, not controls: their fixed extents have to be changed together with
    // the places of the list, buttons and tables they surround.
    PaintPageGroup(painter, rect(), LangString(kCamManRegListGroupString), 3, 263);
    PaintPageGroup(painter, rect(), LangString(kCamManRegDetailsGroupString), 270, 572);
}

// The pattern covers the keys CamManRegKey builds, so all fields of a channel belong to one unit,
// as in the clash test of TakeFreshValues.
std::vector<UnitDecl> CBasicCamManReg::Units() const {
    // A channel's registration: its camera's name, address, port, account and profile.
    return {{"ch#", {"ch#_*"}}};
}

}  // namespace nvr
