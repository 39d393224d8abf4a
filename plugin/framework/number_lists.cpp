#include "plugin/framework/number_lists.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/setup_interface.h"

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
    for (int number = from; step > 0 ? number <= to : number >= to; number += step)
        ui::InsertString(list, list->count(), Format(format, number), number);
}

int FindNumber(const QComboBox* list, int value) {
    for (int row = 0; row < list->count(); ++row)
        if (ui::GetItemData(list, row) == value) return row;
    return -1;
}

void ShowDeviceNumber(QComboBox* list, const QString& deviceValue) {
    ShowDeviceChoice(list, FindNumber(list, TextToInt(deviceValue)), deviceValue);
}

QString DeviceNumberValue(const QComboBox* list) {
    return DeviceChoiceValue(list, [list](int row) { return QString::number(ui::GetItemData(list, row)); });
}

void ShowDevicePosition(QComboBox* list, const QString& deviceValue) {
    const int row = TextToInt(deviceValue);
    ShowDeviceChoice(list, row >= 0 && row < list->count() ? row : -1, deviceValue);
}

QString DevicePositionValue(const QComboBox* list) {
    return DeviceChoiceValue(list, [](int row) { return QString::number(row); });
}

}  // namespace setup
