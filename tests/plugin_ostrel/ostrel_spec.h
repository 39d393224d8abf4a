#pragma once
// The simulated device's configuration as an Ostrel camera reports it.

#include "tests/plugin_framework/setup_fixture.h"

namespace setuptest {

// A device as an Ostrel camera reports itself.
inline DeviceSpec OstrelSpec() {
    DeviceSpec spec;
    spec.config = {
        {"name", "Dock"},
        {"model", "VD-2000"},
        {"mac", "00:1A:2B:3C:4D:60"},
        {"ipv4", "127.0.0.1"},
        {"ipv6", ""},
        {"firmware", "1.8.2"},
        {"customer", "ZELVO"},
        {"model_customer", "VD-2000Z"},
        {"options", ""},
        {"https_mode", "0"},
        {"model_type", "M1A"},
        {"http_port", "{port}"},
        {"https_port", "443"},
        {"rtsp_port", "554"},
    };
    return spec;
}

}  // namespace setuptest
