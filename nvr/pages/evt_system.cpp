/*
 * Fills two one-row tables from the recorder's disk temperature and S.M.A.R.T. keys and carries
 * the edited cells back into those keys. LoadSetup converts each key to the form its cell shows;
 * ApplyControls goes the other way after both dwells have passed their check. The limit list
 * depends on the unit, so limitUnit_ remembers whose temperatures the cell lists, and loading, a
 * unit change and applying must all go by it. Clicks on the action cells arrive through OnMessage
 * and open the picker, which changes the cell; the key follows when the controls are applied.
 */
#include "nvr/pages/evt_system.h"

#include <QComboBox>
#include <QPainter>

#include <algorithm>
#include <array>

#include "nvr/controls/combo_box2.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/table.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/core/tokens.h"
#include "nvr/pages/evt_table.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kCelsiusString = 197;
constexpr int kFahrenheitString = 198;
constexpr int kTemperatureGroupString = 200;
constexpr int kSmartGroupString = 54;
constexpr int kLimitColumn = 3;
constexpr int kUnitColumn = 2;
// Must equal the length of both limit lists, because LoadSetup accepts limits 1..kLimitCount and
// uses limit - 1 as the list position.
constexpr int kLimitCount = 7;
constexpr int kDefaultLimitPosition = 4;  // 60 degrees Celsius

// Limits by unit (0 Celsius, 1 Fahrenheit): the same seven temperatures.
const std::array<std::vector<std::string>, 2> kLimitLists = {
    std::vector<std::string>{"40", "45", "50", "55", "60", "65", "70"},
    std::vector<std::string>{"104", "113", "122", "131", "140", "149", "158"}};

// The position of text in list without regard to case, or -1.
int PositionNoCase(const std::vector<std::string>& list, const std::string& text) {
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const auto& item) { return EqualsNoCase(item, text); });
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

}  // namespace

CEvtSystem::CEvtSystem() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CEvtSystem::OnInitDialog() {
    // Filled before the tables are made: MakeTemperatureTable puts these names in the unit list,
    // and ShownUnit later compares the cell with them.
    unitNames_ = {LangString(kCelsiusString), LangString(kFahrenheitString)};
    MakeTemperatureTable();
    MakeSmartTable();
    return false;
}

void CEvtSystem::MakeTemperatureTable() {
    temperature_ = MakeEventTable(*this, 57, 115, 2, {100, 100, 100, 100}, kTemperatureTableId);
    SetEventTitles(*temperature_, *this, {181, 182, 187, 199, 183});
    SetEventSwitch(*temperature_, 1, 0);
    SetEventDwell(*temperature_, 1, 1);
    // SetEventList takes narrow strings, so here it just makes the cell a list; the wide,
    // translated unit names go in with the next call.
    SetEventList(*temperature_, 1, kUnitColumn, {}, 0);
    temperature_->SetComboItems(1, kUnitColumn, unitNames_, 0);
    // The list's index serves directly as the unit number, since unitNames_ holds Celsius at 0 and
    // Fahrenheit at 1.
    temperature_->SetComboCallback2(
        1, kUnitColumn,
        [this](int, int, CComboBox2* list, std::uint32_t) { OnUnitChanged(list->currentIndex()); }, 0);
    // The Celsius list has to match limitUnit_, which starts at 0.
    SetEventList(*temperature_, 1, kLimitColumn, kLimitLists[0], kDefaultLimitPosition);
    SetEventButton(*temperature_, 1, 4);
}

void CEvtSystem::MakeSmartTable() {
    smart_ = MakeEventTable(*this, 207, 265, 2, {130, 130}, kSmartTableId);
    SetEventTitles(*smart_, *this, {181, 182, 183});
    SetEventSwitch(*smart_, 1, 0);
    SetEventDwell(*smart_, 1, 1);
    SetEventButton(*smart_, 1, 2);
}

int CEvtSystem::ShownUnit() const {
    const std::string text = temperature_->GetTextA(1, kUnitColumn);
    // A cleared cell is sorted out first, so it cannot match a unit name that is itself empty.
    if (text.empty()) return -1;
    for (int unit = 0; unit < 2; ++unit)
        if (EqualsNoCase(text, ToNarrow(unitNames_[unit]))) return unit;
    return -1;
}

int CEvtSystem::UnitOfValue(const std::string& type) {
    if (EqualsNoCase(type, "1")) return 0;
    return EqualsNoCase(type, "2") ? 1 : -1;
}

// Finds the limit's position in the old unit's list and selects the same position in the new one:
// 60 in Celsius is position 4, so Fahrenheit shows 140. limitUnit_ changes last because the lookup
// needs the unit the cell still lists.
void CEvtSystem::OnUnitChanged(int unit) {
    // An index outside 0..1, such as -1 for no selection, would reach past kLimitLists; the unit
    // already listed needs no conversion.
    if (unit < 0 || unit > 1 || unit == limitUnit_) return;
    const int position = PositionNoCase(kLimitLists[limitUnit_], temperature_->GetTextA(1, kLimitColumn));
    temperature_->SetComboItems(1, kLimitColumn, kLimitLists[unit], std::max(position, 0));
    // A limit not found in the old list was given entry 0 above and is cleared again, or a mere
    // unit change would turn an empty limit into 40 or 104.
    if (position < 0) temperature_->ClearComboSelection(1, kLimitColumn);
    limitUnit_ = unit;
}

