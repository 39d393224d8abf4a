#pragma once
// Report lists of the pages: one row selected at a time, whole rows, grid lines between the cells,
// and the device's list texts they show.

#include "platform/ui/controls.h"

#include <QStringList>

#include <vector>

namespace setup {

inline void ShowAsGrid(ui::ReportList& list) {
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    // A styled item no longer takes the selection's colours by itself: without them a selected row's text
    // is drawn in the colour of the selection behind it.
    list.setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }"
        "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
}

// A device's list text: lines at LF only, each kept whole whatever its length
// (a cut line would make a row that names another entry), empty ones skipped;
// the fields of each line at "|".
inline std::vector<QStringList> ListLines(const QString& text) {
    std::vector<QStringList> lines;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        lines.push_back(line.split(u'|'));
    return lines;
}

}  // namespace setup
