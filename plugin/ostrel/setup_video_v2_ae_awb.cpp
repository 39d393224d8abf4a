/*
 * Sets up the second-generation page of "/video/ae_awb.php" on top of COstrelImagePage, from a
 * list table, a key table and a template. The one dependency between controls is that the white
 * balance mode opens or closes the red and blue gains. That rule runs after each reply shown and
 * after each change of the mode by the user.
 */
#include "plugin/ostrel/setup_video_v2_ae_awb.h"

#include "plugin/framework/edit_controls.h"

namespace ostrel {

namespace {

using V2AeAwb = CSetupVideoV2AEAWB;
using Kind = ImageKey::Kind;

// The white balance values skip 3, so row and value part ways after "Outdoor": "ATW" is row 3 with
// value 4, and "AWC_PUSH" is row 4 with value 5. Code that tests the mode should use the value,
// not the row. The template picks these entries by index, so their order is fixed as well.
const std::vector<setup::KeyedList>& V2AeAwbLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"ae_mode", V2AeAwb::kIdExposureMode, QStringLiteral("Exposure mode"), {"ALC", "ELC"}, {0, 1}, 0},
        {"ae_shutter_limit",
         V2AeAwb::kIdShutterLimit,
         QStringLiteral("Shutter limit"),
         {"1/30", "1/160", "1/250", "1/500", "1/700", "1/1000", "1/1600", "1/2500", "1/5000", "1/7000",
          "1/10000"}},
        {"awb_mode",
         V2AeAwb::kIdWhiteBalance,
         QStringLiteral("White balance mode"),
         {"Auto", "Indoor", "Outdoor", "ATW", "AWC_PUSH"},
         {0, 1, 2, 4, 5},
         0},
    };
    return lists;
}

constexpr ImageKey kV2AeAwbKeys[] = {
    {"ae_mode", V2AeAwb::kIdExposureMode, Kind::kList},
    {"ae_shutter_limit", V2AeAwb::kIdShutterLimit, Kind::kList},
    {"awb_mode", V2AeAwb::kIdWhiteBalance, Kind::kList},
    {"awb_rgain", V2AeAwb::kIdRedGain, Kind::kText},
    {"awb_bgain", V2AeAwb::kIdBlueGain, Kind::kText},
};

ui::DialogTemplate V2AeAwbTemplate() {
    const auto& lists = V2AeAwbLists();
    std::vector<ui::ControlSpec> c = {
        {-1, ui::Ctl::Group, QStringLiteral("View"), {4, 2, 413, 220}},
        {COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 14, 401, 202}},
        {-1, ui::Ctl::Group, QStringLiteral("Exposure Control"), {4, 226, 413, 46}},
    };
    // Entries 0 and 1 go in the exposure frame and entry 2 in the white balance frame below; a
    // reordered table would put lists under the wrong heading.
    AddListRow(c, lists[0], 12, 238);
    AddListRow(c, lists[1], 12, 254);
    c.push_back({-1, ui::Ctl::Group, QStringLiteral("White Balance Control"), {4, 276, 413, 62}});
    AddListRow(c, lists[2], 12, 288);
    AddEditRow(c, setup::NumEditSpec(V2AeAwb::kIdRedGain, 0, 200, ui::kNumber), QStringLiteral("R gain"),
               QStringLiteral("[0 ...200]"), 12, 304);
    AddEditRow(c, setup::NumEditSpec(V2AeAwb::kIdBlueGain, 0, 200, ui::kNumber), QStringLiteral("B gain"),
               QStringLiteral("[0 ...200]"), 12, 320);
    return {V2AeAwb::kTemplateId, QString(), 421, 372, std::move(c)};
}

COstrelImagePage::Spec V2AeAwbSpec() {
    COstrelImagePage::Spec spec{QStringLiteral("/video/ae_awb.php"), V2AeAwbLists(), kV2AeAwbKeys,
                                ImageGeneration::kSecond};
    // The white balance mode enables its gains.
    spec.groups = {{QStringLiteral("White Balance Control"), {"awb_mode", "awb_rgain", "awb_bgain"}}};
    return spec;
}

}  // namespace

CSetupVideoV2AEAWB::CSetupVideoV2AEAWB(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, V2AeAwbTemplate(), owner, V2AeAwbSpec()) {
    Bind(kIdWhiteBalance, ui::kSelChange, [this] { OnSelchangeWhiteBalanceMode(); });
}

// The list already shows the device's mode here, so the reply itself is not needed.
void CSetupVideoV2AEAWB::ShowReply(const setup::SetupReply&) {
    OnSelchangeWhiteBalanceMode();
}

void CSetupVideoV2AEAWB::OnSelchangeWhiteBalanceMode() {
    const std::optional<int> mode = SelectedValue(kIdWhiteBalance);
    // Without a selected value the gains keep their present state.
    if (!mode) return;
    // 1 is "Indoor" and 2 is "Outdoor" in the list table. The values 0, 4 and 5 of the other modes
    // fail both tests and close the gains.
    EnableAll({kIdRedGain, kIdBlueGain}, *mode == 1 || *mode == 2);
}

}  // namespace ostrel
