// The "DDNS" tab of the network group: "/system/ddns.php", the enable rule,
// the password check and the reduced form of the OEM customer TOLEK.

#include "plugin/framework/option_tables.h"
#include "plugin/pages/setup_system_net_ddns.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace ddns_test {

using Page = setup::CSetupSystemNetDDNS;
using setuptest::DeviceSpec;
using setuptest::Values;

constexpr const char* kPath = "/system/ddns.php";

// The interval is in seconds: 3600 selects "1 hour". The result is only read from the device and
// appears in none of the saved queries expected below.
Values Registered() {
    return {{"net_ddns", "1"},      {"ddns_server", "dyn.zelvo.com"}, {"ddns_host", "gate.example.net"},
            {"ddns_user", "owner"}, {"ddns_pwd", "s3cret"},           {"ddns_interval", "3600"},
            {"ddns_local", "1"},    {"ddns_result", "Registered"}};
}

// The tests share one pattern: open the tab on a device with known values, act on the controls,
// save, then compare the last query sent with the whole expected string.
class DdnsPage : public setuptest::PardeenPageTest {
protected:
    // Opens the network group on the DDNS tab of a device holding values.
    Page* OpenDdns(const Values& values, const char* customer = "ZELVO") {
        DeviceSpec spec;
        // The customer has to be set before the device is opened, as it decides which servers are
        // listed and which controls are shown.
        spec.Set("customer", customer);
        spec.Page(kPath, values);
        // A failed open gives nullptr, so callers assert the returned page before they touch its
        // controls.
        if (!Open(spec)) return nullptr;
        Click("Network");
        SelectTab("DDNS");
        return Shown<Page>();
    }
    QComboBox* Combo(int id) { return Control<QComboBox>(id); }
    QStringList Rows(int id) {
        QStringList rows;
        for (int i = 0; i < Combo(id)->count(); ++i)
            rows << Combo(id)->itemText(i);
        return rows;
    }
};

TEST_F(DdnsPage, LoadsEveryKeyAndSavesTheQueryByteForByte) {
    Page* page = OpenDdns(Registered());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), setup::pageid::kDdns);
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdEnable), 1);
    EXPECT_EQ(Rows(Page::kIdServer), (QStringList{"ddns.zelvo.net", "dyn.zelvo.com"}));
    // The server is matched by its text: "dyn.zelvo.com" is the second entry, hence row 1.
    EXPECT_EQ(Combo(Page::kIdServer)->currentIndex(), 1);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdHost), "gate.example.net");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdUser), "owner");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdPassword), "s3cret");
    // The device has a single password key, which fills both boxes. An untouched page therefore
    // passes the match check when saved.
    EXPECT_EQ(page->GetDlgItemText(Page::kIdConfirm), "s3cret");
    EXPECT_EQ(Rows(Page::kIdInterval), (QStringList{"10 min", "30 min", "1 hour", "6 hour", "24 hour"}));
    EXPECT_EQ(Combo(Page::kIdInterval)->currentText(), "1 hour");
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdLocal), 1);
    EXPECT_FALSE(Control(Page::kIdResult)->isVisible());  // the result is the OEM form's
    // Passwords are never shown.
    EXPECT_EQ(Control<QLineEdit>(Page::kIdPassword)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Control<QLineEdit>(Page::kIdConfirm)->echoMode(), QLineEdit::Password);

    Save();
    // Comparing the whole string fixes the order of the keys and also proves that neither the
    // confirmation nor the registration result is sent.
    EXPECT_EQ(LastSet(kPath),
              "app=set&net_ddns=1&ddns_server=dyn.zelvo.com&ddns_host=gate.example.net&ddns_user=owner"
              "&ddns_pwd=s3cret&ddns_interval=3600&ddns_local=1");

    setup::SelectOptionValue(Combo(Page::kIdServer), "ddns.zelvo.net");
    // Row 4 is "24 hour", which the save turns into 86400 seconds.
    ui::SetCurSel(Combo(Page::kIdInterval), 4);
    ClickControl(Page::kIdLocal);
    Type(Page::kIdHost, "door.example.net");
    Type(Page::kIdUser, "new user");
    // Both boxes need the same new text, or the save would be refused before anything is sent.
    Type(Page::kIdPassword, "pa55");
    Type(Page::kIdConfirm, "pa55");
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&net_ddns=1&ddns_server=ddns.zelvo.net&ddns_host=door.example.net&ddns_user=new user"
              "&ddns_pwd=pa55&ddns_interval=86400&ddns_local=0");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DdnsPage, EachShowingReadsTheDeviceOnce) {
    ASSERT_NE(OpenDdns(Registered()), nullptr);
    EXPECT_EQ(Count(kPath, "app=get"), 1u);
    Click("Information");
    EXPECT_EQ(Count(kPath, "app=get"), 1u) << "a hidden page reads nothing";
    // No tab is selected here: the network group comes back on the DDNS tab it was left on, and
    // showing it again costs exactly one more read.
    Click("Network");
    ASSERT_NE(Shown<Page>(), nullptr);
    EXPECT_EQ(Count(kPath, "app=get"), 2u);
    Cancel();  // "Cancel" reads the device again, once
    EXPECT_EQ(Count(kPath, "app=get"), 3u);
}

