#pragma once
// The default accounts that the program offers to the maker's devices. They
// live in a settings file under the user's config folder, not in the code.

#include <map>
#include <string>

namespace devices {

struct DeviceAccount {
    std::string user;
    std::string password;
};

struct DeviceSettings {
    DeviceAccount defaultAccount{"admin", "qwilt"};
    // OEM customer name -> that customer's default account.
    std::map<std::string, DeviceAccount> oemAccounts{{"TOLEK", {"admin", "5807"}},
                                                     {"BRASK", {"ADMIN", "5807"}}};

    // "<config folder>/devices.ini".
    static std::string DefaultPath();
    // Reads the file over the defaults; a missing file is written with the
    // defaults (mode 0600) so the user can change them.
    static DeviceSettings Load(const std::string& path = DefaultPath());
    bool Save(const std::string& path) const;
};

}  // namespace devices
