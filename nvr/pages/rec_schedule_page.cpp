/*
 * Keeps a weekly plan per channel in memory while one schedule control shows a single plan.
 * LoadSetup parses the keys into current_ and copies that to loaded_; ShowChannel fills the
 * controls from current_, and StoreShownChannel takes them back before another channel is shown, a
 * plan is copied or the keys are written. ApplyControls turns current_ into key values, and
 * SaveSetup makes it the new loaded_ once the reply is good. OnInitDialog must have made the
 * controls before a load.
 */
#include "nvr/pages/rec_schedule_page.h"

#include "nvr/controls/messages.h"
#include "nvr/controls/schedule.h"
#include "nvr/controls/text_button.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

constexpr int kPlanChannelString = 60;
constexpr int kPlanCopyString = 287;
constexpr int kPlanCopyAskString = 117;
constexpr int kPlanScheduleString = 285;
const QRect kPlanChannelListPlace(38, 35, 150, 200);
// Two corner points, both inside the rectangle in Qt: 685 - 38 + 1 = 648 wide and 314 - 105 + 1 =
// 210 high.
const QRect kPlanSchedulePlace(QPoint(38, 105), QPoint(685, 314));
constexpr int kPlanCopyX = 572;

}  // namespace

std::string ChannelKey(int n, const char* suffix) {
    return "ch" + std::to_string(n) + "_" + suffix;
}

bool ReadScheduleValue(const std::string& value, std::array<std::uint8_t, kScheduleCells>& cells) {
    // Tested before a cell is written, so a short value can't leave a half-filled week. Characters
    // after the 168th are ignored.
    if (value.size() < cells.size()) return false;
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = static_cast<std::uint8_t>(value[i] - '0');
    return true;
}

std::string ScheduleValue(const std::array<std::uint8_t, kScheduleCells>& cells) {
    std::string value(cells.size(), '0');
    for (size_t i = 0; i < cells.size(); ++i)
        value[i] = static_cast<char>('0' + cells[i]);
    return value;
}

