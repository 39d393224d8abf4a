#pragma once
// Names that resolve the way a test needs, without touching the machine's
// /etc/hosts: the body runs in a forked child whose own mount namespace sees
// a private hosts file in its place.

#include <functional>
#include <string>

namespace testsupport {

// Runs body in a child that sees hostsText as /etc/hosts and returns body's
// result (0..255); -1 when no such child could be made (not root, no mount
// namespaces). The child is single-threaded: threads the parent started do
// not exist there, but their listening sockets still answer.
int RunWithHostsFile(const std::string& hostsText, const std::function<int()>& body);

// The same, in a network namespace of the child's own (loopback only) whose
// name server takes every query and never answers, with tries long enough
// that the resolver alone would wait minutes: names that are not in hostsText
// resolve nowhere.
int RunWithSilentNameServer(const std::string& hostsText, const std::function<int()>& body);

}  // namespace testsupport
