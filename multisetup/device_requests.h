#pragma once
// One request to a selected device: its address, port, TLS flag and account
// in the request class's narrow texts, and the reply's status and values.

#include "common/http_request.h"
#include "multisetup/setup_job.h"

#include <cstdint>
#include <optional>
#include <string>

namespace multisetup {

struct DeviceTarget {
    std::string host;
    uint16_t port;
    int https;
    std::string user;
    std::string password;
};

DeviceTarget TargetOf(const SetupDeviceInfo& device);

// The reply's status, or 0 when none came. A body makes it a POST, else a GET;
// timeoutMs 0 keeps the request object's time-out.
int Exchange(common::CHTTPRequest& request, const DeviceTarget& target, const std::string& path,
             const std::string* body, uint32_t timeoutMs);

// The reply body as text.
std::string ReplyText(const common::CHTTPRequest& request);
// The value of key in a "k=v&k=v" reply; nothing when the reply has no such key.
std::optional<std::string> ReplyField(const common::ByteBuffer& body, const std::string& key);
// The same, empty when absent.
std::string ReplyValue(const common::ByteBuffer& body, const std::string& key);

}  // namespace multisetup
