// The "QoS" tab of the network group: "/system/qos.php", the DSCP marks, the
// traffic control's enable rules and the control method list.

#include "plugin/framework/edit_controls.h"
#include "plugin/pages/setup_system_net_qos.h"
#include "tests/plugin_pages/net_pages_fixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace qos_test {

using Page = setup::CSetupSystemNetQOS;
using setuptest::DeviceSpec;
using setuptest::Values;

// Drives the QoS tab from the values a device reports, through the controls, to the query a save
// sends. Limited() supplies the reported values and Query() the text expected back, so the two
// must agree on the marks and the limit. OpenQos() joins them to a dialog; the tests then click or
// type and compare the last set request as a whole string.
constexpr const char* kPath = "/system/qos.php";

// The three marks differ, so a mix-up between their fields would show. With the switch on and mode
// 1, the bandwidth and the method can be edited.
Values Limited() {
    return {{"dscp_stream", "46"},    {"dscp_event", "34"},   {"dscp_management", "8"},
            {"net_ctrl_enable", "1"}, {"net_ctrl_mode", "1"}, {"control_method", "2"},
            {"net_limit", "4096"}};
}

// method nullopt: no control_method.
std::string Query(const std::string& enable, const std::string& mode,
                  const std::optional<std::string>& method) {
    // The order of the keys is part of the check. The marks and the limit are fixed at the values
    // of Limited(), so a test that edits those has to spell out its own query.
    return "app=set&dscp_stream=46&dscp_event=34&dscp_management=8&net_ctrl_enable=" + enable +
           "&net_ctrl_mode=" + mode + (method ? "&control_method=" + *method : std::string()) +
           "&net_limit=4096";
}

class QosPage : public setuptest::NetPageTest {
protected:
    // Gives null when the dialog does not open, so callers assert on the result before using it.
    Page* OpenQos(const Values& values) {
        DeviceSpec spec;
        spec.Page(kPath, values);
        if (!Open(spec)) return nullptr;
        Click("Network");
        SelectTab("QoS");
        return Shown<Page>();
    }
    QComboBox* Method() const { return Control<QComboBox>(Page::kIdMethod); }
    void PickMethod(int row) {
        Method()->setCurrentIndex(row);
        // setCurrentIndex() alone does not send activated(), which Qt keeps for a choice by the
        // user, so it is sent by hand to make this count as one.
        emit Method()->activated(row);
    }
};

