#pragma once
// The one judgement of a device's answer to a save, a command or an upload of
// the setup plug-ins: every page's save, the maintenance commands and the
// uploads ask it, so no failure kind can pass for success on one page and not
// on another.

namespace setup {

// The device took the request only when its reply came whole (not cut, not
// closed before its end, not timed out), with a 2xx status, and with a body
// that says so (bodyAccepted: the build's rule, "res" 200 or "s").
inline bool DeviceTookRequest(bool replyWhole, int status, bool bodyAccepted) {
    return replyWhole && status >= 200 && status <= 299 && bodyAccepted;
}

}  // namespace setup
