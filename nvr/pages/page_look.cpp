/*
 * Fills the page background and draws the captioned group frames.
 */
#include "nvr/pages/page_look.h"

#include <QPainter>

#include "nvr/core/painting.h"

namespace nvr {

void PaintPageBackground(QPainter& painter, const QRect& client) {
    painter.fillRect(client, kPageBackground);
}

void PaintPageGroup(QPainter& painter, const QRect& client, const std::wstring& caption, int top,
                    int bottom) {
    // QRect's right() is the last pixel inside, so + 1 brings the frame to the client's full
    // width.
    Rect frame{client.left(), top, client.right() + 1, bottom};
    DrawGroupCaption(painter, kGroupPanelColor, caption, frame);
}

}  // namespace nvr
