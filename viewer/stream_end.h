#pragma once
// What the live client's notices mean for the picture on screen: playing on,
// or stopped for good with a line that tells the user why.

#include <QString>

#include <cstdint>

namespace viewer {

enum class StreamEnd {
    kNone,      // connected, or closed by our own disconnect
    kEnded,     // the connection stayed but nothing more arrived
    kLost,      // the connection broke
    kFailed,    // the stream could not be opened
    kNoStream,  // nothing was listed to play
};

// From a 1094 or 1095 message and its status value.
StreamEnd StreamEndOf(unsigned message, std::intptr_t status);

// The line shown over the last picture, in the program's chosen language
// (English when the language file lacks it); empty for kNone.
QString StreamEndText(StreamEnd end);

}  // namespace viewer
