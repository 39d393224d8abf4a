/*
 * Runs a camera-block page on which exposure, day and night, WDR/BLC and white balance govern one
 * another's lists and enabled fields. ShowReply therefore works from the governing setting to the
 * governed one: it selects a mode, runs that mode's handler, and only then selects the values the
 * handler may have reset. The same handlers answer the user's changes. On IR models the
 * sensitivity combo carries the IR mode instead, under another parameter name.
 */
#include "plugin/ostrel/setup_video_18x_ae_awb_box.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/ostrel/setup_video_00x_white.h"

#include <QComboBox>

#include <utility>

namespace ostrel {

namespace {

using AeAwbBox = CSetupVideo18xAEAWBBox;
using Kind = ImageKey::Kind;

// These are ae_mode values, not rows: rows 0 to 3 of the exposure list carry 0, 4, 5 and 6.
constexpr int kAeAwb18xAuto = 0;
constexpr int kAeAwb18xFirstManual = 4;

// Each text carries its own value because rows shift between lists: "Middle" is 1 in both DSS
// lists but sits on row 1 with DSS on and on row 0 with it off. "BLC" likewise keeps its 2 in both
// WDR/BLC lists.
const ValuedTexts kAeAwb18xDssOn = {{"Low", 0}, {"Middle", 1}, {"High", 2}};
const ValuedTexts kAeAwb18xDssOff = {{"Middle", 1}, {"High", 2}};
const ValuedTexts kAeAwb18xIr = {{"Off", 0}, {"All", 1}, {"Center", 2}, {"Side", 3}};
const ValuedTexts kAeAwb18xWdrBlcAuto = {{"Off", 0}, {"WDR", 1}, {"BLC", 2}};
const ValuedTexts kAeAwb18xWdrBlcManual = {{"Off", 0}, {"BLC", 2}};

// AeAwbBoxTemplate addresses these lists by position, so a list inserted in the middle would shift
// the rows laid out there. The lists without entries are filled while the page runs, as their
// content depends on other settings.
const std::vector<setup::KeyedList>& AeAwbBoxLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"ae_mode",
         AeAwbBox::kIdExposureMode,
         QStringLiteral("Exposure Mode"),
         {"Auto", "Manual Gain", "Manual Shutter", "Manual Exposure"},
         {0, 4, 5, 6},
         0},
        {"ae_dss_mode", AeAwbBox::kIdDssMode, QStringLiteral("DSS mode"), {"Off", "On"}},
        {"ae_dss_limit", AeAwbBox::kIdDssLimit, QStringLiteral("DSS limit"), {"1/30", "1/15", "1/8", "1/4"}},
        {"ae_gain", AeAwbBox::kIdGain, QStringLiteral("AGC gain"), {"0", "6", "12", "18", "24", "30"}},
        {"ae_shutter_speed",
         AeAwbBox::kIdShutter,
         QStringLiteral("Shutter speed"),
         {"1/10000", "1/4000", "1/2000", "1/1000", "1/500", "1/250", "1/180", "1/120", "1/100", "1/60",
          "1/50", "1/30", "1/15", "1/8", "1/4"}},
        {"ae_exposure",
         AeAwbBox::kIdExposure,
         QStringLiteral("Exposure"),
         {"F1.6", "F2.2", "F3.2", "F4.4", "F6.4", "F8.8", "F12", "F17", "F24", "F34"}},
        {"ae_dnn_mode", AeAwbBox::kIdDayNight, QStringLiteral("Day && Night Control"), {}},
        {"ae_dnn_level", AeAwbBox::kIdSensitivity, QStringLiteral("Sensitivity"), {}},
        {"ae_blc_mode", AeAwbBox::kIdWdrBlc, QStringLiteral("WDR && BLC Control"), {}},
        {"ae_blc_level",
         AeAwbBox::kIdLevel,
         QStringLiteral("Level"),
         {"Very High", "High", "Middle", "Low", "Very Low"}},
        {"wb_mode",
         AeAwbBox::kIdWhiteBalance,
         QStringLiteral("White balance mode"),
         {"Auto", "Indoor", "Outdoor", "Manual Gain"}},
    };
    return lists;
}

