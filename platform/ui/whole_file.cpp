#include "platform/ui/whole_file.h"

#include <QSaveFile>

namespace ui {

bool WriteWholeFile(const QString& path, const char* data, qint64 length, QString* reason) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data, length) == length && file.commit()) return true;
    if (reason) *reason = file.errorString();
    return false;
}

}  // namespace ui
