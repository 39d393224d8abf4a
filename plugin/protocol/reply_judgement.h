#pragma once
// The one judgement of a device's answer in the setup plug-ins: every load,
// later read, read before a save, save, command and upload asks it, through
// the window's client or a page's region client alike, so no cut or refused
// reply can pass for the device's state or for a success on one path and not
// on another.

#include <string>

#include "plugin/protocol/key_value_map.h"

namespace protocol {

// The device took the request only when its reply came whole (not cut, not
// closed before its end, a chunked body not without its end, not timed out:
// CHTTPRequest::ReplyWhole), with a 2xx status, and with a body that says so
// (bodyAccepted: the build's rule, "res" 200 or "s").
inline bool DeviceTookRequest(bool replyWhole, int status, bool bodyAccepted) {
    return replyWhole && status >= 200 && status <= 299 && bodyAccepted;
}

// Whether a list in a whole reply came whole too: its count is there, a number
// of no more rows than the reply can hold, and each row 1..count has at least
// one key "<prefix><n>_...". A row missing one of its keys is still there.
bool ListWhole(const KeyValueMap& reply, const std::wstring& countKey, const std::wstring& rowPrefix);

}  // namespace protocol