// The sensitivity goes as ae_dnn_level, or as ae_dnn_irmode on the IR models.
constexpr ImageKey kAeAwbBoxKeys[] = {
    {"ae_mode", AeAwbBox::kIdExposureMode, Kind::kOwnList},
    {"ae_dss_mode", AeAwbBox::kIdDssMode, Kind::kOwnList},
    {"ae_dss_limit", AeAwbBox::kIdDssLimit, Kind::kOwnList},
    {"ae_gain", AeAwbBox::kIdGain, Kind::kOwnList},
    {"ae_shutter_speed", AeAwbBox::kIdShutter, Kind::kOwnList},
    {"ae_exposure", AeAwbBox::kIdExposure, Kind::kOwnList},
    {"ae_dnn_mode", AeAwbBox::kIdDayNight, Kind::kOwnList},
    {"ae_dnn_level", AeAwbBox::kIdSensitivity, Kind::kOwnList},
    {"ae_blc_mode", AeAwbBox::kIdWdrBlc, Kind::kOwnList},
    {"ae_blc_level", AeAwbBox::kIdLevel, Kind::kOwnList},
    {"wb_mode", AeAwbBox::kIdWhiteBalance, Kind::kOwnList},
    {"wb_rgain", AeAwbBox::kIdRedGain, Kind::kText},
    {"wb_bgain", AeAwbBox::kIdBlueGain, Kind::kText},
};

// The table above with entry 7 exchanged for the IR name. The entries are copied by index, so a
// key added or moved above has to be followed up here.
constexpr ImageKey kAeAwbBoxIrKeys[] = {
    kAeAwbBoxKeys[0],  kAeAwbBoxKeys[1],
    kAeAwbBoxKeys[2],  kAeAwbBoxKeys[3],
    kAeAwbBoxKeys[4],  kAeAwbBoxKeys[5],
    kAeAwbBoxKeys[6],  {"ae_dnn_irmode", AeAwbBox::kIdSensitivity, Kind::kOwnList},
    kAeAwbBoxKeys[8],  kAeAwbBoxKeys[9],
    kAeAwbBoxKeys[10], kAeAwbBoxKeys[11],
    kAeAwbBoxKeys[12],
};

bool IsAeAwb18xIrModel(const setup::CMainDialog* owner) {
    // Only the start of the model name is compared, so names with a suffix count as well.
    return owner->Config().model.startsWith(QStringLiteral("QC-3101"));
}

ui::DialogTemplate AeAwbBoxTemplate() {
    std::vector<ui::ControlSpec> c = CameraBlockControls(QStringLiteral("Exposure Control"));
    const auto& lists = AeAwbBoxLists();
    // The first argument is an index into AeAwbBoxLists(), which supplies both the control id and
    // the label.
    auto row = [&](size_t list, int x, int y) {
        AddCameraListRow(c, lists[list].id, QStringLiteral("- ") + lists[list].label, x, y, 80);
    };
    constexpr int kTop = kCameraBlockSettingsTop + 12;
    constexpr int kRight = 214;
    row(0, 12, kTop);
    row(1, 12, kTop + 16);
    row(2, 12, kTop + 32);
    row(3, 12, kTop + 48);
    row(4, 12, kTop + 64);
    row(5, 12, kTop + 80);
    row(6, kRight, kTop);
    // Laid out by hand instead of through row(7), because this label needs an id: ShowReply
    // renames it on IR models.
    c.push_back({AeAwbBox::kIdSensitivityLabel,
                 ui::Ctl::Static,
                 QStringLiteral("- Sensitivity"),
                 {kRight, kTop + 18, 90, 8}});
    c.push_back({AeAwbBox::kIdSensitivity, ui::Ctl::Combo, QString(), {kRight + 95, kTop + 16, 80, 120}});
    row(8, kRight, kTop + 32);
    row(9, kRight, kTop + 48);
    row(10, kRight, kTop + 64);
    AddGainRows(c, AeAwbBox::kIdRedGain, AeAwbBox::kIdBlueGain, QStringLiteral("- White balance R gain"),
                QStringLiteral("- White balance B gain"), kRight, kTop + 80);
    return {AeAwbBox::kTemplateId, QString(), kCameraBlockWidth, kCameraBlockHeight, std::move(c)};
}

