#pragma once
// The fuzz targets built into the replay program, by name.

#include <cstddef>
#include <cstdint>
#include <vector>

struct ReplayTarget {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
};

const std::vector<ReplayTarget>& ReplayTargets();
