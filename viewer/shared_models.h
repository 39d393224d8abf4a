#pragma once
// The model database the viewer windows list streams from: one read of a file
// serves every window open on it, instead of a copy per window.

#include <memory>
#include <string>

#include "app/devices/model_list_db.h"

namespace viewer {

// The database read from path, shared while any window holds it; read again
// when the file's size or time changed since (the update replaced it) or no
// window held it any more. A file that cannot be read gives an empty one.
std::shared_ptr<const devices::ModelListDB> SharedModelList(const std::string& path);

}  // namespace viewer
