#pragma once
// The frame the main dialog and the wizard share: a frameless window of
// template 1000, the title strip, the left panel placed by the tree's
// rectangle, the page area and the image buttons at the bottom.

#include <QRect>

#include <array>
#include <string>

#include "platform/ui/dialog.h"

class QPainter;

namespace nvr {

class CBaseMainDlg;
class CDlgTitleBar;
class CTextButton;

inline constexpr int kFrameTemplateId = 1000;
inline constexpr int kFrameTreeId = 1000;
inline constexpr int kFrameCancelString = 32;
// Where the pages sit (right and bottom inside).
inline const QRect kFramePageArea(QPoint(260, 42), QPoint(984, 620));

ui::DialogTemplate FrameTemplate();
// Frameless, of the template's fixed size.
void SetUpFrameWindow(QWidget& dialog);
// The tree's place (control 1000), which also places the left panel.
QRect FrameTreeRect();
// The strip across the top with the dialog's logo and language string titleString; the dialog's
// message boxes get their buttons' texts in its language.
CDlgTitleBar* MakeFrameTitleStrip(CBaseMainDlg& dialog, int titleString);
// An image button at (x, 640) with its normal, hover and pressed images, sized to them, and the
// text (a language string: the images hold no words) drawn over them in the button colours.
CTextButton* MakeFrameButton(QWidget& dialog, int id, int x, const std::array<int, 3>& images,
                             const std::wstring& text);
// The background and the two rounded panels: around treeRect grown by 10, and
// from 10 right of that to 10 from the right edge.
void PaintFrame(QPainter& painter, const QWidget& dialog, const QRect& treeRect);

}  // namespace nvr
