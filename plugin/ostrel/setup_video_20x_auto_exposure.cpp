/*
 * Lets a shared exposure panel stand in for the page's own lists. The key table gives the page's
 * spec its device keys and the panel ids, and a second struct tells the panel which reply key
 * fills which list. A load runs from ShowReply into the panel, and KeyValue reads the panel back
 * by id. The panel exists only from OnInitDialog on.
 */
#include "plugin/ostrel/setup_video_20x_auto_exposure.h"

#include "plugin/ostrel/setup_dome_preset_ae_20x.h"

namespace ostrel {

namespace {

using Panel20x = CSetupDomePresetAE20x;
using Kind = ImageKey::Kind;

// The ids are the panel's own, which is why KeyValue can pass key.id straight to it.
constexpr ImageKey kAutoExposure20xKeys[] = {
    {"ae_mode", Panel20x::kIdMode, Kind::kOwnList},
    {"ae_gain", Panel20x::kIdGain, Kind::kOwnList},
    {"ae_slow_ae_response", Panel20x::kIdSlowAe, Kind::kOwnList},
    {"ae_shutter_speed", Panel20x::kIdShutter, Kind::kOwnList},
    {"ae_exposure", Panel20x::kIdExposure, Kind::kOwnList},
    {"ae_bright", Panel20x::kIdBright, Kind::kOwnList},
    {"ae_slow_shutter", Panel20x::kIdSlowShutter, Kind::kOwnList},
    {"ae_high_sensitivity", Panel20x::kIdHighSensitivity, Kind::kOwnList},
    {"ae_dnn_mode", Panel20x::kIdDayNight, Kind::kOwnList},
    {"ae_blc_mode", Panel20x::kIdWdrBlc, Kind::kOwnList},
};

// Filled by position, in an order unlike the table above: ae_gain is fifth here but second there.
constexpr PresetAe20xKeys kAutoExposure20xPanelKeys = {
    "ae_mode",   "ae_slow_ae_response", "ae_shutter_speed",    "ae_exposure", "ae_gain",
    "ae_bright", "ae_slow_shutter",     "ae_high_sensitivity", "ae_dnn_mode", "ae_blc_mode"};

COstrelImagePage::Spec AutoExposure20xSpec() {
    COstrelImagePage::Spec spec{
        QStringLiteral("/video/ae.php"), {}, kAutoExposure20xKeys, ImageGeneration::kCameraBlock, {}};
    spec.menuSet = 1;
    spec.trailingAmpersand = true;
    // The panel's mode enables and rebuilds the rest of it: one unit, as a preset's exposure is.
    QStringList exposure;
    for (const ImageKey& key : kAutoExposure20xKeys)
        exposure.push_back(QString::fromLatin1(key.key));
    spec.groups = {{QStringLiteral("Exposure"), exposure}};
    return spec;
}

}  // namespace

CSetupVideo20xAutoExposure::CSetupVideo20xAutoExposure(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId,
                       {kTemplateId, QString(), kCameraBlockWidth, kCameraBlockHeight,
                        CameraBlockControls(QStringLiteral("Exposure Control"))},
                       owner, AutoExposure20xSpec()) {}

// ShowReply and KeyValue use panel_ unchecked, so it has to be made here, before a load or a save.
bool CSetupVideo20xAutoExposure::OnInitDialog() {
    COstrelImagePage::OnInitDialog();
    panel_ = new CSetupDomePresetAE20x(this);
    panel_->Create();
    PlacePanelInGroup(*this, *panel_);
    return true;
}

int CSetupVideo20xAutoExposure::ShowSetup(const QRect& rect) {
    COstrelImagePage::ShowSetup(rect);
    return 1;
}

void CSetupVideo20xAutoExposure::ShowReply(const setup::SetupReply& reply) {
    panel_->ShowSettings(reply, kAutoExposure20xPanelKeys);
    // Done after the fill, so that enabling done by ShowSettings cannot undo it.
    if (reply.Int("ae_event_out_day_night") > 0) panel_->EnableDlgItem(Panel20x::kIdDayNight, false);
}

QString CSetupVideo20xAutoExposure::KeyValue(const ImageKey& key) const {
    return panel_->Value(key.id);
}

}  // namespace ostrel
