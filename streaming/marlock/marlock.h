#pragma once
// The flat interface of libMarlock.so: numbered live-video channels over the
// Kestrow session service. Frames reach the channel's receiver on Kestrow's
// threads; connection status goes out as messages 1094 and 1095 to the
// channel's window, or to a thread's message queue.

#include <cstdint>
#include <memory>

#define LIVE_API extern "C" __attribute__((visibility("default")))
#define MARLOCK_API __attribute__((visibility("default")))

// Status messages: wParam is the channel, lParam the status value.
constexpr unsigned WM_LIVE_CONNECTION = 1024 + 70;
constexpr unsigned WM_LIVE_CLOSED = 1024 + 71;

// Outcome of handing one message to a window or thread.
enum LivePostResult : int {
    kLivePosted = 0,
    kLiveTargetGone = 1,  // the window or the thread's queue no longer exists
    kLiveQueueFull = 2,   // the target's queue is at its limit
    kLiveTryAgain = 3,    // a passing failure
};

// Where a channel's status messages go when its thread id is 0. The library
// keeps its own copy (Clone) for as long as the channel needs it, and may Post
// from any thread, also after the window is gone.
class ILiveWindow {
public:
    virtual ~ILiveWindow() = default;
    virtual int Post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    virtual std::unique_ptr<ILiveWindow> Clone() const = 0;
};

// One received frame or text record. The record and the bytes it points to
// are valid only during OnStreamFrame; fields a record does not use keep the
// values of the channel's previous delivery.
struct LiveFrameInfo {
    int32_t channel;
    int32_t codec;      // 0 MPEG-4, 1 H.264, 2 PCM, 3 JPEG, 4/5 G.711, 6-9 G.726, 10 AAC, 202-205 text
    int32_t mediaKind;  // 0 video, 1 audio, 2 other
    const uint8_t* data;
    int32_t length;
    uint32_t tickCount;  // monotonic milliseconds at delivery
    int32_t time;        // seconds since 1970 at delivery, low 32 bits
    int32_t width;
    int32_t height;
    int32_t rateValue;
    int32_t bitValue;
    int32_t frameType;
    int64_t captureSeconds;
    int32_t captureSeconds32;
    int32_t captureMilliseconds;  // low 16 bits milliseconds, high 16 bits zone minutes west
    const uint8_t* codecConfig;   // AAC frames: the stream's configuration bytes
    int32_t codecConfigLength;
    uint8_t reserved[56];
    uint8_t streamKey[8];
    uint8_t reserved2[8];
};

class _IStreamReceiver {
public:
    virtual void OnStreamFrame(const LiveFrameInfo* info) = 0;

protected:
    ~_IStreamReceiver() = default;
};

// Never called by the library: status goes by messages.
class _IStreamReceiver2 : public _IStreamReceiver {
public:
    virtual void OnStreamStatus(int a, int b, int c, int d) = 0;

protected:
    ~_IStreamReceiver2() = default;
};

// Read during the connect call only.
struct LiveConnectInfo {
    int32_t channel;
    const char* url;
    int32_t port;
    int32_t streamType;  // 1 RTSP/UDP, 2 RTSP/TCP, 3 RTSP over HTTP, 5 event stream, 6 HTTP stream, 40 block
                         // stream
    _IStreamReceiver* receiver;
    const char* user;
    const char* password;
    int32_t overlappedConnect;
    ILiveWindow* window;
    uint32_t threadId;  // nonzero: status messages go to this thread's queue
    int32_t reserved1[2];
    uint8_t streamKey[8];
    int32_t reserved2;
    const char* proxyHost;  // Live_ConnectEx2 only; null: no proxy
    int32_t proxyPort;
    const char* proxyUser;
    const char* proxyPassword;
};

struct LiveMediaInfo {
    int32_t codec;
    int32_t firstValue;
    int32_t secondValue;
    const uint8_t* config;
    int32_t configLength;
};

LIVE_API void* Live_Initialize(int channelCount, int workerThreads);
LIVE_API void Live_Destroy(void* handle);
LIVE_API int Live_Connect(void* handle, const char* url, int port, int channel, _IStreamReceiver* receiver,
                          ILiveWindow* window, const char* user, const char* password, int streamType,
                          int overlappedConnect, uint32_t threadId);
LIVE_API int Live_ConnectEx(void* handle, const LiveConnectInfo* info);
LIVE_API int Live_ConnectEx2(void* handle, const LiveConnectInfo* info);
LIVE_API void Live_Disconnect(void* handle, int channel);
LIVE_API int Live_IsConnected(void* handle, int channel);
LIVE_API int Live_InitializeSendAudio(void* handle, int channel);
LIVE_API int Live_SendAudio(void* handle, int channel, const void* data, int length);
LIVE_API int Live_SendRTSPGetParameter(void* handle, int channel, const char* body, int bodyLength);
LIVE_API int Live_SendRTSPSetParameter(void* handle, int channel, const char* body, int bodyLength);
LIVE_API void Live_GetVideoInfo(void* handle, int channel, uint16_t* frames, int* bytes);
LIVE_API int Live_GetMediaInfo(void* handle, int channel, int media, LiveMediaInfo* info);
// Kept for callers of the server-family calls; they do nothing.
LIVE_API int Live_RecvGRMsg(void* handle, ...);
LIVE_API int Live_SendGRMsg(void* handle, ...);
LIVE_API int Live_SendGRStream(void* handle, ...);
LIVE_API int Live_GRGetCameraInfo(void* handle, ...);
LIVE_API int Live_GetItemData(void* handle, ...);
LIVE_API void Live_SetItemData(void* handle, ...);
LIVE_API void Live_SetNoCheckKeepAlive(void* handle, ...);

namespace Marlock {

// Thread message queues, the targets of a nonzero thread id: a thread that
// wants status messages opens its queue and reads it; the queue goes when the
// thread ends.
struct ThreadMessage {
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};
constexpr unsigned kThreadQueueLimit = 10000;

// Gives the calling thread a queue (once) and returns its thread id.
MARLOCK_API uint32_t OpenThreadQueue();
// Takes the oldest message of the calling thread's queue, waiting at most
// timeoutMs; false when none came. Opens the queue when there is none.
MARLOCK_API bool GetThreadMessage(ThreadMessage& out, int timeoutMs);
// A LivePostResult.
MARLOCK_API int PostThreadMessage(uint32_t threadId, unsigned message, std::uintptr_t wParam,
                                  std::intptr_t lParam);

}  // namespace Marlock
