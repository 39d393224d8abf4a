// The Assign IP dialog: what it shows for one or several devices, when DHCP is
// offered, the range it computes and the ranges it refuses.

#include "app/shell/dialogs/assign_ip_dlg.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <vector>

#include "app/language/lang_ini.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "tests/app/app_test_support.h"
#include "tests/ui/gui_test.h"

namespace assign_ip_dlg_test {

using corvexa::CAssignIPAddressDlg;
using Dlg = CAssignIPAddressDlg;

// Drives the Assign IP dialog without running it modally. Make fills the input fields and creates
// the dialog, a test then edits its controls by ID and sends OK or Cancel, and the outcome is read
// from public fields of the same object. Refusals show up as boxes in prompts_, with the texts put
// into lang_ by SetUp.
class AssignIpDialog : public ::testing::Test {
protected:
    // Just four texts are set. The others stay missing on purpose, which lets a test see what a
    // label shows without one.
    void SetUp() override {
        guitest::App();
        ui::SetPromptHook(&prompts_);
        lang_.SetValue(u"AssignIPDialog", u"NewIP", u"New address", true);
        lang_.SetValue(u"AssignIPDialog", u"DHCP", u"Use DHCP", true);
        lang_.SetValue(u"AssignIPDialog", u"WrongIPRange", u"Wrong range", true);
        lang_.SetValue(u"AssignIPDialog", u"Model", u"Model:", true);
    }
    void TearDown() override { ui::SetPromptHook(nullptr); }

    // A dialog for the device 192.168.0.20, made and initialised (modeless).
    std::unique_ptr<Dlg> Make(bool single, int checkState = 0, int vendor = 1,
                              const QString& address = QStringLiteral("192.168.0.20")) {
        // The dialog receives a pointer to lang_, so it must not outlive the fixture. The tests
        // keep it in a local variable, which ends earlier.
        auto dlg = std::make_unique<Dlg>(nullptr, &lang_);
        dlg->model = QStringLiteral("VX-100");
        dlg->name = QStringLiteral("Lobby");
        dlg->macAddress = QStringLiteral("00:C7:F2:00:00:01");
        // The inputs have to be in place before Create, which fills the controls from them.
        dlg->currentAddress = address;
        dlg->checkState = checkState;
        dlg->vendorDevice = vendor;
        dlg->singleDevice = single ? 1 : 0;
        // Create returns at once, unlike a modal run, so the test can work on the controls and
        // still read the object after OK.
        dlg->Create();
        return dlg;
    }
    static ui::IpAddressCtrl* Ip(Dlg& dlg, int id) { return dlg.Item<ui::IpAddressCtrl>(id); }
    // Acts like a mouse click: it toggles the box and runs the dialog's reaction to it, so a
    // second click undoes the first.
    static void Click(Dlg& dlg, int id) { dlg.Item<QCheckBox>(id)->click(); }
    static bool Enabled(Dlg& dlg, int id) { return dlg.GetDlgItem(id)->isEnabled(); }

