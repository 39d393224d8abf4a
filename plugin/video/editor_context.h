#pragma once
// What the region editor and the rule editor of one preview share: the
// dispatcher and its renderer, the window, the slot the right-click menu was
// opened on, the drag in progress, the base rectangle and the cell grid.

#include <QPoint>
#include <QString>

#include <initializer_list>
#include <utility>

#include "plugin/video/cell_grid.h"
#include "plugin/video/frame_dispatcher.h"

class QWidget;

namespace preview {

struct EditorContext {
    explicit EditorContext(FrameDispatcher& d) : dispatcher(d) {}
    VideoRenderer& Renderer() { return dispatcher.Renderer(); }
    // The window's client rectangle (empty before the window exists).
    Rect ClientRect() const;

    FrameDispatcher& dispatcher;
    QWidget* window = nullptr;
    int menuSlot = -1;
    bool dragging = false;
    QPoint lastPoint;
    Rect baseRect;
    CellGrid grid;
};

// "key=value&key=value" with the values as they are.
QString JoinQuery(std::initializer_list<std::pair<const char*, QString>> pairs);

}  // namespace preview
