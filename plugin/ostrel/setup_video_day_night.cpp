/*
 * Shows the day and night settings of "/video/day_night.php" through COstrelImagePage, with lists,
 * keys and layout given as tables. The switching mode decides whether the level and the delay can
 * be edited, and the same handler applies this after a reply and after a change by the user. The
 * black-and-white box does not depend on the mode.
 */
#include "plugin/ostrel/setup_video_day_night.h"

#include "platform/ui/controls.h"

namespace ostrel {

namespace {

using DayNight = CSetupVideoDayNight;
using Kind = ImageKey::Kind;

// The delay list names its values because they differ from the rows: "10" is row 2 but stands for
// 10.
const std::vector<setup::KeyedList>& DayNightFirstLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"dnn_mode", DayNight::kIdMode, QStringLiteral("Day && Night mode"), {"Auto", "Off", "Manual"}},
        {"dnn_manual_mode",
         DayNight::kIdLevel,
         QStringLiteral("Transition level"),
         {"Very high", "High", "Middle", "Low", "Very low"}},
        {"dnn_delaytime_mode",
         DayNight::kIdDelay,
         QStringLiteral("Transition time"),
         {"Off", "5", "10", "20"},
         {0, 5, 10, 20}},
    };
    return lists;
}

constexpr ImageKey kDayNightFirstKeys[] = {
    {"dnn_mode", DayNight::kIdMode, Kind::kList},
    {"dnn_manual_mode", DayNight::kIdLevel, Kind::kList},
    {"dnn_delaytime_mode", DayNight::kIdDelay, Kind::kList},
    {"dnn_switchbw", DayNight::kIdSwitchBw, Kind::kCheck},
};

ui::DialogTemplate DayNightFirstTemplate() {
    const auto& lists = DayNightFirstLists();
    std::vector<ui::ControlSpec> c = {
        {-1, ui::Ctl::Group, QStringLiteral("Day && Night Control"), {4, 2, 413, 80}}};
    for (size_t i = 0; i < lists.size(); ++i)
        AddListRow(c, lists[i], 12, 14 + 16 * static_cast<int>(i));
    // The unit belongs to the delay list, the third row, which starts at 14 + 16 * 2 = 46. Moving
    // or adding lists above it means moving this label too.
    c.push_back({-1, ui::Ctl::Static, QStringLiteral("sec"), {192, 48, 30, 8}});
    c.push_back({DayNight::kIdSwitchBw, ui::Ctl::Check, QStringLiteral("Switch to B/W"), {12, 64, 200, 10}});
    c.push_back({-1, ui::Ctl::Group, QStringLiteral("View"), {4, 88, 413, 280}});
    c.push_back({COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 100, 401, 262}});
    return {DayNight::kTemplateId, QString(), 421, 372, std::move(c)};
}

COstrelImagePage::Spec DayNightFirstSpec() {
    COstrelImagePage::Spec spec{QStringLiteral("/video/day_night.php"), DayNightFirstLists(),
                                kDayNightFirstKeys, ImageGeneration::kFirst};
    // The mode enables the transition level and time.
    spec.groups = {
        {QStringLiteral("Day & Night Control"), {"dnn_mode", "dnn_manual_mode", "dnn_delaytime_mode"}}};
    return spec;
}

}  // namespace

CSetupVideoDayNight::CSetupVideoDayNight(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, DayNightFirstTemplate(), owner, DayNightFirstSpec()) {
    Bind(kIdMode, ui::kSelChange, [this] { OnSelchangeMode(); });
}

void CSetupVideoDayNight::ShowReply(const setup::SetupReply&) {
    // The reply may bring another mode than the one last shown, so the level and delay are set
    // again from the list.
    OnSelchangeMode();
}

// Each known mode sets both controls outright, so the result does not depend on the mode chosen
// before.
void CSetupVideoDayNight::OnSelchangeMode() {
    switch (ui::GetCurSel(Combo(kIdMode))) {
        case 0:
            EnableDlgItem(kIdLevel, false);
            EnableDlgItem(kIdDelay, true);
            break;
        case 1:
            EnableAll({kIdLevel, kIdDelay}, false);
            break;
        case 2:
            EnableAll({kIdLevel, kIdDelay}, true);
            break;
        // With no known row selected, the level and delay keep the state they had.
        default:
            break;
    }
}

}  // namespace ostrel
