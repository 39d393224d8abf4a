/*
 * Supplies what the camera block pages share: their common controls, a layout that fills columns
 * with lists and check boxes, the fitting of a panel into the page's group, and the entries of
 * some lists. The layout helpers append to a vector of control specs, so the calls' order is the
 * controls' order.
 */
#include "plugin/ostrel/camera_block_page.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"

#include <QComboBox>

#include <QPoint>

namespace ostrel {

std::vector<ui::ControlSpec> CameraBlockControls(const QString& title) {
    return {
        {-1, ui::Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 413, 192}},
        {COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 14, 401, 174}},
        {kIdCameraBlockGroup,
         ui::Ctl::Group,
         title,
         {4, kCameraBlockSettingsTop, 413, kCameraBlockHeight - kCameraBlockSettingsTop - 4}},
    };
}

void AddCameraListRow(std::vector<ui::ControlSpec>& c, int id, const QString& label, int x, int y,
                      int width) {
    c.push_back({-1, ui::Ctl::Static, LabelText(label), {x, y + 2, 90, 8}});
    c.push_back({id, ui::Ctl::Combo, QString(), {x + 95, y, width, 120}});
}

void AddCameraColumns(std::vector<ui::ControlSpec>& c, std::span<const setup::KeyedList> lists,
                      std::span<const std::pair<int, const char*>> checks) {
    constexpr int kTop = kCameraBlockSettingsTop + 12, kRowHeight = 14, kColumnWidth = 204;
    // Only whole rows count. A column is filled downwards before the next begins, so item kRows,
    // counted from 0, is the first of the second column, at x = 10 + 204 = 214.
    constexpr int kRows = (kCameraBlockHeight - kTop - 8) / kRowHeight;
    int row = 0;
    auto place = [&]() {
        const int column = row / kRows;
        const QPoint at(10 + column * kColumnWidth, kTop + (row % kRows) * kRowHeight);
        ++row;
        return at;
    };
    for (const setup::KeyedList& list : lists) {
        const QPoint at = place();
        AddCameraListRow(c, list.id, list.label, at.x(), at.y(), 90);
    }
    // Goes on with the same row counter, so the check boxes follow directly after the last list.
    for (const auto& [id, caption] : checks) {
        const QPoint at = place();
        c.push_back({id, ui::Ctl::Check, QString::fromLatin1(caption), {at.x(), at.y() + 1, 190, 10}});
    }
}

void PlacePanelInGroup(ui::WndBase& page, ui::Dialog& panel) {
    QWidget* group = page.GetDlgItem(kIdCameraBlockGroup);
    // The page draws its own group. Hidden before the measuring below, the panel's copy doesn't
    // count in childrenRect.
    panel.ShowDlgItem(kIdCameraBlockGroup, false);
    // Fields grown for their fonts can need more height than the group gives: the group grows to hold them.
    constexpr int kInset = 13, kSmaller = 15, kBelow = 4;
    // With the lowest field's bottom at 199, need is 204; a group 210 high leaves only 195, so it
    // grows to 219, and the panel then gets exactly 204.
    const int need = panel.childrenRect().bottom() + 1 + kBelow;
    if (need > group->height() - kSmaller) group->resize(group->width(), need + kSmaller);
    const QRect area(group->mapTo(page.Widget(), QPoint(0, 0)), group->size());
    panel.setGeometry(area.left() + kInset, area.top() + kInset, area.width() - kSmaller,
                      area.height() - kSmaller);
    panel.show();
}

const ValuedTexts& DayNightForAuto() {
    static const ValuedTexts entries = {{"Auto", 0}, {"Day", 1}, {"Night", 2}};
    return entries;
}

// "Day" and "Night" keep the values they have in the list with "Auto", though their rows move up
// by one, so a choice can be carried over by value.
const ValuedTexts& DayNightForOtherModes() {
    static const ValuedTexts entries = {{"Day", 1}, {"Night", 2}};
    return entries;
}

bool Is18xModule(const setup::CMainDialog* owner) {
    return owner->CheckModelType(QStringLiteral("M1"), QStringLiteral("C_D"));
}

// Takes the text before the first bar of each line. A line without a bar still gives an empty
// entry, while an empty line gives none: "a|1", an empty line and "b" yield "a" and an empty text.
QStringList DssLimitEntries(const QString& text) {
    QStringList entries;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString piece = line.trimmed();
        const qsizetype bar = piece.indexOf(u'|');
        entries << (bar < 0 ? QString() : piece.left(bar));
    }
    return entries;
}

}  // namespace ostrel
