/*
 * Finds a compiled-in image by module and id, draws it at one size or, for an icon, at seven, and
 * keeps finished icons by path for the life of the program.
 */
#include "platform/ui/resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>

namespace ui {

QString ImagePath(const QString& module, int id) {
    for (const char* ext : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/%1/%2%3").arg(module).arg(id).arg(QLatin1String(ext));
        if (QFile::exists(path)) return path;
    }
    return QString();
}

QPixmap LoadPixmap(const QString& path, QSize size) {
    if (path.isEmpty()) return QPixmap();
    if (!path.endsWith(QLatin1String(".svg"))) {
        QPixmap pixmap(path);
        // A bitmap is scaled to fit within size and not padded: 100 by 50 asked for at 32 by 32
        // comes out 32 by 16.
        return size.isEmpty() || pixmap.isNull()
                   ? pixmap
                   : pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QSvgRenderer svg(path);
    if (!svg.isValid()) return QPixmap();
    if (size.isEmpty()) size = svg.defaultSize();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Centred, keeping its proportions.
    const QSizeF drawn = QSizeF(svg.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    // Here the pixmap has the full size asked for: a 2:1 drawing in 32 by 32 is 32 by 16, starting
    // 8 pixels down.
    svg.render(
        &painter,
        QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn));
    return pixmap;
}

QPixmap LoadPixmap(const QString& module, int id, QSize size) {
    return LoadPixmap(ImagePath(module, id), size);
}

QIcon LoadIcon(const QString& module, int id) {
    const QString path = ImagePath(module, id);
    if (path.isEmpty()) return QIcon();
    // Rendering every size is costly and the built-in images never change: each is made once
    // (pixmaps belong to the GUI thread, where the cache is kept).
    const bool gui =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    static QHash<QString, QIcon> made;
    // Other threads skip both the lookup and the insert, so the unlocked hash is read and changed
    // by one thread alone; they render all the sizes at each call.
    if (gui) {
        if (const auto found = made.constFind(path); found != made.constEnd()) return *found;
    }
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(LoadPixmap(path, QSize(side, side)));
    if (gui) made.insert(path, icon);
    return icon;
}

}  // namespace ui
