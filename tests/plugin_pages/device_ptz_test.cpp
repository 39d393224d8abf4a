// The "Device" group: the "PTZ" tab ("/device/ptz.php": switch, protocol by
// position, ID as text) and the "RS485" tab ("/device/rs485.php": lists that
// carry their values).

#include "plugin/pages/setup_device_ptz.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <QGroupBox>

#include <gtest/gtest.h>

namespace device_ptz_test {

using Ptz = setup::CSetupDevicePTZ;
using Rs485 = setup::CSetupDeviceRS485;
using setuptest::Values;

// Serves twice: as the page the simulated device offers and as the key under which LastSet looks
// up the save.
constexpr const char* kPtzPath = "/device/ptz.php";
constexpr const char* kRs485Path = "/device/rs485.php";

// Adds to the list-page fixture the opening of a tab in the Device group and a check of its
// layout. The page under test is the one opened last, so the helpers that take a control id act on
// that page.
class DevicePtzPages : public setuptest::ListPageTest {
protected:
    // Both tabs open with the same options, "MASK PTZ", and differ in path, tab title and page
    // class. The tests check the result for null before they use it.
    template <class Page>
    Page* OpenDevice(const std::string& path, const Values& values, const QString& tab) {
        return OpenTab<Page>(SpecWith("options", "MASK PTZ", path, values), "Device", tab);
    }
    // The group box grows and shrinks with the page's width.
    void ExpectGroupStretches(int groupId) {
        auto* group = Control<QGroupBox>(groupId);
        // An ASSERT in a helper leaves the helper alone; the calling test runs on with the failure
        // recorded.
        ASSERT_NE(group, nullptr);
        QWidget* page = Shown();
        // The part of the width the group does not cover has to stay constant. With a page of 500
        // and a group of 480 it is 20, so at 620 the group must measure 600.
        const int margin = page->width() - group->width();
        page->resize(page->width() + 120, page->height());
        EXPECT_EQ(page->width() - group->width(), margin);
        // Starts from the widened page, so this shrinks by 60 and ends 60 above the first width; a
        // group that can grow but not shrink fails here.
        page->resize(page->width() - 60, page->height());
        EXPECT_EQ(page->width() - group->width(), margin);
    }
};

// Saves each page untouched, so the request has to repeat what was loaded. The protocol number is
// the row itself: of twelve rows 11 is the last, and 12 and -1 lie just outside.
TEST_F(DevicePtzPages, PtzLoadsAndSavesProtocolPositionAndIdText) {
    // protocol is the selected row, -1 for none; query is the whole body in the order it is sent.
    const struct {
        Values values;
        int protocol;
        const char* id;
        const char* query;
    } cases[] = {
        {{{"ptz1_enable", "1"}, {"ptz1_protocol", "11"}, {"ptz1_device", "7"}},
         11,
         "7",
         "app=set&ptz1_enable=1&ptz1_protocol=11&ptz1_device=7"},
        {{{"ptz1_enable", "1"}, {"ptz1_protocol", "0"}, {"ptz1_device", "255"}},
         0,
         "255",
         "app=set&ptz1_enable=1&ptz1_protocol=0&ptz1_device=255"},
        // Outside the list: no selection, sent back; the ID is shown and sent as received.
        {{{"ptz1_enable", "1"}, {"ptz1_protocol", "12"}, {"ptz1_device", "300"}},
         -1,
         "300",
         "app=set&ptz1_enable=1&ptz1_protocol=12&ptz1_device=300"},
        {{{"ptz1_enable", "1"}, {"ptz1_protocol", "-1"}, {"ptz1_device", "007"}},
         -1,
         "007",
         "app=set&ptz1_enable=1&ptz1_protocol=-1&ptz1_device=007"},
    };
    // Each round opens the page anew with its own values; the page of the last round stays open
    // for the checks after the loop.
    for (const auto& c : cases) {
        Ptz* page = OpenDevice<Ptz>(kPtzPath, c.values, "PTZ");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PageId(), 45);
        EXPECT_EQ(page->IsDlgButtonChecked(Ptz::kIdEnable), 1);
        EXPECT_EQ(Selected(Ptz::kIdProtocol), c.protocol);
        EXPECT_EQ(Control<QLineEdit>(Ptz::kIdDevice)->text(), c.id);
        Save();
        // Compared as text, so an ID of 007 that became 7 on its way through the page would fail.
        EXPECT_EQ(LastSet(kPtzPath), c.query);
    }
    // The order is part of the contract: the position is the number sent, so a row inserted or
    // moved would make a saved number mean another protocol. The list is complete although the
    // last case selected none of it.
    EXPECT_EQ(Rows(Ptz::kIdProtocol),
              (QStringList{"CDC2400 (DYNACOLOR)", "D-PROTOCOL (PELCO)", "VENTORA-II", "HDC-655 (HONEYWELL)",
                           "KTD-312 (KALATEL)", "TORUVEN", "MRX-1000 (SAMSUNG)", "P-PROTOCOL (PELCO)",
                           "PIH-717 (LINLIN)", "SAMSUNG DOME (SAMSUNG)", "SPECTRA DOME (PELCO)",
                           "TARVO-RS485 (KELDRUN)"}));
    ExpectGroupStretches(Ptz::kIdGroup);
    // An unknown protocol number is carried along silently, without a prompt.
    EXPECT_TRUE(prompts.empty());
}