int CEvtSystem::LoadSetup() {
    // Both calls return 0, so the sum empties both tables and still gives the failed load's
    // result.
    if (!ReadSetup(kReadCode)) return ShowNoEventValues(*temperature_, 0) + ShowNoEventValues(*smart_, 0);
    ShowSwitch(*temperature_, 1, 0, GetValue(std::string("disk_temperature_enable")));
    temperature_->SetText(1, 1, GetValue(std::string("disk_temperature_dwell")).c_str());
    // A unit other than "1" / "2" shows none (the limits in Celsius) and goes back as loaded.
    const int unit = UnitOfValue(GetValue(std::string("disk_temperature_type")));
    temperature_->SetComboItems(1, kUnitColumn, unitNames_, std::max(unit, 0));
    if (unit < 0) temperature_->ClearComboSelection(1, kUnitColumn);
    // Set before the limit is shown, as it chooses the list. A stored limit of 5 then selects
    // position 4, which is 60 or 140 by unit.
    limitUnit_ = std::max(unit, 0);
    // A limit outside 1..7 shows no entry and goes back as loaded.
    const int limit = IntOfValue(GetValue(std::string("disk_temperature_limit")));
    temperature_->SetComboItems(1, kLimitColumn, kLimitLists[limitUnit_],
                                limit >= 1 && limit <= kLimitCount ? limit - 1 : 0);
    if (limit < 1 || limit > kLimitCount) temperature_->ClearComboSelection(1, kLimitColumn);
    ShowActions(*this, *temperature_, 1, 4, GetValue(std::string("disk_temperature_action")));
    ShowSwitch(*smart_, 1, 0, GetValue(std::string("disk_smart_enable")));
    smart_->SetText(1, 1, GetValue(std::string("disk_smart_dwell")).c_str());
    ShowActions(*this, *smart_, 1, 2, GetValue(std::string("disk_smart_action")));
    return 1;
}

int CEvtSystem::ApplyControls() {
    // Tested ahead of the first SetValue, so a refused S.M.A.R.T. dwell does not leave the
    // temperature keys already changed.
    if (!CheckDwellValue("disk_temperature_dwell", temperature_->GetTextA(1, 1)) ||
        !CheckDwellValue("disk_smart_dwell", smart_->GetTextA(1, 1)))
        return 0;
    ApplySwitch(*this, *temperature_, 1, 0, "disk_temperature_enable");
    SetValue("disk_temperature_dwell", temperature_->GetTextA(1, 1));
    // Unit and limit are written only once they differ from what the loaded values show.
    const int unit = ShownUnit();
    // With "2" loaded and Fahrenheit shown both sides are 1 and nothing is written. An unknown
    // type counts as -1, so picking Celsius then writes "1", while a cell still empty fails the
    // first test.
    if (unit >= 0 && unit != UnitOfValue(GetValue(std::string("disk_temperature_type"))))
        SetValue("disk_temperature_type", unit == 0 ? "1" : "2");
    ApplyActions(*this, *temperature_, 1, 4, "disk_temperature_action");
    // The list is chosen by limitUnit_ and not by ShownUnit, which is -1 when the unit cell is
    // empty although Celsius limits are listed. In Fahrenheit, 149 is position 5 and is stored as
    // "6".
    const int position = PositionNoCase(kLimitLists[limitUnit_], temperature_->GetTextA(1, kLimitColumn));
    if (position >= 0 && position + 1 != IntOfValue(GetValue(std::string("disk_temperature_limit"))))
        SetValue("disk_temperature_limit", std::to_string(position + 1));
    ApplySwitch(*this, *smart_, 1, 0, "disk_smart_enable");
    SetValue("disk_smart_dwell", smart_->GetTextA(1, 1));
    ApplyActions(*this, *smart_, 1, 2, "disk_smart_action");
    return 1;
}

std::intptr_t CEvtSystem::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (IsTableClick(msg, lParam, kTemperatureTableId) || IsTableClick(msg, lParam, kSmartTableId)) {
        CTable* table = lParam == kTemperatureTableId ? temperature_ : smart_;
        // The unit and limit columns push the temperature table's actions to column 4; the
        // S.M.A.R.T. table has them right after the dwell.
        const int actionColumn = lParam == kTemperatureTableId ? 4 : 2;
        if (HiWord(wParam) == actionColumn) PickActions(*this, *table, LoWord(wParam), actionColumn);
        return 0;
    }
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

void CEvtSystem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    // The two groups are drawn around the tables placed at 57..115 and 207..265, so moving a table
    // means moving its group as well.
    PaintPageGroup(painter, rect(), LangString(kTemperatureGroupString), 20, 128);
    PaintPageGroup(painter, rect(), L"S.M.A.R.T. " + LangString(kSmartGroupString), 170, 278);
}

std::vector<UnitDecl> CEvtSystem::Units() const {
    // The temperature limit is read in the unit its type names.
    return {{"disk_temperature_limit", {"disk_temperature_type", "disk_temperature_limit"}},
            EachKey({"disk_temperature_*", "disk_smart_*"})};
}

}  // namespace nvr
