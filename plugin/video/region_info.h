#pragma once
// One motion region or privacy mask as the device describes it; the editor,
// the renderer's region overlays and the motion and mask pages exchange it.

#include <QString>

namespace preview {

struct RegionInfo {
    int id = 0;
    QString name;
    int type = 0;  // 1 include, 2 exclude
    int threshold = 0;
    int sensitivity = 0;
    int time = 0;
    int kind = 0;  // 1 picture pixels ("roi"), 2 motion-grid cells, 3 masks
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

}  // namespace preview
