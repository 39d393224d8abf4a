#pragma once
// The alarm outputs of the recorder whose main dialog is open for the current
// main handle: the event action picker offers one action per output. The
// session layer knows the handles and answers through a source it sets; until
// then, and without an open dialog, the count is 2.

namespace nvr {

using AlarmOutputSource = int (*)();
void SetAlarmOutputSource(AlarmOutputSource source);
int AlarmOutputCountNow();

}  // namespace nvr
