/*
 * Adds a grid of channel toggles and its painted captions to the upgrade page inherited from
 * CSysUpgrade. The base class builds its controls first, then MakeChannelToggles places the
 * toggles by row and column. paintEvent draws the texts and channel labels separately, so both
 * rely on the same row step and column count to stay lined up.
 */
#include "nvr/pages/cam_upgrade.h"

#include <QPainter>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "nvr/controls/toggle_button.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/painting.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kCamUpgradeCaption = 470;
constexpr int kCamUpgradeChannelLabel = 266;
constexpr int kCamUpgradePerRow = 5;
constexpr int kCamUpgradeFirstRowY = 305;
constexpr int kCamUpgradeLabelY = 301;
constexpr int kCamUpgradeRowStep = 34;
// One entry per column. The label indents are a separate scale from the toggle positions, so
// moving a column means adjusting both arrays.
constexpr std::array<int, kCamUpgradePerRow> kCamUpgradeToggleX = {50, 170, 310, 430, 570};
constexpr std::array<int, kCamUpgradePerRow> kCamUpgradeLabelIndent = {1, 7, 14, 20, 27};
const QColor kCamUpgradeNoteColor{114, 185, 240};

}  // namespace

CCameraUpgrade::CCameraUpgrade() : CSysUpgrade(kCamUpgradeCaption) {}

bool CCameraUpgrade::OnInitDialog() {
    CSysUpgrade::OnInitDialog();
    MakeChannelToggles();
    return false;
}

// Whole rows of five up to the channel count's row, so a count that is not a
// multiple of five still has a toggle for its last channels.
void CCameraUpgrade::MakeChannelToggles() {
    // With 16 channels the last row is 3, so rows 0 to 3 give toggles 1 to 20. Without a main
    // dialog the first row is still made.
    const int lastRow = MainDialog() != nullptr ? MainDialog()->channelCount / kCamUpgradePerRow : 0;
    for (int row = 0; row <= lastRow; ++row) {
        for (int column = 0; column < kCamUpgradePerRow; ++column) {
            // Row 2, column 3 is channel 14, with control id 23 and y 373.
            const int channel = row * kCamUpgradePerRow + column + 1;
            // Ends the grid inside a row: at 32 channels the last row is 6, which holds 31 and 32
            // before 33 stops it.
            if (channel > kMaxChannels) return;
            MakeToggleButton(
                this, kFirstToggleId + channel - 1,
                QPoint(kCamUpgradeToggleX[column], kCamUpgradeFirstRowY + kCamUpgradeRowStep * row));
        }
    }
}

void CCameraUpgrade::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(kCamUpgradeCaption), 20, 550);
    const std::wstring heading = LangString(471);
    DrawTextRows(nullptr, 0, painter, &heading, 1, 60, 600, 20, kLabelColor, Qt::AlignLeft);
    const std::wstring label = L"- " + LangString(356) + L" :";
    DrawTextRows(nullptr, 1, painter, &label, 1, 90, 600, 20, kLabelColor, Qt::AlignLeft);
    const std::wstring note = LangString(221);
    DrawTextRows(&SecondBoldFont(), 1, painter, &note, 1, 160, 600, 20, kCamUpgradeNoteColor, Qt::AlignLeft);
    const std::wstring notes[] = {LangString(357), LangString(358)};
    DrawTextRows(nullptr, 1, painter, notes, 2, 180, 600, 20, kLabelColor, Qt::AlignLeft);
    const std::wstring prefix = LangString(kCamUpgradeChannelLabel);
    // Labels are drawn a column at a time, because one DrawTextRows call steps downwards. Column 0
    // gets 01, 06 and so on to 31, seven labels; column 2 ends at 28 with six.
    for (int column = 0; column < kCamUpgradePerRow; ++column) {
        std::vector<std::wstring> labels;
        for (int channel = column + 1; channel <= kMaxChannels; channel += kCamUpgradePerRow) {
            wchar_t number[8];
            std::swprintf(number, std::size(number), L"%02d", channel);
            labels.push_back(prefix + number);
        }
        DrawTextRows(nullptr, kCamUpgradeLabelIndent[column], painter, labels.data(),
                     static_cast<int>(labels.size()), kCamUpgradeLabelY, 100, kCamUpgradeRowStep, kLabelColor,
                     Qt::AlignLeft);
    }
}

}  // namespace nvr