    apptest::RecordingPrompts prompts_;
    corvexa::CLangIni lang_;
};

TEST_F(AssignIpDialog, OneDeviceShowsItsDataAndGivesARangeOfOne) {
    auto dlg = Make(true);
    EXPECT_EQ(dlg->windowTitle(), "New address");
    EXPECT_EQ(dlg->GetDlgItemText(Dlg::kIdDhcpText), "Use DHCP");
    EXPECT_EQ(dlg->GetDlgItemText(Dlg::kIdModelLabel), "Model:");
    EXPECT_EQ(dlg->GetDlgItemText(Dlg::kIdNameLabel), "") << "a missing text stays empty";
    EXPECT_EQ(dlg->GetDlgItemText(Dlg::kIdModel), "VX-100");
    EXPECT_EQ(dlg->GetDlgItemText(Dlg::kIdMac), "00:C7:F2:00:00:01");
    EXPECT_EQ(dlg->GetDlgItemText(Dlg::kIdIp), "192.168.0.20");
    // The range starts at the device's present address, so pressing OK at once leaves the address
    // as it is.
    EXPECT_EQ(Ip(*dlg, Dlg::kIdStart)->Text(), "192.168.0.20");
    EXPECT_FALSE(Enabled(*dlg, Dlg::kIdEnd));
    EXPECT_TRUE(Enabled(*dlg, Dlg::kIdDhcp));
    // Mask and gateway are locked until their own check boxes are set.
    EXPECT_FALSE(Enabled(*dlg, Dlg::kIdMask));
    EXPECT_FALSE(Enabled(*dlg, Dlg::kIdGateway));

    dlg->SendCommand(ui::kIdOk);
    EXPECT_EQ(dlg->Result(), ui::kIdOk);
    EXPECT_TRUE(prompts_.boxes.empty());
    EXPECT_EQ(dlg->count, 1);
    EXPECT_EQ(dlg->firstHost, 20);
    EXPECT_EQ(dlg->lastHost, 20);
    // Equal ends count as a downward range, hence -1. With a count of one the step has no further
    // effect on the range.
    EXPECT_EQ(dlg->step, -1);
    // The first three fields are kept as numbers apart from the host: 192, 168, 0 and host 20.
    EXPECT_EQ(std::vector<int>(dlg->network, dlg->network + 3), (std::vector<int>{192, 168, 0}));
    EXPECT_EQ(dlg->startText, "192.168.0.20");
}

// Both ends belong to the range, so the count is the distance plus one: 50 down to 47 gives 50 -
// 47 + 1 = 4, and 0 to 255 gives 256. The sign of the step gives the direction.
TEST_F(AssignIpDialog, RangeCountsUpOrDownInclusively) {
    struct Case {
        const char *start, *end;
        int count, first, last, step;
    };
    const Case cases[] = {{"10.0.0.50", "10.0.0.47", 4, 50, 47, -1},
                          {"10.0.0.47", "10.0.0.50", 4, 47, 50, 1},
                          {"10.0.0.0", "10.0.0.255", 256, 0, 255, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        auto dlg = Make(false);
        EXPECT_TRUE(Enabled(*dlg, Dlg::kIdEnd));
        EXPECT_EQ(Ip(*dlg, Dlg::kIdEnd)->Text(), "192.168.0.20");
        // The start has to be set before the end, because changing the start rewrites the network
        // part of the end.
        Ip(*dlg, Dlg::kIdStart)->SetText(c.start);
        Ip(*dlg, Dlg::kIdEnd)->SetText(c.end);
        dlg->SendCommand(ui::kIdOk);
        ASSERT_EQ(dlg->Result(), ui::kIdOk);
        EXPECT_EQ(dlg->count, c.count);
        EXPECT_EQ(dlg->firstHost, c.first);
        EXPECT_EQ(dlg->lastHost, c.last);
        EXPECT_EQ(dlg->step, c.step);
        EXPECT_EQ(dlg->network[0], 10);
        EXPECT_EQ(dlg->endText, c.end);
    }
}

TEST_F(AssignIpDialog, EditingTheStartKeepsTheEndInItsNetwork) {
    auto dlg = Make(false);
    Ip(*dlg, Dlg::kIdEnd)->SetText("192.168.0.30");
    Ip(*dlg, Dlg::kIdStart)->SetText("10.1.2.5");
    EXPECT_EQ(Ip(*dlg, Dlg::kIdEnd)->Text(), "10.1.2.30");
    // Typing into one field of the start does the same.
    Ip(*dlg, Dlg::kIdStart)->Field(2)->setText("9");
    EXPECT_EQ(Ip(*dlg, Dlg::kIdEnd)->Text(), "10.1.9.30");

    auto single = Make(true);
    Ip(*single, Dlg::kIdStart)->SetText("10.1.2.5");
    EXPECT_EQ(Ip(*single, Dlg::kIdEnd)->Text(), "0.0.0.0") << "a single device has no end";
}

// The arguments after the first are the check state and the maker flag. Just the pair 0 and 1
// enables the box; a change of either one locks it.
TEST_F(AssignIpDialog, DhcpIsOfferedOnlyToConnectedDevicesOfTheMaker) {
    EXPECT_FALSE(Enabled(*Make(true, 1, 1), Dlg::kIdDhcp)) << "needs log-in";
    EXPECT_FALSE(Enabled(*Make(true, -1, 1), Dlg::kIdDhcp)) << "not checked";
    EXPECT_FALSE(Enabled(*Make(true, 0, 0), Dlg::kIdDhcp)) << "another maker's";
    EXPECT_TRUE(Enabled(*Make(true, 0, 1), Dlg::kIdDhcp));
}

// A range has to stay within one third field, since a single network part is kept for the whole of
// it.
TEST_F(AssignIpDialog, DifferentThirdFieldIsRefusedUnlessDhcpIsChecked) {
    auto dlg = Make(false);
    Ip(*dlg, Dlg::kIdStart)->SetText("10.0.1.5");
    Ip(*dlg, Dlg::kIdEnd)->SetText("10.0.2.5");
    dlg->SendCommand(ui::kIdOk);
    ASSERT_EQ(prompts_.boxes.size(), 1u);
    EXPECT_EQ(prompts_.boxes[0].text, "Wrong range");
    EXPECT_EQ(prompts_.boxes[0].type, ui::kMbOk);
    EXPECT_TRUE(dlg->isVisible()) << "the dialog stays open";
    // The refusal comes before the results are written, so the count is still at its starting
    // value.
    EXPECT_EQ(dlg->count, 0);

    Click(*dlg, Dlg::kIdDhcp);
    EXPECT_EQ(dlg->dhcp, 1);
    // With DHCP the addresses come from elsewhere, so the range, mask and gateway boxes are
    // locked.
    for (int id : {Dlg::kIdStart, Dlg::kIdEnd, Dlg::kIdMaskCheck, Dlg::kIdGatewayCheck})
        EXPECT_FALSE(Enabled(*dlg, id)) << id;
    dlg->SendCommand(ui::kIdOk);
    // The count of boxes is unchanged: the same two addresses that were refused above now pass.
    EXPECT_EQ(prompts_.boxes.size(), 1u);
    EXPECT_EQ(dlg->Result(), ui::kIdOk);

    // Another first or second field is refused even with DHCP.
    auto other = Make(false);
    Click(*other, Dlg::kIdDhcp);
    Ip(*other, Dlg::kIdEnd)->SetText("10.9.0.5");
    other->SendCommand(ui::kIdOk);
    EXPECT_EQ(prompts_.boxes.size(), 2u);
}

TEST_F(AssignIpDialog, MaskAndGatewayAreWrittenOnlyWhenCheckedAndDhcpIsOff) {
    auto dlg = Make(true);
    // A marker value that shows whether OK touched the array.
    dlg->gateway[0] = 7;  // earlier content stays unless OK writes it
    Click(*dlg, Dlg::kIdMaskCheck);
    EXPECT_EQ(dlg->subnetMaskSet, 1);
    EXPECT_TRUE(Enabled(*dlg, Dlg::kIdMask));
    Ip(*dlg, Dlg::kIdMask)->SetText("255.255.254.0");
    Click(*dlg, Dlg::kIdGatewayCheck);
    Ip(*dlg, Dlg::kIdGateway)->SetText("192.168.0.1");

    // DHCP on and off again restores the controls by their boxes.
    Click(*dlg, Dlg::kIdDhcp);
    // DHCP overrides the check boxes without clearing them, which is why the next click can bring
    // the controls back.
    EXPECT_FALSE(Enabled(*dlg, Dlg::kIdMask));
    Click(*dlg, Dlg::kIdDhcp);
    EXPECT_TRUE(Enabled(*dlg, Dlg::kIdMask));
    EXPECT_TRUE(Enabled(*dlg, Dlg::kIdGateway));
    EXPECT_FALSE(Enabled(*dlg, Dlg::kIdEnd)) << "still a single device";
    // The gateway box is cleared while its control still holds 192.168.0.1. That text must not get
    // into the results.
    Click(*dlg, Dlg::kIdGatewayCheck);
    EXPECT_FALSE(Enabled(*dlg, Dlg::kIdGateway));
    dlg->SendCommand(ui::kIdOk);
    EXPECT_EQ(std::vector<int>(dlg->subnetMask, dlg->subnetMask + 4), (std::vector<int>{255, 255, 254, 0}));
    EXPECT_EQ(dlg->gatewaySet, 0);
    // The marker survived: an unchecked box leaves the array alone and does not fill it with
    // zeros.
    EXPECT_EQ(dlg->gateway[0], 7);

    auto withDhcp = Make(true);
    Click(*withDhcp, Dlg::kIdGatewayCheck);
    Ip(*withDhcp, Dlg::kIdGateway)->SetText("192.168.0.1");
    Click(*withDhcp, Dlg::kIdDhcp);
    withDhcp->SendCommand(ui::kIdOk);
    EXPECT_EQ(withDhcp->dhcp, 1);
    // The array keeps its initial zero, although the box was checked before DHCP was switched on.
    EXPECT_EQ(withDhcp->gateway[0], 0) << "a checked gateway box while DHCP is checked writes nothing";
}

// The edited start is in the control alone; results are copied on OK, so a cancelled dialog leaves
// a count of zero and an empty text.
TEST_F(AssignIpDialog, CancelLeavesTheResultsUntouched) {
    auto dlg = Make(false);
    Ip(*dlg, Dlg::kIdStart)->SetText("10.0.0.5");
    dlg->SendCommand(ui::kIdCancel);
    EXPECT_EQ(dlg->Result(), ui::kIdCancel);
    EXPECT_EQ(dlg->count, 0);
    EXPECT_TRUE(dlg->startText.isEmpty());
}

}  // namespace assign_ip_dlg_test
