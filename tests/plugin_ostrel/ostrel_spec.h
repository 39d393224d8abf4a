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

// The keys of stream n of channel 1 as the camera reports them, each overridable.
inline Values OstrelStreamKeys(int n, const Values& changes = {}) {
    const std::string p = "ch1_strm" + std::to_string(n);
    Values values = {
        {p + "_codec", "H264HP"},    {p + "_res", "1280x720"},   {p + "_bitrate", "3000"},
        {p + "_ratecontrol", "cbr"}, {p + "_fps", "30"},         {p + "_quality", "35"},
        {p + "_gov_struct", "1"},    {p + "_gov", "30"},         {p + "_en", "1"},
        {p + "_t_enable", "1"},      {p + "_t_content", "Gate"}, {p + "_t_location", "1"},
        {p + "_t_timer", "0"},       {p + "_maxfps", "30"},      {p + "_1080p", "1"},
        {p + "_720p", "1"},          {p + "_576p", "1"},         {p + "_vga", "1"},
        {p + "_qvga", "1"},          {p + "_uxga", "1"},
    };
    for (const auto& [key, value] : changes)
        SetValue(values, p + key, value);
    return values;
}

}  // namespace setuptest
