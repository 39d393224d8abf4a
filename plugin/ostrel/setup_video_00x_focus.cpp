/*
 * Describes the auto-focus page as data for COstrelImagePage and adds no load or save code of its
 * own. Is18xModule decides which lists and how many keys the page works with. One template serves
 * both modules, so the sensitivity row starts hidden and OnInitDialog shows it where it applies.
 */
#include "plugin/ostrel/setup_video_00x_focus.h"

#include "plugin/framework/main_dialog.h"

namespace ostrel {

namespace {

using Focus = CSetupVideo00xAutoFocus;
using Kind = ImageKey::Kind;

const QStringList kFocusModes = {"Auto", "Manual", "One Push", "Constant Manual"};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<setup::KeyedList>& FocusLists18x() {
    static const std::vector<setup::KeyedList> lists = {
        {"focus_mode", Focus::kIdMode, QStringLiteral("Focus mode"), kFocusModes},
        {"focus_limit",
         Focus::kIdLimit,
         QStringLiteral("Focus limit"),
         {"1 cm", "10 cm", "30 cm", "1 m", "1.5 m"}},
    };
    return lists;
}

const std::vector<setup::KeyedList>& FocusLists20x() {
    static const std::vector<setup::KeyedList> lists = {
        {"focus_mode", Focus::kIdMode, QStringLiteral("Focus mode"), kFocusModes},
        {"focus_limit",
         Focus::kIdLimit,
         QStringLiteral("Focus limit"),
         {"1cm", "8cm", "30cm", "1m", "1.23m", "1.5m", "1.85m", "2.3m", "2.9m", "3.7m", "4.9m", "7m", "11m",
          "25m"}},
        {"focus_sensitivity", Focus::kIdSensitivity, QStringLiteral("Focus sensitivity"), {"Low", "Normal"}},
    };
    return lists;
}

// The sensitivity has to stay last: FocusSpec drops it for the 18x module by taking only the first
// two keys.
constexpr ImageKey kFocusKeys[] = {
    {"focus_mode", Focus::kIdMode, Kind::kList},
    {"focus_limit", Focus::kIdLimit, Kind::kList},
    {"focus_sensitivity", Focus::kIdSensitivity, Kind::kList},
};

ui::DialogTemplate FocusTemplate() {
    std::vector<ui::ControlSpec> c = CameraBlockControls(QStringLiteral("Focus Control"));
    constexpr int kTop = kCameraBlockSettingsTop + 14;
    AddCameraListRow(c, Focus::kIdMode, QStringLiteral("Focus mode"), 12, kTop);
    AddCameraListRow(c, Focus::kIdLimit, QStringLiteral("Focus limit"), 12, kTop + 18);
    // Label and combo have separate ids because both must be shown or hidden together.
    c.push_back({Focus::kIdSensitivityLabel,
                 ui::Ctl::Static,
                 QStringLiteral("Focus sensitivity"),
                 {12, kTop + 38, 90, 8},
                 ui::kHidden});
    c.push_back({Focus::kIdSensitivity, ui::Ctl::Combo, QString(), {107, kTop + 36, 90, 120}, ui::kHidden});
    return {Focus::kTemplateId, QString(), kCameraBlockWidth, kCameraBlockHeight, std::move(c)};
}

COstrelImagePage::Spec FocusSpec(const setup::CMainDialog* owner) {
    // Lists and keys are chosen by the same test so that they match: two of each on the 18x
    // module, three of each on the other.
    const bool is18x = Is18xModule(owner);
    COstrelImagePage::Spec spec{QStringLiteral("/video/auto_focus.php"),
                                is18x ? FocusLists18x() : FocusLists20x(),
                                std::span<const ImageKey>(kFocusKeys).first(is18x ? 2 : 3),
                                ImageGeneration::kCameraBlock,
                                {}};
    spec.trailingAmpersand = !is18x;
    return spec;
}

}  // namespace

// The spec comes from a free function because the base class needs it before this object's own
// part exists.
CSetupVideo00xAutoFocus::CSetupVideo00xAutoFocus(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, FocusTemplate(), owner, FocusSpec(owner)) {}

bool CSetupVideo00xAutoFocus::OnInitDialog() {
    // The base runs first; after it the row's visibility is set outright for either module.
    COstrelImagePage::OnInitDialog();
    const bool is20x = !Is18xModule(Owner());
    ShowDlgItem(kIdSensitivityLabel, is20x);
    ShowDlgItem(kIdSensitivity, is20x);
    return true;
}

}  // namespace ostrel
