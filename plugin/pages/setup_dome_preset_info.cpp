#include "plugin/pages/setup_dome_preset_info.h"

#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "ptz/ptz_types.h"

namespace setup {

namespace {

constexpr int kPresetGoSpeed = 4;

ui::DialogTemplate InfoTemplate() {
    using ui::Ctl;
    auto label = [](const char* text, int y) {
        return ui::ControlSpec{-1, Ctl::Static, QString::fromLatin1(text), {10, y + 2, 70, 10}};
    };
    return {CSetupDomePresetInfo::kTemplateId,
            QString(),
            405,
            150,
            {
                {CSetupDomePresetInfo::kIdFrame, Ctl::Group, QString(), {2, 2, 401, 146}},
                label("* Preset Number", 14),
                {CSetupDomePresetInfo::kIdPresetList, Ctl::Combo, QString(), {86, 14, 100, 90}},
                label("* Title", 34),
                Placed(FilterEditSpec(CSetupDomePresetInfo::kIdTitle), {86, 34, 100, 12}),
                label("* Dwell Time", 54),
                Placed(FilterEditSpec(CSetupDomePresetInfo::kIdDwell), {86, 54, 40, 12}),
                {-1, Ctl::Static, QStringLiteral("[3... 99] sec"), {132, 56, 60, 10}},
                label("* Focus", 74),
                {CSetupDomePresetInfo::kIdFocus, Ctl::Combo, QString(), {86, 74, 100, 60}, ui::kSorted},
                {CSetupDomePresetInfo::kIdPresetSetup,
                 Ctl::Button,
                 QStringLiteral("Preset Setup"),
                 {300, 14, 90, 16}},
                {CSetupDomePresetInfo::kIdPresetDelete,
                 Ctl::Button,
                 QStringLiteral("Preset Delete"),
                 {300, 36, 90, 16}},
                {CSetupDomePresetInfo::kIdAeSetup,
                 Ctl::Button,
                 QStringLiteral("AE Setup"),
                 {300, 58, 90, 16},
                 ui::kHidden},
            },
            ui::kChildDialog};
}

}  // namespace

int FindExactEntry(const QComboBox* list, const QString& text) {
    for (int row = 0; list && row < list->count(); ++row)
        if (list->itemText(row) == text) return row;
    return -1;
}

CSetupDomePresetInfo::CSetupDomePresetInfo(CSetupInterface* page, QWidget* parent)
    : ui::Dialog(InfoTemplate(), parent), page_(page) {
    Bind(kIdPresetList, ui::kSelChange, [this] { OnSelchangePresetNumber(); });
    Bind(kIdPresetSetup, ui::kClicked, [this] { OnPresetSetup(); });
    Bind(kIdPresetDelete, ui::kClicked, [this] { OnPresetDelete(); });
}

CSetupDomePresetInfo::~CSetupDomePresetInfo() {
    CloseRemocon();
}

bool CSetupDomePresetInfo::OnInitDialog() {
    for (const char* focus : {"Auto", "Manual", "One push"})
        ui::AddString(Item<QComboBox>(kIdFocus), QString::fromLatin1(focus));
    return true;
}

QComboBox* CSetupDomePresetInfo::PresetList() const {
    return Item<QComboBox>(kIdPresetList);
}

void CSetupDomePresetInfo::EnableControls(bool enable) {
    for (int id : {kIdPresetList, kIdTitle, kIdDwell, kIdFocus, kIdPresetDelete})
        EnableDlgItem(id, enable);
    update();
}

void CSetupDomePresetInfo::CloseRemocon() {
    CloseDomeRemote(remote_);
}

CSetupPTZRemocon* CSetupDomePresetInfo::EnsureRemote() {
    if (!remote_) remote_ = OpenDomeRemote(this, *page_, 0);
    return remote_;
}

std::intptr_t CSetupDomePresetInfo::TellPage(int number) {
    return page_->SendMessage(kWmPresetSelected, 0, number);
}

void CSetupDomePresetInfo::OnSelchangePresetNumber() {
    const int row = ui::GetCurSel(PresetList());
    if (row < 0) return;
    const int number = row == 0 ? 0 : TextToInt(PresetList()->itemText(row));
    if (row != 0) EnsureRemote()->DoPtzControl(PTZ_PRESET_GO, number, kPresetGoSpeed, kPresetGoSpeed);
    TellPage(number);
}

void CSetupDomePresetInfo::OnPresetSetup() {
    ToggleDomeRemote(remote_, this, *page_);
}

void CSetupDomePresetInfo::OnPresetDelete() {
    QComboBox* list = PresetList();
    const int row = ui::GetCurSel(list);
    if (row < 0) return;
    const QString query =
        QStringLiteral("app=set&method=delete&preset_number=%1").arg(TextToInt(list->itemText(row)));
    CMainDialog& owner = *page_->Owner();
    // A failed or refused delete leaves the list as it was, without a message.
    if (!owner.SendRequest(kPresetPath, query, CMainDialog::kRequestTimeoutMs)) return;
    if (SetupReply(owner.ReplyText()).Int("res") != 200) return;
    list->removeItem(row);
    ui::SetCurSel(list, 0);
    TellPage(0);
}

int CSetupDomePresetInfo::OnPresetSaved(int number) {
    QComboBox* list = PresetList();
    const QString text = QString::number(number);
    int row = FindExactEntry(list, text);
    if (row < 0) row = ui::InsertString(list, list->count(), text);
    ui::SetCurSel(list, row);
    EnableControls(true);
    const int selected = ui::GetCurSel(list);
    if (selected < 0) return -1;
    TellPage(TextToInt(list->itemText(selected)));
    return 0;
}

std::intptr_t CSetupDomePresetInfo::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == CSetupPTZRemocon::kWmPresetSaved) return OnPresetSaved(static_cast<int>(lParam));
    return ui::Dialog::OnMessage(msg, wParam, lParam);
}

}  // namespace setup
