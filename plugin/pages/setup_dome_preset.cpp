#include "plugin/pages/setup_dome_preset.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/pages/setup_dome_preset_ae.h"
#include "plugin/pages/setup_dome_preset_info.h"

#include <algorithm>

namespace setup {

namespace {

using InfoPanel = CSetupDomePresetInfo;

ui::DialogTemplate PresetTemplate() {
    using ui::Ctl;
    return {CSetupDomePreset::kTemplateId,
            QString(),
            420,
            398,
            {{-1, Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 410, 206}},
             {LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, 12, 398, 190}},
             {CSetupDomePreset::kIdTabs, Ctl::Tab, QString(), {4, 212, 410, 182}}}};
}

PreviewStyle PresetPreview() {
    return PreviewStyle{};  // Ex2, view menu, channel 1, stream 1, slot reset at load
}

// A panel of the tab control: below the tabs, hidden until its tab is chosen.
void PlacePanel(QWidget* panel, const ui::TabCtrl* tabs) {
    const int top = std::max(23, tabs->tabRect(0).bottom() + 2);
    panel->setGeometry(3, top, tabs->width() - 7, tabs->height() - top - 7);
    panel->hide();
}

}  // namespace

CSetupDomePreset::CSetupDomePreset(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, PresetTemplate(), owner), preview_(*this, PresetPreview()) {
    Bind(kIdTabs, ui::kSelChanging, [this] { OnSelchangingTab(); });
    Bind(kIdTabs, ui::kSelChange, [this] { OnSelchangeTab(); });
}

CSetupDomePreset::~CSetupDomePreset() {
    // The panels go with their window; the remote, a window of its own, goes first.
    if (info_) info_->CloseRemocon();
}

bool CSetupDomePreset::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    preview_.Create();
    auto* tabs = Item<ui::TabCtrl>(kIdTabs);
    tabs->setExpanding(false);
    tabs->insertTab(kTabInfo, QStringLiteral("Preset Setting"));
    tabs->setTabData(kTabInfo, InfoPanel::kTemplateId);
    tabs->insertTab(kTabExposure, QStringLiteral("AE Setting"));
    tabs->setTabData(kTabExposure, CSetupDomePresetAE::kTemplateId);
    info_ = new InfoPanel(this, tabs);
    info_->Create();
    exposure_ = new CSetupDomePresetAE(tabs);
    exposure_->Create();
    PlacePanel(info_, tabs);
    PlacePanel(exposure_, tabs);
    tabs->setCurrentIndex(kTabInfo);
    info_->show();
    return true;
}

QWidget* CSetupDomePreset::PanelOf(int tab) const {
    if (tab == kTabInfo) return info_;
    return tab == kTabExposure ? exposure_ : nullptr;
}

void CSetupDomePreset::OnSelchangingTab() {
    if (QWidget* panel = PanelOf(Item<ui::TabCtrl>(kIdTabs)->currentIndex())) panel->hide();
}

void CSetupDomePreset::OnSelchangeTab() {
    const int tab = Item<ui::TabCtrl>(kIdTabs)->currentIndex();
    if (tab == kTabExposure) {
        const auto* list = info_->Item<QComboBox>(InfoPanel::kIdPresetList);
        const int row = ui::GetCurSel(list);
        if (row > 0)
            exposure_->SetDlgItemText(
                CSetupDomePresetAE::kIdPresetLabel,
                QStringLiteral(">> current preset [%1]").arg(TextToInt(list->itemText(row))));
    }
    if (QWidget* panel = PanelOf(tab)) panel->show();
}

int CSetupDomePreset::ShowSetup(const QRect& rect) {
    return preview_.Show(CSetupInterface::ShowSetup(rect));
}

int CSetupDomePreset::HideSetup() {
    const int result = CSetupInterface::HideSetup();
    preview_.Hide();
    info_->CloseRemocon();
    loaded_ = false;
    return result;
}

int CSetupDomePreset::LoadSetup() {
    // The tab group loads twice per showing; the first load stands until the page is hidden.
    if (loaded_) return 1;
    preview_.ResetAtLoad();
    SetCgiPath(kPresetPath);
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    auto* list = info_->Item<QComboBox>(InfoPanel::kIdPresetList);
    list->clear();
    ui::InsertString(list, 0, QStringLiteral("None"));
    for (const QString& number : reply.Text("preset_list").split(QLatin1Char(','), Qt::SkipEmptyParts))
        ui::InsertString(list, list->count(), number);
    ui::SetCurSel(list, 0);
    info_->EnableControls(false);
    list->setEnabled(true);
    exposure_->setEnabled(false);
    ShowPreset(reply, reply.Int("time_format") == 2);
    loaded_ = true;
    return 1;
}

void CSetupDomePreset::ShowPreset(const SetupReply& reply, bool twelveHour) {
    info_->SetDlgItemText(InfoPanel::kIdTitle, reply.Text("preset_title"));
    info_->SetDlgItemText(InfoPanel::kIdDwell, QString::number(reply.Int("preset_dwell")));
    ShowDevicePosition(info_->Item<QComboBox>(InfoPanel::kIdFocus),
                       QString::number(reply.Int("preset_focus")));
    exposure_->ShowSettings(ReadAeSettings(reply), twelveHour);
}

int CSetupDomePreset::OnPresetSelected(int number) {
    auto* list = info_->Item<QComboBox>(InfoPanel::kIdPresetList);
    if (number == 0) {
        info_->EnableControls(false);
        list->setEnabled(true);
        exposure_->setEnabled(false);
        return 0;
    }
    info_->EnableControls(true);
    exposure_->setEnabled(true);
    CMainDialog& owner = *Owner();
    owner.SendRequest(kPresetPath, QStringLiteral("app=get&method=get_num&preset_number=%1").arg(number),
                      CMainDialog::kRequestTimeoutMs);
    const SetupReply reply(owner.ReplyText());
    if (reply.Int("res") != 200) return -1;
    const int shown = reply.Int("preset_number");
    if (shown <= 0) {
        ui::SetCurSel(list, 0);
    } else if (const int row = FindExactEntry(list, QString::number(shown)); row >= 0) {
        ui::SetCurSel(list, row);
    }
    ShowPreset(reply, exposure_->TwelveHour());
    return 0;
}

std::intptr_t CSetupDomePreset::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == InfoPanel::kWmPresetSelected) return OnPresetSelected(static_cast<int>(lParam));
    return CSetupInterface::OnMessage(msg, wParam, lParam);
}

bool CSetupDomePreset::MakeSetupQuery(QString& query) {
    if (!loaded_) {
        Owner()->ShowLoadFailure(*this);
        return false;
    }
    const auto* list = info_->Item<QComboBox>(InfoPanel::kIdPresetList);
    const int row = ui::GetCurSel(list);
    query = QStringLiteral("app=set&preset_number=%1&preset_title=%2&preset_dwell=%3&preset_focus=%4&")
                .arg(row < 0 ? 0 : TextToInt(list->itemText(row)))
                .arg(info_->GetDlgItemText(InfoPanel::kIdTitle), info_->GetDlgItemText(InfoPanel::kIdDwell),
                     DevicePositionValue(info_->Item<QComboBox>(InfoPanel::kIdFocus))) +
            exposure_->Query();
    return true;
}

}  // namespace setup
