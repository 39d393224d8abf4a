/*
 * Keeps the default accounts as key=value lines. Load starts from the built-in accounts and lets
 * each recognised line replace one field, so a partial file keeps the defaults for the rest. Save
 * writes the full set in the form that Load parses. When the file cannot be opened, Load calls
 * Save itself and returns the defaults whether or not that write worked.
 */
#include "app/devices/device_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/paths/state_paths.h"

namespace devices {

std::string DeviceSettings::DefaultPath() {
    return corvexa::ConfigDir() + "/devices.ini";
}

DeviceSettings DeviceSettings::Load(const std::string& path) {
    DeviceSettings s;
    std::ifstream in(path);
    if (!in) {
        // For a bare file name rfind finds no slash and substr returns the whole path, so dir ==
        // path means there is no folder to prepare.
        std::string dir = path.substr(0, path.rfind('/'));
        if (!dir.empty() && dir != path) corvexa::EnsurePrivateDir(dir);
        s.Save(path);
        return s;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first "=" splits the line, so a value may hold more of them:
        // "default_password=a=b" gives "a=b".
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "default_user") {
            s.defaultAccount.user = value;
        } else if (key == "default_password") {
            s.defaultAccount.password = value;
        } else if (key.rfind("oem.", 0) == 0) {
            // The last dot splits, so a customer name may contain dots: "oem.A.B.user" has its
            // last dot at 7, giving "A.B" and "user". A dot at 4 or less means an empty or absent
            // customer name.
            size_t dot = key.rfind('.');
            if (dot <= 4) continue;
            std::string customer = key.substr(4, dot - 4), field = key.substr(dot + 1);
            // A customer that is not built in gets a new entry here; its other field stays empty
            // until its own line is read.
            if (field == "user") s.oemAccounts[customer].user = value;
            if (field == "password") s.oemAccounts[customer].password = value;
        }
    }
    return s;
}

bool DeviceSettings::Save(const std::string& path) const {
    std::ostringstream out;
    out << "# Default accounts offered to the maker's devices only.\n";
    out << "default_user=" << defaultAccount.user << "\n";
    out << "default_password=" << defaultAccount.password << "\n";
    for (const auto& [customer, account] : oemAccounts) {
        out << "oem." << customer << ".user=" << account.user << "\n";
        out << "oem." << customer << ".password=" << account.password << "\n";
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::string text = out.str();
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

}  // namespace devices
