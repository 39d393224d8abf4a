#pragma once
/* The Swivant library as plain C functions that take the object as first
 * argument: SWIVANT_ for CSwivant, SWIVANT2_ for CSwivant2 and ONVIFPTZ_ for
 * COnvifSwivant, each with a Create and a Release. An object is used by one
 * thread at a time and must not be released while another thread calls it.
 * A pointer that no Create of that kind returned, or that was released, gives
 * the function's failure value (0, -1 or null) and does nothing. */

#include "ptz/ptz_types.h"

#ifdef __cplusplus
class CSwivant;
class CSwivant2;
class COnvifSwivant;
extern "C" {
#else
typedef struct CSwivant CSwivant;
typedef struct CSwivant2 CSwivant2;
typedef struct COnvifSwivant COnvifSwivant;
#endif

/* The object, or null when out of memory. */
CSwivant* SWIVANT_Create(void);
/* Deletes *swivant and sets it to null; a null pointer or object is ignored. */
void SWIVANT_Release(CSwivant** swivant);
int SWIVANT_InitializePtz(CSwivant* swivant, const _connect_info* info);
int SWIVANT_InitializePtzV(CSwivant* swivant, const char* host, unsigned short port, EnumPtzProtocolID id,
                           int dome_address, int baud_rate, int data_bits, int parity, int stop_bits);
int SWIVANT_InitializeOnvifPtz(CSwivant* swivant, const char* address, const char* profile, const char* user,
                               const char* password);
void SWIVANT_DestroyDevice(CSwivant* swivant);
/* action: an EnumPtzAction value, taken as an int and checked before any use,
 * since a C caller may pass any int: one outside PTZ_STOP..PTZ_SMART_FOCUS
 * gives -1 and sends nothing. */
int SWIVANT_DoPtzControl(CSwivant* swivant, int action, int value, unsigned int channel);
void SWIVANT_SetPanSpeed(CSwivant* swivant, int speed);
void SWIVANT_SetTiltSpeed(CSwivant* swivant, int speed);
int SWIVANT_GetPanSpeed(CSwivant* swivant);
int SWIVANT_GetTiltSpeed(CSwivant* swivant);
void SWIVANT_SetOsdMode(CSwivant* swivant);
void SWIVANT_SetPtzMode(CSwivant* swivant);
int SWIVANT_SetDomeID(CSwivant* swivant, int id);
int SWIVANT_SetDomeBaudRate(CSwivant* swivant, int baud_rate);
int SWIVANT_SetDomePosition(CSwivant* swivant, unsigned short pan, unsigned short tilt, unsigned short zoom);
int SWIVANT_GetDomePosition(CSwivant* swivant, unsigned short* pan, unsigned short* tilt,
                            unsigned short* zoom, unsigned long timeout_ms);
EnumPtzProtocolID SWIVANT_GetEnumPtzProtocolID(CSwivant* swivant, int type);
int SWIVANT_IsInitialized(CSwivant* swivant);
int SWIVANT_SetHttpInfo(CSwivant* swivant, unsigned int channel, const char* cgi_path, const char* user,
                        const char* password, _HTTP_METHOD method);
int SWIVANT_Reconnect(CSwivant* swivant);
unsigned int SWIVANT_GetChannel(CSwivant* swivant);
void SWIVANT_SetChannel(CSwivant* swivant, unsigned int channel);
int64_t SWIVANT_GetKeepTime(CSwivant* swivant);
void SWIVANT_SetKeepTime(CSwivant* swivant, int64_t seconds);

CSwivant2* SWIVANT2_Create(void);
void SWIVANT2_Release(CSwivant2** client);
int SWIVANT2_Connect(CSwivant2* client, const char* host, unsigned short port, int tls,
                     const char* proxy_host, unsigned short proxy_port, const char* proxy_user,
                     const char* proxy_password);
void SWIVANT2_Disconnect(CSwivant2* client);
int SWIVANT2_IsConnected(CSwivant2* client);
void SWIVANT2_SetBaseUrl(CSwivant2* client, const char* path, const char* user, const char* password);
int SWIVANT2_DoPtzControl(CSwivant2* client, const char* query, _HTTP_METHOD method);
int64_t SWIVANT2_GetKeepTime(CSwivant2* client);
void SWIVANT2_SetKeepTime(CSwivant2* client, int64_t seconds);

/* module: any address inside the module whose folder holds onvif.so, or null
 * for the running program's folder. */
COnvifSwivant* ONVIFPTZ_Create(const void* module);
void ONVIFPTZ_Release(COnvifSwivant** adapter);
int ONVIFPTZ_Open(COnvifSwivant* adapter, const char* address, const char* profile, const char* user,
                  const char* password, const char* proxy_host, unsigned short proxy_port,
                  const char* proxy_user, const char* proxy_password);
void ONVIFPTZ_Close(COnvifSwivant* adapter);
int ONVIFPTZ_Move(COnvifSwivant* adapter, float pan, float tilt);
int ONVIFPTZ_Zoom(COnvifSwivant* adapter, float zoom);
int ONVIFPTZ_Stop(COnvifSwivant* adapter);
int ONVIFPTZ_DoKeepAlive(COnvifSwivant* adapter);
int64_t ONVIFPTZ_GetKeepTime(COnvifSwivant* adapter);
void ONVIFPTZ_SetKeepTime(COnvifSwivant* adapter, int64_t seconds);

#ifdef __cplusplus
}
#endif
