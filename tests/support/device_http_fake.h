#pragma once
// tests/fakes/device_http.py, the maker's devices on HTTP, as tests start it
// and read what it received.

#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace testsupport {

struct DeviceHttpRequest {
    std::string address;  // bind:port of the device that got it
    std::string method, path;
    std::string user;  // of the Basic credentials, "-" without
    std::string body;
};

// Starts the fake on the devices of the JSON file, recording to record, with
// more options; once it is ready (within 30 s), ports holds the devices'
// ports in list order. Null when python3 is missing.
std::unique_ptr<ChildProcess> StartDeviceHttp(const std::string& devicesFile, const std::string& record,
                                              const std::vector<std::string>& options,
                                              std::vector<int>& ports);
// Every request in the fake's record file, in the order received.
std::vector<DeviceHttpRequest> ReadDeviceHttpRecord(const std::string& record);

}  // namespace testsupport
