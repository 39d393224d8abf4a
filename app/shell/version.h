#pragma once
// The program's file and product version.

namespace corvexa {

inline constexpr int kFileVersion[4] = {2, 3, 3, 7};
inline constexpr char kFileVersionText[] = "2.3.3.7";

}  // namespace corvexa
