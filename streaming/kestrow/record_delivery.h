#pragma once
// Hands one whole record to a stream's receiver.

#include <cstdint>

#include "streaming/kestrow/live5_types.h"
#include "streaming/kestrow/time_util.h"

namespace Live5 {

// frame is the client's own, filled anew for each record; a receiver that throws
// loses only that record, never the stream.
inline void DeliverRecord(_IStreamReceiver5* receiver, Live5FrameInfo& frame, int sessionIndex, int32_t kind,
                          const uint8_t* data, uint32_t length) {
    frame.recordKind = kind;
    frame.sessionIndex = sessionIndex;
    frame.data = data;
    frame.length = static_cast<int32_t>(length);
    frame.reserved1 = 0;
    FillTimeBuffer(frame.receiveTime);
    try {
        receiver->OnStreamData(&frame);
    } catch (...) {
    }
}

}  // namespace Live5
