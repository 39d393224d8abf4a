// The ONVIFPTZ_ functions: the ONVIF adapter COnvifSwivant for C callers.

#include "ptz/flat/live_objects.h"
#include "ptz/flat/swivant_flat.h"
#include "ptz/onvif/onvif_swivant.h"

namespace {

// One set for all ONVIFPTZ_ calls, built on first use; the language makes that first use
// thread-safe. Pointers from the other families of functions are not in it and are refused.
ptz::flat::LiveObjects<COnvifSwivant>& LiveAdapters() {
    static ptz::flat::LiveObjects<COnvifSwivant> objects;
    return objects;
}

}  // namespace

extern "C" {

// If the constructor throws a standard exception, Create turns it into null, so it does not reach
// the C caller.
COnvifSwivant* ONVIFPTZ_Create(const void* module) {
    return LiveAdapters().Create([module] { return new COnvifSwivant(module); });
}

// Takes the address of the caller's pointer so that it can be set to null. A pointer this set does
// not hold is left unchanged.
void ONVIFPTZ_Release(COnvifSwivant** adapter) {
    LiveAdapters().Release(adapter);
}

// A refused adapter gives 0, the same as a failed open. The action calls below use -1 instead,
// because 0 means success there.
int ONVIFPTZ_Open(COnvifSwivant* adapter, const char* address, const char* profile, const char* user,
                  const char* password, const char* proxy_host, unsigned short proxy_port,
                  const char* proxy_user, const char* proxy_password) {
    return LiveAdapters().With(adapter, 0, [&](COnvifSwivant& a) {
        return a.Open(address, profile, user, password, proxy_host, proxy_port, proxy_user, proxy_password);
    });
}

void ONVIFPTZ_Close(COnvifSwivant* adapter) {
    LiveAdapters().With(adapter, [](COnvifSwivant& a) { a.Close(); });
}

int ONVIFPTZ_Move(COnvifSwivant* adapter, float pan, float tilt) {
    return LiveAdapters().With(adapter, -1, [&](COnvifSwivant& a) { return a.Move(pan, tilt); });
}

int ONVIFPTZ_Zoom(COnvifSwivant* adapter, float zoom) {
    return LiveAdapters().With(adapter, -1, [&](COnvifSwivant& a) { return a.Zoom(zoom); });
}

int ONVIFPTZ_Stop(COnvifSwivant* adapter) {
    return LiveAdapters().With(adapter, -1, [](COnvifSwivant& a) { return a.Stop(); });
}

int ONVIFPTZ_DoKeepAlive(COnvifSwivant* adapter) {
    return LiveAdapters().With(adapter, -1, [](COnvifSwivant& a) { return a.DoKeepAlive(); });
}

// The type of the failure value decides the return type of With; a plain 0 would cut the time down
// to an int.
int64_t ONVIFPTZ_GetKeepTime(COnvifSwivant* adapter) {
    return LiveAdapters().With(adapter, int64_t{0}, [](COnvifSwivant& a) { return a.GetKeepTime(); });
}

void ONVIFPTZ_SetKeepTime(COnvifSwivant* adapter, int64_t seconds) {
    LiveAdapters().With(adapter, [&](COnvifSwivant& a) { a.SetKeepTime(seconds); });
}

}  // extern "C"
