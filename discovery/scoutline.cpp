/*
 * Exposes device discovery as flat C functions over a CScoutline handle, which owns one slot per
 * device kind. A search or a direct query creates the searcher in a slot on first need, and
 * stopping deletes it. Replies travel from a searcher's receive thread through
 * CollectDeviceResult, which formats them and calls the caller's callback. Maintenance by MAC goes
 * out through the Vardex searcher or a temporary one, while the ONVIF operations call the ONVIF
 * functions directly.
 */
#include "discovery/scoutline.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "common/text.h"
#include "discovery/device_info.h"
#include "discovery/onvif_device.h"
#include "discovery/query_record.h"
#include "discovery/vardex_device.h"
#include "discovery/vardex_packet.h"
#include "discovery/vendor_records.h"

using scoutline::_IDeviceInfo;
using scoutline::CDevParams;
using scoutline::CVardexDevice;

namespace scoutline {

namespace {

// 6 is also the answer for a valid handle whose ONVIF slot is empty. The direct queries refuse
// with 100 and 101 instead.
constexpr int kNullHandle = 6;
constexpr int kWrongType = 50;
constexpr int kQueryNullHandle = 100;
constexpr int kQueryNoKind = 101;

// Index order in which Start visits the kinds, with their bits.
struct KindBit {
    int kind;
    unsigned bit;
};
// The bit cannot be computed from the kind: kind 5 has 0x20, which is 1 << 5, but kind 6 has
// 0x10000000. Kind 1 is absent because no searcher stands behind it.
constexpr KindBit kStartOrder[] = {{0, DiscoveryVardex}, {2, DiscoveryAxis}, {3, DiscoveryActi},
                                   {4, DiscoverySony},   {5, DiscoveryUdp},  {6, DiscoveryOnvif}};

}  // namespace

// Kinds whose searchers are not part of this build leave their slot empty,
// so that starting them is skipped and querying them reports no such kind.
void CreateSearcher(CDevParams& slot, int kind) {
    if (kind >= 2 && kind <= 5) {
        slot.searcher = CreateVendorSearcher(kind);
        return;
    }
    if (kind == kOnvifKind) {
        // A failed allocation leaves the slot null, which callers treat like a kind without a
        // searcher.
        slot.searcher = new (std::nothrow) COnvifDevice();
        return;
    }
    if (kind != kVardexKind) return;
    slot.searcher = new (std::nothrow) CVardexDevice();
}

// Deletes through the base class, so each searcher's own destructor has to end its activity;
// CSonyDevice, for one, stops and closes there. Clearing the slot makes the next start or query
// create a fresh searcher.
void DeleteSearcher(CDevParams& slot) {
    if (!slot.searcher) return;
    int kind = slot.searcher->kindIndex;
    if (kind < 0 || kind > 6 || kind == 1) return;
    delete slot.searcher;
    slot.searcher = nullptr;
}

// The collector that StartSearch gives to each searcher; context is the CScoutline that started
// it. The unnamed argument is the searcher's state for the device, such as the result of the Sony
// table update. It is ignored here, so repeated replies from a known device are reported too.
void CollectDeviceResult(int kind, const void* data, unsigned length, int, CScoutline* context) {
    if (!context || !context->callback || kind < 0 || kind > 6 || !context->params) return;
    CDevParams& slot = context->params[kind];
    if (kind == kVardexKind) {
        DiscoveryPacket packet{};
        // A datagram shorter than the packet leaves the remaining fields zero, and a longer one is
        // cut to the packet's size.
        std::memcpy(&packet, data, std::min<size_t>(length, sizeof packet));
        // The text is built in the slot and overwritten by the next result of the same kind, so a
        // callback that wants to keep it must copy it.
        FormatVardexRecord(packet, slot.text, sizeof slot.text);
        context->callback(DiscoveryVardex, slot.text, context->user);
    } else if (kind == kOnvifKind) {
        // The searcher's own record: the datagram as received, then its sender.
        context->callback(DiscoveryOnvif, static_cast<char*>(const_cast<void*>(data)), context->user);
    } else if (unsigned bit = FormatVendorRecord(kind, data, length, slot.text, sizeof slot.text)) {
        // Reached only when the formatter returned a nonzero bit; zero means there is nothing to
        // report. That bit becomes the type the caller sees.
        context->callback(bit, slot.text, context->user);
    }
}

}  // namespace scoutline

using namespace scoutline;

// A failed allocation leaves params null. The methods then do nothing and return 0, and
// Scoutline_Initialize turns the case into a null handle.
CScoutline::CScoutline() {
    params = new (std::nothrow) CDevParams[kKindCount];
}

CScoutline::~CScoutline() {
    // The searchers must end before the slots are freed, because their results are formatted into
    // slot.text.
    StopSearch();
    delete[] params;
}

