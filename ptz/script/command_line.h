#pragma once
// Builds the bytes of one script command line, "NNN:KEY:LLL:item,item,...".
//
// LLL is the byte count (its low 8 bits, at most 48). Each item gives one byte,
// a quoted text one byte per character. An item is read term by term, left to
// right without precedence, from the value 0 and the operator '+':
//   "text"  its characters (to the closing quote or the end of the line)
//   'c'     the character's code          NNN  three decimal digits
//   hXX     a hexadecimal byte            vXX  a variable (unknown: no term)
//   dNN     byte NN of the command so far (0 while not yet built); after '#'
//           the sum of the bytes after the item's last plain dNN (or from
//           byte 1) up to NN
//   + - * / % ^   the operator for the next term; '<' shifts left by the
//           term's low 5 bits; '#' sums (any other term after it gives 0)
//   @       the value as a character ('0' + v below 10, else 'A' + v % 10)
//   ~       the complement            ,   the next item
// Anything else, dNN with NN of 48 or more, and a division or remainder by
// zero make the line unbuildable.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace ptz::script {

constexpr int kMaxCommandBytes = 48;
// A command as the bridge takes it: the count byte, then the bytes.
using Command = std::array<uint8_t, 1 + kMaxCommandBytes>;
// The value of the variable with that two-letter name; false when there is none.
using VariableLookup = std::function<bool(std::string_view name, int32_t& value)>;

// False when the line names no command (length 000) or cannot be built.
bool BuildCommandLine(std::string_view line, const VariableLookup& variables, Command& out);

}  // namespace ptz::script
