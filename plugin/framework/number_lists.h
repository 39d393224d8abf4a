#pragma once
// Drop-down lists whose rows stand for numbers (bit rates, frame rates,
// volumes, positions): filled in a fixed order, shown from a device value,
// read back as the text the query carries. A device value that no row
// carries shows no selection and is sent back as it came (device_choice.h).

#include <QString>

#include <span>

class QComboBox;

namespace setup {

using NumberTable = std::span<const int>;

// Appends one row per number, shown with format ("%d" by default), the number as its data.
void AppendNumbers(QComboBox* list, NumberTable numbers, const char* format = "%d");
// The most rows a range makes: its ends often come from a device's reply (a maximum frame or bit
// rate), and a broken device's 2147483647 would otherwise make billions of rows.
inline constexpr int kMaxRangeRows = 1024;
// Appends from, from + step, ... while the value stays within to (step may be negative), at most
// kMaxRangeRows rows from the first.
void AppendNumberRange(QComboBox* list, int from, int to, int step, const char* format = "%d");
// The row whose number equals value's integer (-1: none).
int FindNumber(const QComboBox* list, int value);

// Selects the row carrying the device value's number when the value is a plain
// integer ("7", not "7.5" or "07"), or none, keeping the value.
void ShowDeviceNumber(QComboBox* list, const QString& deviceValue);
// The selected row's number, or the kept device value while none is selected.
QString DeviceNumberValue(const QComboBox* list);

// Lists sent as the position of their row.
void ShowDevicePosition(QComboBox* list, const QString& deviceValue);
QString DevicePositionValue(const QComboBox* list);

}  // namespace setup
