#pragma once
// The namespace pair of the device benches: the client side c0 (10.31.1.2) and
// the device side d0 (10.31.1.1) carrying every simulated device's own address
// (10.77.x.y, as tests/fakes/vardex_responder.py and device_http.py number
// them), reached on-link from the client.

#include <string>

#include "tests/support/netns.h"

namespace bench {

// Empty when the lab is ready, else why not.
std::string SetUpDeviceLab(testsupport::NetnsLab& lab, int devices, const std::string& folder);

}  // namespace bench
