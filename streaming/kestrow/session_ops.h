#pragma once
// The protocol operations some exports reach through a session slot. A stream
// client offers them by implementing the interface; the exports find it with a
// dynamic_cast and refuse the call when the client does not.

#include <cstdint>

#include "streaming/kestrow/live5_types.h"

namespace Live5 {

// RTSP sessions (kind 2): parameters, replay control, the audio back channel.
class IRtspOperations {
public:
    virtual int SendParameterRequest(const char* body, int kind, int length) = 0;
    virtual int ReplayCommand(const Live5ReplayRequest& request) = 0;
    virtual int InitSendAudio() = 0;
    virtual int SendAudio(const void* data, int length) = 0;

protected:
    ~IRtspOperations() = default;
};

// Server-family sessions (kind 0): media streams inside one session.
class IServerOperations {
public:
    // A stream handle, 0 on failure. The streams are clients of the service,
    // so a receiver the library made stays alive as long as they do.
    virtual intptr_t ConnectStream(const char* request, _IStreamReceiver5* receiver) = 0;
    virtual void DisconnectStream(intptr_t stream) = 0;
    // One message of the given type on a stream of this session; 1 when sent.
    virtual int SendDataStream(int type, intptr_t stream, const void* data, int length) = 0;
    virtual int GetVersion(Live5VersionInfo& out) = 0;

protected:
    ~IServerOperations() = default;
};

}  // namespace Live5
