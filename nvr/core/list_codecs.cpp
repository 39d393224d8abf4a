/*
 * Converts recorder lists between their wire form and the text a window shows, and carries a
 * user's edit of that text back into the wire list. For display, a wire list is read piece by
 * piece up to a bound, and a list that runs past it ends in the cut mark. For an edit, the text
 * before and after is turned into two number sets, and EditWireList applies only their difference
 * to the original wire value. Range checks sit in the converters, since ListNumber itself accepts
 * any number.
 */
#include "nvr/core/list_codecs.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

#include "nvr/core/tokens.h"

namespace nvr {

namespace {

const char* const kActionNames[kActionCodeCount] = {"All",    "E-mail", "Notification Server",
                                                    "Alarm1", "Alarm2", "Alarm3",
                                                    "Alarm4", "Alarm5", "Alarm6",
                                                    "Alarm7", "Alarm8", "Beep"};

bool IsAll(const std::string& text) {
    return EqualsNoCase(text, "All");
}

// The mark goes in as one more piece: "1, 2" becomes "1, 2, ...", and an empty text becomes "..."
// alone.
void EndWithCutMark(std::string& text) {
    if (!text.empty()) text += ", ";
    text += kListCutMark;
}

}  // namespace

const char* ActionName(int code) {
    return code >= 0 && code < kActionCodeCount ? kActionNames[code] : "";
}

// Text without leading digits reads as 0, which the converters' range checks turn away, and "3x"
// reads as 3. Without the clamp, 4294967297 would be cut down to 1 by the cast and pass as a valid
// code.
int ListNumber(const std::string& piece) {
    const long long value = std::strtoll(piece.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool ActionCodesToText(const std::string& wire, std::string& text) {
    text.clear();
    std::set<int> codes;
    const bool cut = ForEachPiece(wire, "|", kMostListedActions, [&](std::string&& piece) {
        // 0 names "All" on screen only: a piece that reads as 0 is no code.
        const int code = ListNumber(piece);
        if (code < 1 || code >= kActionCodeCount) return;
        if (!text.empty()) text += ", ";
        text += kActionNames[code];
        codes.insert(code);
    });
    // A cut list is not shown as "All" even when the codes read are exactly 1, 2 and 11, because
    // more pieces follow. The set ignores order and repeats, so '11|2|1|' also gives "All".
    if (cut)
        EndWithCutMark(text);
    else if (codes == std::set<int>{1, 2, 11})
        text = "All";
    return cut;
}

void ActionTextToCodes(const std::string& text, std::string& wire) {
    wire.clear();
    if (IsAll(text)) {
        wire = "1|2|11|";
        return;
    }
    for (const std::string& name : SplitListText(text)) {
        // Starts at 1 so that "All" inside a longer text is no code: "All, Beep" gives '11|'.
        for (int code = 1; code < kActionCodeCount; ++code) {
            if (EqualsNoCase(name, kActionNames[code])) {
                wire += std::to_string(code) + "|";
                break;
            }
        }
    }
}

std::vector<std::string> SplitListText(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // The test is <= so that a text ending in the separator still yields its last, empty piece:
    // "A, " has size 3, start becomes 3 after "A", and one more round adds "". The final piece
    // sets start to size + 2, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(", ", start);
        if (end == std::string::npos) end = text.size();
        pieces.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return pieces;
}

bool ChannelListToText(const std::string& wire, std::string& text) {
    text.clear();
    size_t pieces = 0;
    const bool cut = ForEachPiece(wire, "|", kMostListedChannels, [&](std::string&& piece) {
        ++pieces;
        const int channel = ListNumber(piece);
        if (channel < 1 || channel > kAllChannels) return;
        if (!text.empty()) text += ", ";
        text += std::to_string(channel);
    });
    if (cut)
        EndWithCutMark(text);
    else if (pieces == kAllChannels)
        text = "All";
    return cut;
}

void ChannelTextToList(const std::string& text, std::string& wire) {
    wire.clear();
    if (IsAll(text)) {
        for (int channel = 1; channel <= kAllChannels; ++channel)
            wire += std::to_string(channel) + "|";
        return;
    }
    // Pieces are compared as text, not through ListNumber, so "5x" or "05" adds nothing although
    // either would read as 5.
    CStrListA pieces;
    pieces.Split(text, ", ");
    for (const std::string& piece : pieces.Items())
        for (int channel = 1; channel <= kAllChannels; ++channel)
            if (piece == std::to_string(channel)) wire += piece + "|";
}

namespace {

std::set<int> ListedNumbers(const std::string& wire, size_t most) {
    std::set<int> numbers;
    ForEachPiece(wire, "|", most, [&numbers](std::string&& piece) { numbers.insert(ListNumber(piece)); });
    return numbers;
}

}  // namespace

// Goes through the wire form so that the name rules stay in one place. The cut mark matches no
// name and drops out: "E-mail, Beep, ..." becomes '1|11|' and then {1, 11}.
std::set<int> ActionCodesOfText(const std::string& text) {
    std::string wire;
    ActionTextToCodes(text, wire);
    return ListedNumbers(wire, kMostListedActions);
}

std::set<int> ChannelsOfText(const std::string& text) {
    std::string wire;
    ChannelTextToList(text, wire);
    return ListedNumbers(wire, kMostListedChannels);
}

bool IsCutListText(const std::string& text) {
    const size_t mark = sizeof(kListCutMark) - 1;
    // The size test must come first: with a shorter text the subtraction would wrap around and
    // compare would throw.
    return text.size() >= mark && text.compare(text.size() - mark, mark, kListCutMark) == 0;
}

// A set is walked in ascending order, so {11, 1} reads "E-mail, Beep". With cut set, {1, 2, 11} is
// spelled out and ends in the mark, since "All" would hide that the recorder holds more.
std::string ActionSetText(const std::set<int>& codes, bool cut) {
    if (!cut && codes == std::set<int>{1, 2, 11}) return "All";
    std::string text;
    for (int code : codes)
        if (code >= 1 && code < kActionCodeCount)
            text += (text.empty() ? "" : ", ") + std::string(kActionNames[code]);
    if (cut) EndWithCutMark(text);
    return text;
}

std::string ChannelSetText(const std::set<int>& channels, bool cut) {
    if (!cut && channels.size() == static_cast<size_t>(kAllChannels)) return "All";
    std::string text;
    for (int channel : channels)
        if (channel >= 1 && channel <= kAllChannels)
            text += (text.empty() ? "" : ", ") + std::to_string(channel);
    if (cut) EndWithCutMark(text);
    return text;
}

bool ListShowsAll(const std::string& wire, const std::set<int>& shown) {
    size_t pieces = 0;
    bool all = true;
    const bool cut = ForEachPiece(wire, "|", kMostListedChannels, [&](std::string&& piece) {
        ++pieces;
        if (shown.count(ListNumber(piece)) == 0) all = false;
    });
    // A cut list fails even if the pieces read were all shown, because the rest was not looked at.
    return all && !cut;
}

// With wire '1|3|99|', was {1, 3} and now {3, 11}, the 1 is dropped, 3 stays, 99 stays because was
// never held it, and 11 goes on the end: '3|99|11|'. Kept pieces are copied as written, so a form
// such as '03|' survives.
std::string EditWireList(const std::string& wire, const std::set<int>& was, const std::set<int>& now) {
    std::string edited;
    edited.reserve(wire.size());
    size_t start = 0;
    while (start < wire.size()) {
        const size_t bar = wire.find('|', start);
        // The bar belongs to its piece, so dropping a piece drops its bar too.
        const size_t end = bar == std::string::npos ? wire.size() : bar + 1;
        const int number =
            ListNumber(wire.substr(start, (bar == std::string::npos ? wire.size() : bar) - start));
        if (was.count(number) == 0 || now.count(number) != 0) edited.append(wire, start, end - start);
        start = end;
    }
    for (int number : now) {
        if (was.count(number) != 0) continue;
        // A last piece may have come without its bar; adding 11 straight after '3' would make
        // '311|'.
        if (!edited.empty() && edited.back() != '|') edited += '|';
        edited += std::to_string(number) + "|";
    }
    return edited;
}

// Only the leading number counts: "45 s" passes, while an empty text reads as 0 and fails.
bool IsDwellValue(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value >= 3 && value <= 180;
}

}  // namespace nvr
