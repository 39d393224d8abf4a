/*
 * Carries one HTTP exchange with a device and picks values out of its answer. TargetOf's result
 * feeds Exchange, which leaves the reply in the caller's request object, where ReplyText reads the
 * body.
 */
#include "multisetup/device_requests.h"

#include "common/text.h"

#include <algorithm>

namespace multisetup {

DeviceTarget TargetOf(const SetupDeviceInfo& device) {
    return {common::WideToAnsi(device.address), static_cast<uint16_t>(device.port), device.https ? 1 : 0,
            common::WideToAnsi(device.user), common::WideToAnsi(device.password)};
}

int Exchange(common::CHTTPRequest& request, const DeviceTarget& target, const std::string& path,
             const std::string* body, uint32_t timeoutMs) {
    const int method = body ? common::CHTTPRequest::kPost : common::CHTTPRequest::kGet;
    const int ok =
        request.ExecuteRequest(path.c_str(), body ? body->c_str() : nullptr, target.host.c_str(), target.port,
                               body ? static_cast<uint32_t>(body->size()) : 0, method, target.user.c_str(),
                               target.password.c_str(), target.https, timeoutMs);
    // An HTTP error such as 404 is returned as it is, so it stays distinct from a failed call.
    return ok ? request.StatusCode() : 0;
}

std::string ReplyText(const common::CHTTPRequest& request) {
    return std::string(request.Body().Text(), request.Body().Length());
}

std::optional<std::string> ReplyField(const common::ByteBuffer& body, const std::string& key) {
    const std::string text(body.Text(), body.Length());
    size_t start = 0;
    while (start <= text.size()) {
        // After the last '&', find gives npos; min makes that the text's size, so end + 1 ends the
        // loop.
        const size_t end = std::min(text.find('&', start), text.size());
        const std::string pair = text.substr(start, end - start);
        // Matching the '=' too keeps "res" from taking "result=1"; in "a=1&res=s" the pair at 4
        // gives "s". The first match wins, undecoded.
        if (pair.compare(0, key.size() + 1, key + "=") == 0) return pair.substr(key.size() + 1);
        start = end + 1;
    }
    return std::nullopt;
}

std::string ReplyValue(const common::ByteBuffer& body, const std::string& key) {
    // A key present with an empty value looks the same as a missing one here; ReplyField tells
    // them apart.
    return ReplyField(body, key).value_or(std::string());
}

}  // namespace multisetup
