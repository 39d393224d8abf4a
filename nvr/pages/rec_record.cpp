/*
 * Adds a pre time, a post time and an audio switch for each channel to the schedule page that
 * CRecSchedulePage provides. ReadChannel turns the recorder's values into a ChannelPlan,
 * ShowExtras puts the plan into the controls, StoreExtras takes it back out of them, and
 * WriteChannel sets the values that changed. ShowExtras also remembers the texts of both time
 * edits, and StoreExtras relies on them to tell a time the user left from one he typed, so a
 * channel has to be shown before it is stored.
 */
#include "nvr/pages/rec_record.h"

#include <QPainter>

#include <algorithm>

#include "nvr/core/base_main_dlg.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kRecordNoneString = 312;
constexpr int kRecordContinuousString = 313;
constexpr int kRecordEventString = 54;
constexpr int kRecordAudioString = 411;
constexpr int kRecordPreTimeString = 124;
constexpr int kRecordPostTimeString = 125;
constexpr int kRecordCopyButtonY = 510;

// The range hint "( low ~ high ) " and the seconds word.
std::wstring RecordRangeHint(int low, int high, const std::wstring& unit) {
    std::string hint;
    FormatStringA(hint, "( %d ~ %d ) ", low, high);
    return ToWide(hint) + unit;
}

}  // namespace

CRecRecord::CRecRecord() : CRecSchedulePage(kTemplateId, kReadCode, kMaxChannels, kRecordCopyButtonY) {}

// Without a main dialog there are no channels; otherwise its count is held to 0..kMaxChannels, the
// same maximum the constructor hands to the base class.
int CRecRecord::ChannelCount() const {
    return MainDialog() != nullptr ? std::clamp(MainDialog()->channelCount, 0, kMaxChannels) : 0;
}

ScheduleLegend CRecRecord::Legend() const {
    ScheduleLegend legend;
    legend.entries[0] = {QColor(180, 180, 180), LangString(kRecordNoneString)};
    legend.entries[1] = {QColor(2, 170, 2), LangString(kRecordContinuousString)};
    legend.entries[2] = {QColor(255, 100, 100), LangString(kRecordEventString)};
    // Has to match the number of entries filled above.
    legend.count = 3;
    return legend;
}

void CRecRecord::MakeExtraControls() {
    MakePageEdit(*this, kPreTimeId, QRect(210, 390, 60, 20), 2, kEditCentred | kEditNumber);
    MakePageEdit(*this, kPostTimeId, QRect(210, 416, 60, 20), 2, kEditCentred | kEditNumber);
    MakePageCheck(*this, kAudioId, QRect(210, 446, 150, 20), kRecordAudioString);
}

// The base class fills its part of the plan first, then the three extras are added. Audio is
// reduced to 0 or 1, the same form StoreExtras produces, so the two can be compared directly.
void CRecRecord::ReadChannel(int n, ChannelPlan& plan) const {
    CRecSchedulePage::ReadChannel(n, plan);
    plan.preTime = IntOfValue(GetValue(ChannelKey(n, "pre_time")));
    plan.postTime = IntOfValue(GetValue(ChannelKey(n, "post_time")));
    plan.audio = IsOnValue(GetValue(ChannelKey(n, "audio"))) ? 1 : 0;
}

void CRecRecord::WriteChannel(int n, const ChannelPlan& plan) {
    CRecSchedulePage::WriteChannel(n, plan);
    // Each value only once it differs from what the recorder's text shows as ("05", "2").
    ChannelPlan shown;
    // Reading back through ReadChannel compares both sides as numbers: a stored "05" reads as 5,
    // so a plan holding 5 sets nothing and the text stays "05", while a plan holding 6 sets "6".
    ReadChannel(n, shown);
    if (plan.preTime != shown.preTime) SetValue(ChannelKey(n, "pre_time"), std::to_string(plan.preTime));
    if (plan.postTime != shown.postTime) SetValue(ChannelKey(n, "post_time"), std::to_string(plan.postTime));
    if (plan.audio != shown.audio) SetValue(ChannelKey(n, "audio"), std::to_string(plan.audio));
}

void CRecRecord::ShowExtras(const ChannelPlan& plan) {
    SetDlgItemInt(kPreTimeId, plan.preTime);
    SetDlgItemInt(kPostTimeId, plan.postTime);
    // Taken from the edit and not from the plan, because the edit may hold fewer digits than the
    // number has. StoreExtras compares against exactly this text.
    shownPreText_ = GetCtrlTextA(*this, kPreTimeId);
    shownPostText_ = GetCtrlTextA(*this, kPostTimeId);
    CheckDlgButton(kAudioId, plan.audio != 0 ? 1 : 0);
}

// Returns false, after telling the user, when a typed time is out of range. Both times are judged
// before anything is assigned, so a refused plan is left unchanged.
bool CRecRecord::StoreExtras(ChannelPlan& plan) {
    // Compared unsigned, so a negative value fails as well.
    const auto preTime = static_cast<unsigned>(GetDlgItemInt(kPreTimeId));
    const auto postTime = static_cast<unsigned>(GetDlgItemInt(kPostTimeId));
    // A time the user left (its edit shows what it showed for the channel, which two digits may cut)
    // keeps the channel's value and is not judged: the recorder's own goes back as it holds it.
    const bool known = shown_ >= 0 && static_cast<size_t>(shown_) < current_.size();
    // Text is compared, not numbers: if 120 was cut to "12" when shown, an edit still reading "12"
    // counts as left and the channel keeps 120. With no valid channel shown, neither time counts
    // as left.
    const bool preLeft = known && GetCtrlTextA(*this, kPreTimeId) == shownPreText_;
    const bool postLeft = known && GetCtrlTextA(*this, kPostTimeId) == shownPostText_;
    // A typed -1 becomes 4294967295 as unsigned and so lies above the maximum. While
    // NotingShownValues holds, the time is taken unjudged and no message appears.
    if (preTime > kMaxPreTime && !preLeft && !NotingShownValues()) {
        Tell(kRecordPreTimeString);
        return false;
    }
    if (postTime > kMaxPostTime && !postLeft && !NotingShownValues()) {
        Tell(kRecordPostTimeString);
        return false;
    }
    // Null only when no valid channel is shown; preLeft and postLeft are then false, so the
    // pointer is not followed below.
    const ChannelPlan* held = known ? &current_[static_cast<size_t>(shown_)] : nullptr;
    plan.preTime = preLeft ? held->preTime : static_cast<int>(preTime);
    plan.postTime = postLeft ? held->postTime : static_cast<int>(postTime);
    plan.audio = IsDlgButtonChecked(kAudioId) != 0 ? 1 : 0;
    return true;
}

void CRecRecord::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintScheduleGroup(painter);
    PaintPageGroup(painter, rect(), LangString(309), 350, 480);
    DrawLabel(LangString(310), painter, Rect{70, 390, 200, 410}, nullptr, Qt::AlignRight);
    DrawLabel(LangString(311), painter, Rect{70, 417, 200, 437}, nullptr, Qt::AlignRight);
    const std::wstring seconds = LangString(253);
    // The hints are built from the same maxima StoreExtras checks against, so the range shown and
    // the range accepted stay equal.
    DrawLabel(RecordRangeHint(0, kMaxPreTime, seconds), painter, Rect{400, 390, 570, 410}, nullptr,
              Qt::AlignLeft);
    DrawLabel(RecordRangeHint(0, kMaxPostTime, seconds), painter, Rect{400, 416, 570, 436}, nullptr,
              Qt::AlignLeft);
}

}  // namespace nvr
