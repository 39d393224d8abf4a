#pragma once
// Event-action lists and record-channel lists: decimal codes each followed by
// "|" on the wire, names or numbers joined with ", " on screen, "All" for the
// full set.

#include <set>
#include <string>
#include <vector>

namespace nvr {

// Names by action code: 0 "All", 1 "E-mail", 2 "Notification Server",
// 3..10 "Alarm1".."Alarm8", 11 "Beep". Codes on the wire are 1..11.
constexpr int kActionCodeCount = 12;
const char* ActionName(int code);
// Channels that "All" stands for, whatever the recorder's count.
constexpr int kAllChannels = 32;

// The leading decimal number of a list piece, saturated to int: a number past
// int never wraps into a valid code or channel.
int ListNumber(const std::string& piece);

// What a wire list becomes on screen is bounded, however long the recorder's
// value: at most one piece per action code and per channel is read. A list
// with more is cut there, its text ending in kListCutMark; the value itself
// stays as the recorder sent it until the user changes the list.
inline constexpr size_t kMostListedActions = kActionCodeCount - 1;
inline constexpr size_t kMostListedChannels = kAllChannels;
inline constexpr char kListCutMark[] = "...";

// '1|3|11|' -> 'E-mail, Alarm1, Beep'; exactly the codes 1, 2 and 11 -> "All".
// True when the list was cut.
bool ActionCodesToText(const std::string& wire, std::string& text);
// "All" (any case) -> '1|2|11|'; else the names between ", " (any case) as
// codes, in order; pieces that name no action are skipped.
void ActionTextToCodes(const std::string& text, std::string& wire);
// '1|2|5|' -> '1, 2, 5' (pieces that name no channel 1..32 are skipped);
// exactly 32 pieces -> "All". True when the list was cut.
bool ChannelListToText(const std::string& wire, std::string& text);
// "All" (any case) -> the 32 numbers; else the pieces between "," and " "
// that are 1..32 written without leading zeros, in order.
void ChannelTextToList(const std::string& text, std::string& wire);

// What an edit of a list keeps: the codes (channels) a screen text names
// ("All" as its wire form; the cut mark names none), a set's screen text in
// code order (ending in the cut mark when cut), and the wire list with the
// codes the edit took out removed and those it put in added at its end. Every
// other piece (past the shown bound, not on offer, in its own form) stays as
// the recorder holds it.
std::set<int> ActionCodesOfText(const std::string& text);
std::set<int> ChannelsOfText(const std::string& text);
std::string ActionSetText(const std::set<int>& codes, bool cut);
std::string ChannelSetText(const std::set<int>& channels, bool cut);
bool IsCutListText(const std::string& text);
std::string EditWireList(const std::string& wire, const std::set<int>& was, const std::set<int>& now);
// Every piece of wire is one of shown's numbers (nothing past a bound, nothing unshown): an edit may
// write the list anew.
bool ListShowsAll(const std::string& wire, const std::set<int>& shown);

// The pieces of a list's screen text between ", " (one empty piece for "").
std::vector<std::string> SplitListText(const std::string& text);

// A dwell time in seconds: 3..180.
bool IsDwellValue(const std::string& text);

}  // namespace nvr
