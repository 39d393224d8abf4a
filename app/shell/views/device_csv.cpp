/*
 * Turns header and row texts into CSV bytes: CsvDocument passes each cell through CsvField and
 * joins the results with commas, header line first.
 */
#include "app/shell/views/device_csv.h"

namespace corvexa {

QString CsvField(const QString& value) {
    QString cell = value;
    if (!cell.isEmpty()) {
        const QChar first = cell.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
            first == u'\r')
            cell.prepend(u'\'');
    }
    // Comes after the prefix step so that the added mark lands inside the quotes: =A,"B" ends up
    // as "'=A,""B""".
    if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r')) {
        cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        cell = u'"' + cell + u'"';
    }
    return cell;
}

QByteArray CsvDocument(const std::vector<QString>& header, const std::vector<std::vector<QString>>& rows) {
    QByteArray out("\xEF\xBB\xBF");
    auto line = [&out](const std::vector<QString>& cells) {
        QString text;
        for (size_t i = 0; i < cells.size(); ++i) {
            // Rows are not padded: one with fewer cells than the header gives a shorter line.
            if (i) text += u',';
            text += CsvField(cells[i]);
        }
        text += QStringLiteral("\r\n");
        out += text.toUtf8();
    };
    line(header);
    for (const auto& row : rows)
        line(row);
    return out;
}

}  // namespace corvexa
