#pragma once
// The setup plug-ins of the program and the one place that decides which of
// them opens a device, with which address, ports and credentials.
//
//   start-up (after the QApplication):  CreateSetupLoaders();
//   "Remote Setup..." (GUI thread):      OpenDeviceSetupForDevice(record, parent, user, password,
//                                                                 webPort, videoPort, https, onvifView);
//   shut-down (before the QApplication): DestroySetupLoaders();

#include "app/devices/device_info.h"
#include "app/shell/pluginhost/setup_loader.h"

#include <string>

class QWidget;

namespace corvexa {

// Loads Ostrel, Pardeen, Wistra and Dravent, in this order, from folder (empty:
// the program's folder), which also serves the NVR plug-in afterwards. Each
// loader exists, empty when its library is missing. Again: replaces the set.
void CreateSetupLoaders(const std::string& folder = {});
// Destroys the loaders in the same order.
void DestroySetupLoaders();
// The loader of a type code, or null (unknown code, or no set).
CVardexSetupLoader* SetupLoader(int typeCode);
// Where the plug-ins are loaded from.
std::string PluginFolder();

// Which plug-in opens a device, and how.
struct SetupDispatch {
    enum Target { kNone, kSetupPlugin, kNvrPlugin };
    Target target = kNone;
    int typeCode = 0;      // kSetupPlugin: the loader's type code
    int nvrKind = 0;       // kNvrPlugin: 3 Tolvane, 6 Tolvane32CH
    std::wstring address;  // the active address, or the ONVIF service address
    int port = 0;
    int secondPort = 0;
};

// The table by model-type key (exact comparison). webPort and secondPort as the
// caller passes them; onvifView: the list shows the ONVIF group.
SetupDispatch ChooseSetupPlugin(const devices::DeviceCommonInfo& record, int webPort, int secondPort,
                                bool onvifView);

// Opens the device's setup window and returns when it has closed. A family
// whose plug-in is missing opens nothing, silently. The NVR plug-in is loaded
// for this call only. Results of the plug-ins are not examined.
void OpenDeviceSetupForDevice(const devices::DeviceCommonInfo& record, QWidget* parent,
                              const std::wstring& userName, const std::wstring& password, int webPort,
                              int secondPort, int https, bool onvifView);

// Given to the NVR plug-in: lets its dialog go on whatever it reports.
extern "C" int NvrDialogHostCallback(int code, std::intptr_t value1, std::intptr_t value2,
                                     std::intptr_t value3, int extra, int context);

}  // namespace corvexa
