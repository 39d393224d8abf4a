#pragma once
// What the tests know of the probe page of TolvaneProbe.so.

namespace nvrprobe {

inline constexpr int kReadCode = 1077700;
inline constexpr int kWriteCode = 2077700;
inline constexpr int kEditId = 5001;
// A second edit, bound to the key "title" when the recorder sends one; the page declares no unit, so
// both keys are the rest of the page.
inline constexpr int kTitleEditId = 5002;
// ApplyControls refuses this text with kRefusalMessage.
inline constexpr char kRefusedText[] = "bad";
inline constexpr char kRefusalMessage[] = "probe: refused";

}  // namespace nvrprobe
