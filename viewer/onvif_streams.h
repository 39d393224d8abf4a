#pragma once
// One stream entry per ONVIF media profile the viewer can decode, its address
// asked for the chosen transport and aimed at the device's host.

#include <functional>
#include <string>
#include <vector>

#include "viewer/stream_lists.h"

class COnvifManage;

namespace viewer {

// Shows the client's text for a failed call.
using OnvifErrorReport = std::function<void(int code)>;

// The transport protocol of GetStreamUri (0 UDP, 1 TCP, 3 HTTP) as the live
// client's stream type.
int TransportOf(int protocol);

// GetProfiles, then the entries. A failed GetProfiles is reported and returns
// false with out untouched; a failed GetStreamUri is reported and skips its profile.
bool ListOnvifStreams(COnvifManage& onvif, int protocol, const std::string& deviceHost,
                      const OnvifErrorReport& report, std::vector<StreamChoice>& out);

}  // namespace viewer