TEST_F(DdnsPage, UnknownServerAndIntervalShowNoRowAndGoBackUnchanged) {
    Values values = Registered();
    setuptest::SetValue(values, "ddns_server", "members.unknown.org");
    // 7200 seconds is two hours, which falls between the "1 hour" and "6 hour" rows. The list must
    // not round it to a neighbour.
    setuptest::SetValue(values, "ddns_interval", "7200");
    ASSERT_NE(OpenDdns(values), nullptr);
    EXPECT_EQ(Combo(Page::kIdServer)->currentIndex(), -1);
    EXPECT_EQ(Combo(Page::kIdInterval)->currentIndex(), -1);
    Save();
    // With no row selected the page has to send the text it loaded; taking the value from the
    // empty selection would wipe the device's server and interval.
    EXPECT_EQ(LastSet(kPath),
              "app=set&net_ddns=1&ddns_server=members.unknown.org&ddns_host=gate.example.net&ddns_user=owner"
              "&ddns_pwd=s3cret&ddns_interval=7200&ddns_local=1");

    // A row the user picks replaces the device's value.
    ui::SetCurSel(Combo(Page::kIdServer), 0);
    // Row 1 is "30 min", sent as 1800.
    ui::SetCurSel(Combo(Page::kIdInterval), 1);
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&net_ddns=1&ddns_server=ddns.zelvo.net&ddns_host=gate.example.net&ddns_user=owner"
              "&ddns_pwd=s3cret&ddns_interval=1800&ddns_local=1");
}

TEST_F(DdnsPage, TheSwitchEnablesTheOtherInputsWhichAreAlwaysSent) {
    Values values = Registered();
    setuptest::SetValue(values, "net_ddns", "0");
    Page* page = OpenDdns(values);
    ASSERT_NE(page, nullptr);
    // These are the controls that follow the switch. The switch itself is left out because it must
    // stay enabled, or DDNS could not be turned on again.
    const int inputs[] = {Page::kIdServer,  Page::kIdHost,     Page::kIdUser, Page::kIdPassword,
                          Page::kIdConfirm, Page::kIdInterval, Page::kIdLocal};
    for (int id : inputs)
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    EXPECT_TRUE(Control(Page::kIdEnable)->isEnabled());
    Save();
    // Greyed inputs keep their loaded values and are sent in full, so switching DDNS off does not
    // lose the registration data.
    EXPECT_EQ(LastSet(kPath),
              "app=set&net_ddns=0&ddns_server=dyn.zelvo.com&ddns_host=gate.example.net&ddns_user=owner"
              "&ddns_pwd=s3cret&ddns_interval=3600&ddns_local=1");

    // The click changes only the page, as nothing is saved here; the device still holds 0, which
    // is what the reload below brings back.
    ClickControl(Page::kIdEnable);
    for (int id : inputs)
        EXPECT_TRUE(Control(id)->isEnabled()) << id;
    // A reload brings back the device's switch, and the rule runs again.
    Cancel();
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdEnable), 0);
    for (int id : inputs)
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
}

