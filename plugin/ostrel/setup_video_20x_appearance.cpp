/*
 * Describes the 20x page and the box pages as tables of lists, keys and check boxes, from which a
 * shared template function and a shared Spec function build each page. The lists and key table of
 * the box page are reachable through static functions, and its base constructor accepts other
 * tables, so a similar page can reuse the code. The behaviour left to write by hand is the focus
 * mode, which enables or disables the other focus settings after a load and after a user's change.
 * That rule goes by positions in the "af_mode" list.
 */
#include "plugin/ostrel/setup_video_20x_appearance.h"

#include "platform/ui/controls.h"
#include "plugin/pages/keyed_lists.h"

namespace ostrel {

namespace {

using Appearance20x = CSetupVideo20xAppearance;
using Box20x = CCameraBoxAppearancePage;
using Kind = ImageKey::Kind;

// Shared by both pages' lists. These texts are copied into function-local statics on first use, so
// those functions must not be called while other globals are still being initialised.
const QStringList kGammas = {"Standard", "Straight gamma", "S-curve - Low", "S-curve - Middle",
                             "S-curve - High"};
const QStringList kChromas = {"Off", "Low", "Middle", "High"};

// "Off" takes position 0, so a level's number equals its position: OffThen(5) gives six entries
// with "3" at position 3.
QStringList OffThen(int last) {
    return QStringList{"Off"} + setup::NumberTexts({{1, last, 1}});
}

// Nine entries, with "Standard" at position 0 and each speed at the position of its own number.
QStringList StandardThenOneToEight() {
    return QStringList{"Standard"} + setup::NumberTexts({{1, 8, 1}});
}

// For the number ranges, position and number can differ: brightness -7 to 7 has 15 entries with
// "0" at position 7, and the gain limit 6 to 28 in steps of 2 has 12 entries with "10" at position
// 2. The static keeps the vector alive for the spans the page is built with.
const std::vector<setup::KeyedList>& Appearance20xLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"brightness", Appearance20x::kIdBrightness, QStringLiteral("Brightness"),
         setup::NumberTexts({{-7, 7, 1}})},
        {"sharpness", Appearance20x::kIdSharpness, QStringLiteral("Sharpness"),
         setup::NumberTexts({{0, 15, 1}})},
        {"gain_limit", Appearance20x::kIdGainLimit, QStringLiteral("Gain limit"),
         setup::NumberTexts({{6, 28, 2}})},
        {"custom_gamma", Appearance20x::kIdGamma, QStringLiteral("Custom gamma"), kGammas},
        {"chroma", Appearance20x::kIdChroma, QStringLiteral("Chroma"), kChromas},
        {"nr_level", Appearance20x::kIdNoiseLevel, QStringLiteral("Level"), OffThen(5)},
        {"moving_nr_level", Appearance20x::kIdMovingNoiseLevel, QStringLiteral("Moving Level"), OffThen(5)},
        {"dnn_threshold", Appearance20x::kIdThreshold, QStringLiteral("Threshold"),
         setup::NumberTexts({{0, 28, 1}})},
        {"d_zoom", Appearance20x::kIdDZoom, QStringLiteral("Digital Zoom"), {"Off", "x2", "x4", "Max"}},
    };
    return lists;
}

// The list keys repeat the names and ids of Appearance20xLists; "flip" and "preset_freeze" are
// check boxes and get their labels from the table below.
constexpr ImageKey kAppearance20xKeys[] = {
    {"brightness", Appearance20x::kIdBrightness, Kind::kList},
    {"sharpness", Appearance20x::kIdSharpness, Kind::kList},
    {"gain_limit", Appearance20x::kIdGainLimit, Kind::kList},
    {"custom_gamma", Appearance20x::kIdGamma, Kind::kList},
    {"chroma", Appearance20x::kIdChroma, Kind::kList},
    {"flip", Appearance20x::kIdFlip, Kind::kCheck},
    {"preset_freeze", Appearance20x::kIdPresetFreeze, Kind::kCheck},
    {"nr_level", Appearance20x::kIdNoiseLevel, Kind::kList},
    {"moving_nr_level", Appearance20x::kIdMovingNoiseLevel, Kind::kList},
    {"dnn_threshold", Appearance20x::kIdThreshold, Kind::kList},
    {"d_zoom", Appearance20x::kIdDZoom, Kind::kList},
};

