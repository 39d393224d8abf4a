// The PTZ page against the simulated device: a load chooses the first
// configuration without showing it; picking one shows its node, name, spaces
// and default speeds; a save reads and changes nothing.

#include "plugin/dravent/ptz_page.h"
#include "onvif/onvif_manage.h"
#include "tests/plugin_dravent/dravent_fixture.h"

#include <QComboBox>
#include <QLineEdit>

namespace ptz_page_test {

using dravent::OnvifPTZSetup;
using draventtest::DraventDialogTest;

// Common beginnings of the ONVIF space URIs. A test adds the last part, such as
// PositionGenericSpace, to get the name a list shows.
const QString kPanTilt = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/";
const QString kZoom = "http://www.onvif.org/ver10/tptz/ZoomSpaces/";

class PtzPage : public DraventDialogTest {
protected:
    void OpenPtz(const std::vector<std::string>& options = {}) {
        ASSERT_NE(Open("", options), nullptr);
        Click("PTZ");
        ASSERT_NE(Shown<OnvifPTZSetup>(), nullptr);
    }
    QString Text(int id) { return Control<QLineEdit>(id)->text(); }
};

TEST_F(PtzPage, ALoadChoosesTheFirstConfigurationWithoutShowingIt) {
    ASSERT_NO_FATAL_FAILURE(OpenPtz());
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Rows(OnvifPTZSetup::kIdConfiguration), QStringList({"ptz0", "ptz1"}));
    // The list names ptz0 while the node, name, spaces and speeds stay empty: they are filled only
    // when the user picks a configuration.
    EXPECT_EQ(Selected(OnvifPTZSetup::kIdConfiguration), "ptz0");
    EXPECT_EQ(Rows(OnvifPTZSetup::kIdNode), QStringList({"node0", "node1"}));
    EXPECT_EQ(Selected(OnvifPTZSetup::kIdNode), "");
    EXPECT_EQ(Text(OnvifPTZSetup::kIdName), "");
    EXPECT_EQ(Rows(OnvifPTZSetup::kIdAbsolutePanTilt), QStringList());
    EXPECT_EQ(Text(OnvifPTZSetup::kIdPanSpeed), "");
}

TEST_F(PtzPage, PickingAConfigurationShowsItsSpacesDefaultsAndSpeeds) {
    ASSERT_NO_FATAL_FAILURE(OpenPtz());
    // ptz0 is already the selected row after the load, yet picking it must fill the page. A page
    // that reacted only to a changed selection would stay empty here.
    Pick(OnvifPTZSetup::kIdConfiguration, "ptz0");
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Selected(OnvifPTZSetup::kIdNode), "node0");
    EXPECT_EQ(Text(OnvifPTZSetup::kIdName), "PTZ0");
    // The range text the three pan and tilt movement lists share. The speed list differs, as it
    // gives one range for both axes.
    const QString panTilt = ", -1.000000 ~ Pan ~ 1.000000, -1.000000 ~ Tilt ~ 1.000000";
    const struct {
        int id;
        QString chosen;
    } lists[] = {
        {OnvifPTZSetup::kIdAbsolutePanTilt, kPanTilt + "PositionGenericSpace" + panTilt},
        {OnvifPTZSetup::kIdAbsoluteZoom, kZoom + "PositionGenericSpace, 0.000000 ~ Zoom ~ 1.000000"},
        // The field-of-view space lacks its Y range: not listed.
        {OnvifPTZSetup::kIdRelativePanTilt, kPanTilt + "TranslationGenericSpace" + panTilt},
        {OnvifPTZSetup::kIdRelativeZoom, kZoom + "TranslationGenericSpace, -1.000000 ~ Zoom ~ 1.000000"},
        {OnvifPTZSetup::kIdContinuousPanTilt, kPanTilt + "VelocityGenericSpace" + panTilt},
        {OnvifPTZSetup::kIdContinuousZoom, kZoom + "VelocityGenericSpace, -1.000000 ~ Zoom ~ 1.000000"},
        {OnvifPTZSetup::kIdPanTiltSpeed, kPanTilt + "GenericSpeedSpace, 0.000000 ~ Pan/Tilt ~ 1.000000"},
        {OnvifPTZSetup::kIdZoomSpeed, kZoom + "ZoomGenericSpeedSpace, 0.000000 ~ Zoom ~ 1.000000"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.id);
        EXPECT_EQ(Rows(list.id), QStringList({"None", list.chosen}));
        EXPECT_EQ(Selected(list.id), list.chosen);
    }
    EXPECT_EQ(Text(OnvifPTZSetup::kIdPanSpeed), "0.500000");
    // The default speed is shown as it is, sign included, although the speed space above starts at
    // 0.
    EXPECT_EQ(Text(OnvifPTZSetup::kIdTiltSpeed), "-0.250000");
    EXPECT_EQ(Text(OnvifPTZSetup::kIdZoomSpeedValue), "0.750000");
    for (int id : OnvifPTZSetup::kIdTimeout)
        EXPECT_EQ(Text(id), "") << id;

    // ptz1 offers no spaces: what is shown stays, the list names ptz0 again, and the user is told.
    const size_t mark = Mark();
    // Cleared so that the single prompt counted below can only come from picking ptz1.
    prompts.clear();
    Pick(OnvifPTZSetup::kIdConfiguration, "ptz1");
    EXPECT_EQ(ActionsSince(mark), std::vector<std::string>{"GetConfigurationOptions"});
    // The selection goes back to the configuration whose values are on the page; otherwise the
    // list would name ptz1 above the values of ptz0.
    EXPECT_EQ(Selected(OnvifPTZSetup::kIdConfiguration), "ptz0");
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(Text(OnvifPTZSetup::kIdName), "PTZ0");
    EXPECT_EQ(Selected(OnvifPTZSetup::kIdNode), "node0");
}

