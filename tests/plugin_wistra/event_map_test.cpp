// The "Event" tab: the single-channel matrix (the "Preset" column by model,
// the boxes a device without alarm contacts cannot use) and the 4-channel one
// (a motion row per channel and the quad picture), the mandatory output's rule,
// its mode list with typed text, and the two save bodies in their own orders.

#include "plugin/wistra/setup_event_map.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace event_map_test {

using setuptest::Values;
using setuptest::WistraSpec;
using wistra::CEventMapPage;
using wistra::CSetup4CHEventMap;
using wistra::CSetupEventMap;

// Opens the Event tab on a device whose model, options and event values the test sets, works the
// boxes and compares the next save with the expected body. The model picks the page class and, on
// the single-channel page, whether the preset column shows; there the options also decide whether
// the alarm contacts can be used. The mandatory switch decides between the output boxes and the
// mode list. What a box holds and whether it can be changed are checked apart, since a greyed or
// hidden box is still saved.
const Values kSingleEvents = {
    {"motion_out_enable", "1"},        {"motion_smtp_enable", "0"},       {"motion_ftp_enable", "1"},
    {"alarm_in_1_out_enable", "1"},    {"alarm_in_1_smtp_enable", "1"},   {"alarm_in_1_ftp_enable", "0"},
    {"alarm_in_1_preset_enable", "1"}, {"alarm_in_2_out_enable", "0"},    {"alarm_in_2_smtp_enable", "0"},
    {"alarm_in_2_ftp_enable", "1"},    {"alarm_in_2_preset_enable", "0"}, {"mandatory_out_enable", "0"},
    {"mandatory_out_mode", "1"}};

// Written out by hand from kSingleEvents, so the two must change together. The order is both alarm
// inputs, motion, the mandatory output, and the two presets at the very end.
const std::string kSingleBody =
    "&alarm_in_1_out_enable=1&alarm_in_1_smtp_enable=1&alarm_in_1_ftp_enable=0&alarm_in_2_out_enable=0"
    "&alarm_in_2_smtp_enable=0&alarm_in_2_ftp_enable=1&motion_out_enable=1&motion_smtp_enable=0"
    "&motion_ftp_enable=1&mandatory_out_enable=0&mandatory_out_mode=1&alarm_in_1_preset_enable=1"
    "&alarm_in_2_preset_enable=0";

using setuptest::With;

// The output column, which a mandatory output takes over; the motion mail box beside it stays
// usable.
constexpr int kSingleAlarmBoxes[] = {CSetupEventMap::kIdMotionOut, CEventMapPage::kIdAlarmIn1Out,
                                     CEventMapPage::kIdAlarmIn2Out};

class WistraEventMap : public setuptest::WistraPageTest {
protected:
    // The defaults give a device with alarm contacts and no preset column, so a test names a model
    // or options only to depart from that.
    void OpenEvents(const Values& values, const char* model = "VE-1100", const char* options = "ALRM") {
        WistraSpec spec;
        spec.Set("model", model).Set("options", options);
        spec.Page("/admin/event.html", values);
        ASSERT_TRUE(Open(spec));
        Click("Alarm");
        SelectTab("Event");
    }
    bool Enabled(int id) { return Control(id)->isEnabled(); }
    bool IsChecked(int id) { return Shown()->IsDlgButtonChecked(id) == 1; }
    std::string Last() { return LastSet("/admin/event.html"); }
};

TEST_F(WistraEventMap, TheSingleChannelMatrixLoadsAndSavesInItsOrder) {
    ASSERT_NO_FATAL_FAILURE(OpenEvents(kSingleEvents, "eSorn"));
    ASSERT_NE(Shown<CSetupEventMap>(), nullptr);
    EXPECT_EQ(Device().Bodies("/admin/event.html", "app=get").back(), GetBody());
    EXPECT_TRUE(IsChecked(CSetupEventMap::kIdMotionOut));
    // In a motion row the mail box follows the output box by one id and the FTP box by two, which
    // the + 1 and + 2 in these tests rely on.
    EXPECT_FALSE(IsChecked(CSetupEventMap::kIdMotionOut + 1));
    EXPECT_TRUE(IsChecked(CEventMapPage::kIdAlarmIn1Preset));
    EXPECT_TRUE(Control(CEventMapPage::kIdAlarmIn1Preset)->isVisible());
    EXPECT_TRUE(Control(CEventMapPage::kIdAlarmIn2Preset)->isVisible());
    EXPECT_EQ(Rows(CEventMapPage::kIdMandatoryMode), QStringList({"Open", "Close"}));
    // The row number is the device's value: 0 is "Open" and 1 is "Close". The list shows its row
    // even while greyed.
    EXPECT_EQ(Selected(CEventMapPage::kIdMandatoryMode), "Close");
    EXPECT_FALSE(Enabled(CEventMapPage::kIdMandatoryMode));
    for (int id : kSingleAlarmBoxes)
        EXPECT_TRUE(Enabled(id)) << id;
    Save();
    EXPECT_EQ(Last(), SetBody(kSingleBody));
    ClickControl(CEventMapPage::kIdAlarmIn2Preset);
    ClickControl(CSetupEventMap::kIdMotionOut + 1);
    Save();
    // The ampersands on both sides pin the whole value; the second preset ends the body, so none
    // follows it.
    EXPECT_NE(Last().find("&motion_smtp_enable=1&"), std::string::npos) << Last();
    EXPECT_NE(Last().find("&alarm_in_2_preset_enable=1"), std::string::npos) << Last();
}