int CScoutline::StartSearch(unsigned flags, DiscoveryCallback newCallback, unsigned interval, long newUser) {
    // Callback and user value are stored before any searcher starts, so that the first reply
    // already finds them.
    callback = newCallback;
    user = newUser;
    // Short intervals are replaced, not raised to the limit: 999 becomes 5000, while 1000 stays
    // 1000.
    if (interval < 1000) interval = 5000;
    if (!params) return 0;
    for (const KindBit& k : kStartOrder) {
        if (!(flags & k.bit)) continue;
        CDevParams& slot = params[k.kind];
        // A searcher left by an earlier start or direct query is reused. The result of its Start
        // is not passed on, so the 0 returned below does not tell whether a search is running.
        if (!slot.searcher) CreateSearcher(slot, k.kind);
        if (slot.searcher) slot.searcher->Start(interval, CollectDeviceResult, this);
    }
    return 0;
}

int CScoutline::StopSearch() {
    if (!params) return 0;
    for (int kind = 0; kind < kKindCount; ++kind)
        DeleteSearcher(params[kind]);
    return 0;
}

int CScoutline::StopSearch(unsigned flags) {
    if (!params) return 0;
    if (flags & DiscoveryVardex) DeleteSearcher(params[kVardexKind]);
    if (flags & DiscoveryOnvif) DeleteSearcher(params[kOnvifKind]);
    if (flags & DiscoveryUdp) DeleteSearcher(params[5]);
    return 0;
}

namespace {

// Sends through the running searcher while its socket set is open; otherwise
// through a temporary send-only set, which must hold at least one socket.
template <typename Send>
int SendByMac(CScoutline* handle, Send send) {
    // The downcast holds because CreateSearcher puts nothing but a CVardexDevice into this slot.
    CVardexDevice* running =
        handle->params ? static_cast<CVardexDevice*>(handle->params[kVardexKind].searcher) : nullptr;
    if (running && running->SocketCount() > 0) return send(running);
    CVardexDevice temporary;
    // -1 means that no socket could be had and nothing was sent; otherwise the caller gets the
    // result of send.
    if (temporary.Open(true) != 1 || temporary.SocketCount() == 0) return -1;
    int result = send(&temporary);
    temporary.Close();
    return result;
}

// The ONVIF operations are refused while no ONVIF searcher exists.
template <typename Operation>
int OnvifMaintenance(CScoutline* handle, unsigned type, Operation operation) {
    // The type is compared as a whole, so DiscoveryOnvif combined with another bit is refused. The
    // searcher only has to exist, through a start or a direct query; the operation itself does not
    // use it.
    if (!handle) return kNullHandle;
    if (type != DiscoveryOnvif) return kWrongType;
    if (!handle->params || !handle->params[kOnvifKind].searcher) return kNullHandle;
    return operation();
}

}  // namespace

