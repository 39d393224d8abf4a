/*
 * Works out the program's per-user and data folders from the environment, the user database and
 * the program's own location. The folder getters only compose paths; creating a folder is left to
 * CreateFolderPath and EnsurePrivateDir. Results are worked out afresh on each call, so a changed
 * environment variable takes effect at once.
 */
#include "app/paths/state_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace corvexa {

namespace {

std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // pw_dir points into the local buffer; returning it as a std::string copies it in time.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgDir(const char* variable, const char* fallbackBelowHome) {
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    return HomeDir() + "/" + fallbackBelowHome;
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

int CreateFolderPath(const std::string& path) {
    if (path.empty() || path.size() >= 4096) return 0;
    struct stat info {};
    // Whatever exists at path gives 1, a plain file too, which is why EnsurePrivateDir checks the
    // type itself.
    if (stat(path.c_str(), &info) == 0) return 1;
    // The search starts at 1 to pass over the root slash: "/a/b/c" makes "/a", then "/a/b", and
    // the last mkdir makes the full path. Failures on the way are not reported here, as they make
    // that last call fail.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (stat(prefix.c_str(), &info) != 0) mkdir(prefix.c_str(), 0700);
    }
    return mkdir(path.c_str(), 0700) == 0 ? 1 : 0;
}

std::string ConfigDir() {
    return XdgDir("XDG_CONFIG_HOME", ".config") + "/corvexa";
}

std::string StateDir() {
    return XdgDir("XDG_STATE_HOME", ".local/state") + "/corvexa";
}

std::string DataDir() {
    return XdgDir("XDG_DATA_HOME", ".local/share") + "/corvexa";
}

std::string RuntimeDir() {
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && *value == '/')
        return std::string(value) + "/corvexa";
    return ConfigDir();
}

bool EnsurePrivateDir(const std::string& path) {
    if (CreateFolderPath(path) == 0) return false;
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at path is refused even when it leads to a
    // folder. The owner is checked before the mode is changed.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
    return (info.st_mode & 0777) == 0700 || chmod(path.c_str(), 0700) == 0;
}

std::string ProgramPath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    // readlink adds no terminating NUL, so the length must come from n.
    return std::string(buffer, static_cast<size_t>(n));
}

std::string ProgramDir() {
    const std::string path = ProgramPath();
    const size_t slash = path.rfind('/');
    // A program directly under the root gives an empty text, which still joins correctly as "" +
    // "/" + name.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::vector<std::string> DataDirs() {
    const std::string dir = ProgramDir();
    return {dir, dir + "/../share/corvexa"};
}

std::string FindDataFile(const std::string& name) {
    for (const std::string& dir : DataDirs())
        if (IsFile(dir + "/" + name)) return dir + "/" + name;
    // With no match the caller still gets a full path, one that names where the file was expected.
    return ProgramDir() + "/" + name;
}

}  // namespace corvexa