COstrelImagePage::Spec AeAwbBoxSpec(const setup::CMainDialog* owner) {
    // The exposure group below names both ae_dnn_level and ae_dnn_irmode, so one group serves
    // either key table, though each table holds just one of them.
    COstrelImagePage::Spec spec{QStringLiteral("/video/ae_awb.php"),
                                AeAwbBoxLists(),
                                IsAeAwb18xIrModel(owner) ? std::span<const ImageKey>(kAeAwbBoxIrKeys)
                                                         : std::span<const ImageKey>(kAeAwbBoxKeys),
                                ImageGeneration::kCameraBlock,
                                {},
                                1};
    // The exposure mode rebuilds day and night and WDR/BLC and enables what it uses; DSS and day and
    // night govern the sensitivity, WDR/BLC its level, the white balance its gains.
    spec.groups = {{QStringLiteral("Exposure Control"),
                    {"ae_mode", "ae_dss_mode", "ae_dss_limit", "ae_gain", "ae_shutter_speed", "ae_exposure",
                     "ae_dnn_mode", "ae_dnn_level", "ae_dnn_irmode", "ae_blc_mode", "ae_blc_level"}},
                   {QStringLiteral("White balance"), {"wb_mode", "wb_rgain", "wb_bgain"}}};
    return spec;
}

}  // namespace

CSetupVideo18xAEAWBBox::CSetupVideo18xAEAWBBox(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, AeAwbBoxTemplate(), owner, AeAwbBoxSpec(owner)) {
    // Only the settings that others depend on get a handler; the remaining values are simply read
    // when saving.
    Bind(kIdExposureMode, ui::kSelChange, [this] { OnSelchangeExposureMode(); });
    Bind(kIdDssMode, ui::kSelChange, [this] { OnSelchangeDssMode(); });
    Bind(kIdDayNight, ui::kSelChange, [this] { OnSelchangeDayNight(); });
    Bind(kIdWdrBlc, ui::kSelChange, [this] { OnSelchangeBlc(); });
    Bind(kIdWhiteBalance, ui::kSelChange, [this] { OnSelchangeWbMode(); });
}

bool CSetupVideo18xAEAWBBox::OnInitDialog() {
    COstrelImagePage::OnInitDialog();
    SetDlgItemText(kIdRedGain, QStringLiteral("0"));
    SetDlgItemText(kIdBlueGain, QStringLiteral("0"));
    // BuildSensitivity, OnSelchangeDayNight and ShowReply all depend on this flag, so it is set
    // before a reply is shown.
    irModel_ = IsAeAwb18xIrModel(Owner());
    return true;
}

void CSetupVideo18xAEAWBBox::ShowReply(const setup::SetupReply& reply) {
    const QString dssLimits = reply.Text("ae_dss_limit_list");
    // A limit list sent by the device replaces the four built-in entries; without one they stay.
    // This comes before the limit is selected below, so that the choice is made among the right
    // entries.
    if (!dssLimits.isEmpty()) ReplaceEntries(Combo(kIdDssLimit), DssLimitEntries(dssLimits));
    SelectValue(kIdExposureMode, setup::DeviceText(reply, "ae_mode"));
    // Has to run before day and night and WDR/BLC are selected, because it refills both lists and
    // would discard the device's choices.
    OnSelchangeExposureMode();
    SelectValue(kIdDssMode, setup::DeviceText(reply, "ae_dss_mode"));
    // Rebuilds the sensitivity list for the DSS state, so it comes before the sensitivity is
    // selected.
    OnSelchangeDssMode();
    for (const auto& [id, key] :
         {std::pair{kIdDssLimit, "ae_dss_limit"}, std::pair{kIdGain, "ae_gain"},
          std::pair{kIdShutter, "ae_shutter_speed"}, std::pair{kIdExposure, "ae_exposure"}})
        SelectValue(id, setup::DeviceText(reply, key));
    SelectValue(kIdDayNight, setup::DeviceText(reply, "ae_dnn_mode"));
    SelectValue(kIdSensitivity, setup::DeviceText(reply, irModel_ ? "ae_dnn_irmode" : "ae_dnn_level"));
    // A positive value takes day and night and the sensitivity out of the user's hands; both still
    // show what the device reported.
    if (reply.Int("ae_event_out_day_night") > 0) EnableAll({kIdDayNight, kIdSensitivity}, false);
    SelectValue(kIdWdrBlc, setup::DeviceText(reply, "ae_blc_mode"));
    OnSelchangeBlc();
    SelectValue(kIdLevel, setup::DeviceText(reply, "ae_blc_level"));
    SelectValue(kIdWhiteBalance, setup::DeviceText(reply, "wb_mode"));
    OnSelchangeWbMode();
    if (irModel_) {
        // The IR list is filled again and selected by position, which works because its values 0
        // to 3 equal its rows: a reply of 2 is row 2, "Center".
        FillValuedEntries(Combo(kIdSensitivity), kAeAwb18xIr);
        setup::ShowDevicePosition(Combo(kIdSensitivity), setup::DeviceText(reply, "ae_dnn_irmode"));
        SetDlgItemText(kIdSensitivityLabel, QStringLiteral("- IR mode"));
    }
}

