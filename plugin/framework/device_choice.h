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

#include "platform/ui/controls.h"

#include <QString>

#include <functional>

namespace ui {
class WndBase;
}

namespace setup {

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

// Radio buttons first..last of a page: checks checkedId (0 or an id outside
// the group: none) and keeps deviceValue; the value is valueOf(checked id),
// or the kept device value while none is checked.
void ShowDeviceRadio(ui::WndBase& page, int first, int last, int checkedId, const QString& deviceValue);
QString DeviceRadioValue(const ui::WndBase& page, int first, int last, const ChoiceValueOf& valueOf);

}  // namespace setup
