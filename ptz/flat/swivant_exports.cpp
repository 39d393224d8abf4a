// The SWIVANT_ functions: CSwivant for C callers.

#include "ptz/device/swivant.h"
#include "ptz/flat/live_objects.h"
#include "ptz/flat/swivant_flat.h"

namespace {

// Each exported call looks its pointer up here first, so null or a released pointer gets the
// failure value instead of being used. The lock is free again while the call itself runs, so a
// SWIVANT_Release must not overlap another call on the same object.
ptz::flat::LiveObjects<CSwivant>& LiveSwivants() {
    static ptz::flat::LiveObjects<CSwivant> objects;
    return objects;
}

}  // namespace

extern "C" {

// CreateSwivant may return null, in which case nothing is added to the set.
CSwivant* SWIVANT_Create(void) {
    return LiveSwivants().Create([] { return CSwivant::CreateSwivant(); });
}

// Deleting the object runs its destructor, which closes an open back-end, so SWIVANT_DestroyDevice
// is not needed first.
void SWIVANT_Release(CSwivant** swivant) {
    LiveSwivants().Release(swivant);
}

// A null info is passed on: it closes the current back-end and gives 0.
int SWIVANT_InitializePtz(CSwivant* swivant, const _connect_info* info) {
    return LiveSwivants().With(swivant, 0, [&](CSwivant& s) { return s.InitializePtz(info); });
}

// Has its own name because C has no overloading; it leads to the InitializePtz without a proxy.
int SWIVANT_InitializePtzV(CSwivant* swivant, const char* host, unsigned short port, EnumPtzProtocolID id,
                           int dome_address, int baud_rate, int data_bits, int parity, int stop_bits) {
    return LiveSwivants().With(swivant, 0, [&](CSwivant& s) {
        return s.InitializePtz(host, port, id, dome_address, baud_rate, data_bits, parity, stop_bits);
    });
}

int SWIVANT_InitializeOnvifPtz(CSwivant* swivant, const char* address, const char* profile, const char* user,
                               const char* password) {
    return LiveSwivants().With(
        swivant, 0, [&](CSwivant& s) { return s.InitializeOnvifPtz(address, profile, user, password); });
}

void SWIVANT_DestroyDevice(CSwivant* swivant) {
    LiveSwivants().With(swivant, [](CSwivant& s) { s.DestroyDevice(); });
}

// An action out of range returns before the object is touched, so its channel is not stored
// either. CSwivant::DoPtzControl, called directly, stores a non-zero channel before it checks the
// action.
int SWIVANT_DoPtzControl(CSwivant* swivant, int action, int value, unsigned int channel) {
    // Checked as an int: an int outside the enumeration's values is no EnumPtzAction to convert.
    if (action < PTZ_STOP || action > PTZ_SMART_FOCUS) return -1;
    return LiveSwivants().With(swivant, -1, [&](CSwivant& s) {
        return s.DoPtzControl(static_cast<EnumPtzAction>(action), value, channel);
    });
}

void SWIVANT_SetPanSpeed(CSwivant* swivant, int speed) {
    LiveSwivants().With(swivant, [&](CSwivant& s) { s.SetPanSpeed(speed); });
}

void SWIVANT_SetTiltSpeed(CSwivant* swivant, int speed) {
    LiveSwivants().With(swivant, [&](CSwivant& s) { s.SetTiltSpeed(speed); });
}

// 0 can only mean a refused pointer: the speeds start above 0, and every later change keeps them
// there.
int SWIVANT_GetPanSpeed(CSwivant* swivant) {
    return LiveSwivants().With(swivant, 0, [](CSwivant& s) { return s.GetPanSpeed(); });
}

int SWIVANT_GetTiltSpeed(CSwivant* swivant) {
    return LiveSwivants().With(swivant, 0, [](CSwivant& s) { return s.GetTiltSpeed(); });
}

// Blocks for at least 200 ms when the menu command succeeds, because of the pauses between the
// commands.
void SWIVANT_SetOsdMode(CSwivant* swivant) {
    LiveSwivants().With(swivant, [](CSwivant& s) { s.SetOsdMode(); });
}

void SWIVANT_SetPtzMode(CSwivant* swivant) {
    LiveSwivants().With(swivant, [](CSwivant& s) { s.SetPtzMode(); });
}

int SWIVANT_SetDomeID(CSwivant* swivant, int id) {
    return LiveSwivants().With(swivant, -1, [&](CSwivant& s) { return s.SetDomeID(id); });
}

int SWIVANT_SetDomeBaudRate(CSwivant* swivant, int baud_rate) {
    return LiveSwivants().With(swivant, -1, [&](CSwivant& s) { return s.SetDomeBaudRate(baud_rate); });
}

int SWIVANT_SetDomePosition(CSwivant* swivant, unsigned short pan, unsigned short tilt, unsigned short zoom) {
    return LiveSwivants().With(swivant, -1, [&](CSwivant& s) { return s.SetDomePosition(pan, tilt, zoom); });
}

// The pointers are turned into references below, so null has to be refused first. On -1 the three
// values stay as they were.
int SWIVANT_GetDomePosition(CSwivant* swivant, unsigned short* pan, unsigned short* tilt,
                            unsigned short* zoom, unsigned long timeout_ms) {
    if (pan == nullptr || tilt == nullptr || zoom == nullptr) return -1;
    return LiveSwivants().With(
        swivant, -1, [&](CSwivant& s) { return s.GetDomePosition(*pan, *tilt, *zoom, timeout_ms); });
}

// The mapping itself needs no object, but the pointer must still be a live one. A refused pointer
// and an unknown type both give PTZ_VENTORA_II.
EnumPtzProtocolID SWIVANT_GetEnumPtzProtocolID(CSwivant* swivant, int type) {
    return LiveSwivants().With(swivant, PTZ_VENTORA_II,
                               [&](CSwivant&) { return CSwivant::GetEnumPtzProtocolID(type); });
}

int SWIVANT_IsInitialized(CSwivant* swivant) {
    return LiveSwivants().With(swivant, 0, [](CSwivant& s) { return s.IsInitialized(); });
}

// 0 can mean a refused pointer or a device that is not open over HTTP.
int SWIVANT_SetHttpInfo(CSwivant* swivant, unsigned int channel, const char* cgi_path, const char* user,
                        const char* password, _HTTP_METHOD method) {
    return LiveSwivants().With(
        swivant, 0, [&](CSwivant& s) { return s.SetHttpInfo(channel, cgi_path, user, password, method); });
}

int SWIVANT_Reconnect(CSwivant* swivant) {
    return LiveSwivants().With(swivant, 0, [](CSwivant& s) { return s.Reconnect(); });
}

// The failure value is unsigned so that With returns the channel's own type. A live object can
// also give 0, once that channel was set.
unsigned int SWIVANT_GetChannel(CSwivant* swivant) {
    return LiveSwivants().With(swivant, 0u, [](CSwivant& s) { return s.GetChannel(); });
}

// Stores 0 like any other number, whereas a channel of 0 in SWIVANT_DoPtzControl keeps the current
// one.
void SWIVANT_SetChannel(CSwivant* swivant, unsigned int channel) {
    LiveSwivants().With(swivant, [&](CSwivant& s) { s.SetChannel(channel); });
}

// As with the other keep times, the 64-bit failure value keeps the result from being narrowed to
// an int.
int64_t SWIVANT_GetKeepTime(CSwivant* swivant) {
    return LiveSwivants().With(swivant, int64_t{0}, [](CSwivant& s) { return s.GetKeepTime(); });
}

void SWIVANT_SetKeepTime(CSwivant* swivant, int64_t seconds) {
    LiveSwivants().With(swivant, [&](CSwivant& s) { s.SetKeepTime(seconds); });
}

}  // extern "C"
