// The Live_ exports: a Marlock handle is a CBVLib; every call forwards to it
// or to the Kestrow service it holds.

#include <cstring>

#include "streaming/kestrow/live5.h"
#include "streaming/marlock/channel_lib.h"
#include "streaming/marlock/marlock.h"

using Marlock::CBVLib;

namespace {

// An unchecked cast: the handle has to be one that Live_Initialize returned and Live_Destroy has
// not yet deleted.
CBVLib* Lib(void* handle) {
    return static_cast<CBVLib*>(handle);
}

// Null for a null handle and also for a library object whose service did not start, so callers can
// test both cases at once.
void* KestrowOf(void* handle) {
    return handle != nullptr ? Lib(handle)->Kestrow() : nullptr;
}

int DoesNothingMinusOne() {
    return -1;
}

int DoesNothingZero() {
    return 0;
}

}  // namespace

// A non-null handle does not prove that the service runs; without one, connect calls return 0.
LIVE_API void* Live_Initialize(int channelCount, int workerThreads) {
    return CBVLib::Create(channelCount, workerThreads);
}

LIVE_API void Live_Destroy(void* handle) {
    delete Lib(handle);
}

// Packs its arguments into a record and goes through Live_ConnectEx, so stream type 40 is accepted
// and no proxy is used.
LIVE_API int Live_Connect(void* handle, const char* url, int port, int channel, _IStreamReceiver* receiver,
                          ILiveWindow* window, const char* user, const char* password, int streamType,
                          int overlappedConnect, uint32_t threadId) {
    LiveConnectInfo info{};
    info.channel = channel;
    info.url = url;
    // Keeps the low 16 bits: 66090 becomes 554.
    info.port = port & 0xFFFF;
    info.streamType = streamType;
    info.receiver = receiver;
    info.user = user;
    info.password = password;
    info.overlappedConnect = overlappedConnect;
    info.window = window;
    info.threadId = threadId;
    return Live_ConnectEx(handle, &info);
}

// Allows block streams (type 40) and ignores the record's proxy fields.
LIVE_API int Live_ConnectEx(void* handle, const LiveConnectInfo* info) {
    if (handle == nullptr || info == nullptr) return 0;
    return Lib(handle)->Connect(*info, true, false);
}

// The reverse of Live_ConnectEx: the proxy fields count, and type 40 is refused with 0.
LIVE_API int Live_ConnectEx2(void* handle, const LiveConnectInfo* info) {
    if (handle == nullptr || info == nullptr) return 0;
    return Lib(handle)->Connect(*info, false, true);
}

// Ends the session only; the channel's receiver and message target stay stored until the next
// connect replaces them.
LIVE_API void Live_Disconnect(void* handle, int channel) {
    void* kestrow = KestrowOf(handle);
    if (kestrow != nullptr) Live5_Disconnect(kestrow, channel);
}

LIVE_API int Live_IsConnected(void* handle, int channel) {
    void* kestrow = KestrowOf(handle);
    return kestrow != nullptr ? Live5_IsConnected(kestrow, channel) : 0;
}

LIVE_API int Live_InitializeSendAudio(void* handle, int channel) {
    if (handle == nullptr) return 0;
    return Live5_InitSendAudio(KestrowOf(handle), channel);
}

LIVE_API int Live_SendAudio(void* handle, int channel, const void* data, int length) {
    if (handle == nullptr) return 0;
    return Live5_SendAudio(KestrowOf(handle), channel, data, length);
}

LIVE_API int Live_SendRTSPGetParameter(void* handle, int channel, const char* body, int bodyLength) {
    if (handle == nullptr) return 0;
    // Live5_SendParameter reports success as 0, which is turned round here so that callers get 1.
    // The set call differs only in passing 8 instead of 7.
    return Live5_SendParameter(KestrowOf(handle), channel, 7, body, bodyLength) == 0 ? 1 : 0;
}

LIVE_API int Live_SendRTSPSetParameter(void* handle, int channel, const char* body, int bodyLength) {
    if (handle == nullptr) return 0;
    return Live5_SendParameter(KestrowOf(handle), channel, 8, body, bodyLength) == 0 ? 1 : 0;
}

// A null handle leaves both outputs untouched. A channel past the table, or a missing service,
// writes zeros. Either output pointer may be null.
LIVE_API void Live_GetVideoInfo(void* handle, int channel, uint16_t* frames, int* bytes) {
    if (handle == nullptr) return;
    int frameCount = 0;
    int byteCount = 0;
    if (channel < Lib(handle)->ChannelCount()) {
        void* kestrow = KestrowOf(handle);
        if (kestrow != nullptr) Live5_GetVideoPerSecond(kestrow, channel, &frameCount, &byteCount);
    }
    // The frame count is cut to 16 bits, so 65537 would come out as 1; the byte count keeps its
    // full int.
    if (frames != nullptr) *frames = static_cast<uint16_t>(frameCount & 0xFFFF);
    if (bytes != nullptr) *bytes = byteCount;
}

LIVE_API int Live_GetMediaInfo(void* handle, int channel, int media, LiveMediaInfo* info) {
    if (handle == nullptr) return 0;
    return Lib(handle)->GetMediaInfo(channel, media, info);
}

// The variadic signature accepts whatever arguments a caller passes; none are read.
LIVE_API int Live_RecvGRMsg(void*, ...) {
    return DoesNothingMinusOne();
}

LIVE_API int Live_SendGRMsg(void*, ...) {
    return DoesNothingMinusOne();
}

LIVE_API int Live_SendGRStream(void*, ...) {
    return DoesNothingMinusOne();
}

LIVE_API int Live_GRGetCameraInfo(void*, ...) {
    return DoesNothingZero();
}

LIVE_API int Live_GetItemData(void*, ...) {
    return DoesNothingZero();
}

LIVE_API void Live_SetItemData(void*, ...) {}

LIVE_API void Live_SetNoCheckKeepAlive(void*, ...) {}