TEST_F(QosPage, LoadsEveryKeyAndSavesTheQueryByteForByte) {
    Page* page = OpenQos(Limited());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 59);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdDscpStream), "46");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdDscpEvent), "34");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdDscpManagement), "8");
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdTrafficControl), 1);
    EXPECT_EQ(page->GetCheckedRadioButton(Page::kIdMaximumBandwidth, Page::kIdAutoFramerate),
              Page::kIdMaximumBandwidth);
    QStringList rows;
    for (int i = 0; i < Method()->count(); ++i)
        rows << Method()->itemText(i);
    // Rows count from 0 but the device's values from 1: the loaded "2" shows row 1, Framerate, and
    // picking row 2 below sends 3.
    EXPECT_EQ(rows, (QStringList{"Bitrate", "Framerate", "Both"}));
    EXPECT_EQ(Method()->currentText(), "Framerate");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdBandwidth), "4096");
    for (int id : {Page::kIdDscpStream, Page::kIdDscpEvent, Page::kIdDscpManagement}) {
        // A DSCP mark has six bits, hence 0 to 63.
        EXPECT_EQ(Control<setup::CNumEdit>(id)->Minimum(), 0);
        EXPECT_EQ(Control<setup::CNumEdit>(id)->Maximum(), 63);
    }
    EXPECT_EQ(Control<setup::CNumEdit>(Page::kIdBandwidth)->Maximum(), 65535);
    // Saved without an edit, the page must send back just what it loaded.
    Save();
    EXPECT_EQ(LastSet(kPath), Query("1", "1", "2"));

    // The '&' is dropped and 10 remains; let through, it would split the query into another key.
    Type(Page::kIdDscpStream, "1&0");  // digits only
    Type(Page::kIdBandwidth, "512");
    PickMethod(2);
    // Comes after the two edits because this mode disables both fields. Their new values, 512 and
    // 3, are sent all the same.
    ClickControl(Page::kIdAutoFramerate);
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&dscp_stream=10&dscp_event=34&dscp_management=8&net_ctrl_enable=1&net_ctrl_mode=2"
              "&control_method=3&net_limit=512");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(QosPage, TheSwitchAndTheModeEnableTheLimit) {
    // One row per pair of switch and mode. "radios" is the expected state of both mode buttons,
    // "limit" that of the bandwidth and the method together, which needs the switch on and mode 1.
    // A radio of 0 means that neither button is checked.
    struct Case {
        const char* enable;
        const char* mode;
        int radio;
        bool radios, limit;
        const char* sentMode;
    } cases[] = {
        {"1", "1", Page::kIdMaximumBandwidth, true, true, "1"},
        {"1", "2", Page::kIdAutoFramerate, true, false, "2"},
        {"1", "7", 0, true, false, "7"},  // neither mode: no radio, and it goes back as it came
        {"0", "1", Page::kIdMaximumBandwidth, false, false, "1"},
        {"0", "2", Page::kIdAutoFramerate, false, false, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("net_ctrl_enable=") + c.enable + " net_ctrl_mode=" + c.mode);
        Values values = Limited();
        setuptest::SetValue(values, "net_ctrl_enable", c.enable);
        setuptest::SetValue(values, "net_ctrl_mode", c.mode);
        Page* page = OpenQos(values);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetCheckedRadioButton(Page::kIdMaximumBandwidth, Page::kIdAutoFramerate), c.radio);
        EXPECT_EQ(Enabled(Page::kIdMaximumBandwidth), c.radios);
        EXPECT_EQ(Enabled(Page::kIdAutoFramerate), c.radios);
        EXPECT_EQ(Enabled(Page::kIdBandwidth), c.limit);
        EXPECT_EQ(Enabled(Page::kIdMethod), c.limit);
        Save();
        // Method 2 and limit 4096 are expected in every row, so disabled fields are still sent.
        EXPECT_EQ(LastSet(kPath), Query(c.enable, c.sentMode, "2"));
    }
    // Clicks: the switch runs both rules, the radios the limit rule.
    Page* page = OpenQos(Limited());
    ASSERT_NE(page, nullptr);
    ClickControl(Page::kIdTrafficControl);
    for (int id : {Page::kIdMaximumBandwidth, Page::kIdAutoFramerate, Page::kIdBandwidth, Page::kIdMethod})
        EXPECT_FALSE(Enabled(id)) << id;
    // The second click brings all four back, the limit included, because the maximum bandwidth
    // radio stayed chosen while the switch was off.
    ClickControl(Page::kIdTrafficControl);
    for (int id : {Page::kIdMaximumBandwidth, Page::kIdAutoFramerate, Page::kIdBandwidth, Page::kIdMethod})
        EXPECT_TRUE(Enabled(id)) << id;
    ClickControl(Page::kIdAutoFramerate);
    EXPECT_FALSE(Enabled(Page::kIdBandwidth));
    EXPECT_FALSE(Enabled(Page::kIdMethod));
    ClickControl(Page::kIdMaximumBandwidth);
    EXPECT_TRUE(Enabled(Page::kIdBandwidth));
    EXPECT_TRUE(Enabled(Page::kIdMethod));
}

TEST_F(QosPage, AMethodTheListLacksGoesBackUntilTheUserPicksOne) {
    // "0" and "4" lie just outside the list's values 1 to 3; the last row has no value at all.
    struct Case {
        std::optional<std::string> method;
        std::optional<std::string> sent;  // nullopt: not sent
    } cases[] = {{"0", "0"}, {"4", "4"}, {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method ? *c.method : std::string("absent"));
        ASSERT_NE(OpenQos(setuptest::WithValue(Limited(), "control_method", c.method)), nullptr);
        // No row is selected. Falling back to row 0 would make the save below send 1 in place of
        // the device's value.
        EXPECT_EQ(Method()->currentIndex(), -1);
        Save();
        EXPECT_EQ(LastSet(kPath), Query("1", "1", c.sent));
        // A pick replaces the held value, and where the key was absent it is now sent too.
        PickMethod(0);
        Save();
        EXPECT_EQ(LastSet(kPath), Query("1", "1", "1"));
    }
}

}  // namespace qos_test
