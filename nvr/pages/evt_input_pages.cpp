/*
 * Shows and edits the event settings of alarm, motion and video loss inputs, one table row per
 * input. One base class does the work; each derived page passes it a spec with its template, read
 * code, key parts and caption. Opening the page builds the table, loading fills it from the
 * recorder's keys, a click on an action or channel cell runs a picker that works on the table, and
 * applying copies the cells back to the same keys. The cells hold the pending edits in between, so
 * the table must exist before loading or applying.
 */
#include "nvr/pages/evt_input_pages.h"

#include <QPainter>

#include <algorithm>

#include "nvr/controls/messages.h"
#include "nvr/controls/table.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/core/tokens.h"
#include "nvr/pages/evt_table.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kInputAlarmReadCode = 1030100;
constexpr int kInputMotionReadCode = 1030200;
constexpr int kInputVLossReadCode = 1030300;
constexpr int kInputNvrTableId = 2;
constexpr int kInputChannelTableId = 1;
constexpr int kInputNvrTableTop = 43;
// Three lines of the table's font: an action or channel list wider than its cell goes on more lines
// (every action four alarm outputs offer takes three in the action column).
constexpr int kInputNvrRowHeight = 50;

// The bottom of the recorder's alarm table: one row per input below the titles.
int NvrInputTableBottom(int inputs) {
    // The title line is as tall as an input row, hence the + 1: 8 inputs end at 43 + 50 * 9 = 493,
    // and no inputs still leave room for the titles, down to 93.
    return kInputNvrTableTop + kInputNvrRowHeight * (inputs + 1);
}
const std::vector<std::string> kContactTypes = {"NC", "NO"};

}  // namespace

