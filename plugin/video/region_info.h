#pragma once
// The region record the editor, the renderer's overlays and the motion and
// mask pages exchange: the region client's own record.

#include "plugin/protocol/vardex_vmd.h"

namespace preview {

using RegionInfo = protocol::RegionInfo;

}  // namespace preview
