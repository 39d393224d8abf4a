/*
 * Builds the day/night page and the IR strength page, each a few list rows above a live picture,
 * from tables passed to the CImagePage base. Their templates use fixed positions and share one
 * helper for the view group. The day/night page also rearranges its finished controls when the
 * device lacks the "IR" option.
 */
#include "plugin/pages/setup_video_day_night.h"

#include "plugin/framework/main_dialog.h"

namespace setup {

namespace {

using DayNight = CSetupVideoDayNightHDV1;
using Ir = CSetupVideoIR;

const std::vector<KeyedList>& DayNightLists() {
    // Values pair with texts by position, so "Night" at index 2 carries 4, not 2.
    static const std::vector<KeyedList> lists = {
        {"dnn_mode",
         DayNight::kIdMode,
         QStringLiteral("Mode"),
         {QStringLiteral("Auto"), QStringLiteral("Day"), QStringLiteral("Night")},
         {0, 3, 4},
         0},
        {"ir_mode",
         DayNight::kIdIrMode,
         QStringLiteral("Mode"),
         {QStringLiteral("All"), QStringLiteral("Near"), QStringLiteral("Far"), QStringLiteral("Off")}},
    };
    return lists;
}

constexpr const char* kDayNightKeys[] = {"dnn_mode", "ir_mode"};

const std::vector<KeyedList>& IrLists() {
    static const std::vector<KeyedList> lists = {
        {"ir_strength", Ir::kIdStrength, QStringLiteral("Strength"), NumberTexts({{1, 4, 1}}),
         NumberRange(1, 4)},
    };
    return lists;
}

constexpr const char* kIrKeys[] = {"ir_strength"};

// The view group below the groups already in c, reaching down to height.
void AppendDayNightView(std::vector<ui::ControlSpec>& c, int groupId, int top, int height) {
    // With top 74 and height 372 the frame spans 74 to 368 and the picture 84 to 362, which keeps
    // the picture 6 units inside the frame's lower edge.
    c.push_back({groupId, ui::Ctl::Group, QStringLiteral("View"), {4, top, 413, height - top - 4}});
    c.push_back(
        {LivePreview::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, top + 10, 401, height - top - 20}});
}

ui::DialogTemplate DayNightTemplate() {
    using ui::Ctl;
    const std::span<const KeyedList> lists = DayNightLists();
    std::vector<ui::ControlSpec> c;
    // The doubled ampersand shows as a single one; alone it would mark a shortcut key.
    c.push_back({-1, Ctl::Group, QStringLiteral("Day && Night Control"), {4, 2, 413, 32}});
    PlaceListRows(c, lists.first(1), 12, 14);
    // This group and the view group have real ids because PrepareControls looks them up.
    c.push_back({DayNight::kIdIrGroup, Ctl::Group, QStringLiteral("IR Control"), {4, 38, 413, 32}});
    PlaceListRows(c, lists.subspan(1), 12, 50);
    AppendDayNightView(c, DayNight::kIdViewGroup, 74, 372);
    return {DayNight::kTemplateId, QString(), 421, 372, std::move(c)};
}

ui::DialogTemplate IrTemplate() {
    std::vector<ui::ControlSpec> c;
    c.push_back({-1, ui::Ctl::Group, QStringLiteral("IR Control Setting"), {4, 2, 413, 32}});
    PlaceListRows(c, IrLists(), 12, 14);
    AppendDayNightView(c, -1, 38, 372);
    return {Ir::kTemplateId, QString(), 421, 372, std::move(c)};
}

PreviewStyle IrPreview() {
    PreviewStyle style;  // "Ex2" with the view menu
    style.resetAtLoad = false;
    return style;
}

}  // namespace

CSetupVideoDayNightHDV1::CSetupVideoDayNightHDV1(int pageId, CMainDialog* owner)
    : CImagePage(
          pageId, DayNightTemplate(), owner,
          {QStringLiteral("/video/day_night.php"), DayNightLists(), {}, kDayNightKeys, AspectPreview()}) {}

void CSetupVideoDayNightHDV1::PrepareControls() {
    if (Owner()->HasOption(QStringLiteral("IR"))) return;
    QWidget* irGroup = GetDlgItem(kIdIrGroup);
    const QRect irArea = irGroup->geometry();
    // The group and everything it holds (the IR mode and its label).
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (irArea.contains(child->geometry())) child->hide();
    // Moving keeps the sizes, so the freed space ends up below the view. The picture is a sibling
    // of the frame and does not follow it, hence its own move.
    GetDlgItem(kIdViewGroup)->move(irArea.topLeft());
    GetDlgItem(LivePreview::kIdPreviewArea)
        ->move(irArea.topLeft() + QPoint(kPreviewOffsetX, kPreviewOffsetY));
}

CSetupVideoIR::CSetupVideoIR(int pageId, CMainDialog* owner)
    : CImagePage(pageId, IrTemplate(), owner,
                 {QStringLiteral("/video/ir_control.php"), IrLists(), {}, kIrKeys, IrPreview()}) {}

}  // namespace setup
