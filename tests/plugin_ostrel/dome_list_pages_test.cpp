// The Ostrel tables of the dome's list pages (Motor, RS485, System Menu, OSD,
// Home) and of the "Device" group (PTZ, RS485): their templates, lists and
// exact queries against the simulated device.

#include "plugin/ostrel/restricted_edits.h"
#include "plugin/pages/setup_device_ptz.h"
#include "plugin/pages/setup_dome_home.h"
#include "plugin/pages/setup_dome_motor.h"
#include "plugin/pages/setup_dome_osd.h"
#include "plugin/pages/setup_dome_rs485.h"
#include "plugin/pages/setup_dome_sys_menu.h"
#include "tests/plugin_ostrel/ostrel_dome_fixture.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace dome_list_pages_test {

using setup::CSetupDevicePTZ;
using setup::CSetupDeviceRS485;
using setup::CSetupDomeHome;
using setup::CSetupDomeMotor;
using setup::CSetupDomeOSD;
using setup::CSetupDomeRS485;
using setup::CSetupDomeSysMenu;
using setuptest::Values;

class OstrelDomeLists : public setuptest::OstrelDomeTest {
protected:
    // The texts of the shown page's labels and group boxes.
    QStringList Labels() const {
        // Reads the page shown at the time of the call. Labels come first and group boxes after
        // them, not in layout order, so the list suits a search for a text rather than a check of
        // positions.
        QStringList texts;
        for (const QLabel* label : Shown()->findChildren<QLabel*>())
            texts << label->text();
        for (const QGroupBox* group : Shown()->findChildren<QGroupBox*>())
            texts << group->title();
        return texts;
    }
};

// Counts up from first and includes last when a step lands on it: Range(1, 8, 1) has eight
// entries. The step has to be positive, or the loop would not end.
QStringList Range(int first, int last, int step) {
    QStringList texts;
    for (int n = first; n <= last; n += step)
        texts << QString::number(n);
    return texts;
}

// The 20x dome has "OSD" between "Pattern" and "Home" and is otherwise the same; the "Device"
// group does not differ between the two.
TEST_F(OstrelDomeLists, TheGroupsHoldTheirTabsInOrder) {
    const struct {
        const char* suffix;
        const char* dome;
    } cases[] = {
        {"C_D", "Auto Scan,Preset,Tour,Pattern,Home,Motor,View Angle,System Menu,RS485"},
        {"D_D", "Auto Scan,Preset,Tour,Pattern,OSD,Home,Motor,View Angle,System Menu,RS485"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        // Asks only for the base class, because the test looks at the group's tabs and not at the
        // page inside.
        ASSERT_NE(OpenDomeTab<setup::CSetupInterface>(DomeSpec(c.suffix), "Auto Scan"), nullptr);
        EXPECT_EQ(TabText(Group()), c.dome);
        // Changes the shown group, so the next Group() is the one of "Device".
        Click("Device");
        EXPECT_EQ(TabText(Group()), "PTZ,RS485");
    }
}

// Loads row numbers, including one past the end of its list, then changes a single list and checks
// that the save alters that field alone.
TEST_F(OstrelDomeLists, MotorHasItsOwnIdsAndSpeedTables) {
    const char* path = "/ptz/motor.php";
    auto* page = OpenDomeTab<CSetupDomeMotor>(DomeSpec("C_D", path,
                                                       {{"motor_pt", "1"},
                                                        {"motor_mode", "2"},
                                                        {"motor_slow_pan", "16"},
                                                        {"motor_slow_tilt", "0"},
                                                        {"motor_normal_pan", "38"},
                                                        {"motor_normal_tilt", "38"},
                                                        {"motor_turbo_pan", "19"},
                                                        {"motor_turbo_tilt", "25"}}),
                                              "Motor");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Template().id, 3011);
    EXPECT_EQ(page->PageId(), 80);
    // The step widens at 100: 40 to 95 by fives gives 12 entries and 100 to 360 by tens gives 27,
    // so 39 in all.
    const QStringList normal = Range(40, 95, 5) + Range(100, 360, 10);
    ASSERT_EQ(normal.size(), 39);
    EXPECT_EQ(Rows(CSetupDomeMotor::kOstrelIdNormalTilt), normal);
    EXPECT_EQ(Rows(CSetupDomeMotor::kOstrelIdNormalPan), normal);
    EXPECT_EQ(Rows(CSetupDomeMotor::kOstrelIdTurboPan), Range(200, 390, 10));
    EXPECT_EQ(Rows(CSetupDomeMotor::kOstrelIdTurboPan).size(), 20);
    EXPECT_EQ(Rows(CSetupDomeMotor::kOstrelIdProportional), (QStringList{"Off", "On"}));
    EXPECT_EQ(Rows(CSetupDomeMotor::kOstrelIdMode), (QStringList{"Slow", "Normal", "Turbo"}));
    // The device stores row numbers counted from 0. Normal tilt 38 is the last of 39 rows, "360",
    // and turbo pan 19 is the last of 20, "390".
    EXPECT_EQ(Selected(CSetupDomeMotor::kOstrelIdSlowPan), "90");
    EXPECT_EQ(Selected(CSetupDomeMotor::kOstrelIdNormalTilt), "360");
    EXPECT_EQ(Selected(CSetupDomeMotor::kOstrelIdTurboPan), "390");
    EXPECT_EQ(Selected(CSetupDomeMotor::kOstrelIdTurboTilt), "");  // no entry 25
    // The other table's ids must not be on this page, or a control could be looked up under the
    // wrong one.
    EXPECT_EQ(page->GetDlgItem(CSetupDomeMotor::kIdSlowPan), nullptr);
    // "22" is sent as 1, its row, and not as the speed itself.
    Pick(CSetupDomeMotor::kOstrelIdSlowTilt, "22");
    Save();
    // Turbo tilt goes back as 25 although its list shows nothing: a value without a row is kept
    // until the user picks another.
    EXPECT_EQ(LastSet(path),
              "app=set&motor_pt=1&motor_mode=2&motor_slow_pan=16&motor_slow_tilt=1&motor_normal_pan=38&"
              "motor_normal_tilt=38&motor_turbo_pan=19&motor_turbo_tilt=25");
    EXPECT_TRUE(prompts.empty());
}