void CSetupVideo18xAEAWBBox::OnSelchangeExposureMode() {
    // All four go off first, so that at most the one belonging to the manual mode comes back on;
    // the DSS limit is left to OnSelchangeDssMode.
    EnableAll({kIdDssLimit, kIdGain, kIdShutter, kIdExposure}, false);
    const int mode = SelectedValue(kIdExposureMode).value_or(-1);
    if (mode == kAeAwb18xAuto) {
        EnableDlgItem(kIdDssMode, true);
        // Read before the refill replaces the rows, then put back as a row number; with nothing
        // selected it becomes row 0.
        const int previous = SelectedValue(kIdDayNight).value_or(0);
        FillValuedEntries(Combo(kIdDayNight), DayNightForAuto());
        ui::SetCurSel(Combo(kIdDayNight), previous);
    }
    if (mode == 4) EnableDlgItem(kIdGain, true);
    if (mode == 5) EnableDlgItem(kIdShutter, true);
    if (mode == 6) EnableDlgItem(kIdExposure, true);
    // In mode 5, for example, the shutter is the only exposure value enabled, day and night
    // returns to its first row, and DSS and sensitivity are disabled.
    if (mode >= kAeAwb18xFirstManual) {
        FillValuedEntries(Combo(kIdDayNight), DayNightForOtherModes());
        ui::SetCurSel(Combo(kIdDayNight), 0);
        EnableAll({kIdDssMode, kIdSensitivity}, false);
    }
    // With no mode selected (-1) the automatic list is used. Either way the choice returns to
    // "Off", and ShowReply selects the device's value afterwards.
    FillValuedEntries(Combo(kIdWdrBlc),
                      mode >= kAeAwb18xFirstManual ? kAeAwb18xWdrBlcManual : kAeAwb18xWdrBlcAuto);
    ui::SetCurSel(Combo(kIdWdrBlc), 0);
}

void CSetupVideo18xAEAWBBox::BuildSensitivity(bool dssOn) {
    // IR models have one fixed list, so the DSS state makes no difference to them.
    FillValuedEntries(Combo(kIdSensitivity),
                      irModel_ ? kAeAwb18xIr : (dssOn ? kAeAwb18xDssOn : kAeAwb18xDssOff));
}

void CSetupVideo18xAEAWBBox::OnSelchangeDssMode() {
    // Taken as a value before the list is rebuilt, because the same value can land on another row.
    // Going from DSS on to off, "Middle" (1) moves from row 1 to row 0, while "Low" (0) no longer
    // exists and the first row, "Middle", is used.
    const int kept = SelectedValue(kIdSensitivity).value_or(-1);
    const int dss = ui::GetCurSel(Combo(kIdDssMode));
    // Without a selected DSS mode the limit stays as enabled or disabled as it was.
    if (dss >= 0) EnableDlgItem(kIdDssLimit, dss == 1);
    BuildSensitivity(dss == 1);
    QComboBox* sensitivity = Combo(kIdSensitivity);
    ui::SetCurSel(sensitivity, 0);
    const int keptRow = kept >= 0 ? setup::FindNumber(sensitivity, kept) : -1;
    if (keptRow >= 0) ui::SetCurSel(sensitivity, keptRow);
}

void CSetupVideo18xAEAWBBox::OnSelchangeDayNight() {
    const int dayNight = SelectedValue(kIdDayNight).value_or(-1);
    // The sensitivity can be set at day and night value 0, and on IR models at 2 as well; no
    // selection gives -1 and disables it.
    const bool usable = dayNight == 0 || (irModel_ && dayNight == 2);
    EnableDlgItem(kIdSensitivity, usable);
}

void CSetupVideo18xAEAWBBox::OnSelchangeBlc() {
    const QComboBox* wdrBlc = Combo(kIdWdrBlc);
    const int row = ui::GetCurSel(wdrBlc);
    // Nothing selected gives an empty text, which differs from "Off", so the level is then
    // enabled.
    const QString text = row >= 0 ? wdrBlc->itemText(row) : QString();
    EnableDlgItem(kIdLevel, text != QStringLiteral("Off"));
}

void CSetupVideo18xAEAWBBox::OnSelchangeWbMode() {
    // Row 3 is "Manual Gain" in this page's own list, so no module test is needed here; any other
    // row, or none, disables both gains.
    EnableAll({kIdRedGain, kIdBlueGain}, ui::GetCurSel(Combo(kIdWhiteBalance)) == 3);
}

}  // namespace ostrel
