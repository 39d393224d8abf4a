#pragma once
// Names the calling thread so that debuggers, top and /proc show it.

namespace platform {

// Names longer than the kernel's 15 bytes are cut (never inside a UTF-8 sequence).
void SetThreadName(const char* name);

}  // namespace platform
