#pragma once
// The six functions a setup plug-in exports, bound by name by the host
// (dlopen, dlsym). The handle is the plug-in's main setup dialog; the host
// never looks inside it. Call on the host's GUI thread, with a QApplication.
//
//   CreateDeviceSetup once; SetProxyW/SetProxyA at any time before an open;
//   OpenDeviceSetupW/OpenDeviceSetupA once per setup window (modal: returns
//   when it has closed, with the build's result); DestroyDeviceSetup once at the end:
//   it returns once the stops the plug-in still owes domes were sent or reached
//   their bound (plugin/framework/plugin_end.h).

#include "plugin/framework/setup_types.h"

#define SETUP_PLUGIN_EXPORT __attribute__((visibility("default")))

extern "C" {

SETUP_PLUGIN_EXPORT void* CreateDeviceSetup();
SETUP_PLUGIN_EXPORT void DestroyDeviceSetup(void* handle);
// parent is not used: the window has no parent of its own.
SETUP_PLUGIN_EXPORT int OpenDeviceSetupW(void* handle, int deviceKind, void* parent, const wchar_t* host,
                                         int port, int secondPort, const wchar_t* user,
                                         const wchar_t* password, int https, DeviceSetupCallback callback,
                                         int userWord);
// The same with host, user and password in the legacy encoding (null: empty).
SETUP_PLUGIN_EXPORT int OpenDeviceSetupA(void* handle, int deviceKind, void* parent, const char* host,
                                         int port, int secondPort, const char* user, const char* password,
                                         int https, DeviceSetupCallback callback, int userWord);
// An empty host means no proxy.
SETUP_PLUGIN_EXPORT void SetProxyW(void* handle, const wchar_t* host, int port, const wchar_t* user,
                                   const wchar_t* password);
SETUP_PLUGIN_EXPORT void SetProxyA(void* handle, const char* host, int port, const char* user,
                                   const char* password);

typedef void* (*CreateDeviceSetupFn)();
typedef void (*DestroyDeviceSetupFn)(void*);
typedef int (*OpenDeviceSetupWFn)(void*, int, void*, const wchar_t*, int, int, const wchar_t*, const wchar_t*,
                                  int, DeviceSetupCallback, int);
typedef int (*OpenDeviceSetupAFn)(void*, int, void*, const char*, int, int, const char*, const char*, int,
                                  DeviceSetupCallback, int);
typedef void (*SetProxyWFn)(void*, const wchar_t*, int, const wchar_t*, const wchar_t*);
typedef void (*SetProxyAFn)(void*, const char*, int, const char*, const char*);
}

namespace setup {

class CMainDialog;
// The build's main setup dialog (no window yet); each plug-in module defines it.
CMainDialog* NewMainDialog();

}  // namespace setup
