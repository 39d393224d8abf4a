/*
 * Runs a table with one row per text input, tied to that input's textin keys. Loading fills the
 * rows from the keys; applying walks them in order and stops at the first dwell or device that is
 * refused. The device cell is a summary of the type and index keys: the device dialog stores into
 * the keys, and the cell is then rebuilt from them. channels_ is set in OnInitDialog and sizes the
 * table, the row loops and the painted group, so it has to be known before the table is made.
 * Fresh values from another client refresh the clash marks in column 0.
 */
#include "nvr/pages/evt_text_in.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "nvr/controls/messages.h"
#include "nvr/controls/table.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/core/tokens.h"
#include "nvr/pages/evt_table.h"
#include "nvr/pages/evt_text_in_detail.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

// The fields of an input's device record, as the device dialog edits them.
const char* const kTextInRecordFields[] = {"type",   "index",    "port",  "baudrate", "databit",   "stopbit",
                                           "parity", "protocol", "start", "end",      "delimiter", "ignore"};

constexpr int kTextInGroupString = 201;
constexpr int kTextInBadDeviceString = 107;
constexpr int kTextInDeviceColumn = 3;

}  // namespace

// The index is appended as it is spelled, so "1" and "01" give different texts for the same
// device. Type 1 is shown without an index, and a type outside 1..3 gives an empty text.
std::string TextInDeviceText(const std::string& type, const std::string& index) {
    const int kind = IntOfValue(type);
    if (kind == 1) return TextInDeviceName(kind);
    if (kind == 2 || kind == 3) return TextInDeviceName(kind) + index;
    return std::string();
}

CEvtTextIn::CEvtTextIn() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CEvtTextIn::OnInitDialog() {
    channels_ = PageChannels(*this);
    // The height allows 16 pixels for each channel and for the title row: 16 channels give
    // 40..312, which is 272 pixels for 17 rows.
    table_ = MakeEventTable(*this, 40, 56 + 16 * channels_, channels_ + 1, {60, 70, 70, 90, 120}, kTableId);
    SetEventTitles(*table_, *this, {37, 181, 182, 187, 183, 184});
    for (int row = 1; row <= channels_; ++row) {
        SetEventSwitch(*table_, row, 1);
        SetEventDwell(*table_, row, 2);
        SetEventButton(*table_, row, kTextInDeviceColumn);
        SetEventButton(*table_, row, 4);
        SetEventButton(*table_, row, 5, kCellLeft);
    }
    // Fills column 0, which the loop above leaves out.
    ShowMarks();
    return false;
}

int CEvtTextIn::LoadSetup() {
    // Done ahead of the read so that the input numbers also stand when it fails, where the cells
    // from column 1 on are emptied.
    ShowMarks();
    if (!ReadSetup(kReadCode)) return ShowNoEventValues(*table_, 1);
    for (int row = 1; row <= channels_; ++row) {
        const std::string enable = GetValue(TextInKey(row, "enable"));
        ShowSwitch(*table_, row, 1, enable);
        table_->SetText(row, 2, GetValue(TextInKey(row, "dwell")).c_str());
        // An input that is off shows its switch and dwell but blanks for device, actions and
        // channels. Its keys still hold their values, and the skip in ApplyControls normally keeps
        // the blanks from being applied to them.
        const bool on = IsOnValue(enable);
        const std::string device =
            on ? TextInDeviceText(GetValue(TextInKey(row, "type")), GetValue(TextInKey(row, "index"))) : "";
        table_->SetText(row, kTextInDeviceColumn, device.c_str());
        ShowActions(*this, *table_, row, 4, on ? GetValue(TextInKey(row, "act")) : "");
        ShowChannels(*this, *table_, row, 5, on ? GetValue(TextInKey(row, "rec")) : "");
    }
    return 1;
}

int CEvtTextIn::ApplyControls() {
    for (int row = 1; row <= channels_; ++row) {
        ApplySwitch(*this, *table_, row, 1, TextInKey(row, "enable"));
        // The switch is applied before this test, so turning an input off is still stored while
        // the rest of its row is passed over. When NotingShownValues() is true, rows that are off
        // are walked in full too.
        if (!IsSwitchOn(*table_, row, 1) && !NotingShownValues()) continue;
        if (!CheckDwellValue(TextInKey(row, "dwell"), table_->GetTextA(row, 2))) return 0;
        SetValue(TextInKey(row, "dwell"), table_->GetTextA(row, 2));
        // The result is not acted on here: CheckShown gets it together with the cell's text and
        // the message id, and decides whether applying stops.
        const bool device = ApplyDevice(row);
        if (!CheckShown(TextInKey(row, "type"), table_->GetTextA(row, kTextInDeviceColumn), device,
                        kTextInBadDeviceString))
            return 0;
        ApplyActions(*this, *table_, row, 4, TextInKey(row, "act"));
        ApplyChannels(*this, *table_, row, 5, TextInKey(row, "rec"));
    }
    return 1;
}

