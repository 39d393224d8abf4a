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

#include "platform/ui/controls.h"
#include "plugin/pages/setup_dome_preset.h"
#include "plugin/pages/setup_dome_preset_info.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <QTest>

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
    // The preset panel's fields other than its list, and the exposure panel, all usable.
    static bool PresetFieldsEnabled(const setup::CSetupDomePresetInfo& panel, const QWidget& exposure) {
        return panel.GetDlgItem(panel.TitleId())->isEnabled() &&
               panel.GetDlgItem(panel.DwellId())->isEnabled() && panel.Focus()->isEnabled() &&
               exposure.isEnabled();
    }
    // A click on tab of a preset page's tab control.
    static void ClickPresetTab(const setup::CSetupDomePreset& page, int tab) {
        auto* tabs = page.Item<ui::TabCtrl>(setup::CSetupDomePreset::kOstrelIdTabs);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    }
};

}  // namespace setuptest
