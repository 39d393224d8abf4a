// An NVR plug-in double: the eight KWM_ exports, recording each call. KWM_Open
// also calls the host callback once with a saved page (code 2) and records
// what the host answered.

#include "app/shell/pluginhost/plugin_entry_points.h"
#include "tests/doubles/double_record.h"

#include <cstdint>

// C linkage keeps the names unmangled, and default visibility exports them even from a build that
// hides symbols, so a host can look them up by name.
#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Session {
    int kind;
    bool wizard;
};

using doubles::Number;
using doubles::Pointer;
using doubles::Text;

// The handle is the session's own address, owned by the caller until a delete call brings it back.
// Any kind gets a session here; it is the open that turns some away.
void* Create(const char* function, int kind, bool wizard) {
    auto* session = new Session{kind, wizard};
    doubles::Record(DOUBLE_NAME, function, {{"kind", Number(kind)}, {"result", Pointer(session)}});
    return session;
}

// Recorded before the session is freed. A null handle is recorded too and still gives 1, since
// deleting null does nothing.
int Delete(const char* function, void* handle) {
    doubles::Record(DOUBLE_NAME, function, {{"handle", Pointer(handle)}});
    delete static_cast<Session*>(handle);
    return 1;
}

int Open(const char* function, void* handle, const char* host, int port, const char* user,
         const char* password, SetupHostCallback callback, int context) {
    doubles::Args args = {
        {"handle", Pointer(handle)},  {"host", Text(host)},
        {"port", Number(port)},       {"user", Text(user)},
        {"password", Text(password)}, {"callback", Pointer(reinterpret_cast<void*>(callback))},
        {"context", Number(context)}};
    // The null test comes first because the kind is read through the handle. Kind 3 goes on to the
    // callback; kind 2, for example, is recorded without a callback answer and gives 0.
    if (!handle || static_cast<Session*>(handle)->kind != 3) {
        doubles::Record(DOUBLE_NAME, function, args);
        return 0;
    }
    // The host is called before this open is recorded, so that its answer fits in the same record.
    // Calls the host makes into the double from its callback are therefore logged ahead of the
    // open.
    if (callback) {
        // Static, so the address passed as an integer stays valid after the open has returned.
        static const char kQuery[] = "/setup.php?code=1000001";
        const int answer = callback(2, reinterpret_cast<std::intptr_t>(kQuery), 0, 0, 0, context);
        args.push_back({"callback_answer", Number(answer)});
    }
    doubles::Record(DOUBLE_NAME, function, args);
    return 1;
}

// Frees nothing: the session lives on until it is deleted. A session that was never opened also
// gives 1.
int Close(const char* function, void* handle) {
    doubles::Record(DOUBLE_NAME, function, {{"handle", Pointer(handle)}});
    return handle ? 1 : 0;
}

}  // namespace

DOUBLE_EXPORT void* KWM_Create(int kind) {
    return Create("KWM_Create", kind, false);
}
DOUBLE_EXPORT void* KWM_WizCreate(int kind) {
    return Create("KWM_WizCreate", kind, true);
}
DOUBLE_EXPORT int KWM_Delete(void* handle) {
    return Delete("KWM_Delete", handle);
}
DOUBLE_EXPORT int KWM_WizDelete(void* handle) {
    return Delete("KWM_WizDelete", handle);
}
DOUBLE_EXPORT int KWM_Open(void* handle, const char* host, int port, const char* user, const char* password,
                           SetupHostCallback callback, int context) {
    return Open("KWM_Open", handle, host, port, user, password, callback, context);
}
DOUBLE_EXPORT int KWM_WizOpen(void* handle, const char* host, int port, const char* user,
                              const char* password, SetupHostCallback callback, int context) {
    return Open("KWM_WizOpen", handle, host, port, user, password, callback, context);
}
DOUBLE_EXPORT int KWM_Close(void* handle) {
    return Close("KWM_Close", handle);
}
DOUBLE_EXPORT int KWM_WizClose(void* handle) {
    return Close("KWM_WizClose", handle);
}
