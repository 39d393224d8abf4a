#pragma once
// The maker's models that the setup window knows by name: a model id that
// adds pages (1: live source and video loss, 2: analytics) and the model
// family that the video, audio and user pages read.

#include <span>

namespace setup {

struct ModelTableEntry {
    const wchar_t* model;  // compared ignoring case
    int modelId;           // 1 to 36
    int family;            // 0, 1 or 2
};

std::span<const ModelTableEntry> ModelTable();

}  // namespace setup
