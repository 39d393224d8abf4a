/*
 * Maps a device's 0 or 1 to two consecutive radio ids and back.
 */
#include "plugin/framework/radio_pair.h"

#include "plugin/framework/device_choice.h"
#include "plugin/framework/setup_interface.h"

namespace setup {

// Empty or non-numeric text reads as 0; 2 passes id 0, no radio.
void ShowDeviceRadioPair(ui::WndBase& page, int first, const QString& deviceValue) {
    const int n = TextToInt(deviceValue);
    ShowDeviceRadio(page, first, first + 1, n == 0 || n == 1 ? first + n : 0, deviceValue);
}

// With first 1200, id 1201 gives "1".
QString DeviceRadioPairValue(const ui::WndBase& page, int first) {
    return DeviceRadioValue(page, first, first + 1, [first](int id) { return QString::number(id - first); });
}

}  // namespace setup
