#pragma once
// The Ostrel window on a camera module ("M1" with "C_D" or "D_D"), opened on a
// tab of its "Dome Configuration" or "Device" group with the build's own pages.
//
//   class MotorTest : public setuptest::OstrelDomeTest {};
//   TEST_F(MotorTest, Saves) {
//       auto* page = OpenDomeTab<setup::CSetupDomeMotor>(DomeSpec("C_D", "/ptz/motor.php", {}), "Motor");
//       Save();
//       EXPECT_EQ(LastSet("/ptz/motor.php"), "app=set&motor_pt=0&...");
//   }

#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <string>

namespace setuptest {

class OstrelDomeTest : public OstrelPageTest {
protected:
    // A camera module of suffix ("C_D", "D_D") with PTZ on its serial port,
    // whose page at path holds values (no path: none).
    static DeviceSpec DomeSpec(const std::string& suffix, const std::string& path = {},
                               const Values& values = {}) {
        DeviceSpec spec = OstrelSpec();
        spec.Set("model_type", "M1" + suffix).Set("options", "PTZ");
        if (!path.empty()) spec.Page(path, values);
        return spec;
    }
    // Opens the device and shows the tab of the group behind item; the page shown, or null.
    template <class Page>
    Page* OpenDomeTab(const DeviceSpec& spec, const QString& tab,
                      const QString& item = QStringLiteral("Dome Configuration")) {
        if (!Open(spec)) return nullptr;
        Click(item);
        SelectTab(tab);
        return Shown<Page>();
    }
    bool Enabled(int id) const { return Control(id) && Control(id)->isEnabled(); }
};

}  // namespace setuptest
