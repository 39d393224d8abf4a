/*
 * Builds the event pages' tables and moves values between their cells and the page's setup keys.
 * The Show functions turn a wire value into cell text; the Apply functions read the cell back and
 * write the key when the cell differs from what the key's present value would show. The Pick
 * functions run a modal picker on a cell's text and merge its answer with the entries the picker
 * could not offer. They change the cell alone, so a picked list reaches its key at the next Apply
 * call.
 */
#include "nvr/pages/evt_table.h"

#include <algorithm>

#include "nvr/controls/messages.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/list_codecs.h"
#include "nvr/core/painting.h"
#include "nvr/core/recorder_facts.h"
#include "nvr/core/sub_setup.h"
#include "nvr/core/text.h"
#include "nvr/core/tokens.h"
#include "nvr/pages/evt_pickers.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

const QColor kEventTableText{220, 220, 220};
const QColor kEventFrame{130, 130, 130};
const QColor kEventTitleBackground{172, 172, 172};
const QColor kEventCellBackground{223, 223, 223};
const QColor kEventCellText{60, 60, 60};
constexpr int kEventDwellLimit = 3;
// A cell draws its text 10 pixels in from its left edge; a little more keeps it off the right one.
constexpr int kEventTitlePadding = 14;
// A column that gives room to the title on its left is not narrowed below this, even when it has
// no title of its own.
constexpr int kEventMinColumn = 40;

void SetEventCell(CTable& table, int row, int column, const std::wstring& text, int flags, int format,
                  const QColor& background) {
    table.SetCell(row, column, text, SmallFont(), flags, background, kEventFrame, kEventCellText, format);
}

}  // namespace

CTable* MakeEventTable(CSubSetup& page, int top, int bottom, int rows, const std::vector<int>& widths,
                       int tableId) {
    auto* table = new CTable(&page);
    const int width = TemplateX(kPageUnitsWide) - 2 * kEventTableMargin;
    table->Create(QRect(kEventTableMargin, top, width, bottom - top), &page, rows,
                  static_cast<int>(widths.size()) + 1, kGroupPanelColor, kEventFrame, kEventTableText,
                  tableId);
    // The last column lies past the end of widths and keeps the width Create gave it: {130, 130}
    // makes three columns and sizes columns 0 and 1.
    for (size_t column = 0; column < widths.size(); ++column)
        table->SetColumnWidth(static_cast<int>(column), widths[column]);
    return table;
}

void SetEventTitles(CTable& table, const CSubSetup& page, const std::vector<int>& titleIds) {
    for (size_t column = 0; column < titleIds.size(); ++column) {
        const std::wstring title = titleIds[column] != 0 ? page.LangString(titleIds[column]) : std::wstring();
        SetEventCell(table, 0, static_cast<int>(column), title, 0, kCellCentre, kEventTitleBackground);
        // A translated title wider than its column takes the room it needs from the next column, whose
        // own title still fits; the last column, of the recording channels, has room to spare.
        const int c = static_cast<int>(column);
        // An empty title needs no room, and the last column has no right-hand neighbour to take it
        // from.
        if (title.empty() || c + 1 >= table.Columns()) continue;
        // Measured afresh on each pass, because widening the previous column may have narrowed
        // this one.
        const QRect cell = table.cellRect(0, c);
        const QRect next = table.cellRect(0, c + 1);
        // The next title is not in its cell yet, so it is measured from its language string; a
        // column without a title counts as 0 wide.
        const int nextTitle = c + 1 < static_cast<int>(titleIds.size()) && titleIds[column + 1] != 0
                                  ? MeasureText(SmallFont(), page.LangString(titleIds[column + 1])).width()
                                  : 0;
        const int need = MeasureText(SmallFont(), title).width() + kEventTitlePadding;
        const int spare = next.width() - std::max(nextTitle + kEventTitlePadding, kEventMinColumn);
        // A title 90 wide in a column of 70 needs 104. If the next column is 100 wide with a title
        // of 40, it can spare 100 - 54 = 46, so the full 34 are taken. With a next title of 80 it
        // spares 6, and the column grows to 76.
        if (need > cell.width() && spare > 0)
            table.SetColumnWidth(c, cell.width() + std::min(need - cell.width(), spare));
    }
}

