/*
 * Keeps one function pointer for the whole program and asks it anew on each call, answering 2
 * while it is null.
 */
#include "nvr/core/alarm_outputs.h"

namespace nvr {

namespace {

AlarmOutputSource alarmOutputSource = nullptr;

}  // namespace

void SetAlarmOutputSource(AlarmOutputSource source) {
    alarmOutputSource = source;
}

int AlarmOutputCountNow() {
    return alarmOutputSource != nullptr ? alarmOutputSource() : 2;
}

}  // namespace nvr
