#pragma once
// A file the user chose, written whole or not at all.

#include <QString>

namespace ui {

// Writes the bytes to a temporary file beside path and renames it over path
// once all are written: a failure leaves no partial file and an existing file
// as it was. False with the system's reason otherwise.
bool WriteWholeFile(const QString& path, const char* data, qint64 length, QString* reason);

}  // namespace ui
