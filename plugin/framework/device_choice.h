#pragma once
// Lists, combos and radio groups that show a value read from the device.
//
// A device value that matches none of the rows shows no selection, and the
// control keeps that value: the save sends it back unchanged until the user
// picks a row. An untouched control therefore never sends -1, an empty text or
// whatever row was selected before the load.
//
//   load:  ShowDeviceChoice(combo, level >= 1 && level <= 3 ? level - 1 : -1, reply.Text("level"));
//   save:  DeviceChoiceValue(combo, [](int row) { return QString::number(row + 1); })
//
// IPv4 address fields follow the same rule: a device text that is not a whole
// dotted address (or no text) shows an empty field, and the field sends the
// device's text back unchanged ("010.0.0.1" shown as 10.0.0.1, "300.1.1.1"
// shown empty) until the user leaves it showing another address: a digit
// typed and deleted is no edit. An edited field sends its dotted text, or an
// empty text when the user emptied a shown address; a field left partly
// filled is refused, so no made-up address ever reaches the device.

#include "platform/ui/controls.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>

namespace ui {
class WndBase;
}

namespace setup {

class CSetupInterface;

// The value a row (or radio button id) stands for when the user picked it.
using ChoiceValueOf = std::function<QString(int)>;

// Selects row without a notification (-1 or a bad row: none) and keeps deviceValue.
void ShowDeviceChoice(QComboBox* combo, int row, const QString& deviceValue);
void ShowDeviceChoice(QListWidget* list, int row, const QString& deviceValue);
void ShowDeviceChoice(ui::ReportList* list, int row, const QString& deviceValue);
// valueOf(selected row), or the kept device value while no row is selected.
QString DeviceChoiceValue(const QComboBox* combo, const ChoiceValueOf& valueOf);
QString DeviceChoiceValue(const QListWidget* list, const ChoiceValueOf& valueOf);
QString DeviceChoiceValue(const ui::ReportList* list, const ChoiceValueOf& valueOf);

// A list of texts sent as they are: the row whose text is rowText (the device
// value, or a form of it the list uses) is selected, or none, keeping
// deviceValue; the value is the selected row's text, or the kept one.
void ShowDeviceTextRow(QComboBox* combo, const QString& rowText, const QString& deviceValue);
QString DeviceTextRowValue(const QComboBox* combo);

// Radio buttons first..last of a page: checks checkedId (0 or an id outside
// the group: none) and keeps deviceValue; the value is valueOf(checked id),
// or the kept device value while none is checked.
void ShowDeviceRadio(ui::WndBase& page, int first, int last, int checkedId, const QString& deviceValue);
QString DeviceRadioValue(const ui::WndBase& page, int first, int last, const ChoiceValueOf& valueOf);

// Shows deviceText in field (empty when it is not "a.b.c.d" with fields 0..255)
// and keeps it; the field counts as untouched while it shows what it showed then.
void ShowDeviceAddress(ui::IpAddressCtrl* field, const QString& deviceText);
// The kept device text while the field shows what ShowDeviceAddress showed;
// else the dotted text, or an empty text for an emptied field. Nothing for a field the user left partly
// filled.
std::optional<QString> DeviceAddressValue(const ui::IpAddressCtrl* field);
// After a save the device took: each address field of page that keeps a device text keeps what
// the save sent from it instead, and counts as untouched while it shows what it shows now.
void TakeSavedAddresses(QWidget& page);
// The values of the address fields ids of page, in order. When the user left
// one partly filled, says so (a box owned by page), puts the focus there and
// gives nothing: the page then sends nothing.
std::optional<QStringList> DeviceAddressValues(CSetupInterface& page, std::span<const int> ids);

}  // namespace setup
