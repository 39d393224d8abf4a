/*
 * Lays out the mask's two lists and four number edits, and keeps both the edits and the PTZ pop-up
 * in step with the mask mode. A reply sets the pop-up from the device's mode, while a query sets
 * it from the mode the list holds at that moment. OnSelchangeMode handles only the enabling of
 * controls, and hiding the page takes the pop-up down.
 */
#include "plugin/ostrel/setup_video_v2_privacy_mask.h"

#include "plugin/framework/edit_controls.h"

namespace ostrel {

namespace {

using V2Mask = CSetupVideoV2PrivacyMask;
using Kind = ImageKey::Kind;

// Shape values start at 1 while rows start at 0: "Circle" is row 1 but value 2. Compare values
// here, not rows.
const std::vector<setup::KeyedList>& V2MaskLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"privacy_mode", V2Mask::kIdMode, QStringLiteral("Mode"), {"Off", "On"}, {0, 1}, 0},
        {"privacy_rcp",
         V2Mask::kIdShape,
         QStringLiteral("REC/CIR/POL"),
         {"Rectangle", "Circle", "Polygon"},
         {1, 2, 3},
         0},
    };
    return lists;
}

constexpr ImageKey kV2MaskKeys[] = {
    {"privacy_mode", V2Mask::kIdMode, Kind::kList},   {"privacy_rcp", V2Mask::kIdShape, Kind::kList},
    {"privacy_colorr", V2Mask::kIdRed, Kind::kText},  {"privacy_colorg", V2Mask::kIdGreen, Kind::kText},
    {"privacy_colorb", V2Mask::kIdBlue, Kind::kText}, {"transparency", V2Mask::kIdTransparency, Kind::kText},
};

ui::DialogTemplate V2MaskTemplate() {
    const auto& lists = V2MaskLists();
    std::vector<ui::ControlSpec> c = {
        {-1, ui::Ctl::Group, QStringLiteral("View"), {4, 2, 413, 220}},
        {COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 14, 401, 202}},
        {-1, ui::Ctl::Group, QStringLiteral("Privacy Mask Control"), {4, 226, 413, 110}},
    };
    AddListRow(c, lists[0], 12, 238);
    AddListRow(c, lists[1], 12, 254);
    const struct {
        int id, maximum;
        const char* label;
        const char* hint;
    } edits[] = {
        {V2Mask::kIdRed, 255, "Color R", "[0 ...255]"},
        {V2Mask::kIdGreen, 255, "Color G", "[0 ...255]"},
        {V2Mask::kIdBlue, 255, "Color B", "[0 ...255]"},
        {V2Mask::kIdTransparency, 16, "Transparency", "[0 ...16]"},
    };
    // The lists occupy y 238 and 254, so the four edits continue the 16-unit step at 270, 286, 302
    // and 318.
    int y = 270;
    for (const auto& e : edits) {
        AddEditRow(c, setup::NumEditSpec(e.id, 0, e.maximum, ui::kNumber), QString::fromLatin1(e.label),
                   QString::fromLatin1(e.hint), 12, y);
        y += 16;
    }
    return {V2Mask::kTemplateId, QString(), 421, 372, std::move(c)};
}

}  // namespace

CSetupVideoV2PrivacyMask::CSetupVideoV2PrivacyMask(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(
          pageId, V2MaskTemplate(), owner,
          {QStringLiteral("/video/masking.php"), V2MaskLists(), kV2MaskKeys, ImageGeneration::kSecond}) {
    Bind(kIdMode, ui::kSelChange, [this] { OnSelchangeMode(); });
}

void CSetupVideoV2PrivacyMask::ShowMaskPopup(int mode) {
    // Mode 1 gives the pair (1, 21) and mode 0 gives (0, 0), so a mask that is off also drops the
    // action.
    ShowPtzControl(mode, mode > 0 ? kMaskAction : 0);
}

void CSetupVideoV2PrivacyMask::ShowReply(const setup::SetupReply& reply) {
    ShowMaskPopup(reply.Int("privacy_mode"));
    OnSelchangeMode();
}

bool CSetupVideoV2PrivacyMask::BeforeQuery() {
    // A mode picked since the last reply has not reached the pop-up yet, because OnSelchangeMode
    // leaves it alone; this brings it up to date.
    ShowMaskPopup(setup::TextToInt(setup::DeviceNumberValue(Combo(kIdMode))));
    return true;
}

int CSetupVideoV2PrivacyMask::HideSetup() {
    const int result = COstrelImagePage::HideSetup();
    // The pop-up is cleared whatever the base returned, and that result is passed on unchanged.
    ShowPtzControl(0, 0);
    return result;
}

void CSetupVideoV2PrivacyMask::OnSelchangeMode() {
    const std::optional<int> mode = SelectedValue(kIdMode);
    // Without a selected value the other controls keep their current state.
    if (!mode) return;
    EnableAll({kIdShape, kIdRed, kIdGreen, kIdBlue, kIdTransparency}, *mode != 0);
}

}  // namespace ostrel
