#pragma once
// The application's wait cursor while a scope runs a request or a long step;
// put back however the scope is left, so an early return cannot keep it.

#include <QGuiApplication>

namespace nvr {

class WaitCursorScope {
public:
    WaitCursorScope() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursorScope() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

}  // namespace nvr
