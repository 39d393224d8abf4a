/*
 * Looks for a list in the user's data folder first and then among the program's data files, so an
 * updated copy takes precedence over the shipped one.
 */
#include "app/devices/model_list_path.h"

#include <sys/stat.h>

#include "app/paths/state_paths.h"

namespace devices {

std::string UserModelListPath() {
    return corvexa::DataDir() + "/ModelList.xml";
}

std::string FindModelList(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const std::string user = corvexa::DataDir() + "/" + name;
    struct stat info {};
    // Only a regular file counts; a folder of that name is passed over.
    if (stat(user.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return user;
    return corvexa::FindDataFile(name);
}

std::string InstalledModelListPath() {
    return FindModelList("ModelList.xml");
}

}  // namespace devices
