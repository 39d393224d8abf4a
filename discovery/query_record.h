#pragma once
// Marshalling of the direct query between the flat exports and a searcher.

#include "discovery/device_info.h"
#include "discovery/scoutline.h"

namespace scoutline {

// Null texts become empty ones.
DeviceQuery MakeQuery(const wchar_t* host, int port, const wchar_t* user, const wchar_t* password, int https,
                      const wchar_t* proxyHost, int proxyPort, const wchar_t* proxyUser,
                      const wchar_t* proxyPassword);
// Texts in the legacy encoding, cut so that each stays terminated in its field.
void CopyQueryResult(const DeviceQueryResult& from, DiscoveryDeviceRecord& to);

}  // namespace scoutline
