/*
 * Describes the "/video/image.php" page of the first generation as data and leaves its behaviour
 * to COstrelImagePage. The list table feeds both the template and the page description, while the
 * key table links each device key to a list or check box. The class binds no events and overrides
 * nothing, so no control here depends on another.
 */
#include "plugin/ostrel/setup_video_appearance.h"

namespace ostrel {

namespace {

using Appearance = CSetupVideoAppearance;
using Kind = ImageKey::Kind;

// Built on the first call and shared by reference afterwards. The order is the order on screen.
// Gamma and contrast steps are uneven: gamma goes by 0.05 up to "0.6" and by 0.1 after it, so a
// label cannot be worked out from its row with a single step.
const std::vector<setup::KeyedList>& AppearanceLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"brightness", Appearance::kIdBrightness, QStringLiteral("Brightness"),
         DefaultMarkedNumbers(0, 20, 6)},
        {"gamma",
         Appearance::kIdGamma,
         QStringLiteral("Gamma"),
         {"0.2", "0.25", "0.3", "0.35", "0.4", "0.45 [Default]", "0.5", "0.55", "0.6", "0.7", "0.8", "0.9",
          "1.0", "1.1", "1.2"}},
        {"contrast",
         Appearance::kIdContrast,
         QStringLiteral("Contrast"),
         {"1.0 [Default]", "1.05", "1.1", "1.15", "1.2", "1.25", "1.3", "1.35", "1.4", "1.5", "1.6", "1.7",
          "1.8", "1.9", "2.0"}},
        {"saturation", Appearance::kIdSaturation, QStringLiteral("Saturation"),
         DefaultMarkedNumbers(0, 16, 8)},
        {"sharpness", Appearance::kIdSharpness, QStringLiteral("Sharpness"), DefaultMarkedNumbers(0, 20, 12)},
    };
    return lists;
}

// A list added to AppearanceLists is drawn by the template at once, but its key also needs an
// entry here.
constexpr ImageKey kAppearanceKeys[] = {
    {"brightness", Appearance::kIdBrightness, Kind::kList},
    {"gamma", Appearance::kIdGamma, Kind::kList},
    {"contrast", Appearance::kIdContrast, Kind::kList},
    {"saturation", Appearance::kIdSaturation, Kind::kList},
    {"sharpness", Appearance::kIdSharpness, Kind::kList},
    {"flip", Appearance::kIdFlip, Kind::kCheck},
    {"mirror", Appearance::kIdMirror, Kind::kCheck},
};

ui::DialogTemplate AppearanceTemplate() {
    std::vector<ui::ControlSpec> c = {{Appearance::kIdAppearanceGroup,
                                       ui::Ctl::Group,
                                       QStringLiteral("Image Appearance"),
                                       {4, 2, 413, 124}}};
    // Five lists at 16 units each move y from 14 to 94, which puts the flip box at 96 and the
    // mirror box at 110. Both fit in the frame, which ends at 126; a sixth list would push the
    // mirror box to that edge.
    int y = 14;
    for (const setup::KeyedList& list : AppearanceLists()) {
        AddListRow(c, list, 12, y);
        y += 16;
    }
    c.push_back(
        {Appearance::kIdFlip, ui::Ctl::Check, QStringLiteral("Enable flip image"), {12, y + 2, 200, 10}});
    c.push_back({Appearance::kIdMirror,
                 ui::Ctl::Check,
                 QStringLiteral("Enable mirror image"),
                 {12, y + 16, 200, 10}});
    c.push_back({-1, ui::Ctl::Group, QStringLiteral("View"), {4, 132, 413, 236}});
    c.push_back({COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 144, 401, 218}});
    return {Appearance::kTemplateId, QString(), 421, 372, std::move(c)};
}

}  // namespace

CSetupVideoAppearance::CSetupVideoAppearance(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, AppearanceTemplate(), owner,
                       {QStringLiteral("/video/image.php"),
                        AppearanceLists(),
                        kAppearanceKeys,
                        ImageGeneration::kFirst,
                        {{kIdAppearanceGroup, 0, 0, 1, 0}}}) {}

}  // namespace ostrel
