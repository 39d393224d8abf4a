#pragma once
// The quick viewer (libLumari.so) and the multiple-device operations
// (libGrennet.so), found at run time in the program's folder. A missing
// library leaves its commands disabled; nothing is unloaded while the program
// runs, since the viewer's windows outlive the call that opened them.

#include <string>
#include <vector>

#include "app/devices/setup_device_info.h"

namespace corvexa {

// The kinds of upgrade the multiple-device library knows (its UpgradeTYPE).
enum class UpgradeKind : int { kSystem = 0, kCameraModule = 1, kDomeModule = 2, kVca = 3 };

using SetupDeviceInfoList = std::vector<devices::SetupDeviceInfo>;

struct QuickViewLibrary {
    using OpenProc = int (*)(const char* address, const char* user, const char* password, int mode,
                             const wchar_t* modelListFile);
    OpenProc open = nullptr;
};

struct GrennetLibrary {
    using ListProc = void (*)(const SetupDeviceInfoList&);
    using UpgradeProc = void (*)(const SetupDeviceInfoList&, UpgradeKind);
    ListProc doQuickSetup = nullptr;
    UpgradeProc doFirmwareUpdate = nullptr;
    ListProc doRestore = nullptr;
};

// Where the two libraries are looked for (empty: the program's folder). Tests
// point it at their doubles; a change forgets what was bound before.
void SetHandOverLibraryFolder(const std::string& folder);

// Loaded on first use; the entry points stay null when the library or a name is missing.
const QuickViewLibrary& QuickView();
const GrennetLibrary& Grennet();

}  // namespace corvexa
