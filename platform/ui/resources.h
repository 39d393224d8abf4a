#pragma once
// Our own icons and bitmaps, compiled into each deliverable as Qt resources
// under ":/<module>/<id>.svg" or ".png", named by the ids the windows use.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ui {

// ":/<module>/<id>.svg" or ".png", whichever exists; empty when neither does.
QString ImagePath(const QString& module, int id);
// The image drawn at size, centred and in proportion (its own size when size
// is empty); null when missing.
QPixmap LoadPixmap(const QString& path, QSize size = {});
QPixmap LoadPixmap(const QString& module, int id, QSize size = {});
// The image as an icon at the usual sizes; null when missing.
QIcon LoadIcon(const QString& module, int id);

}  // namespace ui
