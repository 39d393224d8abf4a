/*
 * Drives the exposure and white balance page of "/video/ae_awb.php". One table of lists supplies
 * both the drop-down rows and the page description given to COstrelImagePage, and a second table
 * ties device keys to controls. The two mode lists then decide which other controls are usable.
 * After a reply is shown, or when the white balance mode changes, the white balance handler first
 * applies the exposure rule and then lays its own rule over it. List positions, rule columns and
 * the handler's id array depend on each other's order.
 */
#include "plugin/ostrel/setup_video_ae_awb.h"

#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"

#include <array>

namespace ostrel {

namespace {

using AeAwb = CSetupVideoAEAWB;
using Kind = ImageKey::Kind;

// The order matters: the template puts entries 0 to 5 in the exposure frame and entry 6 in the
// white balance frame by index. The rows of "ae_mode" are also the row numbers of kExposureRule,
// so a mode added here needs a rule row at the same place. The flick-free list carries its own
// values, 1 for "50Hz" and 2 for "60Hz".
const std::vector<setup::KeyedList>& AeAwbFirstLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"ae_mode",
         AeAwb::kIdExposureMode,
         QStringLiteral("Exposure mode"),
         {"Auto with DC-IRIS", "Auto without DC-IRIS", "Off", "Manual Gain", "Manual Shutter",
          "Manual Gain&Shutter"}},
        {"ae_sensitivity", AeAwb::kIdSensitivity, QStringLiteral("Exposure sensitivity"),
         DefaultMarkedNumbers(0, 13, 10, 2)},
        {"ae_lowlight",
         AeAwb::kIdLowLight,
         QStringLiteral("Low light"),
         {"Off", "Frame rate control", "Gain control"}},
        {"ae_gain", AeAwb::kIdGain, QStringLiteral("Exposure gain"), DefaultMarkedNumbers(0, 9, 5, 2)},
        {"ae_shutter_speed",
         AeAwb::kIdShutter,
         QStringLiteral("Shutter speed"),
         {"1/1000 sec", "1/500 sec", "1/250 sec", "1/100 sec", "1/60 sec", "1/50 sec", "1/30 sec", "1/25 sec",
          "1/15 sec", "1/5 sec", "1/2 sec"}},
        {"ae_flickless_mode",
         AeAwb::kIdFlickerFree,
         QStringLiteral("Exposure flick-free mode"),
         {"50Hz", "60Hz"},
         {1, 2}},
        {"awb_mode",
         AeAwb::kIdWhiteBalance,
         QStringLiteral("White balance mode"),
         {"Auto", "Indoor", "Outdoor", "Manual Gain"}},
    };
    return lists;
}

// The seven lists come first, then the four numeric edits. "awb_positon" is spelt the same way in
// the group in AeAwbFirstSpec, so a change to either key string has to be made in both.
constexpr ImageKey kAeAwbFirstKeys[] = {
    {"ae_mode", AeAwb::kIdExposureMode, Kind::kList},
    {"ae_sensitivity", AeAwb::kIdSensitivity, Kind::kList},
    {"ae_lowlight", AeAwb::kIdLowLight, Kind::kList},
    {"ae_gain", AeAwb::kIdGain, Kind::kList},
    {"ae_shutter_speed", AeAwb::kIdShutter, Kind::kList},
    {"ae_flickless_mode", AeAwb::kIdFlickerFree, Kind::kList},
    {"awb_mode", AeAwb::kIdWhiteBalance, Kind::kList},
    {"awb_positon", AeAwb::kIdPosition, Kind::kNumber},
    {"awb_rgain", AeAwb::kIdRedGain, Kind::kNumber},
    {"awb_ggain", AeAwb::kIdGreenGain, Kind::kNumber},
    {"awb_bgain", AeAwb::kIdBlueGain, Kind::kNumber},
};

ui::DialogTemplate AeAwbFirstTemplate() {
    const auto& lists = AeAwbFirstLists();
    std::vector<ui::ControlSpec> c = {
        {-1, ui::Ctl::Group, QStringLiteral("Exposure Control"), {4, 2, 413, 110}}};
    // Rows are 16 units apart from y = 14, so the sixth starts at 14 + 16 * 5 = 94, inside the
    // frame that ends at 112.
    for (size_t i = 0; i < 6; ++i)
        AddListRow(c, lists[i], 12, 14 + 16 * static_cast<int>(i), 110);
    c.push_back({-1, ui::Ctl::Group, QStringLiteral("White Balance Control"), {4, 116, 413, 96}});
    AddListRow(c, lists[6], 12, 128, 110);
    AddEditRow(c, setup::NumEditSpec(AeAwb::kIdPosition, 0, 127, ui::kNumber), QStringLiteral("Position"),
               QStringLiteral("[0 ...127]"), 12, 144);
    AddEditRow(c, setup::NumEditSpec(AeAwb::kIdRedGain, 0, 255, ui::kNumber), QStringLiteral("R gain"),
               QStringLiteral("[0 ...255]"), 12, 160);
    AddEditRow(c, setup::NumEditSpec(AeAwb::kIdGreenGain, 0, 255, ui::kNumber), QStringLiteral("G gain"),
               QString(), 12, 176);
    AddEditRow(c, setup::NumEditSpec(AeAwb::kIdBlueGain, 0, 255, ui::kNumber), QStringLiteral("B gain"),
               QString(), 12, 192);
    c.push_back({-1, ui::Ctl::Group, QStringLiteral("View"), {4, 216, 413, 152}});
    c.push_back({COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 228, 401, 134}});
    return {AeAwb::kTemplateId, QString(), 421, 372, std::move(c)};
}