constexpr std::pair<int, const char*> kAppearance20xChecks[] = {
    {Appearance20x::kIdFlip, "Enable flip image"},
    {Appearance20x::kIdPresetFreeze, "Preset freeze "},
};

}  // namespace

// OnSelchangeFocusMode relies on the order of the "af_mode" entries: "Interval Auto" must stay at
// position 1 and "Manual" at 3. The color gain runs from 60 to 200 in steps of 10, so "100" is at
// position 4 of 15 entries.
const std::vector<setup::KeyedList>& CCameraBoxAppearancePage::Box20xLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"brightness", Box20x::kIdBrightness, QStringLiteral("Brightness"), setup::NumberTexts({{-7, 7, 1}})},
        {"sharpness", Box20x::kIdSharpness, QStringLiteral("Sharpness"), setup::NumberTexts({{0, 15, 1}})},
        {"color_gain", Box20x::kIdColorGain, QStringLiteral("Color gain"),
         setup::NumberTexts({{60, 200, 10}})},
        {"high_resolution", Box20x::kIdHighResolution, QStringLiteral("High resolution"), {"Off", "On"}},
        {"high_sensitivity", Box20x::kIdHighSensitivity, QStringLiteral("High sensitivity"), {"Off", "On"}},
        {"custom_gamma", Box20x::kIdGamma, QStringLiteral("Custom gamma"), kGammas},
        {"chroma", Box20x::kIdChroma, QStringLiteral("Chroma"), kChromas},
        {"nr_level", Box20x::kIdNoiseLevel, QStringLiteral("Level"), OffThen(5)},
        {"af_mode",
         Box20x::kIdFocusMode,
         QStringLiteral("Focus mode"),
         {"Auto", "Interval Auto", "Zoom Trigger Auto", "Manual"}},
        {"af_active", Box20x::kIdActive, QStringLiteral("Active"), setup::NumberTexts({{1, 255, 1}})},
        {"af_interval", Box20x::kIdInterval, QStringLiteral("Internal"), setup::NumberTexts({{1, 255, 1}})},
        {"af_sensitivity", Box20x::kIdFocusSensitivity, QStringLiteral("Sensitivity"), {"Low", "Normal"}},
        {"af_speed", Box20x::kIdFocusSpeed, QStringLiteral("Speed"), StandardThenOneToEight()},
        {"af_limit",
         Box20x::kIdFocusLimit,
         QStringLiteral("Focus limit"),
         {"1 cm", "8 cm", "30 cm", "1 m", "1.23 m", "1.5 m", "1.85 m", "2.3 m", "2.9 m", "3.7 m", "4.9 m",
          "7 m", "11 m", "25 m"}},
        {"d_zoom", Box20x::kIdDZoom, QStringLiteral("Digital Zoom"), {"Off", "On"}},
        {"zoom_speed", Box20x::kIdZoomSpeed, QStringLiteral("Speed"), StandardThenOneToEight()},
    };
    return lists;
}

namespace {

// Follows Box20xLists in names and ids, with the two check boxes added. A page with further
// settings passes its own table to the constructor.
constexpr ImageKey kBox20xKeys[] = {
    {"brightness", Box20x::kIdBrightness, Kind::kList},
    {"sharpness", Box20x::kIdSharpness, Kind::kList},
    {"color_gain", Box20x::kIdColorGain, Kind::kList},
    {"high_resolution", Box20x::kIdHighResolution, Kind::kList},
    {"high_sensitivity", Box20x::kIdHighSensitivity, Kind::kList},
    {"custom_gamma", Box20x::kIdGamma, Kind::kList},
    {"chroma", Box20x::kIdChroma, Kind::kList},
    {"flip", Box20x::kIdFlip, Kind::kCheck},
    {"mirror", Box20x::kIdMirror, Kind::kCheck},
    {"nr_level", Box20x::kIdNoiseLevel, Kind::kList},
    {"af_mode", Box20x::kIdFocusMode, Kind::kList},
    {"af_active", Box20x::kIdActive, Kind::kList},
    {"af_interval", Box20x::kIdInterval, Kind::kList},
    {"af_sensitivity", Box20x::kIdFocusSensitivity, Kind::kList},
    {"af_speed", Box20x::kIdFocusSpeed, Kind::kList},
    {"af_limit", Box20x::kIdFocusLimit, Kind::kList},
    {"d_zoom", Box20x::kIdDZoom, Kind::kList},
    {"zoom_speed", Box20x::kIdZoomSpeed, Kind::kList},
};

constexpr std::pair<int, const char*> kBox20xChecks[] = {
    {Box20x::kIdFlip, "Enable flip image"},
    {Box20x::kIdMirror, "Enable mirror image"},
};

// The rows come from the same lists the Spec receives, so the controls on the page and the keys it
// handles are kept in step by passing one table to both.
ui::DialogTemplate Appearance20xTemplate(int templateId, std::span<const setup::KeyedList> lists,
                                         std::span<const std::pair<int, const char*>> checks) {
    std::vector<ui::ControlSpec> c = CameraBlockControls(QStringLiteral("Image Appearance"));
    AddCameraColumns(c, lists, checks);
    return {templateId, QString(), kCameraBlockWidth, kCameraBlockHeight, std::move(c)};
}

// The two families differ in the trailing ampersand: the 20x page passes false and the box
// constructor true. The focus group below is set for both, though the 20x key table has none of
// its keys.
COstrelImagePage::Spec Appearance20xSpec(std::span<const setup::KeyedList> lists,
                                         std::span<const ImageKey> keys, bool trailingAmpersand) {
    COstrelImagePage::Spec spec{
        QStringLiteral("/video/image.php"), lists, keys, ImageGeneration::kCameraBlock, {}};
    spec.trailingAmpersand = trailingAmpersand;
    spec.loadOncePerShowing = true;
    // The box pages' focus mode enables the rest of the focus settings.
    spec.groups = {{QStringLiteral("Focus mode"),
                    {"af_mode", "af_active", "af_interval", "af_sensitivity", "af_speed", "af_limit",
                     "af_smart_focus"}}};
    return spec;
}

}  // namespace