// The plans get their room from maxChannels because ChannelCount() is pure virtual and can't be
// asked during construction. Its later answers must stay within maxChannels, as the loops index by
// them unchecked.
CRecSchedulePage::CRecSchedulePage(int templateId, int readCode, int maxChannels, int copyButtonY)
    : CSubSetup(PageTemplate(templateId)),
      current_(static_cast<size_t>(maxChannels)),
      loaded_(static_cast<size_t>(maxChannels)),
      readCode_(readCode),
      copyButtonY_(copyButtonY) {
    SetWriteCode(readCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CRecSchedulePage::OnInitDialog() {
    std::vector<std::wstring> channels;
    for (int n = 1; n <= ChannelCount(); ++n) {
        std::string number;
        FormatStringA(number, " %02d", n);
        channels.push_back(LangString(kPlanChannelString) + ToWide(number));
    }
    MakePageList(*this, kChannelListId, kPlanChannelListPlace, channels);
    ShowListRow(*this, kChannelListId, 0);
    schedule_ = new CSchedule(this);
    if (MainDialog() != nullptr) schedule_->SetLanguage(&MainDialog()->Lang());
    const ScheduleLegend legend = Legend();
    schedule_->CreateSchedule(&legend, kPlanSchedulePlace, this);
    MakeExtraControls();
    MakeTextButton(this, kCopyId, QPoint(kPlanCopyX, copyButtonY_), {1076, 1076, 1077},
                   LangString(kPlanCopyString));
    Bind(kChannelListId, ui::kSelChange, [this] { OnChannelPicked(); });
    Bind(kCopyId, ui::kClicked, [this] { CopyToAll(); });
    return false;
}

std::intptr_t CRecSchedulePage::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

int CRecSchedulePage::LoadSetup() {
    if (!ReadSetup(readCode_)) return 0;
    for (int n = 1; n <= ChannelCount(); ++n)
        ReadChannel(n, current_[static_cast<size_t>(n - 1)]);
    // Copied after the last channel is read, so IsModified finds no difference right after a load.
    // A failed ReadSetup has returned earlier with both lists untouched.
    loaded_ = current_;
    ShowListRow(*this, kChannelListId, 0);
    ShowChannel(0);
    return 1;
}

void CRecSchedulePage::ReadChannel(int n, ChannelPlan& plan) const {
    ReadScheduleValue(GetValue(ChannelKey(n, "schedule")), plan.cells);
}

void CRecSchedulePage::WriteChannel(int n, const ChannelPlan& plan) {
    // What the key's value shows as (a short one: the cells the load showed);
    // unchanged, the recorder's own text goes back.
    auto shown = loaded_[static_cast<size_t>(n - 1)].cells;
    ReadScheduleValue(GetValue(ChannelKey(n, "schedule")), shown);
    // Cells are compared, not text: a value of 170 characters whose first 168 still match isn't
    // replaced by one cut to 168.
    if (shown != plan.cells) SetValue(ChannelKey(n, "schedule"), ScheduleValue(plan.cells));
}

void CRecSchedulePage::ShowChannel(int index) {
    // Set before the range test, so an index without a channel is remembered too, and
    // StoreShownChannel and CopyToAll then store or copy nothing.
    shown_ = index;
    if (index < 0 || index >= ChannelCount()) return;
    const ChannelPlan& plan = current_[static_cast<size_t>(index)];
    std::copy(plan.cells.begin(), plan.cells.end(), schedule_->Content().Cells());
    schedule_->Content().update();
    ShowExtras(plan);
}

bool CRecSchedulePage::StoreShownChannel() {
    // Starts from zeros: with the base StoreExtras the times and audio stay 0, as the base
    // ReadChannel leaves them, so such a page differs from loaded_ by its cells alone.
    ChannelPlan plan;
    if (!StoreExtras(plan)) return false;
    if (shown_ < 0 || shown_ >= ChannelCount()) return true;
    const std::uint8_t* cells = schedule_->Content().Cells();
    std::copy(cells, cells + kScheduleCells, plan.cells.begin());
    current_[static_cast<size_t>(shown_)] = plan;
    return true;
}

int CRecSchedulePage::ApplyControls() {
    if (!StoreShownChannel()) return 0;
    for (int n = 1; n <= ChannelCount(); ++n)
        WriteChannel(n, current_[static_cast<size_t>(n - 1)]);
    return 1;
}

int CRecSchedulePage::SaveSetup() {
    const int result = CSubSetup::SaveSetup();
    if (result == kReplyOk) loaded_ = current_;
    return result;
}

int CRecSchedulePage::IsModified() {
    for (int i = 0; i < ChannelCount(); ++i)
        if (current_[static_cast<size_t>(i)] != loaded_[static_cast<size_t>(i)]) return 1;
    return 0;
}

void CRecSchedulePage::PaintScheduleGroup(QPainter& painter) {
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(kPlanScheduleString), 70, 326);
}

void CRecSchedulePage::OnChannelPicked() {
    const int picked = SelectedRow(*this, kChannelListId);
    // On a bad value the list goes back to the channel still shown. Storing must precede
    // ShowChannel, which overwrites the controls and shown_.
    if (!StoreShownChannel()) return ShowListRow(*this, kChannelListId, shown_);
    ShowChannel(picked);
}

void CRecSchedulePage::CopyToAll() {
    if (ui::MessageBox(this, QString::fromStdWString(LangString(kPlanCopyAskString)), QString(),
                       ui::kMbOkCancel) != ui::kIdOk)
        return;
    if (!StoreShownChannel() || shown_ < 0 || shown_ >= ChannelCount()) return;
    // Taken after the store, so edits still in the controls are copied too, along with the times
    // and audio. The keys change at the next ApplyControls.
    const ChannelPlan plan = current_[static_cast<size_t>(shown_)];
    for (int i = 0; i < ChannelCount(); ++i)
        current_[static_cast<size_t>(i)] = plan;
}

std::vector<UnitDecl> CRecSchedulePage::Units() const {
    return {EachKey({"ch#_*"})};
}

}  // namespace nvr
