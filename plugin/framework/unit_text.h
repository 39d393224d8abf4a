#pragma once
// How a unit of settings (a rule, a clock) reads to the user: the device's
// texts of its keys as the unit's controls would show them, not as keys and
// codes.

#include "plugin/framework/setup_interface.h"

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace setup {

// The text of key's value as control shows it: a ticked or cleared box, a list's row, a
// radio set's choice (radios: the buttons of the set, in the order of their values), an address
// in its dotted form; anything else, or a value no row or choice holds, as the device wrote it.
QString ShownValueText(const std::vector<QWidget*>& radios, QWidget* control, const QString& value);

// keys' values in held as the unit's controls (in the order of keys; a set of radio buttons side by
// side is one control) show them, ", " between them and " - " within an address range. A key
// without a control shows its text; one the device left out, nothing.
QString UnitShownText(const std::vector<QWidget*>& controls, const QStringList& keys, const QueryPairs& held);

}  // namespace setup
