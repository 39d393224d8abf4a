#pragma once
// Scoutline: finds the maker's devices (and, through further searchers, other
// vendors' devices) on every local network, reports each one as a discovery
// XML record through a callback, and sends maintenance commands by MAC.

#include <cstdint>

#define SCOUTLINE_API __attribute__((visibility("default")))

// The device-kind bits that callers pass to Scoutline_Start and Scoutline_Stop2.
enum DiscoveryType : unsigned {
    DiscoveryVardex = 0x1,
    DiscoveryReserved = 0x2,  // no searcher behind it
    DiscoveryAxis = 0x4,
    DiscoveryActi = 0x8,
    DiscoverySony = 0x10,
    DiscoveryUdp = 0x20,
    DiscoveryOnvif = 0x10000000,
};

// Runs on a searcher's receive thread; text is valid only during the call.
// For DiscoveryOnvif the text is the ProbeMatch datagram as received; behind
// its zero byte follows the sender's IPv4 address as text, zero-terminated.
typedef void (*DiscoveryCallback)(unsigned int type, char* text, long user);

// Result of a direct query of one device (wide texts, zero-terminated).
struct DeviceQueryResult {
    wchar_t address[64];
    wchar_t streamPath[64];
    wchar_t model[64];
    uint16_t rtspPort;
    uint16_t httpPort;
    uint16_t httpsPort;
    uint16_t fourthPort;
    int32_t https;
    wchar_t user[64];
    wchar_t password[64];
    int32_t modelCode;
    wchar_t macText[32];
    uint8_t macBytes[8];
    int32_t streamIndex;
    uint16_t unicastVideoPort;
    uint16_t unicastAudioPort;
    int32_t ptz;
    wchar_t options[1024];
    wchar_t ptzOptions[512];
};

// The narrow 384-byte record of Scoutline_GetDeviceInfoA and its proxy form.
struct DiscoveryDeviceRecord {
    char address[64];
    char streamPath[64];
    char model[64];
    uint16_t rtspPort;
    uint16_t httpPort;
    uint16_t httpsPort;
    uint16_t fourthPort;
    int32_t https;
    char user[64];
    char password[64];
    int32_t modelCode;
    char macText[32];
    uint8_t macBytes[8];
    int32_t streamIndex;
    uint16_t unicastVideoPort;
    uint16_t unicastAudioPort;
};
static_assert(sizeof(DiscoveryDeviceRecord) == 384);

namespace scoutline {
class CDevParams;
}

class SCOUTLINE_API CScoutline {
public:
    CScoutline();
    ~CScoutline();
    CScoutline(const CScoutline&) = delete;
    CScoutline& operator=(const CScoutline&) = delete;

    int StartSearch(unsigned flags, DiscoveryCallback callback, unsigned interval, long user);
    int StopSearch();
    int StopSearch(unsigned flags);

    // Library-internal: the seven kind slots and the caller's callback.
    scoutline::CDevParams* params = nullptr;
    DiscoveryCallback callback = nullptr;
    long user = 0;
};

extern "C" {

SCOUTLINE_API CScoutline* Scoutline_Initialize();
SCOUTLINE_API void Scoutline_Destroy(CScoutline* handle);
SCOUTLINE_API int Scoutline_Start(CScoutline* handle, unsigned flags, DiscoveryCallback callback,
                                  unsigned interval, long user);
SCOUTLINE_API int Scoutline_Stop(CScoutline* handle);
SCOUTLINE_API int Scoutline_Stop2(CScoutline* handle, unsigned flags);

SCOUTLINE_API int Scoutline_SetAssignIP(CScoutline* handle, unsigned type, const char* mac,
                                        const char* presentAddress, const char* newAddress,
                                        const char* subnetMask, const char* gateway);
SCOUTLINE_API int Scoutline_SetMaintenanceCmd(CScoutline* handle, unsigned type, int command, const char* mac,
                                              const char* presentAddress);

SCOUTLINE_API int Scoutline_Device_Reboot(CScoutline* handle, unsigned type, const char* serviceAddress,
                                          const char* user, const char* password);
SCOUTLINE_API int Scoutline_Device_FactoryDefault(CScoutline* handle, unsigned type,
                                                  const char* serviceAddress, const char* user,
                                                  const char* password);
SCOUTLINE_API int Scoutline_Device_Reset(CScoutline* handle, unsigned type, const char* serviceAddress,
                                         const char* user, const char* password);
SCOUTLINE_API int Scoutline_Device_AssignIP(CScoutline* handle, unsigned type, const char* serviceAddress,
                                            const char* presentAddress, const char* newAddress,
                                            const char* user, const char* password);

SCOUTLINE_API int Scoutline_GetDeviceInfoProxyA(CScoutline* handle, int kind, const char* host, int port,
                                                const char* user, const char* password, int https, int flags,
                                                DiscoveryDeviceRecord* record, const char* proxyHost,
                                                int proxyPort, const char* proxyUser,
                                                const char* proxyPassword);
SCOUTLINE_API int Scoutline_GetDeviceInfoA(CScoutline* handle, int kind, const char* host, int port,
                                           const char* user, const char* password, int https, int flags,
                                           DiscoveryDeviceRecord* record);
SCOUTLINE_API int Scoutline_GetDeviceInfoProxyW(CScoutline* handle, int kind, const wchar_t* host, int port,
                                                const wchar_t* user, const wchar_t* password, int https,
                                                int flags, DeviceQueryResult* result,
                                                const wchar_t* proxyHost, int proxyPort,
                                                const wchar_t* proxyUser, const wchar_t* proxyPassword);
SCOUTLINE_API int Scoutline_GetDeviceInfoW(CScoutline* handle, int kind, const wchar_t* host, int port,
                                           const wchar_t* user, const wchar_t* password, int https, int flags,
                                           DeviceQueryResult* result);
}