TEST_F(WistraEventMap, PresetsAreHiddenOnOtherModelsAndStillSent) {
    // Model names are matched with their case: "ESORN" gets no preset column although "eSorn"
    // does.
    for (const char* model : {"eMIR2", "ESORN", "VE-1100"}) {
        SCOPED_TRACE(model);
        ASSERT_NO_FATAL_FAILURE(OpenEvents(kSingleEvents, model));
        EXPECT_FALSE(Control(CEventMapPage::kIdAlarmIn1Preset)->isVisible());
        EXPECT_FALSE(Control(CEventMapPage::kIdAlarmIn2Preset)->isVisible());
        Save();
        EXPECT_EQ(Last(), SetBody(kSingleBody));
    }
    for (const char* model : {"eSorn", "eVENTORA", "eVENTORAII", "zEZAVAZIDAZ", "rAVEVIDEDU"}) {
        SCOPED_TRACE(model);
        ASSERT_NO_FATAL_FAILURE(OpenEvents(kSingleEvents, model));
        EXPECT_TRUE(Control(CEventMapPage::kIdAlarmIn1Preset)->isVisible());
    }
}

TEST_F(WistraEventMap, WithoutAlarmContactsOnlyTheMotionMailAndFtpCanChange) {
    ASSERT_NO_FATAL_FAILURE(OpenEvents(With(kSingleEvents, {{"mandatory_out_enable", "1"}}), "eSorn", "AUD"));
    std::vector<int> editable;
    // Walks the ids from the first motion box to the mode list, so each id in between must belong
    // to a control of the page; a control added there joins the check by itself.
    for (int id = CSetupEventMap::kIdMotionOut; id <= CEventMapPage::kIdMandatoryMode; ++id)
        if (Enabled(id)) editable.push_back(id);
    EXPECT_EQ(editable,
              std::vector<int>({CSetupEventMap::kIdMotionOut + 1, CSetupEventMap::kIdMotionOut + 2}));
    // The mandatory rule does not run: the mode list stays greyed though the output is forced.
    ClickControl(CSetupEventMap::kIdMotionOut + 2);
    Save();
    // The click moved motion_ftp_enable from 1 to 0; the greyed boxes send what was loaded.
    EXPECT_EQ(Last(), SetBody("&alarm_in_1_out_enable=1&alarm_in_1_smtp_enable=1&alarm_in_1_ftp_enable=0"
                              "&alarm_in_2_out_enable=0&alarm_in_2_smtp_enable=0&alarm_in_2_ftp_enable=1"
                              "&motion_out_enable=1&motion_smtp_enable=0&motion_ftp_enable=0"
                              "&mandatory_out_enable=1&mandatory_out_mode=1&alarm_in_1_preset_enable=1"
                              "&alarm_in_2_preset_enable=0"));
}

