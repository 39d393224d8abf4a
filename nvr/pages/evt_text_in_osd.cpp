/*
 * Shows and edits, for the live and the playback picture of a channel, whether text-in text is
 * overlaid. One walk over the table, ForEachCell, pairs a cell with its channel and view, and
 * building, loading, clearing and applying all go through it, so they agree on the layout. The
 * channel count must be set before the first walk, because the rows and the channel in a cell are
 * worked out from it.
 */
#include "nvr/pages/evt_text_in_osd.h"

#include <QPainter>

#include <functional>

#include "nvr/controls/table.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/tokens.h"
#include "nvr/pages/evt_table.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kOsdGroupString = 201;
constexpr char kOverlayOn[] = "Text-in overlay On";
constexpr char kOverlayOff[] = "Text-in overlay Off";
constexpr int kOsdHalfColumns = 4;  // number, live, playback, and the divider or nothing

// The position here is the view number and also the column offset in ForEachCell. Channel 3, view
// 1 gives "textinosd3_playback_enable".
const char* const kOsdViews[] = {"live", "playback"};

std::string OsdKey(int channel, int view) {
    return "textinosd" + std::to_string(channel) + "_" + kOsdViews[view] + "_enable";
}

}  // namespace

CEvtTextInOSD::CEvtTextInOSD() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

int CEvtTextInOSD::Rows() const {
    return channels_ / 2 + channels_ % 2;
}

// With 5 channels there are 3 rows: 1 and 3, 2 and 4, then 5 alone with 0 on its right.
int CEvtTextInOSD::ChannelAt(int row, int half) const {
    if (half == 0) return row <= channels_ / 2 ? row : channels_;
    return row <= channels_ / 2 ? row + channels_ / 2 : 0;
}

bool CEvtTextInOSD::OnInitDialog() {
    channels_ = PageChannels(*this);
    const int width = TemplateX(kPageUnitsWide) - 2 * kEventTableMargin;
    const int quarter = (width - 100) / 4;
    table_ = MakeEventTable(*this, 40, Rows() * 31 + 71, Rows() + 1,
                            {50, quarter, quarter, 2, 50, quarter, quarter}, kTableId);
    SetEventTitles(*table_, *this, {37, 78, 79, 0, 37, 78, 79});
    // Blank labels go into all seven columns first, so the right half of an odd last row is filled
    // too.
    for (int row = 1; row <= Rows(); ++row)
        for (int column = 0; column < 2 * kOsdHalfColumns - 1; ++column)
            SetEventLabel(*table_, row, column, "");
    ForEachCell([this](int row, int column, int channel, int view) {
        // The channel number is set once, on the live view, in the column just before it.
        if (view == 0) SetEventLabel(*table_, row, column - 1, TwoDigits(channel));
        SetEventList(*table_, row, column, {kOverlayOn, kOverlayOff}, 0);
    });
    return false;
}

void CEvtTextInOSD::ForEachCell(const std::function<void(int, int, int, int)>& visit) const {
    for (int row = 1; row <= Rows(); ++row)
        for (int half = 0; half < 2; ++half) {
            // Channel 0 skips the half. Otherwise the left half visits columns 1 and 2, the right
            // half 5 and 6.
            const int channel = ChannelAt(row, half);
            for (int view = 0; view < 2 && channel != 0; ++view)
                visit(row, half * kOsdHalfColumns + 1 + view, channel, view);
        }
}

int CEvtTextInOSD::LoadSetup() {
    if (!ReadSetup(kReadCode)) {
        // None of the recorder's values is shown.
        ForEachCell([this](int row, int column, int, int) { table_->ClearComboSelection(row, column); });
        return 0;
    }
    ForEachCell([this](int row, int column, int channel, int view) {
        // A value other than "1", an empty one included, shows as Off.
        table_->SetComboItems(row, column, std::vector<std::string>{kOverlayOn, kOverlayOff},
                              EqualsNoCase(GetValue(OsdKey(channel, view)), "1") ? 0 : 1);
    });
    return 1;
}

// A stored value shown as Off and left there is not rewritten as "0"; only a change of state is.
int CEvtTextInOSD::ApplyControls() {
    // Only the exact text of "on" switches the overlay on.
    ForEachCell([this](int row, int column, int channel, int view) {
        const bool on = table_->GetTextA(row, column) == kOverlayOn;
        // Left as loaded, the recorder's own spelling goes back.
        if (on != EqualsNoCase(GetValue(OsdKey(channel, view)), "1"))
            SetValue(OsdKey(channel, view), on ? "1" : "0");
    });
    return 1;
}

std::intptr_t CEvtTextInOSD::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (IsTableClick(msg, lParam, kTableId)) return 0;
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

void CEvtTextInOSD::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    // The 31 per row is the same as in OnInitDialog's table, so the group grows with it.
    PaintPageGroup(painter, rect(), LangString(kOsdGroupString), 5, Rows() * 31 + 86);
}

std::vector<UnitDecl> CEvtTextInOSD::Units() const {
    // The pattern has to match the keys OsdKey builds.
    return {EachKey({"textinosd#_*"})};
}

}  // namespace nvr
