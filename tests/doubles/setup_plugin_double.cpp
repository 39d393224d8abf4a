// A setup plug-in double: the six exports of the real plug-ins, recording each
// call. DOUBLE_NAME is the plug-in it stands in for; DOUBLE_OPEN_RESULT what
// its open functions return.

#include "app/shell/pluginhost/plugin_entry_points.h"
#include "tests/doubles/double_record.h"

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A handle is the address of one of these, so objects that live at the same time have different
// handles in the records.
struct SetupObject {
    int opens = 0;
};

using doubles::Number;
using doubles::Pointer;
using doubles::Text;

// The wide and the narrow exports record the same fields.
template <typename Char>
void RecordOpen(const char* function, void* handle, int deviceKind, void* parent, const Char* host, int port,
                int secondPort, const Char* user, const Char* password, int https,
                SetupPluginCallbackProc callback, int userWord) {
    // Field names and their order are the same for both widths, so a test can check either export
    // with the same expectations and tell them apart by the function name. The callback is only
    // logged as an address and is not called.
    doubles::Record(DOUBLE_NAME, function,
                    {{"handle", Pointer(handle)},
                     {"kind", Number(deviceKind)},
                     {"parent", Pointer(parent)},
                     {"host", Text(host)},
                     {"port", Number(port)},
                     {"second", Number(secondPort)},
                     {"user", Text(user)},
                     {"password", Text(password)},
                     {"https", Number(https)},
                     {"callback", Pointer(reinterpret_cast<void*>(callback))},
                     {"word", Number(userWord)}});
}

// Char is deduced from host, user and password together, so all three must have the same width. A
// bare nullptr would not compile here; a typed null pointer does.
template <typename Char>
void RecordProxy(const char* function, void* handle, const Char* host, int port, const Char* user,
                 const Char* password) {
    doubles::Record(DOUBLE_NAME, function,
                    {{"handle", Pointer(handle)},
                     {"host", Text(host)},
                     {"port", Number(port)},
                     {"user", Text(user)},
                     {"password", Text(password)}});
}

}  // namespace

// The caller owns the object until it passes the handle to DestroyDeviceSetup.
DOUBLE_EXPORT void* CreateDeviceSetup() {
    auto* object = new SetupObject;
    doubles::Record(DOUBLE_NAME, "CreateDeviceSetup", {{"result", Pointer(object)}});
    return object;
}

// Recorded first, while the handle still points to a live object. A null handle is recorded and
// then ignored by delete.
DOUBLE_EXPORT void DestroyDeviceSetup(void* handle) {
    doubles::Record(DOUBLE_NAME, "DestroyDeviceSetup", {{"handle", Pointer(handle)}});
    delete static_cast<SetupObject*>(handle);
}

DOUBLE_EXPORT int OpenDeviceSetupW(void* handle, int deviceKind, void* parent, const wchar_t* host, int port,
                                   int secondPort, const wchar_t* user, const wchar_t* password, int https,
                                   SetupPluginCallbackProc callback, int userWord) {
    RecordOpen("OpenDeviceSetupW", handle, deviceKind, parent, host, port, secondPort, user, password, https,
               callback, userWord);
    // This must come after the recording, so that an open without a handle is still seen, and
    // before the count, which writes through the handle. The result is then 0 whatever
    // DOUBLE_OPEN_RESULT says.
    if (!handle) return 0;
    ++static_cast<SetupObject*>(handle)->opens;
    return DOUBLE_OPEN_RESULT;
}

DOUBLE_EXPORT int OpenDeviceSetupA(void* handle, int deviceKind, void* parent, const char* host, int port,
                                   int secondPort, const char* user, const char* password, int https,
                                   SetupPluginCallbackProc callback, int userWord) {
    RecordOpen("OpenDeviceSetupA", handle, deviceKind, parent, host, port, secondPort, user, password, https,
               callback, userWord);
    // A null handle gives 0 here too, after the call has been recorded.
    return handle ? DOUBLE_OPEN_RESULT : 0;
}

// Nothing is kept in the object, so a proxy does not alter a later open. With no return value
// either, the record is the only trace of the call, and its place among the records shows whether
// the proxy was set before the open.
DOUBLE_EXPORT void SetProxyW(void* handle, const wchar_t* host, int port, const wchar_t* user,
                             const wchar_t* password) {
    RecordProxy("SetProxyW", handle, host, port, user, password);
}

DOUBLE_EXPORT void SetProxyA(void* handle, const char* host, int port, const char* user,
                             const char* password) {
    RecordProxy("SetProxyA", handle, host, port, user, password);
}
