#pragma once
// The flat interface of libKestrow.so. Every function takes the handle of one
// session service first; most take the index of one session slot.

#include <cstdint>

#include "streaming/kestrow/live5_types.h"

#define LIVE5_API extern "C" __attribute__((visibility("default")))

LIVE5_API void* Live5_Initialize(int maxSessions, int workerThreads);
LIVE5_API void Live5_Destroy(void* handle);
LIVE5_API int Live5_ConnectEx(void* handle, const Live5ConnectInfo* info);
LIVE5_API void Live5_Disconnect(void* handle, int index);
LIVE5_API int Live5_IsConnected(void* handle, int index);
LIVE5_API int Live5_SendParameter(void* handle, int index, int kind, const char* body, int bodyLength);
LIVE5_API void Live5_GetVideoPerSecond(void* handle, int index, int* frames, int* bytes);
LIVE5_API void Live5_GetAudioPerSecond(void* handle, int index, int* frames, int* bytes);
LIVE5_API int Live5_SendRawData(void* handle, int index, const void* data, int length);
LIVE5_API int Live5_InitSendAudio(void* handle, int index);
LIVE5_API int Live5_SendAudio(void* handle, int index, const void* data, int length);
LIVE5_API int Live5_SendXML(void* handle, int index, const char* text);
LIVE5_API intptr_t Live5_ConnectStream(void* handle, int index, const char* request,
                                       _IStreamReceiver5* receiver);
LIVE5_API intptr_t Live5_ConnectStream2(void* handle, int index, const char* requestXml,
                                        Live5NotifyCallback notifyCallback, intptr_t notifyUser,
                                        Live5DataCallback dataCallback, intptr_t dataUser);
LIVE5_API void Live5_DisconnectStream(void* handle, int index, intptr_t stream);
// The stream handle and the data pointer are pointer-sized so that they survive a 64-bit build.
LIVE5_API int Live5_SendDataStream(void* handle, int index, int type, intptr_t stream, const void* data,
                                   int length);
LIVE5_API int Live5_GetVersion(void* handle, int index, Live5VersionInfo* version);
LIVE5_API int Live5_ONVIF_Command(void* handle, int index, const Live5ReplayRequest* request);
