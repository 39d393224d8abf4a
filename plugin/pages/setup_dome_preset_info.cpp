/*
 * Runs the preset panel for both builds and turns a choice, a delete or a save into a message to
 * the page, which then loads that preset or shows none. The builds use different control ids, so
 * the constructor picks one set and the handlers go through it. A choice first moves the dome,
 * where a remote is at hand, and then tells the page. A delete is checked against the device
 * before the row leaves the list. A save arrives as a message and ends in the same call to the
 * page.
 */
#include "plugin/pages/setup_dome_preset_info.h"

#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/dome_row_delete.h"
#include "plugin/pages/dome_title_edit.h"
#include "plugin/pages/keyed_lists.h"
#include "plugin/pages/setup_dome_preset.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "ptz/ptz_types.h"

namespace setup {

namespace {

using InfoPanel = CSetupDomePresetInfo;

constexpr int kPresetGoSpeed = 4;

ui::ControlSpec InfoLabel(const char* text, int y) {
    return ui::ControlSpec{-1, ui::Ctl::Static, QString::fromLatin1(text), {10, y + 2, 70, 10}};
}

ui::DialogTemplate PardeenInfoTemplate() {
    using ui::Ctl;
    return {
        InfoPanel::kTemplateId,
        QString(),
        405,
        150,
        {
            {InfoPanel::kIdFrame, Ctl::Group, QString(), {2, 2, 401, 146}},
            InfoLabel("* Preset Number", 14),
            {InfoPanel::kIdPresetList, Ctl::Combo, QString(), {86, 14, 100, 90}},
            InfoLabel("* Title", 34),
            Placed(FilterEditSpec(InfoPanel::kIdTitle), {86, 34, 100, 12}),
            InfoLabel("* Dwell Time", 54),
            Placed(FilterEditSpec(InfoPanel::kIdDwell), {86, 54, 40, 12}),
            {-1, Ctl::Static, QStringLiteral("[3... 99] sec"), {132, 56, 60, 10}},
            InfoLabel("* Focus", 74),
            {InfoPanel::kIdFocus, Ctl::Combo, QString(), {86, 74, 100, 60}, ui::kSorted},
            {InfoPanel::kIdPresetSetup, Ctl::Button, QStringLiteral("Preset Setup"), {300, 14, 90, 16}},
            {InfoPanel::kIdPresetDelete, Ctl::Button, QStringLiteral("Preset Delete"), {300, 36, 90, 16}},
            {InfoPanel::kIdAeSetup, Ctl::Button, QStringLiteral("AE Setup"), {300, 58, 90, 16}, ui::kHidden},
        },
        ui::kChildDialog};
}

// The title box is the build's own (dome_title_edit.h); the dwell takes digits only.
ui::DialogTemplate OstrelInfoTemplate(const CMainDialog& owner) {
    using ui::Ctl;
    return {
        InfoPanel::kOstrelTemplateId,
        QString(),
        405,
        150,
        {
            {InfoPanel::kIdFrame, Ctl::Group, QString(), {2, 2, 401, 146}},
            InfoLabel("* Preset Number", 14),
            {InfoPanel::kOstrelIdPresetList, Ctl::Combo, QString(), {86, 14, 100, 90}},
            InfoLabel("* Title", 34),
            DomeTitleSpec(owner, {86, 34, 100, 12}),
            InfoLabel("* Dwell Time", 54),
            Placed(NumEditSpec(InfoPanel::kOstrelIdDwell, 0, 0x7FFFFFFF, ui::kNumber), {86, 54, 40, 12}),
            {-1, Ctl::Static, QStringLiteral("[3... 99] sec"), {132, 56, 60, 10}},
            InfoLabel("* Focus", 74),
            {InfoPanel::kOstrelIdFocus, Ctl::Combo, QString(), {86, 74, 100, 60}, ui::kSorted},
            {InfoPanel::kOstrelIdPresetSetup, Ctl::Button, QStringLiteral("Preset Setup"), {300, 14, 90, 16}},
            {InfoPanel::kOstrelIdPresetDelete,
             Ctl::Button,
             QStringLiteral("Preset Delete"),
             {300, 36, 90, 16}},
            {InfoPanel::kOstrelIdAeSetup,
             Ctl::Button,
             QStringLiteral("AE Setup"),
             {300, 58, 90, 16},
             ui::kHidden},
        },
        ui::kChildDialog};
}

// Where the Ostrel title box sits, in pixels.
const QRect kOstrelTitlePlace(QPoint(123, 60), QPoint(223, 80));

}  // namespace

// Compares whole texts, so a search for 1 doesn't stop at 10. Gives -1 for a null list as for one
// without the text.
int FindExactEntry(const QComboBox* list, const QString& text) {
    for (int row = 0; list && row < list->count(); ++row)
        if (list->itemText(row) == text) return row;
    return -1;
}

// The base class is built before ostrel_ has a value, so the choice of template asks OstrelWindow
// itself. ids_ does use ostrel_, which must therefore stay declared ahead of it in the class.
CSetupDomePresetInfo::CSetupDomePresetInfo(CSetupDomePreset* page, QWidget* parent)
    : ui::Dialog(OstrelWindow(page->Owner()) ? OstrelInfoTemplate(*page->Owner()) : PardeenInfoTemplate(),
                 parent),
      page_(page),
      ostrel_(OstrelWindow(page->Owner())),
      ids_(ostrel_ ? Ids{kOstrelIdPresetList, kOstrelIdTitle, kOstrelIdDwell, kOstrelIdFocus,
                         kOstrelIdPresetSetup, kOstrelIdPresetDelete}
                   : Ids{kIdPresetList, kIdTitle, kIdDwell, kIdFocus, kIdPresetSetup, kIdPresetDelete}) {
    Bind(ids_.list, ui::kSelChange, [this] { OnSelchangePresetNumber(); });
    Bind(ids_.setup, ui::kClicked, [this] { OnPresetSetup(); });
    Bind(ids_.remove, ui::kClicked, [this] { OnPresetDelete(); });
}

// The remote is opened with a pointer to this panel, so it is closed before the panel goes away.
CSetupDomePresetInfo::~CSetupDomePresetInfo() {
    CloseRemocon();
}

bool CSetupDomePresetInfo::OnInitDialog() {
    // Sorted as they are added; the device's numbering is the position.
    const std::initializer_list<const char*> pardeen = {"Auto", "Manual", "One push"};
    // Sorting puts Constant Manual second, so positions differ by build: Manual is 1 and One push
    // 2 in the list above, but 2 and 3 here.
    const std::initializer_list<const char*> ostrel = {"Auto", "Manual", "One push", "Constant Manual"};
    for (const char* focus : ostrel_ ? ostrel : pardeen)
        ui::AddString(Focus(), QString::fromLatin1(focus));
    // Replaces the place the template gave. A QRect made from two corners includes both, so the
    // box is 101 by 21 pixels.
    if (ostrel_) GetDlgItem(ids_.title)->setGeometry(kOstrelTitlePlace);
    return true;
}

QComboBox* CSetupDomePresetInfo::PresetList() const {
    return Item<QComboBox>(ids_.list);
}

QComboBox* CSetupDomePresetInfo::Focus() const {
    return Item<QComboBox>(ids_.focus);
}

void CSetupDomePresetInfo::EnableControls(bool enable) {
    for (int id : {ids_.list, ids_.title, ids_.dwell, ids_.focus})
        EnableDlgItem(id, enable);
    // In the Ostrel build the delete button isn't switched here; OnPresetDelete returns at once
    // while no row is selected.
    if (!ostrel_) EnableDlgItem(ids_.remove, enable);
    update();
}

void CSetupDomePresetInfo::CloseRemocon() {
    CloseDomeRemote(remote_);
}

CSetupPTZRemocon* CSetupDomePresetInfo::EnsureRemote() {
    if (!remote_) remote_ = OpenDomeRemote(this, *page_, 0);
    return remote_;
}

// The number travels as lParam; 0, or NoPreset() once the Ostrel list is empty, means that none is
// chosen.
std::intptr_t CSetupDomePresetInfo::TellPage(int number) {
    return page_->SendMessage(kWmPresetSelected, 0, number);
}

void CSetupDomePresetInfo::MoveTo(int number) {
    // The Ostrel build moves the dome only through a remote the user opened.
    CSetupPTZRemocon* remote = ostrel_ ? remote_ : EnsureRemote();
    // With no remote open in the Ostrel build the dome stays where it is, but the callers still
    // tell the page.
    if (remote) remote->DoPtzControl(PTZ_PRESET_GO, number, kPresetGoSpeed, kPresetGoSpeed);
}

void CSetupDomePresetInfo::OnSelchangePresetNumber() {
    const int row = ui::GetCurSel(PresetList());
    if (row < 0) return;
    // Row 0 of the Pardeen list is "None".
    if (!ostrel_ && row == 0) {
        TellPage(0);
        return;
    }
    // The number is the entry's text, not its row: once preset 1 is deleted, preset 2 moves up a
    // row but keeps its number.
    const int number = TextToInt(PresetList()->itemText(row));
    MoveTo(number);
    TellPage(number);
}

void CSetupDomePresetInfo::OnPresetSetup() {
    ToggleDomeRemote(remote_, this, *page_);
}

void CSetupDomePresetInfo::OnPresetDelete() {
    QComboBox* list = PresetList();
    const int row = ui::GetCurSel(list);
    if (row < 0) return;
    const int deleted = TextToInt(list->itemText(row));
    // Asked before anything is sent. A conflict or a failed read ends the delete with the row
    // still there; an outcome other than Write skips the request but still removes the row.
    const DialogWrite::Outcome outcome = JudgeDomeDelete(*page_, page_->PresetRow(deleted));
    if (outcome == DialogWrite::Outcome::Conflict) {
        // The preset shows what the device holds now; the next delete is judged against it.
        TellPage(deleted);
        return;
    }
    if (outcome == DialogWrite::Outcome::ReadFailed) return;
    const QString query = QStringLiteral("app=set&method=delete&preset_number=%1").arg(deleted);
    CMainDialog& owner = *page_->Owner();
    // A failed or refused delete leaves the list as it was, without a message; a preset the device no
    // longer holds leaves it as one deleted.
    if (outcome == DialogWrite::Outcome::Write) {
        if (!owner.SendRequest(kPresetPath, query, CMainDialog::kRequestTimeoutMs)) return;
        // A request that went through can still be refused in its reply, so both checks must pass
        // before the row goes.
        if (!owner.ReplyAccepted(SetupReply(owner.ReplyText()))) return;
    }
    list->removeItem(row);
    list->update();
    if (!ostrel_) {
        ui::SetCurSel(list, 0);
        TellPage(0);
        return;
    }
    // The first preset left takes the deleted one's place.
    if (list->count() == 0) {
        TellPage(NoPreset());
        return;
    }
    ui::SetCurSel(list, 0);
    // From here on as if the user had chosen the row: with 3 deleted from 1, 3 and 5, preset 1 is
    // moved to and loaded.
    const int number = TextToInt(list->itemText(0));
    MoveTo(number);
    TellPage(number);
}

int CSetupDomePresetInfo::OnPresetSaved(int number) {
    QComboBox* list = PresetList();
    const QString text = QString::number(number);
    int row = FindExactEntry(list, text);
    // A new number goes to the end, whatever its size: 4 saved into a list of 1, 5 and 9 lands in
    // row 3. One already listed is only selected, so saving it again adds no second row.
    if (row < 0) row = ui::InsertString(list, list->count(), text);
    ui::SetCurSel(list, row);
    // The fields may still be off because no preset was chosen before the save.
    EnableControls(true);
    const int selected = ui::GetCurSel(list);
    if (selected < 0) return -1;
    // Has the page load the saved preset. Unlike a choice from the list, this doesn't move the
    // dome.
    TellPage(TextToInt(list->itemText(selected)));
    return 0;
}

std::intptr_t CSetupDomePresetInfo::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == CSetupPTZRemocon::kWmPresetSaved) return OnPresetSaved(static_cast<int>(lParam));
    return ui::Dialog::OnMessage(msg, wParam, lParam);
}

}  // namespace setup
