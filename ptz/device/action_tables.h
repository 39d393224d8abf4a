#pragma once
// What each PTZ action becomes on each back-end: a script command number, an
// HTTP CGI query, or an ONVIF move, zoom or stop.

#include <optional>
#include <string>

namespace ptz::device {

// The script command of an action; 0 when it has none (29, 33 to 42, any
// value outside 0 to 42) or is handled apart (0, 23, 30 to 32).
int ScriptCommandFor(int action);
// The stop command that ends a running command.
int StopCommandFor(int lastCommand);

// The values a query carries.
struct QueryValues {
    unsigned int channel;
    int panSpeed, tiltSpeed, value;
};
// The CGI query of an action, or none (28 and any value outside 0 to 42).
std::optional<std::string> HttpQueryFor(int action, const QueryValues& values);

// An ONVIF call: a move (pan, tilt), a zoom, a stop, or nothing.
struct OnvifCall {
    enum Kind { kNothing, kMove, kZoom, kStop } kind;
    float pan = 0, tilt = 0, zoom = 0;
};
OnvifCall OnvifCallFor(int action);

}  // namespace ptz::device