TEST_F(DdnsPage, DifferentPasswordsAreRefusedAndNothingIsSent) {
    Page* page = OpenDdns(Registered());
    ASSERT_NE(page, nullptr);
    Type(Page::kIdConfirm, "s3cre7");
    // The count is taken after the load and covers reads as well as writes. Its staying the same
    // shows that the passwords are compared before the save contacts the device at all.
    const size_t requests = Device().Requests().size();
    Save();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Message");
    EXPECT_EQ(prompts[0].mainInstruction, "");
    EXPECT_EQ(prompts[0].content, "The 'Password' and 'Confirm password' do not match. Please enter again.");
    EXPECT_EQ(prompts[0].type, 0x10u);
    EXPECT_EQ(prompts[0].owner, page);
    EXPECT_EQ(Device().Requests().size(), requests);
    // The refused text stays in the box, so the user can correct it instead of typing it again.
    EXPECT_EQ(page->GetDlgItemText(Page::kIdConfirm), "s3cre7");
}

TEST_F(DdnsPage, TextFieldsRefuseTheQuerysCharacters) {
    ASSERT_NE(OpenDdns(Registered()), nullptr);
    // Left as typed, the "&" would end the user name and start a second ddns_pwd key in the query.
    // Dropping "&" and "=" while keeping the underscore leaves "addns_pwdx".
    Type(Page::kIdUser, "a&ddns_pwd=x");
    Type(Page::kIdPassword, "p%26<q>|+");
    // Both password boxes get the same text and must filter it alike to "p26q"; a difference
    // between them would make the save fail the match check.
    Type(Page::kIdConfirm, "p%26<q>|+");
    EXPECT_EQ(Control<QLineEdit>(Page::kIdUser)->text(), "addns_pwdx");
    EXPECT_EQ(Control<QLineEdit>(Page::kIdPassword)->text(), "p26q");
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&net_ddns=1&ddns_server=dyn.zelvo.com&ddns_host=gate.example.net&ddns_user=addns_pwdx"
              "&ddns_pwd=p26q&ddns_interval=3600&ddns_local=1");
}

TEST_F(DdnsPage, TheOemCustomerGetsItsProviderAndTheRegistrationResult) {
    Values values = Registered();
    // The loaded server has to be the one this customer's list offers, otherwise no row would be
    // selected.
    setuptest::SetValue(values, "ddns_server", "ddns.tolek.net");
    Page* page = OpenDdns(values, "TOLEK");
    ASSERT_NE(page, nullptr);
    // The list is replaced, not extended: neither of the two servers offered to the other customer
    // remains.
    EXPECT_EQ(Rows(Page::kIdServer), QStringList{"ddns.tolek.net"});
    for (int id : {3093, 3094, 3095, 3096, Page::kIdUser, Page::kIdPassword, Page::kIdConfirm,
                   Page::kIdInterval, Page::kIdLocal})
        EXPECT_FALSE(Control(id)->isVisible()) << id;
    for (int id : {Page::kIdEnable, Page::kIdServer, Page::kIdHost, Page::kIdResult})
        EXPECT_TRUE(Control(id)->isVisible()) << id;
    EXPECT_EQ(page->GetDlgItemText(Page::kIdResult), "Registered");
    // The hidden values are still sent, as loaded.
    Type(Page::kIdHost, "tolek-cam");
    // The hidden password and confirmation were both filled by the load, so the match check passes
    // although the user cannot see or edit them.
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&net_ddns=1&ddns_server=ddns.tolek.net&ddns_host=tolek-cam&ddns_user=owner"
              "&ddns_pwd=s3cret&ddns_interval=3600&ddns_local=1");
}

}  // namespace ddns_test