bool CEvtTextIn::ApplyDevice(int row) {
    const std::string cell = table_->GetTextA(row, kTextInDeviceColumn);
    // A device left as shown keeps the recorder's own type and index text.
    if (!cell.empty() &&
        cell == TextInDeviceText(GetValue(TextInKey(row, "type")), GetValue(TextInKey(row, "index"))))
        return true;
    // The first kind, in type order, whose name the cell contains decides.
    for (int type = 1; type <= kTextInTypeCount; ++type) {
        const std::string name = TextInDeviceName(type);
        const size_t at = cell.find(name);
        if (at == std::string::npos) continue;
        // The number is read from right behind the name, so a type 2 name followed by 3 gives
        // index 3, and no digits there give 0. Type 1 shows no number and is stored with index 1.
        const int index = type == 1 ? 1 : std::atoi(cell.c_str() + at + name.size());
        SetValue(TextInKey(row, "type"), std::to_string(type));
        SetValue(TextInKey(row, "index"), std::to_string(index));
        return true;
    }
    // No device name was found in the cell, so neither type nor index has been written.
    return false;
}

std::vector<UnitDecl> CEvtTextIn::Units() const {
    // The device dialog's record of an input is one unit; the row's switch, dwell, actions and channels
    // each change apart.
    UnitDecl record{"textin#", {}};
    // The # stands for the input number. Input 3 has its record in the unit textin3, the form that
    // UnitText and ShowMarks look for.
    for (const char* field : kTextInRecordFields)
        record.keys.push_back(std::string("textin#_") + field);
    return {record, EachKey({"textin#_*"})};
}

std::wstring CEvtTextIn::UnitText(const std::string& unit, const TokenTable& fresh) const {
    // Picks out the device record's unit: "textin5" gives 5, while "textin5_dwell" has an
    // underscore, gives 0 and is left to the base class.
    const int input =
        unit.rfind("textin", 0) == 0 && unit.find('_') == std::string::npos ? IntOfValue(unit.substr(6)) : 0;
    if (input < 1) return CSubSetup::UnitText(unit, fresh);
    // What another client changed of the input's device record, as the device dialog shows it.
    const auto changed = [&](const char* field) {
        const CTokenA* now = fresh.Find(TextInKey(input, field));
        const CTokenA* was =
            LoadedTable() != nullptr ? LoadedTable()->Find(TextInKey(input, field)) : nullptr;
        // A key missing from the fresh table does not count as changed; one that is new there, or
        // has no loaded table to compare with, does.
        return now != nullptr && (was == nullptr || was->value != now->value);
    };
    const auto now = [&](const char* field) { return TokenTableGet(&fresh, TextInKey(input, field)); };
    std::wstring text;
    const auto add = [&text](const std::wstring& part) { text += (text.empty() ? L"" : L", ") + part; };
    // Type and index make up one device text, so a change of either adds it once, and the loop
    // below passes both over.
    if (changed("type") || changed("index"))
        add(LangString(187) + L" " + ToWide(TextInDeviceText(now("type"), now("index"))));
    for (const char* field : kTextInRecordFields)
        if (std::string(field) != "type" && std::string(field) != "index" && changed(field))
            add(TextInFieldText(PageLang(*this), field, now(field)));
    return ToWide(TwoDigits(input)) + L": " + text;
}

bool CEvtTextIn::TakeFreshValues(const TokenTable& fresh) {
    // The base class takes the values first, so that ShowMarks reads the clash list as it stands
    // afterwards.
    const bool merged = CSubSetup::TakeFreshValues(fresh);
    ShowMarks();
    return merged;
}

// Rewrites the whole of column 0, so marks of settled clashes disappear. Input 3 reads "03", or
// "03 *" when its device record clashed; a clash of a single key such as textin3_dwell does not
// match the name and gives no mark.
void CEvtTextIn::ShowMarks() {
    const std::vector<std::string>& clashed = ClashedUnits();
    for (int row = 1; row <= channels_; ++row) {
        const bool marked =
            std::find(clashed.begin(), clashed.end(), "textin" + std::to_string(row)) != clashed.end();
        SetEventLabel(*table_, row, 0, TwoDigits(row) + (marked ? " *" : ""));
    }
}

void CEvtTextIn::PickDevice(int row) {
    CEvtTextInDetail dialog(*this, row, channels_, PageLang(*this), PageLogo(*this));
    if (dialog.DoModal() != ui::kIdOk) return;
    // What the dialog stored, with the index as a number.
    const std::string type = GetValue(TextInKey(row, "type"));
    // If the dialog leaves index "02", the cell ends in 2 and no longer equals the text built from
    // the keys, so ApplyDevice stores "2". A plain "2" compares equal and the keys stay untouched.
    const std::string index = std::to_string(IntOfValue(GetValue(TextInKey(row, "index"))));
    table_->SetText(row, kTextInDeviceColumn, TextInDeviceText(type, index).c_str());
}

std::intptr_t CEvtTextIn::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // The pickers below need the table, which does not exist before OnInitDialog.
    if (table_ != nullptr && IsTableClick(msg, lParam, kTableId)) {
        // The titles take row 0, so the row number is also the input number.
        const int row = LoWord(wParam);
        const int column = HiWord(wParam);
        if (column == kTextInDeviceColumn) PickDevice(row);
        if (column == 4) PickActions(*this, *table_, row, column);
        if (column == 5) PickChannels(*this, *table_, row, column, channels_);
        return 0;
    }
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

void CEvtTextIn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    // The group grows with the table and ends 15 pixels below it: at 327 for 16 channels, where
    // the table ends at 312.
    PaintPageGroup(painter, rect(), LangString(kTextInGroupString), 5, 71 + 16 * channels_);
}

}  // namespace nvr