CSetupVideo20xAppearance::CSetupVideo20xAppearance(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, Appearance20xTemplate(kTemplateId, Appearance20xLists(), kAppearance20xChecks),
                       owner, Appearance20xSpec(Appearance20xLists(), kAppearance20xKeys, false)) {}

// The span points at a constexpr array with static storage, so it stays valid after the call.
std::span<const ImageKey> CCameraBoxAppearancePage::Box20xKeys() {
    return kBox20xKeys;
}

// The lists and keys may vary from page to page, but the check boxes are always flip and mirror. A
// smartFocusId of 0 stands for a page without that control.
CCameraBoxAppearancePage::CCameraBoxAppearancePage(int pageId, int templateId, setup::CMainDialog* owner,
                                                   std::span<const setup::KeyedList> lists,
                                                   std::span<const ImageKey> keys, int smartFocusId)
    : COstrelImagePage(pageId, Appearance20xTemplate(templateId, lists, kBox20xChecks), owner,
                       Appearance20xSpec(lists, keys, true)),
      smartFocusId_(smartFocusId) {
    Bind(kIdFocusMode, ui::kSelChange, [this] { OnSelchangeFocusMode(); });
}

// The reply itself is not needed: the handler reads the mode from the list, which must hold the
// loaded selection by now.
void CCameraBoxAppearancePage::ShowReply(const setup::SetupReply&) {
    OnSelchangeFocusMode();
}

void CCameraBoxAppearancePage::OnSelchangeFocusMode() {
    const int mode = ui::GetCurSel(Combo(kIdFocusMode));
    // Without a selection there is no mode to go by, so the controls keep their present state.
    if (mode < 0) return;
    const bool interval = mode == 1;
    const bool manual = mode == 3;
    // "Interval Auto" (1) enables both times as well as sensitivity, speed and limit. "Auto" (0)
    // and "Zoom Trigger Auto" (2) disable the two times, and "Manual" (3) disables the sensitivity
    // too.
    EnableAll({kIdActive, kIdInterval}, interval);
    EnableDlgItem(kIdFocusSensitivity, !manual);
    // True for the four modes of Box20xLists; the test makes a difference just for a page whose
    // list has a fifth entry or more.
    EnableAll({kIdFocusSpeed, kIdFocusLimit}, mode <= 3);
    // The smart focus works the other way round from the sensitivity: it is enabled in "Manual"
    // and disabled in the other modes.
    if (smartFocusId_) EnableDlgItem(smartFocusId_, manual);
}

// Passes no smart focus id and so takes the constructor's default; the lists and keys are the
// standard pair above.
CSetupVideo20xAppearanceBox::CSetupVideo20xAppearanceBox(int pageId, setup::CMainDialog* owner)
    : CCameraBoxAppearancePage(pageId, kTemplateId, owner, Box20xLists(), Box20xKeys()) {}

}  // namespace ostrel