// The label promises addresses up to 3999 while the edit holds them to 999; both are pinned as
// they are.
TEST_F(OstrelDomeLists, DomeRs485LabelsAWiderRangeThanItsAddressTakes) {
    const char* path = "/ptz/comm.php";
    auto* page = OpenDomeTab<CSetupDomeRS485>(
        DomeSpec("C_D", path,
                 {{"comm_id", "1500"}, {"comm_protocol", "2"}, {"comm_baud", "4"}, {"comm_parity", "2"}}),
        "RS485");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Template().id, 3026);
    EXPECT_EQ(page->PageId(), 81);
    EXPECT_TRUE(Labels().contains("[1... 3999]"));
    EXPECT_EQ(Rows(CSetupDomeRS485::kIdProtocol), (QStringList{"Auto", "V2, V2E", "PELCO-D, PELCO-P"}));
    EXPECT_EQ(Rows(CSetupDomeRS485::kIdParity), (QStringList{"None", "Even", "Odd"}));
    // Parity is a row number counted from 0, so the stored 2 is the third row.
    EXPECT_EQ(Selected(CSetupDomeRS485::kIdParity), "Odd");
    // Shown as the device has it; the edit brings it into 1..999 when the user leaves it.
    auto* address = Control<QLineEdit>(CSetupDomeRS485::kOstrelIdDomeId);
    ASSERT_NE(address, nullptr);
    // Loading does not bring the address into range; only leaving the box does, as the loop below
    // checks.
    EXPECT_EQ(address->text(), "1500");
    const struct {
        const char* typed;
        // One row for each rule: 3999 falls to the upper bound, 0 rises to the lower one, and the
        // letter in "12x" is dropped while the digits stay.
        const char* kept;
    } typed[] = {{"3999", "999"}, {"0", "1"}, {"12x", "12"}};
    for (const auto& t : typed) {
        Type(CSetupDomeRS485::kOstrelIdDomeId, t.typed);
        QFocusEvent out(QEvent::FocusOut);
        // The event is delivered directly and handled before sendEvent returns, so the text can be
        // read at once and the test does not depend on the window holding the real focus.
        QApplication::sendEvent(address, &out);
        EXPECT_EQ(address->text(), t.kept) << t.typed;
    }
    Save();
    // The 12 is what the last row of the loop left in the box.
    EXPECT_EQ(LastSet(path), "app=set&comm_id=12&comm_protocol=2&comm_baud=4&comm_parity=2");
}

