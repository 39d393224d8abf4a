/*
 * Links drop-down lists to constant option rows by storing each row's address as the item's data.
 * The fill functions differ only in which rows they keep or how they label them. Reading a
 * selection follows the address back to the row's value, and selecting looks for the first item
 * with an equal value. This works only while the rows outlive the list and the items carry row
 * addresses and no other data.
 */
#include "plugin/framework/option_tables.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"

namespace setup {

namespace {

// A negative index, which stands for no selection, gives null instead of a lookup.
const OptionRow* RowOf(const QComboBox* list, int index) {
    if (index < 0) return nullptr;
    return reinterpret_cast<const OptionRow*>(static_cast<std::intptr_t>(ui::GetItemData(list, index)));
}

// The first item whose value equals value exactly, or -1.
int FindOptionValue(const QComboBox* list, const QString& value) {
    for (int i = 0; i < list->count(); ++i) {
        const OptionRow* row = RowOf(list, i);
        if (row && row->value == value) return i;
    }
    return -1;
}

}  // namespace

void FillOptionList(QComboBox* list, OptionTable table) {
    FillOptionList(list, table, [](const OptionRow&) { return true; });
}

void FillOptionList(QComboBox* list, OptionTable table, const std::function<bool(const OptionRow&)>& keep) {
    if (!list) return;
    int index = 0;
    // index advances only for kept rows, so positions have no gaps. keep runs once per row in
    // table order, which FillOptionsFrom relies on.
    for (const OptionRow& row : table)
        if (keep(row))
            ui::InsertString(list, index++, row.label.toString(), reinterpret_cast<std::intptr_t>(&row));
}

void FillCodecOptions(QComboBox* list, OptionTable table, const QString& codecs) {
    FillOptionList(list, table, [&codecs](const OptionRow& row) { return codecs.contains(row.value); });
}

void FillListedOptions(QComboBox* list, OptionTable table, const QString& words) {
    const QStringList listed = words.split(u'|');
    // "VGA|QVGA" keeps exactly those two values; QVGA alone does not bring in VGA.
    FillOptionList(list, table, [&listed](const OptionRow& row) { return listed.contains(row.value); });
}

void FillOptionsFrom(QComboBox* list, OptionTable table, const QString& label) {
    bool reached = false;
    // The assignment inside the return latches: the matching row sets reached, and every later row
    // is kept without another match.
    FillOptionList(list, table,
                   [&](const OptionRow& row) { return reached = reached || row.label == label; });
}

void FillOptionsLabelled(QComboBox* list, OptionTable table, const QStringList& labels) {
    if (!list) return;
    // Stops at the shorter of the two, so surplus labels or rows are dropped.
    for (int i = 0; i < labels.size() && i < static_cast<int>(table.size()); ++i)
        ui::InsertString(list, i, labels[i], reinterpret_cast<std::intptr_t>(&table[i]));
}

void AddOptionRow(QComboBox* list, const OptionRow& row) {
    ui::InsertString(list, list->count(), row.label.toString(), reinterpret_cast<std::intptr_t>(&row));
}

bool SelectOptionValue(QComboBox* list, const QString& value) {
    if (!list) return false;
    const int index = FindOptionValue(list, value);
    if (index < 0) return false;
    ui::SetCurSel(list, index);
    return true;
}

QString SelectedOptionValue(const QComboBox* list) {
    if (!list) return QString();
    const OptionRow* row = RowOf(list, ui::GetCurSel(list));
    return row ? row->value.toString() : QString();
}

void ShowDeviceOption(QComboBox* list, const QString& value) {
    if (list) ShowDeviceChoice(list, FindOptionValue(list, value), value);
}

QString DeviceOptionValue(const QComboBox* list) {
    if (!list) return QString();
    return DeviceChoiceValue(list, [list](int index) {
        const OptionRow* row = RowOf(list, index);
        return row ? row->value.toString() : QString();
    });
}

}  // namespace setup