// Takes the switch from off to on and back, then through a reload, and looks at both dependent
// controls and at what a save sends while they are greyed.
TEST_F(DevicePtzPages, ProtocolAndIdFollowTheSwitchAndAreAlwaysSent) {
    Ptz* page = OpenDevice<Ptz>(kPtzPath,
                                {{"ptz1_enable", "0"}, {"ptz1_protocol", "7"}, {"ptz1_device", "3"}}, "PTZ");
    ASSERT_NE(page, nullptr);
    // Nothing has been clicked yet: loading the page must already apply the switch to its
    // dependents.
    EXPECT_FALSE(Control(Ptz::kIdProtocol)->isEnabled());
    EXPECT_FALSE(Control(Ptz::kIdDevice)->isEnabled());
    EXPECT_TRUE(Control(Ptz::kIdEnable)->isEnabled());

    ClickControl(Ptz::kIdEnable);
    EXPECT_TRUE(Control(Ptz::kIdProtocol)->isEnabled());
    EXPECT_TRUE(Control(Ptz::kIdDevice)->isEnabled());
    Pick(Ptz::kIdProtocol, 9);
    // Typed text is reduced to its digits, so "2a5&" leaves 25. Loaded text is not reduced to a
    // range: the test above shows 300 and 007 as received.
    Type(Ptz::kIdDevice, "2a5&");
    EXPECT_EQ(Control<QLineEdit>(Ptz::kIdDevice)->text(), "25");
    // Unchecked again: greyed, but their values still go with ptz1_enable=0.
    ClickControl(Ptz::kIdEnable);
    EXPECT_FALSE(Control(Ptz::kIdProtocol)->isEnabled());
    Save();
    EXPECT_EQ(LastSet(kPtzPath), "app=set&ptz1_enable=0&ptz1_protocol=9&ptz1_device=25");

    // A reload runs the rule on what the device holds now.
    ClickControl(Ptz::kIdEnable);
    // The switch was just clicked on without a save, while the device still holds 0. Cancel has to
    // bring back the 0 and grey the fields with it.
    Cancel();
    EXPECT_EQ(page->IsDlgButtonChecked(Ptz::kIdEnable), 0);
    EXPECT_FALSE(Control(Ptz::kIdDevice)->isEnabled());
}

// Here the number sent belongs to the row's entry and not to its position: 9600 is row 2 and is
// sent as 9600, EVEN is sent as 2.
TEST_F(DevicePtzPages, Rs485ListsCarryTheirValues) {
    const struct {
        Values values;
        std::vector<QString> shown;  // rate, data, stop, parity; empty: no selection
        // The body puts parity before stop, unlike the order of shown.
        const char* query;
    } cases[] = {
        {{{"rs485_use", "PTZ"},
          {"rs485_rate", "115200"},
          {"rs485_data", "7"},
          {"rs485_stop", "2"},
          {"rs485_parity", "2"}},
         {"115200", "7", "2", "EVEN"},
         "app=set&rs485_use=PTZ&rs485_rate=115200&rs485_data=7&rs485_parity=2&rs485_stop=2"},
        // Values no entry carries show nothing and go back unchanged.
        {{{"rs485_use", "ALARM"},
          {"rs485_rate", "1200"},
          {"rs485_data", "9"},
          {"rs485_stop", "0"},
          {"rs485_parity", "1"}},
         {"", "", "", "ODD"},
         "app=set&rs485_use=ALARM&rs485_rate=1200&rs485_data=9&rs485_parity=1&rs485_stop=0"},
    };
    for (const auto& c : cases) {
        Rs485* page = OpenDevice<Rs485>(kRs485Path, c.values, "RS485");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PageId(), 46);
        EXPECT_EQ(Rows(Rs485::kIdUse), QStringList{"PTZ"});
        // A use the list does not offer shows none.
        EXPECT_EQ(Combo(Rs485::kIdUse)->currentText(), c.values[0].second == "PTZ" ? "PTZ" : "");
        // Must keep the order of shown, because the loop pairs the two by index.
        const int lists[] = {Rs485::kIdRate, Rs485::kIdData, Rs485::kIdStop, Rs485::kIdParity};
        for (size_t i = 0; i < std::size(lists); ++i)
            EXPECT_EQ(Combo(lists[i])->currentText(), c.shown[i]) << lists[i];
        Save();
        EXPECT_EQ(LastSet(kRs485Path), c.query);
    }
    // The page still open is that of the second case: unlisted rate, data and stop, parity 1. Its
    // lists must be complete all the same.
    EXPECT_EQ(Rows(Rs485::kIdRate),
              (QStringList{"2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(Rows(Rs485::kIdData), (QStringList{"7", "8"}));
    EXPECT_EQ(Rows(Rs485::kIdStop), (QStringList{"1", "2"}));
    EXPECT_EQ(Rows(Rs485::kIdParity), (QStringList{"NONE", "ODD", "EVEN"}));
    // Picked rows send the values they carry.
    Pick(Rs485::kIdUse, 0);
    // Rows count from 0: rate row 2 is 9600, data row 1 is 8 and parity row 0 is NONE, sent as 0.
    // Stop is left alone on purpose of the next check.
    Pick(Rs485::kIdRate, 2);
    Pick(Rs485::kIdData, 1);
    Pick(Rs485::kIdParity, 0);
    Save();
    // The unlisted stop value 0 survives next to the picked ones, so picking in one list must not
    // reset another.
    EXPECT_EQ(LastSet(kRs485Path),
              "app=set&rs485_use=PTZ&rs485_rate=9600&rs485_data=8&rs485_parity=0&rs485_stop=0");
    ExpectGroupStretches(Rs485::kIdGroup);
}

}  // namespace device_ptz_test
