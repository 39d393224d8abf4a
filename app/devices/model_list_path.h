#pragma once
// Where the model database (ModelList.xml) is read from.

#include <string>

namespace devices {

// The user's copy: "$XDG_DATA_HOME/corvexa/ModelList.xml" (or ~/.local/share/...).
std::string UserModelListPath();
// A list file named without a folder: the user's updated copy when there is
// one, else the one shipped beside the program. A path with a folder is kept.
std::string FindModelList(const std::string& name);
// The list the program should read: FindModelList("ModelList.xml").
std::string InstalledModelListPath();

}  // namespace devices
