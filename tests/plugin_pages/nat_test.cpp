// The "NAT" tab of the network group: "/system/nat.php", its enable rules, the
// outside address line and the reasons given for a rejected save.

#include "plugin/framework/popup_message.h"
#include "plugin/pages/setup_system_net_nat.h"
#include "tests/plugin_pages/net_pages_fixture.h"

#include <gtest/gtest.h>

namespace nat_test {

using Page = setup::CSetupSystemNetNAT;
using setuptest::DeviceSpec;
using setuptest::Values;

// Checks the NAT tab against a simulated device: OpenNat describes the device's reply for kPath,
// opens the dialog on it and hands back the page, and the tests then work the controls and compare
// what is shown and the query received with the exact text expected. Loading and saving are tied
// together, since a value the page cannot show must still go back as it came. A rejected save adds
// a reload and, for some result codes, a message box.
constexpr const char* kPath = "/system/nat.php";

// The baseline is NAT on, manual mode (nat_auto 0) and port 8080; tests vary its keys. nat_address
// feeds the shown line only and is in no expected query.
Values Manual() {
    return {{"enable_nat", "1"},
            {"nat_auto", "0"},
            {"nat_port", "8080"},
            {"nat_address", "http://203.0.113.9:8080"}};
}

class NatPage : public setuptest::NetPageTest {
protected:
    // setRes is the result the device gives to app=set, so a value other than 200 stands for a
    // rejected save. The return value is nullptr when the dialog does not open, which is why
    // callers assert it before touching a control.
    Page* OpenNat(const Values& values, int setRes = 200) {
        DeviceSpec spec;
        spec.Page(kPath, values).setRes = setRes;
        if (!Open(spec)) return nullptr;
        Click("Network");
        SelectTab("NAT");
        return Shown<Page>();
    }
};

TEST_F(NatPage, LoadsTheKeysShowsTheOutsideAddressAndSavesTheQuery) {
    Page* page = OpenNat(Manual());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 60);
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdEnable), 1);
    EXPECT_EQ(page->GetCheckedRadioButton(Page::kIdManual, Page::kIdAutomatic), Page::kIdManual);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdPort), "8080");
    EXPECT_TRUE(Control(Page::kIdUrl)->isVisible());
    EXPECT_EQ(page->GetDlgItemText(Page::kIdUrl), "URL : http://203.0.113.9:8080");
    Save();
    EXPECT_EQ(LastSet(kPath), "app=set&enable_nat=1&nat_auto=0&nat_port=8080");

    Type(Page::kIdPort, "9x090");  // digits only
    ClickControl(Page::kIdAutomatic);
    Save();
    EXPECT_EQ(LastSet(kPath), "app=set&enable_nat=1&nat_auto=1&nat_port=9090");
    EXPECT_TRUE(prompts.empty());
}

// A port the user typed outside 1..65535 stops the save with a message, and
// nothing is sent; the edit corrects an emptied one when it loses the focus.
TEST_F(NatPage, APortTypedOutsideItsRangeIsRefusedAndNothingIsSent) {
    for (const char* typed : {"", "0", "65536"}) {
        SCOPED_TRACE(typed);
        Page* page = OpenNat(Manual());
        ASSERT_NE(page, nullptr);
        Type(Page::kIdPort, QString::fromLatin1(typed));
        ASSERT_NO_FATAL_FAILURE(ExpectSaveRefused("The external port must be a number from 1 to 65535."));

        LeaveEdit(Page::kIdPort);
        const QString corrected = page->GetDlgItemText(Page::kIdPort);
        // 65536 is clamped to the maximum, 65535, while an empty text and 0 become 1024 and not
        // the minimum, 1. The corrected ports pass the range check, so the next save goes out.
        EXPECT_EQ(corrected, std::string_view(typed) == "65536" ? "65535" : "1024");
        Save();
        EXPECT_TRUE(prompts.empty());
        EXPECT_EQ(LastSet(kPath), "app=set&enable_nat=1&nat_auto=0&nat_port=" + corrected.toStdString());
    }
}

TEST_F(NatPage, AnEmptyOrAbsentAddressShowsNoLine) {
    // The first case sends the key with no text, the second drops the key from the reply; neither
    // may leave a bare URL label on the page.
    for (const std::optional<std::string>& address :
         {std::optional<std::string>(""), std::optional<std::string>()}) {
        ASSERT_NE(OpenNat(setuptest::WithValue(Manual(), "nat_address", address)), nullptr);
        EXPECT_FALSE(Control(Page::kIdUrl)->isVisible());
    }
}

