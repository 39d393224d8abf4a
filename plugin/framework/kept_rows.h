#pragma once
// What kept_values.cpp and kept_rows.cpp share: plain lookups in a reply's pairs and lines.

#include "plugin/framework/kept_values.h"

namespace setup {

// key's first value in pairs; null without one.
const QString* KeptFindPair(const QueryPairs& pairs, const QString& key);
// A line without its end.
QString KeptLineText(const QString& line);
// How a row or a line both changed is told: named as the page shows it, with what the device holds.
KeptConflict RowConflict(const KeptList& list, const KeptRowSides& sides, const KeptRowConflict& row);
KeptConflict LineConflict(const KeptNamedLines& lines, const KeptLineConflict& line);

}  // namespace setup
