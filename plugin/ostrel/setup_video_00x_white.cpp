/*
 * Sets up the white balance page and ties its two gain fields to the mode. WhiteSpec picks the
 * mode list by module and hands the keys to COstrelImagePage, while OnSelchangeMode enables the
 * gains both after a reply and after a user's choice. AddGainRows is shared with the combined
 * exposure page.
 */
#include "plugin/ostrel/setup_video_00x_white.h"

#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"

#include <tuple>

namespace ostrel {

namespace {

using White = CSetupVideo00xWhite;
using Kind = ImageKey::Kind;

// "Manual Gain" is row 3 here and row 4 in the 20x list; OnSelchangeMode tests those numbers, so a
// new entry ahead of it must be matched there.
const std::vector<setup::KeyedList>& WhiteLists18x() {
    static const std::vector<setup::KeyedList> lists = {
        {"wb_mode",
         White::kIdMode,
         QStringLiteral("White balance mode"),
         {"Auto", "Indoor", "Outdoor", "Manual Gain"}},
    };
    return lists;
}

const std::vector<setup::KeyedList>& WhiteLists20x() {
    static const std::vector<setup::KeyedList> lists = {
        {"wb_mode",
         White::kIdMode,
         QStringLiteral("White balance mode"),
         {"Auto", "Indoor", "Outdoor", "ATW", "Manual Gain", "Outdoor Auto", "Sodium Lamp Auto",
          "Sodium Lamp"}},
    };
    return lists;
}

// Both modules use the same three names; only the entries of the mode list differ.
constexpr ImageKey kWhiteKeys[] = {
    {"wb_mode", White::kIdMode, Kind::kList},
    {"wb_rgain", White::kIdRedGain, Kind::kText},
    {"wb_bgain", White::kIdBlueGain, Kind::kText},
};

ui::DialogTemplate WhiteTemplate() {
    std::vector<ui::ControlSpec> c = CameraBlockControls(QStringLiteral("White Balance Control"));
    constexpr int kTop = kCameraBlockSettingsTop + 14;
    AddCameraListRow(c, White::kIdMode, QStringLiteral("White balance mode"), 12, kTop);
    AddGainRows(c, White::kIdRedGain, White::kIdBlueGain, QStringLiteral("White balance R gain"),
                QStringLiteral("White balance B gain"), 12, kTop + 18);
    return {White::kTemplateId, QString(), kCameraBlockWidth, kCameraBlockHeight, std::move(c)};
}

COstrelImagePage::Spec WhiteSpec(const setup::CMainDialog* owner) {
    COstrelImagePage::Spec spec{QStringLiteral("/video/white_balance.php"),
                                Is18xModule(owner) ? WhiteLists18x() : WhiteLists20x(), kWhiteKeys,
                                ImageGeneration::kCameraBlock};
    // The mode enables the gains ("Manual Gain").
    spec.groups = {{QStringLiteral("White Balance Control"), {"wb_mode", "wb_rgain", "wb_bgain"}}};
    return spec;
}

}  // namespace

void AddGainRows(std::vector<ui::ControlSpec>& c, int redId, int blueId, const QString& redLabel,
                 const QString& blueLabel, int x, int y) {
    // The hint repeats the 0 to 255 limits given to the fields below, so the two change together.
    const QString hint = QStringLiteral("[0 ...255]");
    // Each pass adds a label, a field and the hint; the blue row lies 18 units under the red one,
    // so y = 100 puts it at 118. The fields start disabled until a mode handler enables them.
    for (const auto& [id, label, top] :
         {std::tuple{redId, redLabel, y}, std::tuple{blueId, blueLabel, y + 18}}) {
        c.push_back({-1, ui::Ctl::Static, label, {x, top + 2, 90, 8}});
        c.push_back(setup::Placed(setup::NumEditSpec(id, 0, 255, ui::kNumber | ui::kDisabled),
                                  {x + 95, top, 40, 12}));
        c.push_back({-1, ui::Ctl::Static, hint, {x + 140, top + 2, 50, 8}});
    }
}

CSetupVideo00xWhite::CSetupVideo00xWhite(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, WhiteTemplate(), owner, WhiteSpec(owner)) {
    Bind(kIdMode, ui::kSelChange, [this] { OnSelchangeMode(); });
}

bool CSetupVideo00xWhite::OnInitDialog() {
    COstrelImagePage::OnInitDialog();
    // The gains are sent even while disabled, so the fields hold a number before the first reply
    // arrives.
    SetDlgItemText(kIdRedGain, QStringLiteral("0"));
    SetDlgItemText(kIdBlueGain, QStringLiteral("0"));
    return true;
}

// The reply is not needed: the handler reads the mode from the combo.
void CSetupVideo00xWhite::ShowReply(const setup::SetupReply&) {
    OnSelchangeMode();
}

void CSetupVideo00xWhite::OnSelchangeMode() {
    const int manualGain = Is18xModule(Owner()) ? 3 : 4;
    // With no mode selected the row is -1, which matches neither position, so both gains are
    // disabled.
    EnableAll({kIdRedGain, kIdBlueGain}, ui::GetCurSel(Combo(kIdMode)) == manualGain);
}

}  // namespace ostrel
