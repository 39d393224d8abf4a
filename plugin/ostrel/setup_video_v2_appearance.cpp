/*
 * Runs the second-generation "/video/image.php" page, which adds a user title and a digital zoom
 * pop-up to the picture lists. COstrelImagePage does the loading and saving from the tables given
 * here, and the overrides fit in around it. Loads are limited to one per second, the title is
 * trimmed before it is sent, and the pop-up is updated on load, before a query and on hiding. The
 * title fields follow their check box.
 */
#include "plugin/ostrel/setup_video_v2_appearance.h"

#include "plugin/framework/edit_controls.h"
#include "plugin/ostrel/restricted_edits.h"

#include <ctime>

namespace ostrel {

namespace {

using V2Appearance = CSetupVideoV2Appearance;
using Kind = ImageKey::Kind;

// The template draws the lists in this order, and each key here is matched by a list entry in
// kV2AppearanceKeys.
const std::vector<setup::KeyedList>& V2AppearanceLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"brightness",
         V2Appearance::kIdBrightness,
         QStringLiteral("Brightness"),
         DefaultMarkedNumbers(0, 20, 10),
         {},
         0},
        {"sharpness",
         V2Appearance::kIdSharpness,
         QStringLiteral("Sharpness"),
         DefaultMarkedNumbers(0, 17, 12),
         {},
         0},
        {"stabilizer", V2Appearance::kIdStabilizer, QStringLiteral("Stabilizer"), {"Off", "On"}, {}, 0},
        {"deffect",
         V2Appearance::kIdDEffect,
         QStringLiteral("D-Effect"),
         {"Off", "Mirror", "V-Flip", "Rotate"},
         {},
         0},
        {"color", V2Appearance::kIdBwMode, QStringLiteral("B/W mode"), {"Off", "On"}, {}, 0},
        {"dzoompip", V2Appearance::kIdDZoom, QStringLiteral("D-Zoom"), {"Off", "On"}},
    };
    return lists;
}

constexpr ImageKey kV2AppearanceKeys[] = {
    {"brightness", V2Appearance::kIdBrightness, Kind::kList},
    {"sharpness", V2Appearance::kIdSharpness, Kind::kList},
    {"stabilizer", V2Appearance::kIdStabilizer, Kind::kList},
    {"deffect", V2Appearance::kIdDEffect, Kind::kList},
    {"color", V2Appearance::kIdBwMode, Kind::kList},
    {"dzoompip", V2Appearance::kIdDZoom, Kind::kList},
    {"usertitle", V2Appearance::kIdTitleEnable, Kind::kCheck},
    {"usertitleposx", V2Appearance::kIdTitleX, Kind::kText},
    {"usertitleposy", V2Appearance::kIdTitleY, Kind::kText},
    {"usertitlestr", V2Appearance::kIdTitle, Kind::kText},
};

ui::DialogTemplate V2AppearanceTemplate() {
    std::vector<ui::ControlSpec> c = {
        {-1, ui::Ctl::Group, QStringLiteral("View"), {4, 2, 413, 196}},
        {COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 14, 401, 178}},
        {V2Appearance::kIdAppearanceGroup,
         ui::Ctl::Group,
         QStringLiteral("Image Appearance"),
         {4, 202, 413, 106}},
    };
    // Six lists 15 units apart start at 214, 229, 244, 259, 274 and 289. The frame ends at 202 +
    // 106 = 308, so a seventh, starting at 304, would need a taller frame and everything below it
    // moved.
    int y = 214;
    for (const setup::KeyedList& list : V2AppearanceLists()) {
        AddListRow(c, list, 12, y);
        y += 15;
    }
    c.push_back({-1, ui::Ctl::Group, QStringLiteral("User Title"), {4, 312, 413, 64}});
    c.push_back({V2Appearance::kIdTitleEnable, ui::Ctl::Check, QStringLiteral("Enable"), {12, 324, 80, 10}});
    c.push_back({-1, ui::Ctl::Static, QStringLiteral("Title"), {12, 340, 80, 8}});
    // RegexEditSpec takes only an id and a length, so the rectangle is filled in afterwards.
    ui::ControlSpec title = RegexEditSpec(V2Appearance::kIdTitle, V2Appearance::kTitleLength);
    title.rect = {97, 338, 120, 12};
    c.push_back(std::move(title));
    AddEditRow(c, setup::NumEditSpec(V2Appearance::kIdTitleX, 0, 28, ui::kNumber),
               QStringLiteral("Horizontal position"), QStringLiteral("[0 ...28]"), 12, 354);
    AddEditRow(c, setup::NumEditSpec(V2Appearance::kIdTitleY, 0, 11, ui::kNumber),
               QStringLiteral("Vertical position"), QStringLiteral("[0 ...10]"), 212, 354);
    return {V2Appearance::kTemplateId, QString(), 421, 380, std::move(c)};
}

}  // namespace

