/*
 * Carries out SOAP requests to one device and turns every outcome into a result code with a text
 * in lastError_. Open must succeed first: it sets the address, account and proxy that the later
 * calls share. Call then finds the difference between the device's clock and ours, signs the
 * request with a token dated by the device's clock and passes it to Exchange, which posts it and
 * sorts the reply. Clock offsets are remembered under deviceKey_; when a remembered one leads to a
 * refusal, the clock is read again and the request may be sent once more.
 */
#include "onvif/session.h"

#include <curl/curl.h>

#include <cstdlib>
#include <ctime>

#include "onvif/onvif_manage.h"
#include "onvif/responses.h"
#include "onvif/ws_security.h"
#include "platform/text/helpers.h"

namespace onvif {

namespace {

// Our clock and the device's are read a moment apart in whole seconds; a
// difference this small is no reason to try a refused request again.
constexpr long long kClockSlackSeconds = 1;

// Lets an IPv6 host compare equal with and without its brackets. The size test keeps front and
// back off an empty string and stops a lone "[" from counting as a pair.
std::string Unbracketed(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

struct UrlParts {
    std::string scheme, host, port;
};

// parts is written only when the scheme, host and port could all be read.
bool SplitUrl(const std::string& url, UrlParts& parts) {
    CURLU* u = curl_url();
    if (u == nullptr) return false;
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    // The chain stops at its first failure and the remaining pointers stay null, which curl_free
    // accepts. CURLU_DEFAULT_PORT fills in a port the address leaves out, such as 80 for http.
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
              curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
              curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
    // The texts belong to curl, so they are copied before they are freed below.
    if (ok) parts = UrlParts{platform::text::AsciiLower(scheme), host, port};
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return ok && !parts.host.empty();
}

// "{uri}local" as just "local", for messages.
std::string Local(const std::string& expanded) {
    size_t brace = expanded.rfind('}');
    return brace == std::string::npos ? expanded : expanded.substr(brace + 1);
}

}  // namespace

Session::Session(int timeoutSeconds) : transport_(timeoutSeconds) {}

int Session::Open(const char* address, const char* user, const char* password, const char* proxyHost,
                  uint16_t proxyPort, const char* proxyUser, const char* proxyPassword) {
    // Closing first means that a refused address leaves the session closed rather than open on the
    // previous device. The service addresses belong to that device too and must be asked for anew.
    open_ = false;
    for (std::string& url : serviceUrls_)
        url.clear();
    std::string url = address != nullptr ? address : "";
    UrlParts parts;
    if (url.empty() || !SplitUrl(url, parts) || (parts.scheme != "http" && parts.scheme != "https")) {
        return Fail(kOnvifBadArgument, "\"" + url + "\" is no http:// or https:// address of a device");
    }
    deviceUrl_ = url;
    deviceHost_ = parts.host;
    // The path is left out and case is evened out, so "HTTP" with host "Cam" and no port gives the
    // same key, ending in "cam:80", as the lower-case form with port 80. Both then share one clock
    // offset.
    deviceKey_ = parts.scheme + "://" + platform::text::AsciiLower(parts.host) + ":" + parts.port;
    user_ = ToUtf8(user);
    password_ = ToUtf8(password);
    transport_.SetAccount(user_, password_);
    std::string proxy = proxyHost != nullptr ? proxyHost : "";
    transport_.SetProxy(proxy, proxyPort, ToUtf8(proxyUser), ToUtf8(proxyPassword));
    // Set last, once everything that Call relies on is in place.
    open_ = true;
    Succeeded();
    return kOnvifOk;
}

// Ends the transfer but leaves open_ alone, so a later Call is still accepted, unlike after Close.
void Session::CloseSocket() {
    transport_.Abort();
}

void Session::Close() {
    open_ = false;
    transport_.Abort();
}

int Session::Fail(int result, const std::string& why) {
    lastError_ = why;
    return result;
}

// A device may name itself by a host that cannot be reached from here. Only the host is replaced:
// with the session opened on "cam", a service on "inner", port 8080, becomes "cam", port 8080,
// with the same scheme and path.
int Session::ReAim(const std::string& url, std::string& aimed) {
    CURLU* u = curl_url();
    if (u == nullptr) return Fail(kOnvifBadReply, "Cannot read the service address " + url);
    char* host = nullptr;
    char* whole = nullptr;
    int result = kOnvifOk;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        result = Fail(kOnvifBadReply, "The device named an unusable service address \"" + url + "\"");
    } else if (platform::text::AsciiLower(Unbracketed(host)) ==
               platform::text::AsciiLower(Unbracketed(deviceHost_))) {
        // The same host, whatever its case or brackets, keeps the address exactly as the device
        // wrote it, not as curl would rebuild it.
        aimed = url;
    } else if (curl_url_set(u, CURLUPART_HOST, deviceHost_.c_str(), 0) != CURLUE_OK ||
               curl_url_get(u, CURLUPART_URL, &whole, 0) != CURLUE_OK) {
        result = Fail(kOnvifBadReply, "Cannot aim the service address " + url + " at " + deviceHost_);
    } else {
        aimed = whole;
    }
    curl_free(host);
    curl_free(whole);
    curl_url_cleanup(u);
    return result;
}

// A positive offset means that the device is ahead: with 120, the token is dated two minutes past
// our time. Each call makes a new token, so a second try must sign again instead of resending the
// old envelope. On false the envelope is unchanged.
bool Session::Sign(const Request& request, long long offset, std::string& envelope) {
    UsernameToken token = MakeUsernameToken(user_, password_, std::time(nullptr) + offset);
    if (token.nonce.empty()) return false;
    envelope = request.Text(&token);
    return true;
}

int Session::Call(const std::string& url, const std::string& action, const Request& request, Reply& reply,
                  bool authenticate) {
    if (!open_) return Fail(kOnvifNotOpen, "The session is not open");
    // Without a user name there is nothing to sign with, so the request goes out plain.
    if (!authenticate || user_.empty()) return Exchange(url, action, request.Text(nullptr), reply);
    long long offset = 0;
    bool readNow = false;
    if (int result = ClockOffset(offset, readNow); result != kOnvifOk) return result;
    std::string envelope;
    if (!Sign(request, offset, envelope))
        return Fail(kOnvifConnectFailed, "No random bytes for a token nonce");
    int result = Exchange(url, action, envelope, reply);
    // Every refused attempt counts towards the device's lock-out: a clock just
    // read cannot have moved, so only an older offset earns a second try.
    if (result != kOnvifNotAuthorized || readNow) return result;
    // A refusal may come from a clock that moved since we last read it.
    std::string refusal = lastError_;
    long long fresh = 0;
    // RefreshClock can overwrite lastError_, so the saved refusal is what gets reported. With an
    // old offset of 0, a fresh 1 is within the slack and ends here, while a fresh 90 leads to the
    // second try.
    if (RefreshClock(fresh) != kOnvifOk || std::llabs(fresh - offset) <= kClockSlackSeconds)
        return Fail(kOnvifNotAuthorized, refusal);
    if (!Sign(request, fresh, envelope))
        return Fail(kOnvifConnectFailed, "No random bytes for a token nonce");
    // The outcome of the second try is final, even if it is another refusal.
    return Exchange(url, action, envelope, reply);
}

// Sent without a token, because a token could not be dated properly before the device's time is
// known.
int Session::ReadClock(Reply& reply) {
    if (!open_) return Fail(kOnvifNotOpen, "The session is not open");
    Request request;
    request.Operation("tds:GetSystemDateAndTime");
    std::time_t asked = std::time(nullptr);
    int result = Exchange(deviceUrl_, std::string(ns::kDevice) + "/GetSystemDateAndTime",
                          request.Text(nullptr), reply);
    if (result != kOnvifOk) return result;
    _tds__GetSystemDateAndTimeResponse answer;
    std::time_t deviceNow;
    // The order matters: DeviceTime looks at the answer only after it has been read, and deviceNow
    // is used only if both succeed.
    if (!ReadSystemDateAndTime(reply.content, answer) || !DeviceTime(answer.SystemDateAndTime, deviceNow))
        return Fail(kOnvifBadReply, "The device did not tell its date and time");
    // For example, asked 100, now 104 and deviceNow 162 give a midpoint of 102 and an offset of
    // 60.
    std::time_t now = std::time(nullptr);
    // The device read its clock somewhere between our question and its answer.
    RememberClockOffset(deviceKey_, static_cast<long long>(deviceNow) - (asked + now) / 2);
    return kOnvifOk;
}

// offset is changed only on success; on failure the caller's value stays.
int Session::RefreshClock(long long& offset) {
    Reply reply;
    int result = ReadClock(reply);
    if (result == kOnvifOk) offset = KnownClockOffset(deviceKey_).value_or(0);
    return result;
}

// readNow tells Call that the clock was asked just now, even if the device gave no time, and so
// rules out a second try.
int Session::ClockOffset(long long& offset, bool& readNow) {
    readNow = false;
    if (std::optional<long long> known = KnownClockOffset(deviceKey_)) {
        offset = *known;
        return kOnvifOk;
    }
    readNow = true;
    int result = RefreshClock(offset);
    switch (result) {
        case kOnvifOk:
            return kOnvifOk;
        // In these four cases an answer came back but held no usable time. No offset is
        // remembered, so the next signed call asks again.
        case kOnvifFault:
        case kOnvifBadReply:
        case kOnvifHttpError:
        case kOnvifNotAuthorized:
            // The device would not tell its time: date the token by our clock.
            offset = 0;
            return kOnvifOk;
        default:
            return result;  // it cannot be reached at all
    }
}

int Session::Exchange(const std::string& url, const std::string& action, const std::string& envelope,
                      Reply& reply) {
    HttpReply http;
    std::string error;
    int result = kOnvifAborted;
    // Marked here, on the caller's thread: a give-up before the worker's POST begins still ends it.
    const unsigned mark = transport_.AbortMark();
    // The lambda writes to this function's locals by reference, so wait_ must not return while
    // post is still running.
    auto post = [&] { result = transport_.Post(url, action, envelope, http, error, mark); };
    if (!wait_) {
        post();
    } else if (!wait_(post, [this] { transport_.Abort(); })) {
        // Given up: whatever came back is dropped.
        result = kOnvifAborted;
        error = "The operation was cancelled";
    }
    if (result != kOnvifOk) return Fail(result, error);
    std::string parseError;
    // The body is parsed before the status is looked at, because SOAP faults usually arrive with
    // an HTTP error status and say more than it does: a fault sent with status 500 gives
    // kOnvifFault, not kOnvifHttpError.
    bool parsed = ParseReply(http.body, reply, parseError);
    if (parsed && reply.fault) {
        // The code and its subcodes are joined from outer to inner, as in "Sender/NotAuthorized".
        std::string code = Local(reply.code);
        for (const std::string& subcode : reply.subcodes)
            code += "/" + Local(subcode);
        std::string why = code + (reply.reason.empty() ? std::string() : ": " + FromUtf8(reply.reason));
        // Tested before the general fault, since kOnvifNotAuthorized is the result on which Call
        // considers a second try.
        if (reply.NotAuthorized())
            return Fail(kOnvifNotAuthorized, "The device refused the account (" + why + ")");
        if (reply.NoSuchService())
            return Fail(kOnvifNoService, "The device does not offer the service (" + why + ")");
        return Fail(kOnvifFault, "The device answered with a fault (" + why + ")");
    }
    if (http.status == 401) return Fail(kOnvifNotAuthorized, "The device refused the account (HTTP 401)");
    if (http.status < 200 || http.status > 299)
        return Fail(kOnvifHttpError, "The device answered with HTTP status " + std::to_string(http.status));
    // An unreadable body is reported only for a 2xx status; with any other, the status was the
    // better explanation.
    if (!parsed) return Fail(kOnvifBadReply, parseError);
    return kOnvifOk;
}

}  // namespace onvif
