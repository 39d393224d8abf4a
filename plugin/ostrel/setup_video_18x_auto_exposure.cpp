/*
 * Puts a ready-made exposure panel on a camera page and translates between the two. The page's
 * template holds just the picture block and an empty group; OnInitDialog creates the panel and
 * lays it into that group. A reply passes through ShowReply into the panel, and the values to save
 * come back out through KeyValue, looked up by control id. The key table therefore uses the
 * panel's ids, and the panel must exist before either direction is used.
 */
#include "plugin/ostrel/setup_video_18x_auto_exposure.h"

#include "plugin/pages/ostrel_preset_ae.h"

#include <utility>

namespace ostrel {

namespace {

using Panel = CSetupDomePresetAE;
using Kind = ImageKey::Kind;

// The keys are of the kOwnList kind because the lists belong to the panel: the Spec below passes
// no lists, and KeyValue and ListName answer for these keys.
constexpr ImageKey kAutoExposure18xKeys[] = {
    {"ae_mode", Panel::kIdMode, Kind::kOwnList},
    {"ae_dss_limit", Panel::kIdDssLimit, Kind::kOwnList},
    {"ae_iris_offset", Panel::kIdIrisOffset, Kind::kOwnList},
    {"ae_iris_peak", Panel::kIdIrisPeak, Kind::kOwnList},
    {"ae_gain", Panel::kIdGain, Kind::kOwnList},
    {"ae_shutter_speed", Panel::kIdShutter, Kind::kOwnList},
    {"ae_exposure", Panel::kIdExposure, Kind::kOwnList},
    {"ae_blc_mode", Panel::kIdWdrBlc, Kind::kOwnList},
    {"ae_wdr_level", Panel::kIdWdrLevel, Kind::kOwnList},
    {"ae_blc_level", Panel::kIdBlcLevel, Kind::kOwnList},
    {"ae_dnn_mode", Panel::kIdDayNight, Kind::kOwnList},
};

// The names are matched to the members of PresetAeKeys by position, and the order is not that of
// the table above: here "ae_dnn_mode" comes before "ae_blc_mode". Sorting one like the other would
// swap settings.
constexpr PresetAeKeys kAutoExposure18xPanelKeys = {
    "ae_mode",     "ae_dss_limit", "ae_iris_offset", "ae_iris_peak", "ae_gain",     "ae_shutter_speed",
    "ae_exposure", "ae_dnn_mode",  "ae_blc_mode",    "ae_wdr_level", "ae_blc_level"};

ui::DialogTemplate AutoExposure18xTemplate() {
    return {CSetupVideo18xAutoExposure::kTemplateId, QString(), kCameraBlockWidth, kCameraBlockHeight,
            CameraBlockControls(QStringLiteral("Exposure Control"))};
}

COstrelImagePage::Spec AutoExposure18xSpec() {
    COstrelImagePage::Spec spec{
        QStringLiteral("/video/ae.php"), {}, kAutoExposure18xKeys, ImageGeneration::kCameraBlock, {}};
    spec.menuSet = 1;
    spec.trailingAmpersand = true;
    // The panel's mode enables and rebuilds the rest of it: one unit, as a preset's exposure is.
    QStringList exposure;
    // The group is filled from the key table, so a key added there joins it without a change here.
    for (const ImageKey& key : kAutoExposure18xKeys)
        exposure.push_back(QString::fromLatin1(key.key));
    spec.groups = {{QStringLiteral("Exposure"), exposure}};
    return spec;
}

}  // namespace

CSetupVideo18xAutoExposure::CSetupVideo18xAutoExposure(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, AutoExposure18xTemplate(), owner, AutoExposure18xSpec()) {}

bool CSetupVideo18xAutoExposure::OnInitDialog() {
    // The base sets up the page before the panel becomes its child, and the panel is created
    // before it is placed, since placing works on the finished panel.
    COstrelImagePage::OnInitDialog();
    panel_ = new CSetupDomePresetAE(this);
    panel_->Create();
    PlacePanelInGroup(*this, *panel_);
    return true;
}

void CSetupVideo18xAutoExposure::ShowReply(const setup::SetupReply& reply) {
    // A device's own limits go in before the settings are shown, so that the loaded limit is
    // selected among the entries it belongs to. With an empty list text the panel keeps the limits
    // it has.
    const QString dssLimits = reply.Text("ae_dss_limit_list");
    if (!dssLimits.isEmpty()) panel_->SetDssLimits(DssLimitEntries(dssLimits));
    panel_->ShowSettings(reply, kAutoExposure18xPanelKeys);
}

QString CSetupVideo18xAutoExposure::KeyValue(const ImageKey& key) const {
    return panel_->Value(key.id);
}

// Looks up the label by the panel's control id; an id missing from the table falls back to the key
// itself, such as "ae_gain", so the name is never left blank.
QString CSetupVideo18xAutoExposure::ListName(const ImageKey& key) const {
    static const std::pair<int, const char*> kNames[] = {
        {Panel::kIdMode, "Exposure Mode"},
        {Panel::kIdDssLimit, "DSS limit"},
        {Panel::kIdIrisOffset, "Iris offset"},
        {Panel::kIdIrisPeak, "Iris peak"},
        {Panel::kIdGain, "AGC gain"},
        {Panel::kIdShutter, "Shutter speed"},
        {Panel::kIdExposure, "Exposure"},
        {Panel::kIdDayNight, "Day && Night Control"},
        {Panel::kIdWdrBlc, "WDR && BLC Control"},
        {Panel::kIdWdrLevel, "WDR Level"},
        {Panel::kIdBlcLevel, "BLC Level"},
    };
    for (const auto& [id, name] : kNames)
        if (id == key.id) return QString::fromLatin1(name);
    return QString::fromLatin1(key.key);
}

}  // namespace ostrel