// By exposure mode: sensitivity, low light, gain, shutter, flick-free, white-balance mode, the four edits.
constexpr std::array<std::array<bool, 7>, 6> kExposureRule = {{
    {true, true, false, false, true, true, false},
    {true, true, false, false, true, true, false},
    {false, false, false, false, true, true, false},
    {false, false, true, false, true, false, false},
    {false, false, false, true, true, false, false},
    {false, false, true, true, true, false, false},
}};

COstrelImagePage::Spec AeAwbFirstSpec() {
    COstrelImagePage::Spec spec{QStringLiteral("/video/ae_awb.php"), AeAwbFirstLists(), kAeAwbFirstKeys,
                                ImageGeneration::kFirst};
    // Each mode enables what the other may use; the flick-free mode holds under every pair.
    spec.groups = {{QStringLiteral("Exposure and White Balance Control"),
                    {"ae_mode", "ae_sensitivity", "ae_lowlight", "ae_gain", "ae_shutter_speed", "awb_mode",
                     "awb_positon", "awb_rgain", "awb_ggain", "awb_bgain"}}};
    return spec;
}

}  // namespace

// The handlers are bound here for changes made by the user; the state after a load is set through
// ShowReply.
CSetupVideoAEAWB::CSetupVideoAEAWB(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, AeAwbFirstTemplate(), owner, AeAwbFirstSpec()) {
    Bind(kIdExposureMode, ui::kSelChange, [this] { OnSelchangeExposureMode(); });
    Bind(kIdWhiteBalance, ui::kSelChange, [this] { OnSelchangeWhiteBalanceMode(); });
}

void CSetupVideoAEAWB::ShowReply(const setup::SetupReply&) {
    // One call is enough, because the white balance handler runs the exposure handler itself.
    OnSelchangeWhiteBalanceMode();
}

void CSetupVideoAEAWB::OnSelchangeExposureMode() {
    const int mode = ui::GetCurSel(Combo(kIdExposureMode));
    // The row is used as an index into kExposureRule, so one outside the table leaves every
    // control as it was.
    if (mode < 0 || mode >= static_cast<int>(kExposureRule.size())) return;
    const auto& on = kExposureRule[static_cast<size_t>(mode)];
    // These ids follow the first six columns of kExposureRule. With "Manual Shutter", row 4, only
    // the shutter and flick-free lists are enabled out of the six.
    const int lists[] = {kIdSensitivity, kIdLowLight, kIdGain, kIdShutter, kIdFlickerFree, kIdWhiteBalance};
    for (size_t i = 0; i < std::size(lists); ++i)
        EnableDlgItem(lists[i], on[i]);
    // The last column is false in every row, so this step disables the four edits; in this class
    // only the white balance handler enables them.
    EnableAll({kIdPosition, kIdRedGain, kIdGreenGain, kIdBlueGain}, on[6]);
}

void CSetupVideoAEAWB::OnSelchangeWhiteBalanceMode() {
    // The exposure rule has to run first, as the base that the lines below override. Run last, it
    // would disable the position and gains again.
    OnSelchangeExposureMode();
    const int balance = ui::GetCurSel(Combo(kIdWhiteBalance));
    if (balance < 0 || balance > 3) return;
    // "Manual Gain" hands control to the three gains and closes the exposure side. With exposure
    // "Auto with DC-IRIS" the white balance list stays enabled by the exposure rule, so the user
    // can still leave this mode through it.
    if (balance == 3) {
        EnableAll({kIdExposureMode, kIdSensitivity, kIdLowLight, kIdGain, kIdShutter, kIdPosition}, false);
        EnableAll({kIdFlickerFree, kIdRedGain, kIdGreenGain, kIdBlueGain}, true);
        // A manual exposure disables the white-balance mode: both mode lists stay
        // usable here, or nothing could leave this pair.
        if (ui::GetCurSel(Combo(kIdExposureMode)) >= 3) EnableAll({kIdExposureMode, kIdWhiteBalance}, true);
        return;
    }
    // The exposure rule does not cover its own mode list, so the list closed by "Manual Gain" is
    // reopened here.
    EnableDlgItem(kIdExposureMode, true);
    // "Indoor" and "Outdoor", rows 1 and 2, open the position; "Auto", row 0, closes it.
    EnableDlgItem(kIdPosition, balance != 0);
    EnableAll({kIdRedGain, kIdGreenGain, kIdBlueGain}, false);
}

}  // namespace ostrel
