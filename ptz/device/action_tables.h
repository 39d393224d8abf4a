#pragma once
// What each PTZ action becomes on each back-end: a script command number, an
// HTTP CGI query, or an ONVIF move, zoom or stop.

#include "ptz/http/http_queries.h"

namespace ptz::device {

// The script command of an action; 0 when it has none (29, 33 to 42, any
// value outside 0 to 42) or is handled apart (0, 23, 30 to 32).
int ScriptCommandFor(int action);
// The stop command that ends a running command.
int StopCommandFor(int lastCommand);

// The CGI query of an action (ptz/http/http_queries.h).
using ptz::http::HttpQueryFor;
using ptz::http::QueryValues;

// An ONVIF call: a move (pan, tilt), a zoom, a stop, or nothing.
struct OnvifCall {
    enum Kind { kNothing, kMove, kZoom, kStop } kind;
    float pan = 0, tilt = 0, zoom = 0;
};
OnvifCall OnvifCallFor(int action);

}  // namespace ptz::device
