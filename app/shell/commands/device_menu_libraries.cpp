/*
 * Binds the entry points of two shared libraries on first use and hands the same tables out
 * afterwards. QuickView and Grennet share one State object, whose mutex covers the folder and both
 * caches. A load that fails is cached as well, so its null pointers stay until
 * SetHandOverLibraryFolder clears them.
 */
#include "app/shell/commands/device_menu_libraries.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>

#include "app/shell/pluginhost/setup_loader.h"

namespace corvexa {

namespace {

// The exported names of GrennetAPI's static members.
constexpr const char* kDoQuickSetup =
    "_ZN10GrennetAPI12DoQuickSetupERKSt6vectorIN7devices15SetupDeviceInfoESaIS2_EE";
// The parameter types are part of a mangled name, so a signature changed in the library makes this
// lookup miss.
constexpr const char* kDoFirmwareUpdate =
    "_ZN10GrennetAPI16DoFirmwareUpdateERKSt6vectorIN7devices15SetupDeviceInfoESaIS2_EE11UpgradeTYPE";
constexpr const char* kDoRestore =
    "_ZN10GrennetAPI9DoRestoreERKSt6vectorIN7devices15SetupDeviceInfoESaIS2_EE";

struct Libraries {
    std::mutex mu;
    std::string folder;
    std::optional<QuickViewLibrary> quickView;
    std::optional<GrennetLibrary> grennet;
};

Libraries& State() {
    static Libraries state;
    return state;
}

// Kept loaded for the rest of the process: a viewer window may still be open.
void* Open(const std::string& folder, const char* file) {
    const std::string dir = folder.empty() ? ProgramFolder() : folder;
    return dlopen((dir + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

// QuickView and Grennet return references into the two optionals reset here, so a reference taken
// before this call must not be used after it.
void SetHandOverLibraryFolder(const std::string& folder) {
    Libraries& s = State();
    std::lock_guard lock(s.mu);
    s.folder = folder;
    s.quickView.reset();
    s.grennet.reset();
}

const QuickViewLibrary& QuickView() {
    Libraries& s = State();
    std::lock_guard lock(s.mu);
    if (!s.quickView) {
        QuickViewLibrary lib;
        lib.open = BindSymbol<QuickViewLibrary::OpenProc>(Open(s.folder, "libLumari.so"), "Open_QuickView");
        s.quickView = lib;
    }
    return *s.quickView;
}

const GrennetLibrary& Grennet() {
    Libraries& s = State();
    std::lock_guard lock(s.mu);
    if (!s.grennet) {
        GrennetLibrary lib;
        // Without the library all three pointers keep their null defaults, which callers test
        // before use.
        if (void* module = Open(s.folder, "libGrennet.so")) {
            lib.doQuickSetup = BindSymbol<GrennetLibrary::ListProc>(module, kDoQuickSetup);
            lib.doFirmwareUpdate = BindSymbol<GrennetLibrary::UpgradeProc>(module, kDoFirmwareUpdate);
            lib.doRestore = BindSymbol<GrennetLibrary::ListProc>(module, kDoRestore);
        }
        s.grennet = lib;
    }
    return *s.grennet;
}

}  // namespace corvexa
