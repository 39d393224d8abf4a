#pragma once
// Points a page's region client at the window's device: the window's account,
// its proxy when one is set, and "http(s)://host:activePort<path>?app=get&ch=<n>"
// (an IPv6 host in brackets).

#include <QString>

#include "plugin/framework/setup_types.h"
#include "plugin/protocol/vardex_vmd.h"

namespace setup {

void ConnectRegionClient(protocol::CVardexVMD& client, const DeviceConnection& connection,
                         const QString& path, int channel);

}  // namespace setup
