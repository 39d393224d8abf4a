#pragma once
// The entry points the program binds by name from its plug-ins, as it calls
// them. The setup plug-ins (Pardeen, Ostrel, Wistra, Dravent) export the first
// set, the NVR plug-in (Tolvane, Tolvane32CH) the KWM_ set. Texts of the "W"
// functions are wide (wchar_t), of the others narrow in the legacy encoding.

#include <cstdint>

extern "C" {

// The setup plug-ins' host callback; the program passes none (null).
typedef int (*SetupPluginCallbackProc)(void* record);

typedef void* (*CreateDeviceSetupProc)();
typedef void (*DestroyDeviceSetupProc)(void* handle);
typedef int (*OpenDeviceSetupWProc)(void* handle, int deviceKind, void* parent, const wchar_t* host, int port,
                                    int secondPort, const wchar_t* user, const wchar_t* password, int https,
                                    SetupPluginCallbackProc callback, int userWord);
typedef int (*OpenDeviceSetupAProc)(void* handle, int deviceKind, void* parent, const char* host, int port,
                                    int secondPort, const char* user, const char* password, int https,
                                    SetupPluginCallbackProc callback, int userWord);
typedef void (*SetProxyWProc)(void* handle, const wchar_t* host, int port, const wchar_t* user,
                              const wchar_t* password);
typedef void (*SetProxyAProc)(void* handle, const char* host, int port, const char* user,
                              const char* password);
// Exported by no plug-in; only ever looked up.
typedef int (*OpenDeviceSetupTPX16Proc)();

// The NVR plug-in's host callback: code 1 after a renewed log-in (values: user,
// password, Base64 credential texts), code 2 after a saved page (first value:
// the query text). Values are pointer-sized so texts pass on 64-bit builds.
// 0 makes the plug-in close its dialog.
typedef int (*SetupHostCallback)(int code, std::intptr_t value1, std::intptr_t value2, std::intptr_t value3,
                                 int extra, int context);

typedef void* (*KwmCreateProc)(int kind);
typedef int (*KwmDeleteProc)(void* handle);
typedef int (*KwmOpenProc)(void* handle, const char* host, int port, const char* user, const char* password,
                           SetupHostCallback callback, int context);
typedef int (*KwmCloseProc)(void* handle);
}

// The language the user chose in the program, for the plug-ins that show it: a dynamic property of
// the application object holding a locale name ("en", "ko", "ru", "ja"). A host that sets none
// leaves the plug-ins on the system's language.
inline constexpr char kHostLanguageProperty[] = "corvexaLanguage";
