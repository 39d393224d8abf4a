#pragma once
// Report lists of the pages: one row selected at a time, whole rows, grid lines between the cells.

#include "platform/ui/controls.h"

namespace setup {

inline void ShowAsGrid(ui::ReportList& list) {
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); }"));
}

}  // namespace setup