// The device names a node and spaces that its own descriptions do not contain. Each such setting
// is left without a selected row, and the rest of the configuration is still shown.
TEST_F(PtzPage, ADefaultThatNoDescriptionHasShowsNoRow) {
    ASSERT_NE(Open(R"({"ptz_nodes": [{"@token": "node0"}], "configurations.PTZ.ptz0": {
        "@token": "ptz0", "Name": "Lens", "UseCount": 0, "NodeToken": "elsewhere",
        "DefaultAbsoluteZoomPositionSpace": "urn:other",
        "DefaultPTZSpeed": {"Zoom": {"@x": 0.25, "@space": "urn:other"}}}})"),
              nullptr);
    Click("PTZ");
    Pick(OnvifPTZSetup::kIdConfiguration, "ptz0");
    EXPECT_EQ(Rows(OnvifPTZSetup::kIdAbsoluteZoom).size(), 2);
    // No row is selected, not even None: None would say that the configuration has no default,
    // while it has one the list cannot show.
    EXPECT_EQ(Selected(OnvifPTZSetup::kIdAbsoluteZoom), "");
    EXPECT_EQ(Selected(OnvifPTZSetup::kIdZoomSpeed), "");
    // The speed of 0.25 is left out together with its unknown space.
    EXPECT_EQ(Text(OnvifPTZSetup::kIdZoomSpeedValue), "");
    // A node the list lacks leaves the node list as it was.
    EXPECT_EQ(Selected(OnvifPTZSetup::kIdNode), "");
    EXPECT_EQ(Text(OnvifPTZSetup::kIdName), "Lens");
}

TEST_F(PtzPage, ASaveChangesNothingOnTheDevice) {
    ASSERT_NO_FATAL_FAILURE(OpenPtz());
    const std::string before = Device().Dump("configurations.PTZ");
    // Both rounds use the same window: first as loaded, with no configuration shown, then with
    // ptz0 picked.
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        if (shown) Pick(OnvifPTZSetup::kIdConfiguration, "ptz0");
        // Marked after the pick, so that the reads the pick makes are not counted as the save's.
        const size_t mark = Mark();
        Save();
        EXPECT_EQ(ActionsSince(mark), std::vector<std::string>{"GetConfiguration"});
    }
    EXPECT_EQ(Device().Dump("configurations.PTZ"), before);
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(draventtest::reports.empty());
}

TEST_F(PtzPage, AConfigurationListTheDeviceRefusesIsShownWithItsReason) {
    ASSERT_NO_FATAL_FAILURE(OpenPtz({"--refuse", "GetConfigurations"}));
    // The refusal gives two boxes, first the device's reason and then the general message that the
    // page could not load. The count is asserted because both are indexed below.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].title, "Error");
    EXPECT_EQ(prompts[0].mainInstruction, QString::fromLatin1(COnvifManage::ErrorText(kOnvifFault)));
    EXPECT_TRUE(prompts[0].content.contains("refused GetConfigurations")) << prompts[0].content.toStdString();
    EXPECT_EQ(prompts[1].content, "Can not load setup information.\nTry again please.");
    EXPECT_EQ(Rows(OnvifPTZSetup::kIdConfiguration), QStringList());
}

}  // namespace ptz_page_test
