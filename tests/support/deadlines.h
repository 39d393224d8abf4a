#pragma once
// How long the tests wait for what a busy machine makes slow, in one place.
// CI may run the suites four to a core beside other work, where a Python
// fake takes many seconds to start and a window that asks a device first
// takes tens of seconds to show: these bounds are far above a quiet
// machine's times and only decide how soon a broken test fails.

#include <chrono>

namespace testsupport {

// A fake device or third-party peer prints its ready line or opens its port.
inline constexpr std::chrono::seconds kPeerStarts{120};
// A window that asks a device before it shows (a setup window, a log-in) shows.
inline constexpr std::chrono::seconds kWindowShows{120};
// Work that takes a second on a quiet machine (a page load, a save, a reply) ends.
inline constexpr std::chrono::seconds kWorkEnds{60};
// kWorkEnds in the milliseconds QTest::qWaitFor takes.
inline constexpr int kWorkEndsMs = static_cast<int>(std::chrono::milliseconds(kWorkEnds).count());

}  // namespace testsupport
