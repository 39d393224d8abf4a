#pragma once
// A pair of radios that sends 0 (the first) or 1 (the second), under the
// unmatched-value rule of device_choice.h: a device value of 0 or 1 checks
// its radio, any other value checks none and goes back unchanged.

#include <QString>

namespace ui {
class WndBase;
}

namespace setup {

void ShowDeviceRadioPair(ui::WndBase& page, int first, const QString& deviceValue);
QString DeviceRadioPairValue(const ui::WndBase& page, int first);

}  // namespace setup
