#pragma once
// The nine 16 by 16 images of the device tree, drawn in code.

#include <QIcon>
#include <QPixmap>

namespace corvexa {

// index as DeviceTreeView::Image; a null pixmap for an index out of range.
QPixmap DeviceTreeImage(int index);
// An icon showing image normal, and image selected while the item is selected.
QIcon DeviceTreeIcon(int normal, int selected);

}  // namespace corvexa
