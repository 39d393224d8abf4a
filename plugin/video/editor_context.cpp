/*
 * Supplies the window's area as a rectangle starting at (0, 0), empty without a window, and joins
 * key and value pairs into unescaped query text.
 */
#include "plugin/video/editor_context.h"

#include <QWidget>

namespace preview {

Rect EditorContext::ClientRect() const {
    return window != nullptr ? Rect{0, 0, window->width(), window->height()} : Rect{};
}

QString JoinQuery(std::initializer_list<std::pair<const char*, QString>> pairs) {
    QString query;
    for (const auto& [key, value] : pairs) {
        if (!query.isEmpty()) query += QLatin1Char('&');
        query += QLatin1String(key) + QLatin1Char('=') + value;
    }
    return query;
}

}  // namespace preview
