// "RS485" of the dome group: "/ptz/comm.php", the dome address as typed
// (digits only, 1 to 999) and three lists sent by index.

#include "plugin/pages/setup_dome_rs485.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <QFocusEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace dome_rs485_test {

using Page = setup::CSetupDomeRS485;
using setuptest::Values;

// Loads the RS485 page with chosen device values, checks what the controls show, saves, and
// compares the request with the expected query. Lists travel as row indices and the address as
// text, so a value the page cannot show must still survive a save. The second test types into the
// address field and then takes the focus away, as the range is applied at that point and not while
// typing.
constexpr const char* kPath = "/ptz/comm.php";

Values Comm(const char* id, const char* protocol, const char* baud, const char* parity) {
    return {{"comm_id", id}, {"comm_protocol", protocol}, {"comm_baud", baud}, {"comm_parity", parity}};
}

class DomeRs485Page : public setuptest::ListPageTest {
protected:
    Page* OpenComm(const Values& values) {
        return OpenTab<Page>(DomeSpec(kPath, values), "Dome Configuration", "RS485");
    }
    void LeaveDomeId() {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(Control(Page::kIdDomeId), &out);
    }
};

TEST_F(DomeRs485Page, LoadsAndSavesTheAddressAndTheLists) {
    const struct {
        Values values;
        const char* id;
        // -1 stands for no selection, expected when the device's index is past the end of its
        // list.
        std::vector<int> rows;  // protocol, baud, parity
        const char* query;
    } cases[] = {
        {Comm("12", "6", "4", "1"),
         "12",
         {6, 4, 1},
         "app=set&comm_id=12&comm_protocol=6&comm_baud=4&comm_parity=1"},
        {Comm("1", "1", "0", "0"),
         "1",
         {1, 0, 0},
         "app=set&comm_id=1&comm_protocol=1&comm_baud=0&comm_parity=0"},
        // Indices past the lists show nothing and go back unchanged; the address is shown with "%d"
        // and goes back as the device wrote it.
        {Comm("0042", "10", "5", "2"),
         "42",
         {-1, -1, -1},
         "app=set&comm_id=0042&comm_protocol=10&comm_baud=5&comm_parity=2"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(OpenComm(c.values), nullptr);
        EXPECT_EQ(Control<QLineEdit>(Page::kIdDomeId)->text(), c.id);
        EXPECT_EQ(Selected(Page::kIdProtocol), c.rows[0]);
        EXPECT_EQ(Selected(Page::kIdBaud), c.rows[1]);
        EXPECT_EQ(Selected(Page::kIdParity), c.rows[2]);
        Save();
        EXPECT_EQ(LastSet(kPath), c.query);
    }
    // The order of the entries matters as much as their text, since the row index is what gets
    // sent: 3 means "PELCO-P/D", and 10 is already past the ten rows.
    EXPECT_EQ(Rows(Page::kIdProtocol), (QStringList{"Auto", "V2/V2E", "SENSORMATIC", "PELCO-P/D", "BRASK",
                                                    "ERNITEC", "V2", "PHILIPS", "PANASONIC", "DYNACOLOR"}));
    EXPECT_EQ(Rows(Page::kIdBaud), (QStringList{"2400", "4800", "9600", "19200", "38400"}));
    EXPECT_EQ(Rows(Page::kIdParity), (QStringList{"None", "Even"}));
    // The hint is searched for among all labels of the shown page by its text; |= keeps a hit when
    // later labels differ.
    bool rangeShown = false;
    for (const QLabel* label : Shown()->findChildren<QLabel*>())
        rangeShown |= label->text() == "[1... 999]";
    EXPECT_TRUE(rangeShown);
}

TEST_F(DomeRs485Page, TheAddressTakesDigitsOnlyAndKeepsItsRange) {
    ASSERT_NE(OpenComm(Comm("12", "6", "4", "1")), nullptr);
    const struct {
        const char* typed;
        const char* shown;
        const char* left;  // after the edit lost the focus
    } cases[] = {
        {"12abc", "12", "12"}, {"7&comm_protocol=1", "71", "71"}, {"0", "0", "1"}, {"1500", "1500", "999"}};
    // Typing filters characters and leaving corrects the range. "7&comm_protocol=1" keeps its
    // digits 7 and 1 as "71"; "1500" stays visible until the focus goes, then becomes "999", and
    // "0" becomes "1".
    for (const auto& c : cases) {
        Type(Page::kIdDomeId, c.typed);
        EXPECT_EQ(Control<QLineEdit>(Page::kIdDomeId)->text(), c.shown) << c.typed;
        LeaveDomeId();
        EXPECT_EQ(Control<QLineEdit>(Page::kIdDomeId)->text(), c.left) << c.typed;
    }
    Pick(Page::kIdProtocol, 3);
    Save();
    // 999 is what the last round left in the field; baud and parity were not touched and go back
    // as loaded.
    EXPECT_EQ(LastSet(kPath), "app=set&comm_id=999&comm_protocol=3&comm_baud=4&comm_parity=1");
}

}  // namespace dome_rs485_test
