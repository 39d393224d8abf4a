// The NVR setup plug-in, built as Tolvane.so and Tolvane32CH.so from this
// source: the eight names the host binds, with C linkage. The wizard's four
// are the same functions as the main dialog's: the handle's wizard flag, not
// the name called, decides what opens.

#include <type_traits>

#include "app/shell/pluginhost/plugin_entry_points.h"
#include "nvr/dialog/session.h"

#define TOLVANE_EXPORT extern "C" __attribute__((visibility("default")))

TOLVANE_EXPORT void* KWM_Create(int kind) {
    return nvr::CreateSession(kind, 0);
}

TOLVANE_EXPORT void* KWM_WizCreate(int kind) {
    return nvr::CreateSession(kind, 1);
}

TOLVANE_EXPORT int KWM_Delete(void* handle) {
    return nvr::DeleteSession(handle);
}

TOLVANE_EXPORT int KWM_WizDelete(void* handle) {
    return nvr::DeleteSession(handle);
}

TOLVANE_EXPORT int KWM_Open(void* handle, const char* host, int port, const char* user, const char* password,
                            SetupHostCallback callback, int context) {
    return nvr::OpenSession(handle, host, port, user, password, callback, context);
}

TOLVANE_EXPORT int KWM_WizOpen(void* handle, const char* host, int port, const char* user,
                               const char* password, SetupHostCallback callback, int context) {
    return nvr::OpenSession(handle, host, port, user, password, callback, context);
}

TOLVANE_EXPORT int KWM_Close(void* handle) {
    return nvr::CloseSession(handle);
}

TOLVANE_EXPORT int KWM_WizClose(void* handle) {
    return nvr::CloseSession(handle);
}

// The host binds these names to its own types: they must stay the same.
static_assert(std::is_same_v<decltype(&KWM_Create), KwmCreateProc>);
static_assert(std::is_same_v<decltype(&KWM_WizCreate), KwmCreateProc>);
static_assert(std::is_same_v<decltype(&KWM_Delete), KwmDeleteProc>);
static_assert(std::is_same_v<decltype(&KWM_WizDelete), KwmDeleteProc>);
static_assert(std::is_same_v<decltype(&KWM_Open), KwmOpenProc>);
static_assert(std::is_same_v<decltype(&KWM_WizOpen), KwmOpenProc>);
static_assert(std::is_same_v<decltype(&KWM_Close), KwmCloseProc>);
static_assert(std::is_same_v<decltype(&KWM_WizClose), KwmCloseProc>);
