#pragma once
// Fixed (label, value) rows that fill the pages' drop-down lists: the label
// is shown, the value is the word the device reads and writes. Tables live as
// long as the plug-in; list items point at their rows.

#include <QString>
#include <QStringView>

#include <span>

class QComboBox;

namespace setup {

struct OptionRow {
    QStringView label;
    QStringView value;
};

using OptionTable = std::span<const OptionRow>;

// The DDNS providers of every device but the OEM customer's, and that customer's own.
OptionTable DdnsServerOptions();
OptionTable OemDdnsServerOptions();

// Inserts every row's label at its index, the row attached to the item.
void FillOptionList(QComboBox* list, OptionTable table);
// Appends one row (of a table that lives as long as the plug-in).
void AddOptionRow(QComboBox* list, const OptionRow& row);
// Selects the first item whose value equals value exactly; false (selection
// unchanged) when none does.
bool SelectOptionValue(QComboBox* list, const QString& value);
// The value of the selected item; empty when nothing is selected.
QString SelectedOptionValue(const QComboBox* list);
// A device value in an option list (device_choice.h): the first item whose
// value equals value is selected, or none, and the value is kept; the value to
// send is the selected item's, or the kept one while none is selected.
void ShowDeviceOption(QComboBox* list, const QString& value);
QString DeviceOptionValue(const QComboBox* list);

}  // namespace setup
