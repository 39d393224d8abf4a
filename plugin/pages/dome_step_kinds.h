#pragma once
// The kinds of stored sequence a dome runs (preset, pattern, tour, auto scan):
// how the device is asked for the numbers of a kind, the key of its list in
// the reply, and how a tour step of that kind is written in the tour grid.

namespace setup {

struct DomeStepKind {
    const char* method;   // "app=get&method=..." asks for the kind's numbers
    const char* listKey;  // the reply's comma-separated numbers
    const char* format;   // a tour step of the kind, from its number
};

// Kinds 1 to 4 of a tour step, in order: preset, pattern, tour, auto scan.
inline constexpr DomeStepKind kDomeStepKinds[] = {{"get_preset", "preset_list", "%03d"},
                                                  {"get_pattern", "pattern_list", "P%02d"},
                                                  {"get_tour", "tour_list", "T%02d"},
                                                  {"get_autoscan", "auto_scan_list", "A%02d"}};

}  // namespace setup
