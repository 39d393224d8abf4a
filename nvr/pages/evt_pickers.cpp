/*
 * Provides three pickers, for alarm actions, record channels and event kinds, on top of the shared
 * picker window. Each one builds its toggles and labels in MakeToggles and, on OK, turns the
 * pressed ones into "All" or a comma-separated list in TakeResult. The action and record pickers
 * also read such a text at the start and press what it names. All three rely on member i of the
 * toggle list standing for entry i of their own list, so creation order and reading order must
 * stay the same.
 */
#include "nvr/pages/evt_pickers.h"

#include <QScreen>

#include <algorithm>
#include <cstdlib>

#include "nvr/controls/toggle_button.h"
#include "nvr/core/alarm_outputs.h"
#include "nvr/core/list_codecs.h"
#include "nvr/core/text.h"
#include "nvr/core/tokens.h"

namespace nvr {

namespace {

constexpr int kActionTitleString = 180;
constexpr int kRecordTitleString = 196;
constexpr int kKindTitleString = 190;
constexpr int kRecordAllString = 42;
constexpr int kBeepCode = 11;
constexpr int kLastAlarmCode = 10;
// Up to two outputs the actions sit at their fixed places with "Beep" at 14.
constexpr int kFixedLayoutOutputs = 2;
constexpr int kFixedBeepCommand = 14;
constexpr int kRecordWidth = 330;
constexpr int kRecordMaxChannels = 32;

// Entry 0 is the caption of the "All" toggle and kinds count from 1, so kEventKindCount is one
// less than the number of names.
const char* const kEventKindNames[] = {"All",        "NVR Alarm",        "Camera Alarm", "Motion",
                                       "Video Loss", "Disk Temperature", "S.M.A.R.T."};
constexpr int kEventKindCount = 6;

// Offered action codes: 1..a up to two outputs (as the fixed layout has
// them); with more outputs E-mail, Notification Server and one alarm per
// output. Beep last.
std::vector<int> OfferedActions(int outputs) {
    // No outputs offer just Beep (11), one gives 1, 11 and two give 1, 2, 11. Four give 1..6 and
    // 11, and from eight on the codes stop at 10, so that no alarm runs into Beep's code.
    const int last =
        outputs <= kFixedLayoutOutputs ? std::max(outputs, 0) : std::min(outputs + 2, kLastAlarmCode);
    std::vector<int> codes;
    for (int code = 1; code <= last; ++code)
        codes.push_back(code);
    codes.push_back(kBeepCode);
    return codes;
}

// Has to agree with the rows and button places in CEvtAction::MakeToggles. Four outputs offer 7
// actions: 45 + 30 * 7 + 80 = 335, with the buttons at 295. Both layouts leave 40 pixels from the
// top of the buttons to the bottom edge.
int ActionPickerHeight(int outputs) {
    if (outputs <= kFixedLayoutOutputs) return 240;
    return 45 + 30 * static_cast<int>(OfferedActions(outputs).size()) + 80;
}

// Puts the separator before each piece but the first: "1", "3" becomes "1, 3". An empty list gives
// an empty text.
std::string JoinList(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces)
        text += (text.empty() ? "" : ", ") + piece;
    return text;
}

}  // namespace

// The output count is read when the picker is made, and the offered codes and the window height
// come from it; they are not recomputed while the picker is open.
CEvtAction::CEvtAction(const CMultiLang& lang, int logoId, std::string text, QWidget* parent)
    : CEvtPicker(kTemplateId, lang, logoId, kActionTitleString,
                 QSize(240, ActionPickerHeight(AlarmOutputCountNow())), parent),
      offered_(OfferedActions(AlarmOutputCountNow())),
      alarmOutputs_(AlarmOutputCountNow()),
      text_(std::move(text)) {}

// Gives 0 for a code that is not offered. Otherwise the command is the "All" id plus the code,
// except for Beep in the fixed layout, which has command 14.
int CEvtAction::CommandOf(int code) const {
    if (std::find(offered_.begin(), offered_.end(), code) == offered_.end()) return 0;
    if (code == kBeepCode && alarmOutputs_ <= kFixedLayoutOutputs) return kFixedBeepCommand;
    return kAllId + code;
}

// Rows are 30 pixels apart with "All" at row 0. With one output the action takes row 1, row 2
// stays blank and Beep lands at row 3, y = 45 + 90 = 135. The toggles must be made before the text
// is read, since reading it presses them.
void CEvtAction::MakeToggles() {
    MakeAllToggle(kAllId, QPoint(60, 45));
    AddLabel(ToWide(ActionName(0)), 80, 40, 200, 65);
    int row = 1;
    for (int code : offered_) {
        // The fixed layout keeps "Beep" at row 3 whatever comes before it.
        if (code == kBeepCode && alarmOutputs_ <= kFixedLayoutOutputs) row = 3;
        MakeMemberToggle(CommandOf(code), QPoint(60, 45 + 30 * row));
        AddLabel(ToWide(ActionName(code)), 80, 40 + 30 * row, 200, 65 + 30 * row);
        ++row;
    }
    const int buttonsY = alarmOutputs_ <= kFixedLayoutOutputs ? 200 : 45 + 30 * row + 10;
    SetButtonPlaces(QPoint(20, buttonsY), QPoint(120, buttonsY));

    if (EqualsNoCase(text_, "All")) {
        // With alarms on offer "All" stands only for what it carries on the wire.
        if (alarmOutputs_ <= kFixedLayoutOutputs) return PressEverything();
        // Presses codes 1, 2 and Beep and leaves the alarms and the "All" toggle released.
        // TakeResult turns exactly this set back into "All", so an untouched picker returns the
        // text it was given.
        for (size_t i = 0; i < offered_.size(); ++i)
            Members()[i]->SetToggled(offered_[i] <= 2 || offered_[i] == kBeepCode);
        return;
    }
    // Names are compared without regard to case, and a piece that matches no offered action is
    // dropped.
    for (const std::string& piece : SplitListText(text_))
        for (size_t i = 0; i < offered_.size(); ++i)
            if (EqualsNoCase(piece, ActionName(offered_[i]))) Members()[i]->SetToggled(true);
}

