// The SWIVANT2_ functions: the HTTP PTZ client CSwivant2 for C callers.

#include "ptz/flat/live_objects.h"
#include "ptz/flat/swivant_flat.h"
#include "ptz/http/swivant2.h"

namespace {

// Holds only clients made by SWIVANT2_Create. The client inside a CSwivant is not in it, so it
// cannot be used or released through these functions.
ptz::flat::LiveObjects<CSwivant2>& LiveSwivant2s() {
    static ptz::flat::LiveObjects<CSwivant2> objects;
    return objects;
}

}  // namespace

extern "C" {

CSwivant2* SWIVANT2_Create(void) {
    return LiveSwivant2s().Create([] { return new CSwivant2; });
}

// The client leaves the set before it is deleted, so a later call with the same address finds
// nothing, unless a new client was created there.
void SWIVANT2_Release(CSwivant2** client) {
    LiveSwivant2s().Release(client);
}

// 0 means failure here, for a refused pointer as well as for a failed connection.
int SWIVANT2_Connect(CSwivant2* client, const char* host, unsigned short port, int tls,
                     const char* proxy_host, unsigned short proxy_port, const char* proxy_user,
                     const char* proxy_password) {
    return LiveSwivant2s().With(client, 0, [&](CSwivant2& c) {
        return c.Connect(host, port, tls, proxy_host, proxy_port, proxy_user, proxy_password);
    });
}

void SWIVANT2_Disconnect(CSwivant2* client) {
    LiveSwivant2s().With(client, [](CSwivant2& c) { c.Disconnect(); });
}

int SWIVANT2_IsConnected(CSwivant2* client) {
    return LiveSwivant2s().With(client, 0, [](CSwivant2& c) { return c.IsConnected(); });
}

void SWIVANT2_SetBaseUrl(CSwivant2* client, const char* path, const char* user, const char* password) {
    LiveSwivant2s().With(client, [&](CSwivant2& c) { c.SetBaseUrl(path, user, password); });
}

// A refused pointer gives -1, since 0 is the success value of a control call.
int SWIVANT2_DoPtzControl(CSwivant2* client, const char* query, _HTTP_METHOD method) {
    return LiveSwivant2s().With(client, -1, [&](CSwivant2& c) { return c.DoPtzControl(query, method); });
}

// The failure value is 64 bits wide on purpose, as With returns its type.
int64_t SWIVANT2_GetKeepTime(CSwivant2* client) {
    return LiveSwivant2s().With(client, int64_t{0}, [](CSwivant2& c) { return c.GetKeepTime(); });
}

void SWIVANT2_SetKeepTime(CSwivant2* client, int64_t seconds) {
    LiveSwivant2s().With(client, [&](CSwivant2& c) { c.SetKeepTime(seconds); });
}

}  // extern "C"
