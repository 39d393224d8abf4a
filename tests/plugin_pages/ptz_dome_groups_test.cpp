// Where the PTZ and dome pages appear: the "Device" group for a device with
// an external PTZ port, the "Dome Configuration" group for a dome model.

#include "plugin/pages/setup_device_ptz.h"
#include "plugin/pages/setup_dome_auto_scan.h"
#include "plugin/pages/setup_dome_home.h"
#include "plugin/pages/setup_dome_motor.h"
#include "plugin/pages/setup_dome_osd.h"
#include "plugin/pages/setup_dome_pattern.h"
#include "plugin/pages/setup_dome_preset.h"
#include "plugin/pages/setup_dome_privacy_zone.h"
#include "plugin/pages/setup_dome_rs485.h"
#include "plugin/pages/setup_dome_sys_menu.h"
#include "plugin/pages/setup_dome_tour.h"
#include "plugin/pages/setup_dome_view_angle.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <gtest/gtest.h>

namespace ptz_dome_groups_test {

using setuptest::DeviceSpec;

// Checks which groups a device's options and model type put into the page tree, and which tabs
// those groups then hold. Each test fills a DeviceSpec, opens the dialog on it through the base
// fixture and reads the result back. A tree item has to be clicked before Group() is read, since
// the titles and pages come from the group on show.
class PtzDomeGroups : public setuptest::ListPageTest {
protected:
    doubles::LiveCallsRecorder live_;  // the pages with a picture
    // Joins the titles with bare commas, so one string comparison covers names, number and order
    // of the tabs. Group() is used unchecked: assert that it is not null first.
    std::string TabText() const {
        std::string text;
        for (int i = 0; i < Group()->TabCount(); ++i)
            text += (i ? "," : "") + Group()->TabTitle(i).toStdString();
        return text;
    }
};

TEST_F(PtzDomeGroups, TheGroupsFollowTheOptionsAndTheModelType) {
    // "PTZ" gives the Device group unless BUILTIN_PTZ stands beside it. The dome group hangs on
    // the model type alone: T2PC has it with or without options, while the near names T3PC and
    // T2PB do not. The lower-case row shows that both comparisons mind the case.
    const struct {
        const char* options;
        const char* modelType;
        bool device;
        bool dome;
    } cases[] = {
        {"PTZ", "T2B", true, false},          {"PTZ BUILTIN_PTZ", "T2B", false, false},
        {"BUILTIN_PTZ", "T2PC", false, true}, {"", "T2PC", false, true},
        {"", "T3PC", false, false},           {"", "T2PB", false, false},
        {"ptz", "t2pc", false, false},
    };
    for (const auto& c : cases) {
        DeviceSpec spec;
        spec.Set("options", c.options).Set("model_type", c.modelType);
        ASSERT_TRUE(Open(spec));
        EXPECT_EQ(Dialog().FindTreeItem("Device") != nullptr, c.device) << c.options << " " << c.modelType;
        EXPECT_EQ(Dialog().FindTreeItem("Dome Configuration") != nullptr, c.dome)
            << c.options << " " << c.modelType;
    }
}

TEST_F(PtzDomeGroups, TabsComeInTheirOrder) {
    DeviceSpec spec;
    // This pair brings up both groups, so one dialog serves both halves of the test.
    spec.Set("options", "PTZ").Set("model_type", "T2PC");
    ASSERT_TRUE(Open(spec));
    Click("Device");
    ASSERT_NE(Group(), nullptr);
    EXPECT_EQ(TabText(), "PTZ,RS485");
    EXPECT_NE(dynamic_cast<setup::CSetupDevicePTZ*>(Group()->TabPage(0)), nullptr);
    EXPECT_NE(dynamic_cast<setup::CSetupDeviceRS485*>(Group()->TabPage(1)), nullptr);

    Click("Dome Configuration");
    ASSERT_NE(Group(), nullptr);
    // The tabs whose pages this build has, in the group's order.
    EXPECT_EQ(TabText(),
              "Preset,Auto Scan,Tour,Pattern,OSD,Home,Motor,RS485,View Angle,System Menu,Privacy Zone");
    // The row number is the tab index. Page ids neither rise with the tabs nor tell them all
    // apart: 81 stands for both View Angle and System Menu, so the template id is compared as
    // well.
    const struct {
        int pageId;
        int templateId;
    } tabs[] = {{74, setup::CSetupDomePreset::kTemplateId},     {73, setup::CSetupDomeAutoScan::kTemplateId},
                {75, setup::CSetupDomeTour::kTemplateId},       {76, setup::CSetupDomePattern::kTemplateId},
                {77, setup::CSetupDomeOSD::kTemplateId},        {78, setup::CSetupDomeHome::kTemplateId},
                {79, setup::CSetupDomeMotor::kTemplateId},      {80, setup::CSetupDomeRS485::kTemplateId},
                {81, setup::CSetupDomeViewAngle::kTemplateId},  {81, setup::CSetupDomeSysMenu::kTemplateId},
                {83, setup::CSetupDomePrivacyZone::kTemplateId}};
    for (int i = 0; i < static_cast<int>(std::size(tabs)); ++i) {
        EXPECT_EQ(Group()->TabPage(i)->PageId(), tabs[i].pageId) << i;
        EXPECT_EQ(Group()->TabPage(i)->Template().id, tabs[i].templateId) << i;
    }
    // The first tab is shown and read at once.
    EXPECT_EQ(Shown(), Group()->TabPage(0));
    // Exactly one: 0 would mean the page waited for a further click, 2 that showing it read the
    // device twice.
    EXPECT_EQ(Count("/ptz/preset.php", "app=get"), 1u);
}

}  // namespace ptz_dome_groups_test
