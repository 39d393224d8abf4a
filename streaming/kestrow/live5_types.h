#pragma once
// Records and the receiver interface that cross the Kestrow library boundary.
// Plain layouts: the library's callers fill and read them field by field.

#include <cstdint>

// A status change of one session (kind 1 state, 2 closed by an error,
// 3 and 4 the same for a server-family media stream).
struct Live5NotifyInfo {
    void* receiver;
    int32_t sessionIndex;
    void* stream;
    int32_t kind;
    int32_t value;
};

// Seconds since 1970 with milliseconds, as taken when a block is delivered.
struct Live5TimeBuffer {
    int64_t time;
    uint16_t millitm;
    int16_t timezone;
    int16_t dstflag;
};

// One block of received data; owned by the stream client, valid during the call only.
struct Live5FrameInfo {
    int32_t recordKind;
    int32_t sessionIndex;
    const uint8_t* data;
    int32_t length;
    int32_t reserved1;
    int32_t subKind;
    void* mediaRecord;
    char contentType[64];
    int32_t reserved2;
    Live5TimeBuffer receiveTime;
};

struct Live5VersionInfo {
    uint16_t protocolVersion;
    uint8_t indexVersion;
    uint8_t apiVersion;
    int32_t passwordForm;
};

// Implemented by the caller; the library never owns or deletes one.
class _IStreamReceiver5 {
public:
    virtual void OnStreamNotify(Live5NotifyInfo* info) = 0;
    virtual void OnStreamData(Live5FrameInfo* info) = 0;

protected:
    ~_IStreamReceiver5() = default;
};

typedef void (*Live5NotifyCallback)(void* stream, Live5NotifyInfo* info, intptr_t userValue);
typedef void (*Live5DataCallback)(void* serviceHandle, Live5FrameInfo* info, intptr_t userValue);

// What a caller hands in to open one session; copied before use.
struct Live5ConnectInfo {
    int32_t sessionIndex;
    const char* url;
    int32_t port;
    int32_t overlappedConnect;
    int32_t protocol;
    int32_t reserved;
    _IStreamReceiver5* receiver;
    Live5NotifyCallback notifyCallback;
    intptr_t notifyUser;
    Live5DataCallback dataCallback;
    intptr_t dataUser;
    const char* user;
    const char* password;
    Live5VersionInfo version;
    int32_t useProxy;
    const char* proxyHost;
    int32_t proxyPort;
    const char* proxyUser;
    const char* proxyPassword;
    int32_t localPort;  // network byte order in the low 16 bits
    int32_t mode;
    const void* modeData;
};

// The RTP header extension of the packet being delivered; all zero without one.
struct Live5RtpExtension {
    int32_t profile;
    const uint8_t* data;
    int32_t length;
};

// Media record of a frame (record kind 100, sub kind 1).
struct Live5MediaFrame {
    int32_t codec;
    int32_t frameType;
    int32_t width;
    int32_t height;
    int32_t bitValue;
    int32_t rateValue;
    uint32_t rtpTimestamp;
    const uint8_t* config;
    int32_t configLength;
    Live5RtpExtension* extension;
};

// Media record of a description (record kind 100, sub kind 2). Video: width and
// height; audio: clock (or AAC sampling) rate and audio value.
struct Live5MediaDescription {
    int32_t mediaType;
    int32_t codec;
    int32_t firstValue;
    int32_t secondValue;
    const uint8_t* config;
    int32_t configLength;
    Live5RtpExtension* extension;
};

// Replay range and speed for Live5_ONVIF_Command and connect mode 1.
struct Live5ReplayRequest {
    int32_t command;  // 4 PLAY, 5 PAUSE
    int32_t hasStart;
    int32_t startYear, startMonth, startDay, startHour, startMinute, startSecond, startMillisecond;
    int32_t hasEnd;
    int32_t endYear, endMonth, endDay, endHour, endMinute, endSecond, endMillisecond;
    float scale;
    int32_t rateControl;
    const char* frames;
};

// Mode data of a P2P session (protocol code 106, mode 2); only the low byte of
// each option goes on the wire.
struct Live5P2PParameters {
    const char* deviceId;
    int32_t option1;
    int32_t option2;
    int32_t option3;
};

// Mode data of an event-loss stream (protocol code 108, mode 3).
struct Live5EventLossParameters {
    const char* eventText;
};