CSetupVideoV2Appearance::CSetupVideoV2Appearance(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, V2AppearanceTemplate(), owner,
                       {QStringLiteral("/video/image.php"), V2AppearanceLists(), kV2AppearanceKeys,
                        ImageGeneration::kSecond}) {
    Bind(kIdTitleEnable, ui::kClicked, [this] { OnClickedTitleEnable(); });
}

bool CSetupVideoV2Appearance::OnInitDialog() {
    COstrelImagePage::OnInitDialog();
    // The edit exists only once the base class has set up the dialog. Each alternative of the
    // pattern covers one character: an ASCII letter or digit, or a whitespace character.
    if (auto* title = Item<CRegexEdit>(kIdTitle)) title->SetPattern("[a-zA-Z0-9]|\\s");
    return true;
}

int CSetupVideoV2Appearance::LoadSetup() {
    // The time is taken before the request, so a slow answer does not lengthen the pause: a load
    // begun in second 100 and finished in 102 is stored as 100, and another call in 102 asks the
    // device again.
    const std::int64_t now = std::time(nullptr);
    // A second load within the same second changes nothing.
    if (now == LastLoadTime()) return 1;
    // A failed load leaves the stored time unchanged, so a retry within the same second is not
    // skipped.
    if (!COstrelImagePage::LoadSetup()) return 0;
    SetLastLoadTime(now);
    return 1;
}

void CSetupVideoV2Appearance::ShowReply(const setup::SetupReply& reply) {
    // The pop-up is decided by the value in the reply, with 1 or more meaning on, and not by the
    // row selected in the list.
    const bool zoom = reply.Int("dzoompip") >= 1;
    ShowPtzControl(zoom ? 1 : 0, zoom ? kDZoomAction : 0);
    OnClickedTitleEnable();
}

// Uses the same limit of 1 as ShowReply, so that one value gives the same pop-up on load and on
// save. It returns true in every case.
bool CSetupVideoV2Appearance::BeforeQuery() {
    // The pop-up follows the value sent, as it follows the value loaded.
    const bool zoom = setup::TextToInt(setup::DeviceNumberValue(Combo(kIdDZoom))) >= 1;
    ShowPtzControl(zoom ? 1 : 0, zoom ? kDZoomAction : 0);
    return true;
}

QString CSetupVideoV2Appearance::KeyValue(const ImageKey& key) const {
    // The title's pattern admits whitespace, so blanks at either end are cut here: "  Gate 4 " is
    // sent as "Gate 4", with the inner blank kept. Other keys take the base class's value.
    if (key.id == kIdTitle) return GetDlgItemText(kIdTitle).trimmed();
    return COstrelImagePage::KeyValue(key);
}

// Switches the pop-up off with the same arguments as for zoom off, whatever the list says, and
// passes on the base class's result.
int CSetupVideoV2Appearance::HideSetup() {
    const int result = COstrelImagePage::HideSetup();
    ShowPtzControl(0, 0);
    return result;
}

// Runs on a click and after a reply, so the text and both positions can be edited only while the
// box is ticked. Their contents are not changed.
void CSetupVideoV2Appearance::OnClickedTitleEnable() {
    EnableAll({kIdTitle, kIdTitleX, kIdTitleY}, IsDlgButtonChecked(kIdTitleEnable) == 1);
}

}  // namespace ostrel
