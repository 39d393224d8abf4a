/*
 * Plugs the 20x exposure panel into the shared preset page. The base class calls the overrides
 * here to build the panel, show a reply in it and collect its values for a save. Two tables tie
 * device keys to the panel: one names the key of each list for showing, the other pairs keys with
 * control ids for the query. A preset is fetched only through a confirmed reply, and a save is
 * stopped while a loaded page has no preset chosen.
 */
#include "plugin/ostrel/setup_dome_preset_20x.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/dialog_write.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/ostrel/setup_dome_preset_ae_20x.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/setup_dome_preset_info.h"

#include <QComboBox>

#include <utility>

namespace ostrel {

namespace {

using Preset20xAe = CSetupDomePresetAE20x;

// Filled by position in the order of PresetAe20xKeys, which differs from the query order below:
// here gain comes fifth, there second.
constexpr PresetAe20xKeys kPreset20xAeKeys = {"preset_ae_mode",          "preset_ae_slow_ae_response",
                                              "preset_ae_shutter_speed", "preset_ae_exposure",
                                              "preset_ae_gain",          "preset_ae_bright",
                                              "preset_ae_slow_shutter",  "preset_ae_high_sensitivity",
                                              "preset_ae_dnn_mode",      "preset_ae_blc_mode"};

// The exposure part of the save, in the device's order.
constexpr std::pair<const char*, int> kPreset20xAeQuery[] = {
    {"preset_ae_mode", Preset20xAe::kIdMode},
    {"preset_ae_gain", Preset20xAe::kIdGain},
    {"preset_ae_slow_ae_response", Preset20xAe::kIdSlowAe},
    {"preset_ae_shutter_speed", Preset20xAe::kIdShutter},
    {"preset_ae_exposure", Preset20xAe::kIdExposure},
    {"preset_ae_bright", Preset20xAe::kIdBright},
    {"preset_ae_slow_shutter", Preset20xAe::kIdSlowShutter},
    {"preset_ae_high_sensitivity", Preset20xAe::kIdHighSensitivity},
    {"preset_ae_dnn_mode", Preset20xAe::kIdDayNight},
    {"preset_ae_blc_mode", Preset20xAe::kIdWdrBlc}};

}  // namespace

CSetupDomePreset20x::CSetupDomePreset20x(int pageId, setup::CMainDialog* owner)
    : CSetupDomePreset(pageId, owner, kTemplateId) {}

// Must run before the other exposure overrides, which use exposure_ without testing it for null.
ui::Dialog* CSetupDomePreset20x::MakeExposurePanel(QWidget* tabs) {
    exposure_ = new CSetupDomePresetAE20x(tabs);
    exposure_->Create();
    return exposure_;
}

void CSetupDomePreset20x::ShowExposure(const setup::SetupReply& reply, bool) {
    exposure_->ShowSettings(reply, kPreset20xAeKeys);
}

QString CSetupDomePreset20x::ExposureQuery() const {
    return exposure_->Query(kPreset20xAeQuery);
}

// Uses the same table as ExposureQuery, so the fields and the query cover the same keys.
std::vector<setup::DialogField> CSetupDomePreset20x::ExposureFields() const {
    return PanelFields(*exposure_, kPreset20xAeQuery);
}

void CSetupDomePreset20x::SetExposureCaption(const QString& caption) {
    exposure_->SetDlgItemText(CSetupDomePresetAE20x::kIdCaption, caption);
}

int CSetupDomePreset20x::ChosenPreset() const {
    const QComboBox* list = Info()->PresetList();
    const int row = ui::GetCurSel(list);
    // The number comes from the row's text, not its position, so a first row reading "1" gives 1.
    return row < 0 ? -1 : setup::TextToInt(list->itemText(row));
}

std::optional<setup::SetupReply> CSetupDomePreset20x::FetchPreset(int number) {
    // Only a reply the device confirmed; otherwise the list goes back to the preset the panels hold.
    std::optional<setup::SetupReply> reply =
        setup::ConfirmedReply(*Owner(), setup::kPresetPath, PresetQuery(number));
    // Leaves before anything is enabled, so a failed fetch does not unlock the controls.
    if (!reply) return std::nullopt;
    Info()->EnableControls(true);
    ExposurePanel()->setEnabled(true);
    return reply;
}

bool CSetupDomePreset20x::MakeSetupQuery(QString& query) {
    // Before the page has loaded there is nothing to choose from, so that case goes straight to
    // the base class. A refusal leaves query untouched.
    if (Loaded() && ChosenPreset() < 0) {
        MessageBox(QStringLiteral("Warning"), QStringLiteral("Select a preset first."), QString(),
                   ui::kMbOk | ui::kMbIconWarning);
        return false;
    }
    return CSetupDomePreset::MakeSetupQuery(query);
}

}  // namespace ostrel
