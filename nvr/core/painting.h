#pragma once
// Fonts, the hand cursor and the painting functions with which every NVR page
// draws its dark background, group captions and labels. Each painting
// function restores the painter's state. Rectangles are (left, top, right,
// bottom) with right and bottom outside, as the pages give them.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QRect>
#include <QSize>

#include <string>

class QPainter;

namespace nvr {

// Text colour of every label.
extern const QColor kLabelColor;

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A font of that face, pixel height and weight (400 regular, 600 semi-bold);
// "Tahoma" is DejaVu Sans where no face of that name (such as fonts-wine's
// metric twin) is installed; "Arial" is its metric twin Liberation Sans where
// that is installed. Qt fonts take no average width: width only documents the
// face the pages were laid out for.
QFont CreateUiFont(const QString& face, int width, int height, int weight);
// The four shared fonts, made by the main dialog and the wizard (counted, so
// both may hold them) and freed by the last holder.
void CreateSharedFonts();
void DeleteSharedFonts();
const QFont& CaptionFont();     // 6/15/600: group captions, wizard step labels
const QFont& RegularFont();     // 6/15/400: labels, button texts
const QFont& SecondBoldFont();  // 6/15/600: headings the pages choose
const QFont& SmallFont();       // 5/13/400: small texts the pages choose

// Width and height of the text in the font.
QSize MeasureText(const QFont& font, const std::wstring& text);
// The part of text a line width pixels wide can show: no character is drawn
// narrower than a pixel, so what lies past width + 1 characters lies past the
// line's end. Fitting, noting and drawing a text take only this part, so a long
// value costs what its room costs, not what its length does.
std::wstring ShownPart(const std::wstring& text, int width);
// Capitals drawn lower than this many pixels are no longer read.
inline constexpr int kReadableCapHeight = 8;
bool IsReadableFont(const QFont& font);
// font, made smaller where text would be wider than width (down to a size still read, IsReadableFont),
// then narrower (down to 60 %): a control that keeps its size draws a long translation whole rather than
// cut.
QFont FitFontToWidth(QFont font, const std::wstring& text, int width);
// The dynamic property of a painted widget that lists the texts it drew cut or too small to read
// (QStringList), for a check that looks for texts a window does not show whole.
inline constexpr char kCutTextsProperty[] = "nvrCutTexts";
// Notes text on the widget painter paints (kCutTextsProperty) when font draws it wider than width or
// too small to read; every painted text of the window passes here.
void NoteUnfitText(QPainter& painter, const QFont& font, int width, const std::wstring& text);
// A widget whose kDrawnTextsProperty holds a list (a check sets it to an empty one) gets each text its
// painting draws through DrawFittedText appended: a map of "text", "rect" (the text's own bounds, in the
// widget) and "shrunk" (drawn smaller or narrower than its font). Unset, nothing is kept.
inline constexpr char kDrawnTextsProperty[] = "nvrDrawnTexts";
// A list's text ("a, b, c", maybe ending in the cut mark) wider than width in font: its first pieces
// that fit, ended by ", ..." (the first piece alone when none fits); text itself where it fits or is
// no list.
std::wstring CutListToWidth(const QFont& font, const std::wstring& text, int width);
// A widget whose kDrawnPanelsProperty holds a list (a check sets it to an empty one) gets the panel of
// each group DrawGroupCaption draws appended (a QRect, in the widget). Unset, nothing is kept.
inline constexpr char kDrawnPanelsProperty[] = "nvrDrawnPanels";
// text in room on one line, vertically centred with flags (Qt alignment), in font made smaller where
// the text would be wider (FitFontToWidth); a list still wider is cut (CutListToWidth, in font, then
// fitted) and drawn from the left edge, any other text still wider is drawn cut and noted on the widget.
void DrawFittedText(QPainter& painter, const QFont& font, const QRect& room, int flags,
                    const std::wstring& text);
QCursor LoadHandCursor();

void FillDC(QPainter& painter, const QColor& colour);
// One-pixel black lines: left, bottom and right edges; no top edge.
void DrawBorder(QPainter& painter);
// The caption in (left + 10, top)-(right - 20, top + 20), a two-pixel line in
// colour from 10 pixels after the caption to the right, at half the text
// height + 1 below the top, and below it a panel with rounded corners of 8 in
// colour; rect becomes the panel's inner area (left + 10, top + 25, right - 20, bottom).
void DrawGroupCaption(QPainter& painter, const QColor& colour, const std::wstring& caption, Rect& rect);
// Row i in (20 * level + 50, top + i * step)-(.. + width, .. + 20), single
// line and vertically centred with flags (Qt alignment); no font: the regular one.
void DrawTextRows(const QFont* font, int level, QPainter& painter, const std::wstring* texts, int count,
                  int top, int width, int step, const QColor& colour, int flags);
// One label in the label colour, single line and vertically centred.
void DrawLabel(const std::wstring& text, QPainter& painter, const Rect& rect, const QFont* font, int flags);
void DrawLabelA(const std::string& text, QPainter& painter, const Rect& rect, const QFont* font, int flags);

}  // namespace nvr
