/*
 * Keeps the backlight, gain, shutter and Sens-Up lists consistent with each other while the page
 * is shown. Each list has a change handler that enables or disables its dependants, and ShowReply
 * runs the same handlers in a fixed order after a load. WDR and the shutter restrict each other in
 * both directions: choosing WDR under an unsuitable shutter is undone, and choosing an unsuitable
 * shutter under WDR turns the mode off. The last accepted mode is remembered so that an undone
 * choice has something to return to.
 */
#include "plugin/ostrel/setup_video_v2_wdr.h"

#include "platform/ui/prompts.h"

namespace ostrel {

namespace {

using V2Wdr = CSetupVideoV2WDR;
using Kind = ImageKey::Kind;

const QStringList kMultipliers = {"x64", "x32", "x24", "x16", "x14", "x12", "x10",
                                  "x8",  "x6",  "x5",  "x4",  "x3",  "x2"};

// The 13 multipliers take rows 0 to 12, which puts "Auto" at 13, "Off" at 14 and "AntiFlk" at 15.
// kShutterAuto and kShutterAntiFlicker rely on these positions, so adding or removing a multiplier
// means changing them too.
QStringList ShutterSpeeds() {
    return kMultipliers + QStringList{"Auto",   "Off",    "AntiFlk", "1/160",  "1/250",  "1/500",  "1/700",
                                      "1/1000", "1/1600", "1/2500",  "1/5000", "1/7000", "1/10000"};
}

const std::vector<setup::KeyedList>& V2WdrLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"mode", V2Wdr::kIdMode, QStringLiteral("Mode"), {"Off", "WDR", "BLC", "HSBLC"}, {0, 1, 2, 3}, 0},
        {"level", V2Wdr::kIdLevel, QStringLiteral("Level"), {"High", "Middle", "Low"}, {1, 2, 3}, 0},
        {"ae_agc_mode",
         V2Wdr::kIdAgc,
         QStringLiteral("AGC"),
         {"Off", "High", "Middle", "Low"},
         {0, 1, 2, 3},
         0},
        {"ae_shutter_speed", V2Wdr::kIdShutter, QStringLiteral("Shutter speed"), ShutterSpeeds(), {}, 0},
        {"ae_sensup_mode", V2Wdr::kIdSensUp, QStringLiteral("Sens-Up"), {"Off", "Auto"}, {0, 1}, 0},
        {"ae_sensup_level", V2Wdr::kIdSensUpLevel, QStringLiteral("Send-Up level"), kMultipliers, {}, 0},
        {"dnr_level",
         V2Wdr::kIdDnrLevel,
         QStringLiteral("Level"),
         {"Off", "High", "Middle", "Low"},
         {0, 1, 2, 3},
         0},
    };
    return lists;
}

constexpr ImageKey kV2WdrKeys[] = {
    {"mode", V2Wdr::kIdMode, Kind::kList},
    {"level", V2Wdr::kIdLevel, Kind::kList},
    {"ae_agc_mode", V2Wdr::kIdAgc, Kind::kList},
    {"ae_shutter_speed", V2Wdr::kIdShutter, Kind::kList},
    {"ae_sensup_mode", V2Wdr::kIdSensUp, Kind::kList},
    {"ae_sensup_level", V2Wdr::kIdSensUpLevel, Kind::kList},
    {"dnr_level", V2Wdr::kIdDnrLevel, Kind::kList},
};

ui::DialogTemplate V2WdrTemplate() {
    const auto& lists = V2WdrLists();
    std::vector<ui::ControlSpec> c = {
        {-1, ui::Ctl::Group, QStringLiteral("View"), {4, 2, 413, 200}},
        {COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 14, 401, 182}},
        {-1, ui::Ctl::Group, QStringLiteral("WDR && BLC Control"), {4, 206, 413, 110}},
    };
    // The first six lists share the upper group, at y 218 to 298, and the seventh sits alone in
    // the 3D-DNR group. Both uses go by index, so the order in V2WdrLists is part of the layout.
    for (size_t i = 0; i < 6; ++i)
        AddListRow(c, lists[i], 12, 218 + 16 * static_cast<int>(i));
    c.push_back({-1, ui::Ctl::Group, QStringLiteral("3D-DNR Control"), {4, 320, 413, 30}});
    AddListRow(c, lists[6], 12, 332);
    return {V2Wdr::kTemplateId, QString(), 421, 372, std::move(c)};
}

COstrelImagePage::Spec V2WdrSpec() {
    COstrelImagePage::Spec spec{QStringLiteral("/video/blc_wdr.php"), V2WdrLists(), kV2WdrKeys,
                                ImageGeneration::kSecond};
    // The shutter allows the mode, the mode the level; gain and shutter govern Sens-Up and its level.
    spec.groups = {
        {QStringLiteral("WDR & BLC Control"),
         {"mode", "level", "ae_agc_mode", "ae_shutter_speed", "ae_sensup_mode", "ae_sensup_level"}}};
    return spec;
}

}  // namespace

