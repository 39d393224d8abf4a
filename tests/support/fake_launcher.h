#pragma once
// Starts the Python fakes of tests/fakes/ from one warm interpreter per test
// program (tests/support/fake_launcher.py), instead of a new interpreter each.

#include <string>
#include <vector>

namespace testsupport {

// True when argv runs a fake of tests/fakes/ that the launcher can start here:
// the test runs in its starting network namespace and process.
bool LauncherCanStart(const std::vector<std::string>& argv);

// Starts argv with stdinFd as its stdin and logFd as its stdout and stderr;
// its wait status is written to statusPath when it ends. The child's pid, or
// -1 when the launcher cannot start it (the caller then starts it itself).
int LaunchFake(const std::vector<std::string>& argv, int stdinFd, int logFd, const std::string& statusPath);

}  // namespace testsupport