// The answer time is stored as the number shown, unlike the motor lists, which store a row counted
// from 0.
TEST_F(OstrelDomeLists, SystemMenuShowsTheDomeAndSendsTheAnswerTimeOneBased) {
    const char* path = "/ptz/system_menu.php";
    const struct {
        const char* time;
        const char* shown;  // empty: no entry
        // 0 and 9 lie just outside the eight entries and 2.5 is no whole number. None of them
        // selects a row, and each is sent back exactly as it came.
        const char* sent;
    } cases[] = {{"0", "", "0"}, {"1", "1", "1"}, {"8", "8", "8"}, {"9", "", "9"}, {"2.5", "", "2.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // The page is opened anew for each stored time, so no selection carries over from the case
        // before.
        auto* page = OpenDomeTab<CSetupDomeSysMenu>(DomeSpec("C_D", path,
                                                             {{"sys_calibration", "1"},
                                                              {"sys_dome_answer", "0"},
                                                              {"sys_dome_answer_time", c.time},
                                                              {"camera_type", "CX-18"},
                                                              {"dome_type", "Indoor"},
                                                              {"hw_ver", "1.2"},
                                                              {"sw_ver", "3.4.5"}}),
                                                    "System Menu");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Template().id, 3013);
        EXPECT_EQ(page->Template().cx, 442);
        EXPECT_EQ(page->Template().cy, 184);
        EXPECT_EQ(page->PageId(), 82);
        EXPECT_EQ(Rows(CSetupDomeSysMenu::kOstrelIdAnswerTime), Range(1, 8, 1));
        EXPECT_EQ(Selected(CSetupDomeSysMenu::kOstrelIdAnswerTime), c.shown);
        // The page puts a colon and a space before each device text, so the expected strings carry
        // them too.
        EXPECT_EQ(page->GetDlgItemText(CSetupDomeSysMenu::kOstrelIdCalibrationType), ": CX-18");
        EXPECT_EQ(page->GetDlgItemText(CSetupDomeSysMenu::kOstrelIdDomeType), ": Indoor");
        EXPECT_EQ(page->GetDlgItemText(CSetupDomeSysMenu::kOstrelIdHardware), ": 1.2");
        EXPECT_EQ(page->GetDlgItemText(CSetupDomeSysMenu::kOstrelIdFirmware), ": 3.4.5");
        for (const char* label :
             {"Dome Information", "* Calibration Type", "* Dome Type", "* Hardware version",
              "* Firmware version", "System Menu Setting", "* Dome Answer Time"})
            EXPECT_TRUE(Labels().contains(label)) << label;
        // This table has no such row, and a label left without its control would show up here.
        EXPECT_FALSE(Labels().contains("* Menu Time Out"));
        Save();
        EXPECT_EQ(LastSet(path),
                  std::string("app=set&sys_calibration=1&sys_dome_answer=0&sys_dome_answer_time=") + c.sent);
    }
    // Works on the page of the last case, which had no row selected for 2.5. Picking "3", the
    // third row, replaces the kept value and sends 3 rather than the row number 2.
    Pick(CSetupDomeSysMenu::kOstrelIdAnswerTime, "3");
    Save();
    EXPECT_EQ(LastSet(path), "app=set&sys_calibration=1&sys_dome_answer=0&sys_dome_answer_time=3");
}