TEST_F(WistraEventMap, AForcedOutputGreysTheAlarmBoxesWhichKeepTheirStates) {
    ASSERT_NO_FATAL_FAILURE(OpenEvents(With(kSingleEvents, {{"mandatory_out_enable", "1"}})));
    EXPECT_TRUE(Enabled(CEventMapPage::kIdMandatoryMode));
    for (int id : kSingleAlarmBoxes)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(IsChecked(CSetupEventMap::kIdMotionOut));
    EXPECT_TRUE(Enabled(CSetupEventMap::kIdMotionOut + 1));
    Save();
    EXPECT_NE(Last().find("&alarm_in_1_out_enable=1&"), std::string::npos) << Last();
    EXPECT_NE(Last().find("&motion_out_enable=1&"), std::string::npos) << Last();
    // The click lifts the force and the two sides swap: the mode list is greyed and the output
    // boxes come back.
    ClickControl(CEventMapPage::kIdMandatory);
    EXPECT_FALSE(Enabled(CEventMapPage::kIdMandatoryMode));
    for (int id : kSingleAlarmBoxes)
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(WistraEventMap, AModeNoRowHoldsOrATypedTextSendsTheDevicesMode) {
    ASSERT_NO_FATAL_FAILURE(
        OpenEvents(With(kSingleEvents, {{"mandatory_out_enable", "1"}, {"mandatory_out_mode", "2"}})));
    EXPECT_EQ(Selected(CEventMapPage::kIdMandatoryMode), "");
    Save();
    EXPECT_NE(Last().find("&mandatory_out_mode=2&"), std::string::npos) << Last();
    Pick(CEventMapPage::kIdMandatoryMode, "Open");
    Save();
    EXPECT_NE(Last().find("&mandatory_out_mode=0&"), std::string::npos) << Last();
    auto* modes = Control<QComboBox>(CEventMapPage::kIdMandatoryMode);
    // A Qt combo box has a line edit just when it is editable.
    ASSERT_NE(modes->lineEdit(), nullptr);
    // No row reads "Half", so the save falls back on the mode the page loaded, 2, and not on the 0
    // saved a moment ago. "Close", typed below, does match a row and sends that row's 1.
    TypeInto(modes->lineEdit(), "Half");
    Save();
    EXPECT_NE(Last().find("&mandatory_out_mode=2&"), std::string::npos) << Last();
    TypeInto(modes->lineEdit(), "Close");
    Save();
    EXPECT_NE(Last().find("&mandatory_out_mode=1&"), std::string::npos) << Last();
}

TEST_F(WistraEventMap, TheFourChannelMatrixHasARowPerChannelAndTheQuad) {
    // The motion_* values stay in the reply, but this page works with md0 to md4 instead and its
    // save body has no motion_* key.
    Values values = With(kSingleEvents, {{"mandatory_out_enable", "1"}});
    // Channel n's boxes: Alarm on, Email n odd, FTP off; the quad's Email and FTP on.
    for (int channel = 0; channel <= 4; ++channel) {
        const std::string md = "md" + std::to_string(channel);
        setuptest::SetValue(values, md + "_out_enable", "1");
        // On for 0, 1 and 3, off for 2 and 4: with the FTP value below, neighbouring rows always
        // differ, so a row read from the one beside it shows up.
        setuptest::SetValue(values, md + "_smtp_enable", channel % 2 || channel == 0 ? "1" : "0");
        setuptest::SetValue(values, md + "_ftp_enable", channel == 0 ? "1" : "0");
    }
    // The 4-channel page makes no alarm test and always shows its presets.
    ASSERT_NO_FATAL_FAILURE(OpenEvents(values, "eSorn4CH", ""));
    ASSERT_NE(Shown<CSetup4CHEventMap>(), nullptr);
    EXPECT_TRUE(IsChecked(CSetup4CHEventMap::MotionOut(0) + 2));
    EXPECT_FALSE(IsChecked(CSetup4CHEventMap::MotionOut(1) + 2));
    EXPECT_TRUE(IsChecked(CSetup4CHEventMap::MotionOut(1) + 1));
    EXPECT_FALSE(IsChecked(CSetup4CHEventMap::MotionOut(2) + 1));
    EXPECT_TRUE(Control(CEventMapPage::kIdAlarmIn1Preset)->isVisible());
    EXPECT_TRUE(Enabled(CEventMapPage::kIdAlarmIn1Preset));
    EXPECT_TRUE(Enabled(CEventMapPage::kIdMandatoryMode));
    for (int channel = 0; channel <= 4; ++channel) {
        EXPECT_FALSE(Enabled(CSetup4CHEventMap::MotionOut(channel))) << channel;
        EXPECT_TRUE(IsChecked(CSetup4CHEventMap::MotionOut(channel))) << channel;
        EXPECT_TRUE(Enabled(CSetup4CHEventMap::MotionOut(channel) + 1)) << channel;
    }
    EXPECT_FALSE(Enabled(CEventMapPage::kIdAlarmIn1Out));
    EXPECT_FALSE(Enabled(CEventMapPage::kIdAlarmIn2Out));
    Save();
    // Unlike the single-channel order, each preset follows its own input's FTP value; the quad's
    // md0 row comes before the channels, and the mandatory pair closes the body.
    EXPECT_EQ(Last(), SetBody("&alarm_in_1_out_enable=1&alarm_in_1_smtp_enable=1&alarm_in_1_ftp_enable=0"
                              "&alarm_in_1_preset_enable=1&alarm_in_2_out_enable=0&alarm_in_2_smtp_enable=0"
                              "&alarm_in_2_ftp_enable=1&alarm_in_2_preset_enable=0"
                              "&md0_out_enable=1&md0_smtp_enable=1&md0_ftp_enable=1"
                              "&md1_out_enable=1&md1_smtp_enable=1&md1_ftp_enable=0"
                              "&md2_out_enable=1&md2_smtp_enable=0&md2_ftp_enable=0"
                              "&md3_out_enable=1&md3_smtp_enable=1&md3_ftp_enable=0"
                              "&md4_out_enable=1&md4_smtp_enable=0&md4_ftp_enable=0"
                              "&mandatory_out_enable=1&mandatory_out_mode=1"));
    ClickControl(CEventMapPage::kIdMandatory);
    EXPECT_TRUE(Enabled(CSetup4CHEventMap::MotionOut(4)));
    EXPECT_FALSE(Enabled(CEventMapPage::kIdMandatoryMode));
}

}  // namespace event_map_test