// With more than two outputs the pressed codes decide, not the "All" toggle: 1, 2 and 11 give
// "All", while pressing everything gives the full list of names. The codes are collected in
// offered order, which is ascending, so a plain vector comparison is enough.
void CEvtAction::TakeResult() {
    std::vector<std::string> names;
    std::vector<int> pressed;
    for (size_t i = 0; i < offered_.size(); ++i)
        if (Members()[i]->IsToggled()) {
            names.push_back(ActionName(offered_[i]));
            pressed.push_back(offered_[i]);
        }
    const bool all = alarmOutputs_ <= kFixedLayoutOutputs ? AllToggle()->IsToggled()
                                                          : pressed == std::vector<int>{1, 2, kBeepCode};
    text_ = all ? "All" : JoinList(names);
}

// Four channels fit a row and the division rounds up: 5 channels take (5 + 3) / 4 = 2 rows, a
// height of 170, and 16 take 4 rows, 230. The count is limited twice because the base class needs
// the size before channels_ is set.
CEvtRecord::CEvtRecord(const CMultiLang& lang, int logoId, std::string text, int channels, QWidget* parent)
    : CEvtPicker(kTemplateId, lang, logoId, kRecordTitleString,
                 QSize(kRecordWidth, 110 + 30 * ((std::clamp(channels, 0, kRecordMaxChannels) + 3) / 4)),
                 parent),
      channels_(std::clamp(channels, 0, kRecordMaxChannels)),
      text_(std::move(text)) {}

void CEvtRecord::MakeToggles() {
    MakeAllToggle(kAllId, QPoint(22, 47));
    AddLabel(LangText(kRecordAllString), 40, 40, 110, 70);
    for (int channel = 1; channel <= channels_; ++channel) {
        // Channels fill the grid row by row. Channel 6 gets row 1, column 1, with its toggle at
        // (22 + 70, 77 + 30) = (92, 107).
        const int row = (channel - 1) / 4;
        const int column = (channel - 1) % 4;
        MakeMemberToggle(kAllId + channel, QPoint(22 + 70 * column, 77 + 30 * row));
        std::string label;
        FormatStringA(label, "%02dCH", channel);
        AddLabel(ToWide(label), 40 + 70 * column, 70 + 30 * row, 110 + 70 * column, 100 + 30 * row);
    }
    SetButtonPlaces(QPoint(60, height() - 35), QPoint(170, height() - 35));
    // Centres the popup in the usable area of its screen; the fixed size is already known here.
    // Without a screen it stays where it is.
    if (const QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());

    if (EqualsNoCase(text_, "All")) return PressEverything();
    // Numbers outside 1..channels_ are skipped, which also keeps the index into Members() valid: a
    // listed 20 presses nothing when there are 16 channels.
    for (const std::string& piece : SplitListText(text_)) {
        const int channel = ListNumber(piece);
        if (channel >= 1 && channel <= channels_) Members()[channel - 1]->SetToggled(true);
    }
}

// "All" is stored as the word, not as a list of numbers; otherwise channels 1 and 3 give "1, 3",
// without the leading zero of the labels.
void CEvtRecord::TakeResult() {
    if (AllToggle()->IsToggled()) {
        text_ = "All";
        return;
    }
    std::vector<std::string> numbers;
    for (int channel = 1; channel <= channels_; ++channel)
        if (Members()[channel - 1]->IsToggled()) numbers.push_back(std::to_string(channel));
    text_ = JoinList(numbers);
}

CEvtEvent::CEvtEvent(const CMultiLang& lang, int logoId, QWidget* parent)
    : CEvtPicker(kTemplateId, lang, logoId, kKindTitleString, QSize(240, 300), parent) {}

// Takes no starting text, so it opens with nothing pressed. The last kind sits at y = 45 + 30 * 6
// = 225, just above the buttons at 260; another kind would need a taller window and lower buttons.
void CEvtEvent::MakeToggles() {
    MakeAllToggle(kAllId, QPoint(50, 45));
    AddLabel(ToWide(kEventKindNames[0]), 70, 40, 200, 65);
    for (int kind = 1; kind <= kEventKindCount; ++kind) {
        MakeMemberToggle(kAllId + kind, QPoint(50, 45 + 30 * kind));
        AddLabel(ToWide(kEventKindNames[kind]), 70, 40 + 30 * kind, 200, 65 + 30 * kind);
    }
    SetButtonPlaces(QPoint(20, 260), QPoint(120, 260));
}

// The names are joined as narrow text and widened at the end, because the result is shown directly
// in a table cell.
void CEvtEvent::TakeResult() {
    if (AllToggle()->IsToggled()) {
        text_ = L"All";
        return;
    }
    std::vector<std::string> names;
    for (int kind = 1; kind <= kEventKindCount; ++kind)
        if (Members()[kind - 1]->IsToggled()) names.push_back(kEventKindNames[kind]);
    text_ = ToWide(JoinList(names));
}

}  // namespace nvr
