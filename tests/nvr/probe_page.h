#pragma once
// What the tests know of the probe page of TolvaneProbe.so.

namespace nvrprobe {

inline constexpr int kReadCode = 1077700;
inline constexpr int kWriteCode = 2077700;
inline constexpr int kEditId = 5001;
// ApplyControls refuses this text with kRefusalMessage.
inline constexpr char kRefusedText[] = "bad";
inline constexpr char kRefusalMessage[] = "probe: refused";

}  // namespace nvrprobe