// The protocol list is in neither numeric nor stored order, so the number belongs to the entry and
// cannot be worked out from its row.
TEST_F(OstrelDomeLists, DevicePtzSendsTheProtocolsNumber) {
    const char* path = "/device/ptz.php";
    // The rows in the order the user sees them; the numbers that go with them are in the table of
    // cases below.
    const QStringList protocols = {"VENTORA-II",         "VENTORA-IIE",           "D-PROTOCOL (PELCO)",
                                   "P-PROTOCOL (PELCO)", "TARVO-RS485 (KELDRUN)", "PHILIPS",
                                   "SENSORMATIC",        "SAMSUNG DOME (SAMSUNG)"};
    const struct {
        const char* stored;
        const char* shown;  // empty: none
    } cases[] = {{"2", "VENTORA-II"},         {"12", "VENTORA-IIE"},           {"1", "D-PROTOCOL (PELCO)"},
                 {"7", "P-PROTOCOL (PELCO)"}, {"11", "TARVO-RS485 (KELDRUN)"}, {"13", "PHILIPS"},
                 {"14", "SENSORMATIC"},       {"9", "SAMSUNG DOME (SAMSUNG)"}, {"5", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The last argument names the group to open; the dome pages in this test file leave it
        // out.
        auto* page = OpenDomeTab<CSetupDevicePTZ>(
            DomeSpec("C_D", path, {{"ptz1_enable", "1"}, {"ptz1_protocol", c.stored}, {"ptz1_device", "7"}}),
            "PTZ", "Device");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PageId(), 52);
        EXPECT_EQ(Rows(CSetupDevicePTZ::kIdProtocol), protocols);
        EXPECT_EQ(Selected(CSetupDevicePTZ::kIdProtocol), c.shown);
        EXPECT_EQ(Control<QAbstractButton>(CSetupDevicePTZ::kIdEnable)->text(), "Enable PTZ");
        EXPECT_TRUE(Labels().contains("PTZ Setting"));
        Save();
        // A number no entry carries goes back as it came.
        EXPECT_EQ(LastSet(path),
                  std::string("app=set&ptz1_enable=1&ptz1_protocol=") + c.stored + "&ptz1_device=7");
    }
    // Follows the case of 5, where nothing was selected. The pick sends the entry's own number,
    // 13, although it is in the sixth row.
    Pick(CSetupDevicePTZ::kIdProtocol, "PHILIPS");
    Save();
    EXPECT_EQ(LastSet(path), "app=set&ptz1_enable=1&ptz1_protocol=13&ptz1_device=7");
}

// Checks the "RS485" of the "Device" group, which is a different page class from the dome group's
// tab of the same name.
TEST_F(OstrelDomeLists, DeviceGroupHoldsPtzAndRs485) {
    const char* path = "/device/rs485.php";
    auto* page = OpenDomeTab<CSetupDeviceRS485>(
        DomeSpec("C_D", path,
                 {{"rs485_rate", "9600"}, {"rs485_data", "8"}, {"rs485_stop", "1"}, {"rs485_parity", "2"}}),
        "RS485", "Device");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TabText(Group()), "PTZ,RS485");
    EXPECT_EQ(page->PageId(), 53);
    // Both spellings are checked, so a label taken from the other wording is caught even if the
    // right one is also there.
    EXPECT_TRUE(Labels().contains("Baud rate"));
    EXPECT_FALSE(Labels().contains("Baudrate"));
    // The device named no use: the list shows "PTZ", which goes only once the user picks it.
    Save();
    // The fields go in the page's own order, parity before stop, and not in the order the device
    // listed them. The use is left out altogether, because the device never gave one.
    EXPECT_EQ(LastSet(path), "app=set&rs485_rate=9600&rs485_data=8&rs485_parity=2&rs485_stop=1");
}

// Covers the three fields with a value its list lacks and a title longer than may be typed, then
// replaces only the title.
TEST_F(OstrelDomeLists, OsdOfTheTwentyTimesDomeHasThreeSettings) {
    const char* path = "/ptz/osd.php";
    auto* page = OpenDomeTab<CSetupDomeOSD>(
        DomeSpec("D_D", path,
                 {{"osd_display", "1"}, {"osd_focus_exposure", "3"}, {"osd_cam_title", "GATE 12"}}),
        "OSD");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Template().id, 3027);
    EXPECT_EQ(page->PageId(), 84);
    EXPECT_TRUE(Labels().contains("OSD Setting"));
    EXPECT_EQ(Rows(CSetupDomeOSD::kOstrelIdDisplay), (QStringList{"Off", "On"}));
    EXPECT_EQ(Rows(CSetupDomeOSD::kOstrelIdFocusExposure), (QStringList{"Off", "On"}));
    // The stored 3 has no row in an Off/On list, so nothing is selected, yet the save below still
    // sends 3.
    EXPECT_EQ(Selected(CSetupDomeOSD::kOstrelIdFocusExposure), "");
    auto* title = Control<ostrel::CAllowEdit>(CSetupDomeOSD::kOstrelIdCameraTitle);
    ASSERT_NE(title, nullptr);
    // The limit governs typing only: "GATE 12" has seven characters and is loaded uncut.
    EXPECT_EQ(title->TypingLimit(), 6);
    EXPECT_EQ(title->text(), "GATE 12");  // a longer device title shows whole
    Type(CSetupDomeOSD::kOstrelIdCameraTitle, "ab-1 c&=x");
    // The dash, the ampersand and the equals sign are dropped and the letters raised, which leaves
    // exactly six characters. An ampersand or equals sign let through would read as part of the
    // query's own structure.
    EXPECT_EQ(title->text(), "AB1 CX");
    Save();
    EXPECT_EQ(LastSet(path), "app=set&osd_display=1&osd_focus_exposure=3&osd_cam_title=AB1 CX");
}

