#pragma once
// The device list's CSV text: UTF-8 with a byte-order mark, CRLF lines, and
// cells that a spreadsheet reads as text, never as a formula.

#include <QByteArray>
#include <QString>

#include <vector>

namespace corvexa {

// One cell: a leading = + - @ (or tab, CR) gets a quote mark in front, and a
// cell with a comma, quote or line break is quoted with its quotes doubled.
QString CsvField(const QString& value);
// Byte-order mark, the header line, then one line per row.
QByteArray CsvDocument(const std::vector<QString>& header, const std::vector<std::vector<QString>>& rows);

}  // namespace corvexa
