#pragma once
// Where the program keeps its files: writable state under the per-user XDG
// folders, read-only data beside the program or in the installed share folder.
// Below both the device layer and the shell, so neither needs the other for it.

#include <string>
#include <vector>

namespace corvexa {

// $XDG_CONFIG_HOME/corvexa (or ~/.config/corvexa): "config", "language.txt", settings.
std::string ConfigDir();
// $XDG_STATE_HOME/corvexa (or ~/.local/state/corvexa): crash reports under "dump".
std::string StateDir();
// $XDG_DATA_HOME/corvexa (or ~/.local/share/corvexa): the user's updated model list.
std::string DataDir();
// $XDG_RUNTIME_DIR/corvexa, or the config folder without one: the instance lock and socket.
std::string RuntimeDir();
// Creates path and every missing folder above it (mode 0700). Returns 0 for an
// empty path, 1 when the folder exists already, otherwise non-zero exactly when
// the folder was made.
int CreateFolderPath(const std::string& path);
// Makes the folder (and missing ones above it) with mode 0700; true when it is
// then a folder of this user that only this user can enter.
bool EnsurePrivateDir(const std::string& path);

// The running program's full path and folder.
std::string ProgramPath();
std::string ProgramDir();
// The program's folder, then <prefix>/share/corvexa beside its bin folder.
std::vector<std::string> DataDirs();
// The first data folder that holds name, or the name in the program's folder.
std::string FindDataFile(const std::string& name);

}  // namespace corvexa
