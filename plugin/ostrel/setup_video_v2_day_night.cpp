/*
 * Builds the Day && Night page from one set of three lists, which feeds both the dialog template
 * and the base page's spec, so ids and values agree in both. After a load, ShowReply chooses the
 * wording of the mode list, selects the device's mode and decides whether the controls may be used
 * at all. OnSelchangeMode then narrows this to what the mode needs, and also runs when the user
 * picks a row.
 */
#include "plugin/ostrel/setup_video_v2_day_night.h"

#include "platform/ui/controls.h"
#include "plugin/pages/ostrel_valued_lists.h"

namespace ostrel {

namespace {

using V2DayNight = CSetupVideoV2DayNight;
using Kind = ImageKey::Kind;

const QStringList kAutoModes = {"Auto", "Day", "Night"};
const QStringList kBlockModes = {"Block", "Day", "Night"};
// Both label sets use these values: "Auto" and "Block" are each 0, so swapping the labels changes
// no number.
constexpr int kModeValues[] = {0, 1, 2};

const std::vector<setup::KeyedList>& V2DayNightLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"dnn_mode", V2DayNight::kIdMode, QStringLiteral("Day && Night mode"), kAutoModes, {0, 1, 2}, 0},
        {"dnn_level",
         V2DayNight::kIdLevel,
         QStringLiteral("Transition level"),
         {"High", "Middle", "Low"},
         {0, 1, 2},
         0},
        {"dnn_dwell",
         V2DayNight::kIdDwell,
         QStringLiteral("Transition time"),
         {"5", "10", "20"},
         {5, 10, 20},
         0},
    };
    return lists;
}

constexpr ImageKey kV2DayNightKeys[] = {
    {"dnn_mode", V2DayNight::kIdMode, Kind::kList},
    {"dnn_level", V2DayNight::kIdLevel, Kind::kList},
    {"dnn_dwell", V2DayNight::kIdDwell, Kind::kList},
};

const QString kEventMapNote = QStringLiteral(
    "* Note \r\n In order to use the normal Day && Night mode, click the Day && Night checkbox \r\n in the "
    "Event / "
    "Event Map / Modify / Day && Night.");

ui::DialogTemplate V2DayNightTemplate() {
    const auto& lists = V2DayNightLists();
    std::vector<ui::ControlSpec> c = {
        {-1, ui::Ctl::Group, QStringLiteral("View"), {4, 2, 413, 240}},
        {COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 14, 401, 222}},
        {-1, ui::Ctl::Group, QStringLiteral("Day && Night Control"), {4, 246, 413, 122}},
    };
    // The rows fall at y 258, 274 and 290. The fixed "sec" text at y 292 belongs to the third, so
    // dnn_dwell must stay last in the lists.
    for (size_t i = 0; i < lists.size(); ++i)
        AddListRow(c, lists[i], 12, 258 + 16 * static_cast<int>(i));
    c.push_back({-1, ui::Ctl::Static, QStringLiteral("sec"), {192, 292, 30, 8}});
    c.push_back({V2DayNight::kIdEventMapNote,
                 ui::Ctl::Static,
                 LabelText(kEventMapNote),
                 {12, 312, 400, 36},
                 ui::kHidden});
    return {V2DayNight::kTemplateId, QString(), 421, 372, std::move(c)};
}

COstrelImagePage::Spec V2DayNightSpec() {
    COstrelImagePage::Spec spec{QStringLiteral("/video/day_night.php"), V2DayNightLists(), kV2DayNightKeys,
                                ImageGeneration::kSecond};
    // The mode enables the transition level and time.
    spec.groups = {{QStringLiteral("Day & Night Control"), {"dnn_mode", "dnn_level", "dnn_dwell"}}};
    return spec;
}

}  // namespace

CSetupVideoV2DayNight::CSetupVideoV2DayNight(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, V2DayNightTemplate(), owner, V2DayNightSpec()) {
    Bind(kIdMode, ui::kSelChange, [this] { OnSelchangeMode(); });
}

void CSetupVideoV2DayNight::ShowReply(const setup::SetupReply& reply) {
    // The key is looked up with its trailing blank, as the device writes it.
    const QString gainControl = reply.Text("ae_agc_mode ");
    // A missing or empty gain value keeps "Auto"; "Block" needs a text that reads as 0.
    const bool block = !gainControl.isEmpty() && setup::TextToInt(gainControl) == 0;
    ReplaceEntries(Combo(kIdMode), block ? kBlockModes : kAutoModes, kModeValues);
    // The selection follows the refill because it has to land in the new rows.
    SelectValue(kIdMode, setup::DeviceText(reply, "dnn_mode"));

    const bool eventMap = reply.Int("event_out_day_night") != 0;
    ShowDlgItem(kIdEventMapNote, eventMap);
    EnableAll({kIdMode, kIdLevel, kIdDwell}, !eventMap);
    // Skipped while the event map is in charge, since a mode in row 0 would enable level and dwell
    // time again.
    if (!eventMap) OnSelchangeMode();
}

void CSetupVideoV2DayNight::OnSelchangeMode() {
    // The row is tested rather than the label, so row 0 covers both wordings. With no row
    // selected, level and dwell time keep their state.
    const int row = ui::GetCurSel(Combo(kIdMode));
    if (row < 0) return;
    EnableAll({kIdLevel, kIdDwell}, row == 0);
}

}  // namespace ostrel
