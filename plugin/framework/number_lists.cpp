#include "plugin/framework/number_lists.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/setup_interface.h"

#include <optional>

namespace setup {

namespace {

QString Format(const char* format, int number) {
    return QString::asprintf(format, number);
}

}  // namespace

void AppendNumbers(QComboBox* list, NumberTable numbers, const char* format) {
    for (int number : numbers)
        ui::InsertString(list, list->count(), Format(format, number), number);
}

void AppendNumberRange(QComboBox* list, int from, int to, int step, const char* format) {
    if (step == 0) return;
    // Counted in 64 bits, so a range that ends at an int's limit cannot wrap round.
    int rows = 0;
    for (long long number = from; (step > 0 ? number <= to : number >= to) && rows < kMaxRangeRows;
         number += step, ++rows)
        ui::InsertString(list, list->count(), Format(format, static_cast<int>(number)),
                         static_cast<int>(number));
}

int FindNumber(const QComboBox* list, int value) {
    for (int row = 0; row < list->count(); ++row)
        if (ui::GetItemData(list, row) == value) return row;
    return -1;
}

namespace {

// The number a device text stands for when it is a plain integer ("5", "-3"),
// so that a row showing it sends the same text back; none for "5.5" or "05".
std::optional<int> PlainDeviceNumber(const QString& deviceValue) {
    const int number = TextToInt(deviceValue);
    if (QString::number(number) != deviceValue) return std::nullopt;
    return number;
}

}  // namespace

void ShowDeviceNumber(QComboBox* list, const QString& deviceValue) {
    const std::optional<int> number = PlainDeviceNumber(deviceValue);
    ShowDeviceChoice(list, number ? FindNumber(list, *number) : -1, deviceValue);
}

QString DeviceNumberValue(const QComboBox* list) {
    return DeviceChoiceValue(list, [list](int row) { return QString::number(ui::GetItemData(list, row)); });
}

void ShowDevicePosition(QComboBox* list, const QString& deviceValue) {
    const int row = PlainDeviceNumber(deviceValue).value_or(-1);
    ShowDeviceChoice(list, row >= 0 && row < list->count() ? row : -1, deviceValue);
}

QString DevicePositionValue(const QComboBox* list) {
    return DeviceChoiceValue(list, [](int row) { return QString::number(row); });
}

}  // namespace setup