void SetEventLabel(CTable& table, int row, int column, const std::string& text) {
    SetEventCell(table, row, column, ToWide(text), 0, kCellCentre, kEventCellBackground);
}

void SetEventList(CTable& table, int row, int column, const std::vector<std::string>& items, int selected) {
    SetEventCell(table, row, column, std::wstring(), kCellList, kCellCentre, kEventCellBackground);
    table.SetComboItems(row, column, items, selected);
}

void SetEventSwitch(CTable& table, int row, int column) {
    // On comes first, so a new switch reads On until a load sets it; ShowSwitch relies on the same
    // order when it selects 0 or 1.
    SetEventList(table, row, column, {kSwitchOn, kSwitchOff}, 0);
}

void SetEventDwell(CTable& table, int row, int column) {
    SetEventCell(table, row, column, L"3", kCellEdit | kCellDigits, kCellCentre, kEventCellBackground);
    table.SetEditLimit(row, column, kEventDwellLimit);
}

void SetEventButton(CTable& table, int row, int column, int format) {
    SetEventCell(table, row, column, std::wstring(), kCellClick, format, kEventCellBackground);
}

std::string TwoDigits(int number) {
    std::string text;
    // The width is a minimum: 5 gives "05", while 100 keeps its three digits.
    FormatStringA(text, "%02d", number);
    return text;
}

int ShowNoEventValues(CTable& table, int firstColumn) {
    // Row 0 holds the titles and is passed over. A firstColumn of 1 also spares a leading column
    // of row numbers.
    for (int row = 1; row < table.Rows(); ++row)
        for (int column = firstColumn; column < table.Columns(); ++column)
            table.ClearComboSelection(row, column);
    return 0;
}

// A value other than "1", an empty one included, shows Off. ApplySwitch reads the key the same
// way, which is how it can tell an untouched switch from a changed one.
void ShowSwitch(CTable& table, int row, int column, const std::string& value) {
    table.SetComboItems(row, column, std::vector<std::string>{kSwitchOn, kSwitchOff},
                        EqualsNoCase(value, "1") ? 0 : 1);
}

bool IsSwitchOn(const CTable& table, int row, int column) {
    return EqualsNoCase(table.GetTextA(row, column), kSwitchOn);
}

// Not the opposite of IsSwitchOn: a cleared cell is neither on nor off.
bool IsSwitchOff(const CTable& table, int row, int column) {
    return EqualsNoCase(table.GetTextA(row, column), kSwitchOff);
}

void ShowActions(const CSubSetup& page, CTable& table, int row, int column, const std::string& wire) {
    std::string text;
    // The bool result is not looked at here or in ApplyPickedList, so both get the same text from
    // the same wire list and an untouched cell compares equal.
    page.ActionCodesToText(wire, text);
    table.SetText(row, column, text.c_str());
}

void ShowChannels(const CSubSetup& page, CTable& table, int row, int column, const std::string& wire) {
    std::string text;
    page.ChannelListToText(wire, text);
    table.SetText(row, column, text.c_str());
}

void ApplySwitch(CSubSetup& page, const CTable& table, int row, int column, const std::string& key) {
    // A loaded "2" shows Off; left alone, both sides are false and "2" stays, while switching to
    // On writes "1".
    const bool on = IsSwitchOn(table, row, column);
    // Left as loaded, the recorder's own spelling goes back.
    if (on == EqualsNoCase(page.GetValue(key), "1")) return;
    page.SetValue(key, on ? "1" : "0");
}