// The number list depends on the chosen function: its entries are asked from the device, and when
// there are none the page shows dashes and keeps the stored number for the save.
TEST_F(OstrelDomeLists, HomeShowsDashesForAnEmptyListAndKeepsItOpen) {
    const char* path = "/ptz/home.php";
    // The lists are made to differ: presets with a gap between two commas, patterns empty, and a
    // tour list of "4" that the get_tour answer below contradicts.
    auto spec = DomeSpec("C_D", path,
                         {{"home_function", "2"},
                          {"home_number", "255"},
                          {"home_waiting_time", "20"},
                          {"home_function_use", "1"},
                          {"preset_list", "1,3,,7"},
                          {"pattern_list", ""},
                          {"tour_list", "4"}});
    // A refused list still names what it has: the page does not judge its res.
    spec.pages.back().Method("get_tour", "res=500&tour_list=2,5");
    auto* page = OpenDomeTab<CSetupDomeHome>(spec, "Home");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Template().id, 3010);
    EXPECT_EQ(page->PageId(), 79);
    // Opening asks for the settings and then for the one list the stored function needs; the other
    // lists are not fetched until their kind is picked.
    EXPECT_EQ(Device().Bodies(path, "app=get"),
              (std::vector<std::string>{"app=get", "app=get&method=get_pattern"}));
    EXPECT_EQ(Rows(CSetupDomeHome::kOstrelIdHomeNumber), QStringList{"---"});
    // An empty list does not lock the control. Only "None" does that, as the table below shows.
    EXPECT_TRUE(Enabled(CSetupDomeHome::kOstrelIdHomeNumber));
    EXPECT_EQ(Selected(CSetupDomeHome::kOstrelIdWaitingTime), "20");
    EXPECT_FALSE(Labels().contains("Power On Setting"));
    Save();
    // The dashes are never sent as a number: the stored 255 goes back in their place.
    EXPECT_EQ(LastSet(path),
              "app=set&home_function=2&home_number=255&home_waiting_time=20&home_function_use=1");

    const struct {
        const char* kind;
        QStringList rows;
        bool enabled;
        // The number the next save must carry: the first row's when the kind has entries, and 255
        // when only dashes are shown. Preset drops the empty item of "1,3,,7", and Tour shows 2
        // and 5 from the refused answer instead of the stored 4. "None" and "Auto Scan" show the
        // same dashes but differ in whether the list is enabled.
        const char* number;
    } picks[] = {{"Preset", {"1", "3", "7"}, true, "1"},
                 {"Tour", {"2", "5"}, true, "2"},
                 {"None", {"---"}, false, "255"},
                 {"Auto Scan", {"---"}, true, "255"}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.kind);
        // The page is not reopened between the kinds, so each pick also has to clear the rows and
        // the number of the kind before it.
        Pick(CSetupDomeHome::kOstrelIdHomeFunction, p.kind);
        EXPECT_EQ(Rows(CSetupDomeHome::kOstrelIdHomeNumber), p.rows);
        EXPECT_EQ(Enabled(CSetupDomeHome::kOstrelIdHomeNumber), p.enabled);
        // Only the number list follows the kind.
        EXPECT_TRUE(Enabled(CSetupDomeHome::kOstrelIdWaitingTime));
        EXPECT_TRUE(Enabled(CSetupDomeHome::kIdHomeUse));
        Save();
        // The ampersands on both sides make the whole value match; without the second one, an
        // expected 2 would also be found in 255.
        EXPECT_NE(LastSet(path).find(std::string("&home_number=") + p.number + "&"), std::string::npos)
            << LastSet(path);
    }
}

}  // namespace dome_list_pages_test
