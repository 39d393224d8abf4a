#include "platform/ui/whole_file.h"

#include <QSaveFile>

namespace ui {

bool WriteWholeFile(const QString& path, const char* data, qint64 length, QString* reason) {
    QSaveFile file(path);
    // Unbuffered: a buffered write that stops part way (a full disk, a size
    // limit) is counted as whole by Qt and would be committed cut.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(data, length) == length &&
        file.commit())
        return true;
    if (reason) *reason = file.errorString();
    return false;
}

}  // namespace ui
