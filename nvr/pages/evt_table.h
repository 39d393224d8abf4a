#pragma once
// The settings tables of the event pages: one CTable over the page narrowed
// by 32 pixels on each side, grey title cells over light cells in the small
// shared font, and the cells they all have: the "%02d" number, the "On"/"Off"
// switch ("On" for "1" in any case, written "1" / "0"), the dwell edit that
// takes digits, and the action and record-channel cells whose clicks open
// the pickers. The pages route the table's click commands (row in the low
// word, column in the high word, lParam the table id) to them.

#include <string>
#include <vector>

#include "nvr/controls/table.h"

namespace nvr {

class CMultiLang;
class CSubSetup;

inline constexpr int kEventTableMargin = 32;
inline constexpr char kSwitchOn[] = "On";
inline constexpr char kSwitchOff[] = "Off";

// The table over (32, top)-(page width - 32, bottom) with rows x widths.size() + 1
// columns; widths are those of all columns but the last.
CTable* MakeEventTable(CSubSetup& page, int top, int bottom, int rows, const std::vector<int>& widths,
                       int tableId);
// Row 0: the language strings of titleIds (0: no title).
void SetEventTitles(CTable& table, const CSubSetup& page, const std::vector<int>& titleIds);
// Plain cells of an input row.
void SetEventLabel(CTable& table, int row, int column, const std::string& text);
void SetEventList(CTable& table, int row, int column, const std::vector<std::string>& items, int selected);
void SetEventSwitch(CTable& table, int row, int column);
void SetEventDwell(CTable& table, int row, int column);
void SetEventButton(CTable& table, int row, int column, int format = kCellCentre);
// "%02d" of number.
std::string TwoDigits(int number);

// A read that failed shows none of the recorder's values: every cell below
// the titles from firstColumn on is left empty (a list keeps its items).
// Returns 0, the failed load's result.
int ShowNoEventValues(CTable& table, int firstColumn);

void ShowSwitch(CTable& table, int row, int column, const std::string& value);
// The switch into key, unless it still shows what the key's value shows.
void ApplySwitch(CSubSetup& page, const CTable& table, int row, int column, const std::string& key);
bool IsSwitchOn(const CTable& table, int row, int column);
bool IsSwitchOff(const CTable& table, int row, int column);

// The wire lists shown in a cell, and a cell's text as the wire list; a cell
// that still shows the key's value as text leaves the value as it is.
void ShowActions(const CSubSetup& page, CTable& table, int row, int column, const std::string& wire);
void ShowChannels(const CSubSetup& page, CTable& table, int row, int column, const std::string& wire);
void ApplyActions(CSubSetup& page, const CTable& table, int row, int column, const std::string& key);
void ApplyChannels(CSubSetup& page, const CTable& table, int row, int column, const std::string& key);

// The main dialog's language table (an empty one without it), logo and channel count.
const CMultiLang& PageLang(const CSubSetup& page);
int PageLogo(const CSubSetup& page);
int PageChannels(const CSubSetup& page);

// The pickers over a cell: on OK their text goes into the cell.
void PickActions(CSubSetup& page, CTable& table, int row, int column);
void PickChannels(CSubSetup& page, CTable& table, int row, int column, int channels);

// A table click command for tableId: its row and column.
bool IsTableClick(unsigned msg, std::intptr_t lParam, int tableId);

}  // namespace nvr
