#pragma once
// Where the first H.264 access unit of an Annex-B record ends, so that a record
// holding two pictures is decoded one picture per call, with no look-ahead
// into the next record (a parser would wait for the next record's start).

#include <cstddef>
#include <cstdint>

namespace video {

// The length of the first access unit in data[0, length): up to the start code
// of the first NAL unit that begins a new picture after a slice (a delimiter,
// SEI, SPS, PPS or a slice whose first_mb_in_slice is 0), else the whole record.
size_t FirstAccessUnitLength(const uint8_t* data, size_t length);

}  // namespace video
