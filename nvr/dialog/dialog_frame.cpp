/*
 * Builds and paints the window frame that dialogs share. SetUpFrameWindow fixes the window's size,
 * which the title strip and the painted panels then measure themselves by, so it has to run before
 * them. The strip and button makers create child controls on the given dialog, and PaintFrame is
 * meant for its paint event, drawing the background and panels beneath those controls.
 */
#include "nvr/dialog/dialog_frame.h"

#include <QPainter>

#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/text_button.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

// The two sizes are in template units and go through TemplateX and TemplateY; the strip height and
// button row below are used directly as widget coordinates.
constexpr int kFrameUnitsWide = 674;
constexpr int kFrameUnitsHigh = 421;
constexpr int kFrameStripHeight = 23;
constexpr int kFrameButtonY = 640;
const QColor kFrameBackground(20, 20, 20);
const QColor kFramePanelColor(83, 83, 83);

}  // namespace

ui::DialogTemplate FrameTemplate() {
    return ui::DialogTemplate{kFrameTemplateId, QString(), kFrameUnitsWide, kFrameUnitsHigh, {}, 0};
}

void SetUpFrameWindow(QWidget& dialog) {
    // Set before the window is shown, since Qt hides a visible widget when its flags change.
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setFixedSize(TemplateX(kFrameUnitsWide), TemplateY(kFrameUnitsHigh));
}

QRect FrameTreeRect() {
    return TemplateRect(12, 25, 138, 357);
}

namespace {

constexpr int kPromptCancelString = 32;
constexpr int kPromptOkString = 55;
constexpr int kPromptYesString = 484;
constexpr int kPromptNoString = 485;

}  // namespace

CDlgTitleBar* MakeFrameTitleStrip(CBaseMainDlg& dialog, int titleString) {
    auto* strip = new CDlgTitleBar(&dialog);
    strip->Create(dialog.logoBitmapId, CDlgTitleBar::kTemplateId, &dialog);
    // The width is read once here, which suffices because the window has a fixed size.
    strip->setGeometry(0, 0, dialog.width(), kFrameStripHeight);
    strip->SetTitle(dialog.GetString(titleString));
    strip->SetTitleColor(kTitleColor);
    strip->show();
    // The message boxes of the window, its pages' and pop-ups' included, answer in its language.
    const auto text = [&dialog](int id) { return QString::fromStdWString(dialog.GetString(id)); };
    ui::SetPromptButtonTexts(&dialog, {{ui::kIdOk, text(kPromptOkString)},
                                       {ui::kIdCancel, text(kPromptCancelString)},
                                       {ui::kIdYes, text(kPromptYesString)},
                                       {ui::kIdNo, text(kPromptNoString)}});
    return strip;
}

CTextButton* MakeFrameButton(QWidget& dialog, int id, int x, const std::array<int, 3>& images,
                             const std::wstring& text) {
    auto* button = new CTextButton(&dialog);
    // Only the first three states have pictures; the remaining slots are filled with kNoImage.
    button->SetStateImages({images[0], images[1], images[2], kNoImage, kNoImage, kNoImage});
    button->Create(&dialog, id, QPoint(x, kFrameButtonY));
    button->FitToBitmap();
    button->SetText(text, kButtonTextColor, kButtonHoverColor, kButtonTextColor, kButtonTextColor,
                    kButtonTextColor, kButtonTextColor);
    button->SetFont(&SecondBoldFont());
    return button;
}

void PaintFrame(QPainter& painter, const QWidget& dialog, const QRect& treeRect) {
    painter.fillRect(dialog.rect(), kFrameBackground);
    // The pen, brush and antialiasing set for the panels are undone by restore, so the caller can
    // go on drawing with its own settings.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFramePanelColor);
    const QRect treePanel = treeRect.adjusted(-10, -10, 10, 10);
    // QRect's right() is the last column inside, so adding 11 leaves 10 free columns between the
    // panels. Likewise in a window 1000 wide the page panel ends at column 989, leaving 990 to 999
    // as the margin. Top and bottom come from the tree panel, which keeps the two level.
    const QRect pagePanel(QPoint(treePanel.right() + 11, treePanel.top()),
                          QPoint(dialog.width() - 11, treePanel.bottom()));
    painter.drawRoundedRect(treePanel, 10, 10);
    painter.drawRoundedRect(pagePanel, 10, 10);
    painter.restore();
}

}  // namespace nvr