namespace {

// How a picked list cell reads and writes its key: the wire list as the cell shows it, the cell's text as
// a wire list, and the numbers a text names.
struct PickedList {
    bool (CSubSetup::*toText)(const std::string& wire, std::string& text) const;
    void (CSubSetup::*toWire)(const std::string& text, std::string& wire) const;
    std::set<int> (*numbers)(const std::string& text);
};

// A cell the user left as loaded keeps pieces it cannot show, their order and form; an edit changes only
// the pieces the user ticked or unticked.
void ApplyPickedList(CSubSetup& page, const CTable& table, int row, int column, const std::string& key,
                     const PickedList& list) {
    const std::string text = table.GetTextA(row, column);
    std::string shown;
    (page.*list.toText)(page.GetValue(key), shown);
    // The key's present value is rendered again for the comparison, so no copy of the text from
    // load time has to be kept.
    if (text == shown) return;
    const std::set<int> was = list.numbers(shown);
    std::string wire = page.GetValue(key);
    // The text is encoded afresh if the shown text stood for the whole wire list and was not cut.
    // Otherwise the old list is edited by the difference of the two sets: going from 1, 2 to 2, 5
    // drops 1 and adds 5, and pieces the cell never showed stay.
    if (ListShowsAll(wire, was) && !IsCutListText(shown))
        (page.*list.toWire)(text, wire);
    else
        wire = EditWireList(wire, was, list.numbers(text));
    page.SetValue(key, wire);
}

}  // namespace

void ApplyActions(CSubSetup& page, const CTable& table, int row, int column, const std::string& key) {
    // The three functions have to agree: the last must read the text the first one writes, or the
    // sets before and after the edit would not describe the cell.
    ApplyPickedList(page, table, row, column, key,
                    {&CSubSetup::ActionCodesToText, &CSubSetup::ActionTextToCodes, &ActionCodesOfText});
}

void ApplyChannels(CSubSetup& page, const CTable& table, int row, int column, const std::string& key) {
    ApplyPickedList(page, table, row, column, key,
                    {&CSubSetup::ChannelListToText, &CSubSetup::ChannelTextToList, &ChannelsOfText});
}

const CMultiLang& PageLang(const CSubSetup& page) {
    // Static because a reference to it is returned and must outlive the call.
    static const CMultiLang none;
    return page.MainDialog() != nullptr ? page.MainDialog()->Lang() : none;
}

int PageLogo(const CSubSetup& page) {
    return page.MainDialog() != nullptr ? page.MainDialog()->logoBitmapId : kDefaultLogoId;
}

int PageChannels(const CSubSetup& page) {
    // Without a main dialog a page is laid out for 16 channels.
    return page.MainDialog() != nullptr ? page.MainDialog()->channelCount : 16;
}

void PickActions(CSubSetup& page, CTable& table, int row, int column) {
    // Copied before the picker runs, since both the merge and the cut test below need the old
    // text.
    const std::string was = table.GetTextA(row, column);
    CEvtAction picker(PageLang(page), PageLogo(page), was, &page);
    if (picker.DoModal() != ui::kIdOk) return;
    // Codes the picker does not offer stay as the cell had them.
    std::set<int> codes = ActionCodesOfText(picker.Text());
    // If the cell named codes 2 and 7, the picker does not offer 7 and the user leaves 3 ticked,
    // the result is 3 and 7. Without this step, pressing OK would silently drop 7.
    for (int code : ActionCodesOfText(was))
        if (picker.CommandOf(code) == 0) codes.insert(code);
    // The set puts the codes in ascending order without duplicates. It cannot carry the cut state,
    // so that is taken from the old text.
    table.SetText(row, column, ActionSetText(codes, IsCutListText(was)).c_str());
}

void PickChannels(CSubSetup& page, CTable& table, int row, int column, int channels) {
    const std::string was = table.GetTextA(row, column);
    CEvtRecord picker(PageLang(page), PageLogo(page), was, channels, &page);
    if (picker.DoModal() != ui::kIdOk) return;
    // Channels past the recorder's count stay as the cell had them.
    std::set<int> chosen = ChannelsOfText(picker.Text());
    // With 16 channels, a cell of 3 and 20 and a picked 5 give 5 and 20: channel 3 was on offer
    // and got unticked, 20 was not. A negative count is treated as 0.
    for (int channel : ChannelsOfText(was))
        if (channel > std::clamp(channels, 0, kAllChannels)) chosen.insert(channel);
    table.SetText(row, column, ChannelSetText(chosen, IsCutListText(was)).c_str());
}

// Tells whether the command comes from this table; callers take the row and column out of wParam
// themselves.
bool IsTableClick(unsigned msg, std::intptr_t lParam, int tableId) {
    return msg == kWmCommand && lParam == tableId;
}

}  // namespace nvr