CSetupVideoV2WDR::CSetupVideoV2WDR(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, V2WdrTemplate(), owner, V2WdrSpec()) {
    Bind(kIdMode, ui::kSelChange, [this] { OnSelchangeMode(); });
    Bind(kIdAgc, ui::kSelChange, [this] { OnSelchangeAgc(); });
    Bind(kIdSensUp, ui::kSelChange, [this] { OnSelchangeSensUp(); });
    Bind(kIdShutter, ui::kSelChange, [this] { OnSelchangeShutter(); });
}

void CSetupVideoV2WDR::ShowReply(const setup::SetupReply& reply) {
    const int mode = reply.Int("mode");
    ShowPtzControl(mode == kModeHsblc ? 1 : 0, mode == kModeHsblc ? kHsblcAction : 0);
    // Set before OnSelchangeMode, which goes back to this value when it refuses WDR. With mode 1
    // and shutter 16 ("1/160") loaded, it therefore returns to WDR itself, with the level enabled.
    rememberedMode_ = mode;
    // The order of these handlers decides the final state: the gain handler disables Sens-Up and
    // its level, the Sens-Up handler can enable the level again, and the shutter handler enables
    // Sens-Up again for "Auto".
    OnSelchangeMode();
    OnSelchangeAgc();
    OnSelchangeSensUp();
    // The device's own pair of WDR and a fixed shutter stays as loaded until the user picks.
    showingReply_ = true;
    OnSelchangeShutter();
    showingReply_ = false;
}

bool CSetupVideoV2WDR::BeforeQuery() {
    // The list is read rather than the last reply, because a mode picked by the user changes the
    // pop-up only here.
    const bool hsblc = setup::TextToInt(setup::DeviceNumberValue(Combo(kIdMode))) == kModeHsblc;
    ShowPtzControl(hsblc ? 1 : 0, hsblc ? kHsblcAction : 0);
    return true;
}

int CSetupVideoV2WDR::HideSetup() {
    const int result = COstrelImagePage::HideSetup();
    ShowPtzControl(0, 0);
    return result;
}

bool CSetupVideoV2WDR::ShutterAllowsWdr() const {
    const std::optional<int> shutter = SelectedValue(kIdShutter);
    // An empty optional equals neither constant, so a shutter without a selected value does not
    // allow WDR.
    return shutter == kShutterAuto || shutter == kShutterAntiFlicker;
}

void CSetupVideoV2WDR::ApplyLevelRule(int mode) {
    // Off and HSBLC have no use for the level, WDR and BLC do. Any other number leaves the list as
    // it is.
    if (mode == kModeOff || mode == kModeHsblc) EnableDlgItem(kIdLevel, false);
    if (mode == kModeWdr || mode == kModeBlc) EnableDlgItem(kIdLevel, true);
}

void CSetupVideoV2WDR::OnSelchangeMode() {
    const std::optional<int> mode = SelectedValue(kIdMode);
    if (!mode) return;
    if (*mode == kModeWdr && !ShutterAllowsWdr()) {
        MessageBox(QStringLiteral("Warning"),
                   QStringLiteral("Please select the Auto or A.Flk mode on the shutter speed mode."),
                   QString(), ui::kMbOk | ui::kMbIconWarning);
        // The mode goes back to the last accepted one. For example, with BLC shown and shutter 14
        // ("Off"), picking WDR returns the list to 2 and keeps the level enabled.
        SelectValue(kIdMode, rememberedMode_);
        ApplyLevelRule(rememberedMode_);
        return;
    }
    ApplyLevelRule(*mode);
    // Reached only by an accepted mode, so a refused WDR is never remembered.
    rememberedMode_ = *mode;
}

void CSetupVideoV2WDR::OnSelchangeAgc() {
    if (SelectedValue(kIdAgc)) EnableAll({kIdSensUp, kIdSensUpLevel}, false);
}

void CSetupVideoV2WDR::OnSelchangeSensUp() {
    const std::optional<int> sensUp = SelectedValue(kIdSensUp);
    // Just the values 0 and 1 change the level list; with no selection it stays as it was.
    if (sensUp == 0 || sensUp == 1) EnableDlgItem(kIdSensUpLevel, sensUp == 1);
}

void CSetupVideoV2WDR::OnSelchangeShutter() {
    const std::optional<int> shutter = SelectedValue(kIdShutter);
    if (!shutter) return;
    EnableDlgItem(kIdSensUp, shutter == kShutterAuto);
    // A shutter picked by the user wins over WDR: going from 13 to 16 switches the mode to Off and
    // disables the level.
    if (!showingReply_ && !ShutterAllowsWdr() && SelectedValue(kIdMode) == kModeWdr) {
        SelectValue(kIdMode, kModeOff);
        ApplyLevelRule(kModeOff);
        // Without this, a later refused attempt at WDR would restore the old remembered WDR under
        // a shutter that does not allow it.
        rememberedMode_ = kModeOff;
    }
}

}  // namespace ostrel
