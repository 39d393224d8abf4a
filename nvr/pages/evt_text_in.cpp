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

constexpr int kTextInGroupString = 201;
constexpr int kTextInBadDeviceString = 107;
constexpr int kTextInDeviceColumn = 3;

}  // namespace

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
    table_ = MakeEventTable(*this, 40, 56 + 16 * channels_, channels_ + 1, {60, 70, 70, 90, 120}, kTableId);
    SetEventTitles(*table_, *this, {37, 181, 182, 187, 183, 184});
    for (int row = 1; row <= channels_; ++row) {
        SetEventSwitch(*table_, row, 1);
        SetEventDwell(*table_, row, 2);
        SetEventButton(*table_, row, kTextInDeviceColumn);
        SetEventButton(*table_, row, 4);
        SetEventButton(*table_, row, 5, kCellLeft);
    }
    ShowMarks();
    return false;
}

int CEvtTextIn::LoadSetup() {
    ShowMarks();
    if (!ReadSetup(kReadCode)) return ShowNoEventValues(*table_, 1);
    for (int row = 1; row <= channels_; ++row) {
        const std::string enable = GetValue(TextInKey(row, "enable"));
        ShowSwitch(*table_, row, 1, enable);
        table_->SetText(row, 2, GetValue(TextInKey(row, "dwell")).c_str());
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
        if (!IsSwitchOn(*table_, row, 1) && !NotingShownValues()) continue;
        if (!CheckDwellValue(TextInKey(row, "dwell"), table_->GetTextA(row, 2))) return 0;
        SetValue(TextInKey(row, "dwell"), table_->GetTextA(row, 2));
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
        const int index = type == 1 ? 1 : std::atoi(cell.c_str() + at + name.size());
        SetValue(TextInKey(row, "type"), std::to_string(type));
        SetValue(TextInKey(row, "index"), std::to_string(index));
        return true;
    }
    return false;
}

std::string CEvtTextIn::UnitOf(const std::string& key) const {
    static const char* const kRecord[] = {"type",   "index",    "port",  "baudrate", "databit",   "stopbit",
                                          "parity", "protocol", "start", "end",      "delimiter", "ignore"};
    const size_t bar = key.find('_');
    if (key.rfind("textin", 0) != 0 || bar == std::string::npos || bar == 6 ||
        key.find_first_not_of("0123456789", 6) != bar)
        return {};
    for (const char* suffix : kRecord)
        if (key.compare(bar + 1, std::string::npos, suffix) == 0) return key.substr(0, bar);
    return {};
}

bool CEvtTextIn::TakeFreshValues(const TokenTable& fresh) {
    const bool merged = CSubSetup::TakeFreshValues(fresh);
    ShowMarks();
    return merged;
}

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
    const std::string index = std::to_string(IntOfValue(GetValue(TextInKey(row, "index"))));
    table_->SetText(row, kTextInDeviceColumn, TextInDeviceText(type, index).c_str());
}

std::intptr_t CEvtTextIn::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (table_ != nullptr && IsTableClick(msg, lParam, kTableId)) {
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
    PaintPageGroup(painter, rect(), LangString(kTextInGroupString), 5, 71 + 16 * channels_);
}

}  // namespace nvr