// The count is limited to 0..8 here, so the table height, the row loops and the keys can all use
// inputs_ unchecked. The write code is derived from the read code, which keeps the two paired for
// each page.
CEvtInputPage::CEvtInputPage(const EventInputSpec& spec, int inputs)
    : CSubSetup(PageTemplate(spec.templateId)),
      spec_(spec),
      inputs_(std::clamp(inputs, 0, CEvtAlarmInNVR::kTableRows)) {
    SetWriteCode(spec.readCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

// Rows count from 1, as the keys do: row 3 of the camera alarm page with "dwell" gives
// "ch3_alarm_dwell", and row 2 of the NVR page gives "nvr_alarm2_dwell".
std::string CEvtInputPage::Key(int row, const char* suffix) const {
    return spec_.keyHead + std::to_string(row) + spec_.keyTail + suffix;
}

int CEvtInputPage::TableRows() const {
    // Only inputs the recorder has get a row.
    return spec_.nvrAlarm ? inputs_ : channels_;
}

// The channel count has to be read first, since the table's height and its number of rows follow
// from it. Row 0 holds the titles, so the table gets one row more than there are inputs and the
// inputs start at row 1.
bool CEvtInputPage::OnInitDialog() {
    channels_ = PageChannels(*this);
    if (spec_.nvrAlarm) {
        table_ = MakeEventTable(*this, kInputNvrTableTop, NvrInputTableBottom(inputs_), TableRows() + 1,
                                {60, 70, 70, 70, 200}, kInputNvrTableId);
        SetEventTitles(*table_, *this, {37, 181, 182, 187, 183, 184});
    } else {
        // Rows are 16 pixels high, titles included: 40 + 16 * (channels + 1) is the bottom used
        // here, 312 for 16 channels.
        table_ = MakeEventTable(*this, 40, 56 + 16 * channels_, TableRows() + 1, {60, 70, 70, 160},
                                kInputChannelTableId);
        SetEventTitles(*table_, *this, {37, 181, 182, 183, 184});
    }
    for (int row = 1; row <= TableRows(); ++row)
        MakeRow(row);
    return false;
}

// The NVR page has the contact type in column 3, which moves actions and channels to columns 4 and
// 5; ActionColumn() gives the same shift to the code that loads, applies and handles clicks. Keep
// the two in step.
void CEvtInputPage::MakeRow(int row) {
    SetEventLabel(*table_, row, 0, TwoDigits(row));
    SetEventSwitch(*table_, row, 1);
    SetEventDwell(*table_, row, 2);
    if (spec_.nvrAlarm) {
        SetEventList(*table_, row, 3, kContactTypes, 0);
        SetEventButton(*table_, row, 4, kCellLeft);
        SetEventButton(*table_, row, 5);
        // The flags are set after the buttons are made, adding wrapping so that a long list can
        // use the taller rows of this page.
        table_->SetFlags(row, 4, kCellClick | kCellWrap, kCellLeft);
        table_->SetFlags(row, 5, kCellClick | kCellWrap, kCellCentre);
    } else {
        SetEventButton(*table_, row, 3);
        SetEventButton(*table_, row, 4, kCellLeft);
    }
}

// When the read fails, the rows are handed to ShowNoEventValues and its result becomes the page's.
// Otherwise each cell is filled from its key; a contact type other than "1" shows as "NO".
int CEvtInputPage::LoadSetup() {
    if (!ReadSetup(spec_.readCode)) return ShowNoEventValues(*table_, 1);
    for (int row = 1; row <= TableRows(); ++row) {
        ShowSwitch(*table_, row, 1, GetValue(Key(row, "enable")));
        table_->SetText(row, 2, GetValue(Key(row, "dwell")).c_str());
        if (spec_.nvrAlarm)
            table_->SetComboItems(row, 3, kContactTypes,
                                  EqualsNoCase(GetValue(Key(row, "type")), "1") ? 0 : 1);
        ShowActions(*this, *table_, row, ActionColumn(), GetValue(Key(row, "act")));
        ShowChannels(*this, *table_, row, ActionColumn() + 1, GetValue(Key(row, "rec")));
    }
    return 1;
}

// Two passes, so that a refused dwell in a late row returns 0 before any row's cells have been
// copied to the keys. Merging the loops would leave the rows above the refused one already
// written.
int CEvtInputPage::ApplyControls() {
    for (int row = 1; row <= TableRows(); ++row) {
        // Every row's dwell is noted: a row the user turns on keeps its untouched dwell.
        if (!spec_.nvrAlarm && IsSwitchOff(*table_, row, 1) && !NotingShownValues()) continue;
        if (!CheckDwellValue(Key(row, "dwell"), table_->GetTextA(row, 2))) return 0;
    }
    for (int row = 1; row <= TableRows(); ++row) {
        ApplySwitch(*this, *table_, row, 1, Key(row, "enable"));
        SetValue(Key(row, "dwell"), table_->GetTextA(row, 2));
        if (spec_.nvrAlarm) ApplyContactType(row);
        ApplyActions(*this, *table_, row, ActionColumn(), Key(row, "act"));
        ApplyChannels(*this, *table_, row, ActionColumn() + 1, Key(row, "rec"));
    }
    return 1;
}

// Compares what the cell shows with what the loaded type would show, and writes when they differ.
// A loaded "3" shows as "NO": left alone it stays "3", changed to "NC" it becomes "1". A loaded
// "1" changed to "NO" becomes "2".
void CEvtInputPage::ApplyContactType(int row) {
    const bool nc = EqualsNoCase(table_->GetTextA(row, 3), "NC");
    // Left as loaded, a type other than "1" / "2" goes back as the recorder wrote it.
    if (nc == EqualsNoCase(GetValue(Key(row, "type")), "1")) return;
    SetValue(Key(row, "type"), nc ? "1" : "2");
}

// The null test covers messages that arrive before OnInitDialog has made the table. A click
// carries the row in the low word of wParam and the column in the high word.
std::intptr_t CEvtInputPage::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (table_ != nullptr && IsTableClick(msg, lParam, table_->TableId())) {
        OnCellClick(LoWord(wParam), HiWord(wParam));
        return 0;
    }
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

void CEvtInputPage::OnCellClick(int row, int column) {
    if (column == ActionColumn()) PickActions(*this, *table_, row, column);
    if (column == ActionColumn() + 1) PickChannels(*this, *table_, row, column, channels_);
}

void CEvtInputPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    // Both cases end the frame 15 pixels below the table, so these sums must follow the table
    // bottoms in OnInitDialog: 56 + 16 * channels_ there gives 71 + 16 * channels_ here.
    const int bottom = spec_.nvrAlarm ? NvrInputTableBottom(inputs_) + 15 : 71 + 16 * channels_;
    PaintPageGroup(painter, rect(), LangString(spec_.groupStringId), 5, bottom);
}

CEvtAlarmIn::CEvtAlarmIn()
    : CEvtInputPage(EventInputSpec{kTemplateId, kInputAlarmReadCode, "ch", "_alarm_", 188, false}) {}

CEvtMotion::CEvtMotion()
    : CEvtInputPage(EventInputSpec{kTemplateId, kInputMotionReadCode, "ch", "_motion_", 195, false}) {}

CEvtVLoss::CEvtVLoss()
    : CEvtInputPage(EventInputSpec{kTemplateId, kInputVLossReadCode, "ch", "_videoloss_", 216, false}) {}

// Shares the camera alarm's read code, and so its write code too; the "nvr_alarm" key head is what
// keeps the two pages' values apart.
CEvtAlarmInNVR::CEvtAlarmInNVR(int alarmInputs)
    : CEvtInputPage(EventInputSpec{kTemplateId, kInputAlarmReadCode, "nvr_alarm", "_", 189, true},
                    alarmInputs) {}

// The pattern is put together as Key() does it, with "#" in the row's place and "*" for the
// suffix: "ch#_motion_*" for the motion page.
std::vector<UnitDecl> CEvtInputPage::Units() const {
    // A row's switch, dwell, sensor type, actions and channels each change apart.
    return {EachKey({spec_.keyHead + std::string("#") + spec_.keyTail + "*"})};
}

}  // namespace nvr
