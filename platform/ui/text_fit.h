#pragma once
// Controls take at least the width their text needs in the present font and
// language; the sizes a template gives are the minimum.

#include <QString>

class QComboBox;
class QHeaderView;
class QWidget;

namespace ui {

// Marks a control that a dialog places by hand (from a template with
// positions): only such controls are fitted.
void MarkHandPlaced(QWidget* control);

// The width the control needs to show its whole text (for a word-wrapping
// label: the narrowest width at which its lines fit its height; for a
// drop-down list: its widest row); 0 for controls without text and kinds that
// are not fitted.
int TextFitWidth(const QWidget* control);

// Brings a hand-placed control (see MarkHandPlaced) to max(its first width, TextFitWidth). It grows to the
// right; when it would come too close to the next control of its row, every sibling from its old right edge
// on moves right (so columns stay aligned) and frames that span that edge widen with them. The parent keeps
// its right margin, never getting narrower than it first was. Returns the change in width.
int FitToText(QWidget* control);
// FitToText for a drop-down list that has just taken the row at index: when the widest of its other
// rows is known, only the new row is measured, so filling a list of n rows costs n measures, not n².
int FitRowInserted(QComboBox* combo, int row);

// Keeps every section of the header at least as wide as its title, now and
// whenever the titles change; the user may still make a column narrower.
void FitSectionsToTitles(QHeaderView* header);

// The caption as the title bar shows it: followed by the program's display
// name, when it has one, as Qt adds it on X11.
QString ShownCaption(const QString& caption);
// The width a top-level window needs for the caption in its title bar (the
// shown caption in bold and, on both sides of it, room for the title bar's buttons).
int CaptionFitWidth(const QWidget* window, const QString& caption);
// Makes a top-level window at least CaptionFitWidth wide for its title (one
// laid out by a box layout through that layout; one without layout directly).
void FitToCaption(QWidget* window);

}  // namespace ui
