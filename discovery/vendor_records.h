#pragma once
// The discovery records of the other vendors' devices (kinds 2 to 5) and the
// factory of their searchers.

#include <cstddef>

#include "discovery/device_info.h"

namespace scoutline {

// The searcher of kind 2 (Axis), 3 (ACTi), 4 (Sony) or 5 (encoder); null for
// any other kind or when it cannot be allocated.
_IDeviceInfo* CreateVendorSearcher(int kind);

// Formats the kind's record from the searcher's data into out (at most size - 1
// characters and a zero byte) and returns the kind's DiscoveryType bit; 0 when
// the kind is not one of these or the data is not its record. Every attribute
// value is XML-escaped.
unsigned FormatVendorRecord(int kind, const void* data, unsigned length, char* out, size_t size);

}  // namespace scoutline