TEST_F(NatPage, ThePortIsEnabledOnlyForManualTraversal) {
    // The port needs both enable_nat 1 and a mode other than 1; the radios follow enable_nat
    // alone. So 1 with mode 5 enables the port although neither radio is selected.
    struct Case {
        const char* enable;
        const char* mode;
        bool radios, port;
    } cases[] = {
        {"1", "0", true, true},   {"1", "1", true, false}, {"0", "0", false, false},
        {"0", "1", false, false}, {"1", "5", true, true},  // no mode selected: not "Automatic"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("enable_nat=") + c.enable + " nat_auto=" + c.mode);
        Values values = Manual();
        setuptest::SetValue(values, "enable_nat", c.enable);
        setuptest::SetValue(values, "nat_auto", c.mode);
        ASSERT_NE(OpenNat(values), nullptr);
        EXPECT_EQ(Enabled(Page::kIdManual), c.radios);
        EXPECT_EQ(Enabled(Page::kIdAutomatic), c.radios);
        EXPECT_EQ(Enabled(Page::kIdPort), c.port);
        // Greyed or not, everything goes back as loaded.
        Save();
        EXPECT_EQ(LastSet(kPath),
                  std::string("app=set&enable_nat=") + c.enable + "&nat_auto=" + c.mode + "&nat_port=8080");
    }
    // The switch and the mode, clicked.
    Values values = Manual();
    setuptest::SetValue(values, "nat_auto", "1");
    ASSERT_NE(OpenNat(values), nullptr);
    // Starting from automatic mode, switching NAT off and on must not enable the port, because the
    // mode is still 1. The click on the manual radio does.
    ClickControl(Page::kIdEnable);
    EXPECT_FALSE(Enabled(Page::kIdPort));
    EXPECT_FALSE(Enabled(Page::kIdManual));
    ClickControl(Page::kIdEnable);
    EXPECT_FALSE(Enabled(Page::kIdPort));
    ClickControl(Page::kIdManual);
    EXPECT_TRUE(Enabled(Page::kIdPort));
}

TEST_F(NatPage, AnUnknownModeGoesBackUntilTheUserPicksOne) {
    Values values = Manual();
    setuptest::SetValue(values, "nat_auto", "5");
    Page* page = OpenNat(values);
    ASSERT_NE(page, nullptr);
    // 0 means that no radio in the range is checked; the page has to remember the 5 itself, as no
    // control shows it.
    EXPECT_EQ(page->GetCheckedRadioButton(Page::kIdManual, Page::kIdAutomatic), 0);
    Save();
    EXPECT_EQ(LastSet(kPath), "app=set&enable_nat=1&nat_auto=5&nat_port=8080");
    ClickControl(Page::kIdAutomatic);
    Save();
    EXPECT_EQ(LastSet(kPath), "app=set&enable_nat=1&nat_auto=1&nat_port=8080");
}

TEST_F(NatPage, ARejectedSaveGivesTheDevicesReason) {
    struct Case {
        int res;
        const char* message;  // nullptr: no box
    } cases[] = {
        {459, "Port already in used."},
        {500, "NAT traversal fail."},
        {501, "UPnP is not enabled."},
        {400, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.res);
        prompts.clear();
        Page* page = OpenNat(Manual(), c.res);
        ASSERT_NE(page, nullptr);
        Type(Page::kIdPort, "9000");
        Save();
        EXPECT_EQ(LastSet(kPath), "app=set&enable_nat=1&nat_auto=0&nat_port=9000");
        EXPECT_EQ(Dialog().Popup()->Text(), "Saving failed. Try again please.");
        // Read again just before the save, then reloaded before the reason is given: the device's
        // port is back.
        EXPECT_EQ(Count(kPath, "app=get"), 3u);
        EXPECT_EQ(page->GetDlgItemText(Page::kIdPort), "8080");
        if (!c.message) {
            EXPECT_TRUE(prompts.empty());
            continue;
        }
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, "Message");
        // A device's reason comes as the main instruction with an empty content and type 0x10; a
        // refusal by the page itself, as ExpectSaveRefused checks it, has its text in content and
        // type 0x30.
        EXPECT_EQ(prompts[0].mainInstruction, c.message);
        EXPECT_EQ(prompts[0].content, "");
        EXPECT_EQ(prompts[0].type, 0x10u);
        EXPECT_EQ(prompts[0].owner, page);
    }
}

}  // namespace nat_test
