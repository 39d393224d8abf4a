#pragma once
// What every test double does with a call: one line appended to the file that
// CORVEXA_DOUBLE_RECORD names (nothing when it is unset):
//   <library>|<function>|<name>=<value>|...
// Wide texts are written as UTF-8; '|' and line ends in values as \x7c, \n.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace doubles {

using Args = std::vector<std::pair<std::string, std::string>>;

void Record(const char* library, const char* function, const Args& args);

std::string Text(const char* text);     // "(null)" for a null pointer
std::string Text(const wchar_t* text);  // "(null)" for a null pointer
std::string Text(const std::wstring& text);
std::string Pointer(const void* pointer);  // "0" or 0x...
std::string Number(long long value);

}  // namespace doubles