extern "C" {

CScoutline* Scoutline_Initialize() {
    auto* handle = new (std::nothrow) CScoutline();
    // A handle without slots is never given out, so callers have a single failure to test for.
    if (handle && !handle->params) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void Scoutline_Destroy(CScoutline* handle) {
    // Deleting null does nothing; otherwise the destructor first stops all searchers.
    delete handle;
}

int Scoutline_Start(CScoutline* handle, unsigned flags, DiscoveryCallback callback, unsigned interval,
                    long user) {
    if (!handle) return kNullHandle;
    return handle->StartSearch(flags, callback, interval, user);
}

int Scoutline_Stop(CScoutline* handle) {
    if (!handle) return kNullHandle;
    return handle->StopSearch();
}

int Scoutline_Stop2(CScoutline* handle, unsigned flags) {
    if (!handle) return kNullHandle;
    return handle->StopSearch(flags);
}

int Scoutline_SetAssignIP(CScoutline* handle, unsigned type, const char* mac, const char* presentAddress,
                          const char* newAddress, const char* subnetMask, const char* gateway) {
    if (!handle) return kNullHandle;
    if (type != DiscoveryVardex) return kWrongType;
    // Capturing by reference is sound here, since SendByMac calls the lambda before it returns.
    return SendByMac(handle, [&](CVardexDevice* searcher) {
        return searcher->AssignIP(mac, presentAddress, newAddress, subnetMask, gateway);
    });
}

int Scoutline_SetMaintenanceCmd(CScoutline* handle, unsigned type, int command, const char* mac,
                                const char* presentAddress) {
    if (!handle) return kNullHandle;
    if (type != DiscoveryVardex) return kWrongType;
    return SendByMac(handle, [&](CVardexDevice* searcher) {
        return SendMaintenanceCommand(searcher, command, mac, presentAddress);
    });
}

int Scoutline_Device_Reboot(CScoutline* handle, unsigned type, const char* serviceAddress, const char* user,
                            const char* password) {
    return OnvifMaintenance(handle, type, [&] { return OnvifDeviceReboot(serviceAddress, user, password); });
}

int Scoutline_Device_FactoryDefault(CScoutline* handle, unsigned type, const char* serviceAddress,
                                    const char* user, const char* password) {
    return OnvifMaintenance(handle, type,
                            [&] { return OnvifDeviceFactoryDefault(serviceAddress, user, password); });
}

int Scoutline_Device_Reset(CScoutline* handle, unsigned type, const char* serviceAddress, const char* user,
                           const char* password) {
    return OnvifMaintenance(handle, type, [&] { return OnvifDeviceReset(serviceAddress, user, password); });
}

int Scoutline_Device_AssignIP(CScoutline* handle, unsigned type, const char* serviceAddress,
                              const char* presentAddress, const char* newAddress, const char* user,
                              const char* password) {
    return OnvifMaintenance(handle, type, [&] {
        // The argument order differs from the export: the new address comes first and the present
        // one last.
        return OnvifDeviceAssignIP(newAddress, serviceAddress, user, password, presentAddress);
    });
}

int Scoutline_GetDeviceInfoProxyW(CScoutline* handle, int kind, const wchar_t* host, int port,
                                  const wchar_t* user, const wchar_t* password, int https, int flags,
                                  DeviceQueryResult* result, const wchar_t* proxyHost, int proxyPort,
                                  const wchar_t* proxyUser, const wchar_t* proxyPassword) {
    if (!handle) return kQueryNullHandle;
    // Kind 1 has no searcher, and a negative index is no kind at all.
    if (kind < 0 || kind >= kKindCount || kind == 1 || !handle->params || !result) return kQueryNoKind;
    CDevParams& slot = handle->params[kind];
    // The searcher is created but not started, and it stays in the slot afterwards. A query of the
    // ONVIF kind therefore also opens the way for the ONVIF maintenance operations.
    if (!slot.searcher) CreateSearcher(slot, kind);
    if (!slot.searcher) return kQueryNoKind;
    DeviceQuery query =
        MakeQuery(host, port, user, password, https, proxyHost, proxyPort, proxyUser, proxyPassword);
    return slot.searcher->GetDeviceInfo(query, flags, result);
}

int Scoutline_GetDeviceInfoW(CScoutline* handle, int kind, const wchar_t* host, int port, const wchar_t* user,
                             const wchar_t* password, int https, int flags, DeviceQueryResult* result) {
    // A null proxy host reaches the query as an empty text, with port 0.
    return Scoutline_GetDeviceInfoProxyW(handle, kind, host, port, user, password, https, flags, result,
                                         nullptr, 0, nullptr, nullptr);
}

int Scoutline_GetDeviceInfoProxyA(CScoutline* handle, int kind, const char* host, int port, const char* user,
                                  const char* password, int https, int flags, DiscoveryDeviceRecord* record,
                                  const char* proxyHost, int proxyPort, const char* proxyUser,
                                  const char* proxyPassword) {
    if (!handle) return kQueryNullHandle;
    if (kind < 0 || kind >= kKindCount || kind == 1 || !handle->params || !record) return kQueryNoKind;
    CDevParams& slot = handle->params[kind];
    if (!slot.searcher) CreateSearcher(slot, kind);
    if (!slot.searcher) return kQueryNoKind;
    auto wide = [](const char* text) { return text ? common::AnsiToWide(text) : std::wstring(); };
    std::wstring h = wide(host), u = wide(user), p = wide(password);
    std::wstring ph = wide(proxyHost), pu = wide(proxyUser), pp = wide(proxyPassword);
    // The wide strings above outlive this call, so the pointers handed over stay valid while
    // MakeQuery copies them.
    DeviceQuery query = MakeQuery(h.c_str(), port, u.c_str(), p.c_str(), https, ph.c_str(), proxyPort,
                                  pu.c_str(), pp.c_str());
    // The result holds 1888 wide characters, over 7 KB where wchar_t has four bytes, so it is kept
    // off the stack.
    auto* local = new (std::nothrow) DeviceQueryResult{};
    if (!local) return kQueryNoKind;
    // The stream index is input as well as output, so the caller must set it in the record
    // beforehand.
    local->streamIndex = record->streamIndex;
    int rc = slot.searcher->GetDeviceInfo(query, flags, local);
    // Copied whatever rc says: after a failed query the record holds what the searcher had stored
    // so far, and its earlier contents are gone.
    CopyQueryResult(*local, *record);
    delete local;
    return rc;
}

int Scoutline_GetDeviceInfoA(CScoutline* handle, int kind, const char* host, int port, const char* user,
                             const char* password, int https, int flags, DiscoveryDeviceRecord* record) {
    return Scoutline_GetDeviceInfoProxyA(handle, kind, host, port, user, password, https, flags, record,
                                         nullptr, 0, nullptr, nullptr);
}

}  // extern "C"
