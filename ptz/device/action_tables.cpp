/*
 * Translates PTZ actions into script command numbers and ONVIF calls through fixed lookups that
 * hold no state. A script command from ScriptCommandFor is what StopCommandFor later takes to find
 * its stop, so the two tables must be changed together.
 */
#include "ptz/device/action_tables.h"

#include "ptz/ptz_types.h"

namespace ptz::device {

namespace {

bool Between(int n, int low, int high) {
    return n >= low && n <= high;
}

// By action, from 0 to 28.
constexpr int kScriptCommands[] = {0,  20, 21, 23, 22, 26, 27, 24, 25, 28,  29,  75,  74,  70, 78,
                                   80, 90, 98, 91, 92, 93, 94, 99, 0,  101, 102, 100, 103, 110};

}  // namespace

int ScriptCommandFor(int action) {
    // The range check guards the array index, so the table needs an entry for every action up to
    // PTZ_RAP.
    return Between(action, 0, PTZ_RAP) ? kScriptCommands[action] : 0;
}

int StopCommandFor(int lastCommand) {
    // The stops of the commands 20 to 29.
    constexpr int kStops[] = {41, 42, 44, 43, 45, 46, 47, 48, 49, 50};
    // Action 3 runs command 23, and its stop is kStops[3], 43. The third and fourth stops are 44
    // and 43, not in rising order.
    if (Between(lastCommand, 20, 29)) return kStops[lastCommand - 20];
    if (lastCommand == 70 || lastCommand == 78 || lastCommand == 80) return 99;
    return 40;
}

// Positive pan is right, positive tilt is up and positive zoom is tele; diagonals set both axes.
OnvifCall OnvifCallFor(int action) {
    switch (action) {
        case PTZ_UP:
            return {OnvifCall::kMove, 0, 1};
        case PTZ_DOWN:
            return {OnvifCall::kMove, 0, -1};
        case PTZ_LEFT:
            return {OnvifCall::kMove, -1, 0};
        case PTZ_RIGHT:
            return {OnvifCall::kMove, 1, 0};
        case PTZ_UP_LEFT:
            return {OnvifCall::kMove, -1, 1};
        case PTZ_DOWN_LEFT:
            return {OnvifCall::kMove, -1, -1};
        case PTZ_UP_RIGHT:
            return {OnvifCall::kMove, 1, 1};
        case PTZ_DOWN_RIGHT:
            return {OnvifCall::kMove, 1, -1};
        case PTZ_ZOOM_TELE:
            return {OnvifCall::kZoom, 0, 0, 1};
        case PTZ_ZOOM_WIDE:
            return {OnvifCall::kZoom, 0, 0, -1};
        default:
            break;
    }
    // Home and smart focus have no call here either: a stop in their place would pass for done.
    if (action == PTZ_FOCUS_FAR || action == PTZ_FOCUS_NEAR || Between(action, PTZ_IRIS_OPEN, PTZ_PATTERN) ||
        action == PTZ_HOME || action == PTZ_SMART_FOCUS)
        return {OnvifCall::kNothing};
    // Any action not named above ends as a stop, including values outside the known range, so a
    // new action without an ONVIF call must be added to the kNothing test.
    return {OnvifCall::kStop};
}

}  // namespace ptz::device
