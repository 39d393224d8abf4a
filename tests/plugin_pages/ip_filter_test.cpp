// The "IP Filtering" tab of the security group: "/system/filtering.php", the
// master switch and the five rules, their enable rules, unknown policies and
// the address fields.

#include "plugin/pages/setup_system_sec_ip_filter.h"
#include "tests/plugin_pages/net_pages_fixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace ip_filter_test {

using Page = setup::CSetupSystemSecIPFilter;
using setuptest::DeviceSpec;
using setuptest::QueryOf;
using setuptest::Values;

constexpr const char* kPath = "/system/filtering.php";

// Row n (1..5): enabled on odd rows, policy n % 2, 10.0.n.1 to 10.0.n.254.
Values Rules(const std::string& master = "1") {
    // The same list is what the device reports and, through QueryOf, the save expected back, so a
    // key or value changed here changes both sides of the comparisons below.
    Values values = {{"ipfilter_enable", master}};
    for (int n = 1; n <= 5; ++n) {
        // Keys count rows from 1 while the page's id arrays count from 0: "ipfilter2_enable"
        // belongs to kIdRule[1].
        const std::string row = "ipfilter" + std::to_string(n);
        values.emplace_back(row + "_enable", n % 2 ? "1" : "0");
        values.emplace_back(row + "_policy", std::to_string(n % 2));
        values.emplace_back(row + "_startip", "10.0." + std::to_string(n) + ".1");
        values.emplace_back(row + "_endip", "10.0." + std::to_string(n) + ".254");
    }
    return values;
}

// Each test opens the page on a list of device values, works its controls, saves, and compares the
// last "app=set" query at kPath with the list it expects.
class IpFilterPage : public setuptest::NetPageTest {
protected:
    Page* OpenFilter(const Values& values) {
        DeviceSpec spec;
        spec.Page(kPath, values);
        if (!Open(spec)) return nullptr;
        Click("Security");
        SelectTab("IP Filtering");
        return Shown<Page>();
    }
    QComboBox* Policy(int row) const { return Control<QComboBox>(Page::kIdPolicy[row]); }
    // Qt emits activated only when a user chooses an entry, not on setCurrentIndex, so the signal
    // is emitted by hand to make the change count as the user's pick. Both row and entry count
    // from 0.
    void PickPolicy(int row, int entry) {
        Policy(row)->setCurrentIndex(entry);
        emit Policy(row)->activated(entry);
    }
};

TEST_F(IpFilterPage, LoadsTheFiveRulesAndSendsThemAll) {
    Page* page = OpenFilter(Rules());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 52);
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdEnable), 1);
    for (int i = 0; i < Page::kRules; ++i) {
        SCOPED_TRACE(i + 1);
        // Index 0 is row 1, loaded with enable "1" and policy "1": ticked, with entry 1, "Deny",
        // selected. Index 1 is row 2: unticked, "Allow".
        const bool odd = (i + 1) % 2;
        EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdRule[i]), odd ? 1 : 0);
        EXPECT_EQ(Policy(i)->count(), 2);
        EXPECT_EQ(Policy(i)->itemText(0), "Allow");
        EXPECT_EQ(Policy(i)->itemText(1), "Deny");
        EXPECT_EQ(Policy(i)->currentIndex(), odd ? 1 : 0);
        EXPECT_EQ(AddressText(Page::kIdStart[i]), QStringLiteral("10.0.%1.1").arg(i + 1));
        EXPECT_EQ(AddressText(Page::kIdEnd[i]), QStringLiteral("10.0.%1.254").arg(i + 1));
    }
    Save();
    // With nothing edited, the save gives back every value just as loaded, the unticked rows 2 and
    // 4 included.
    EXPECT_EQ(LastSet(kPath), QueryOf(Rules()));

    // Row 2 loads unticked, which greys its other fields, so it is ticked before its policy and
    // addresses are changed.
    ClickControl(Page::kIdRule[1]);
    PickPolicy(1, 1);
    TypeAddress(Page::kIdStart[1], "172.16.0.1");
    TypeAddress(Page::kIdEnd[1], "172.16.0.9");
    // Row 5 loads ticked, so this click turns it off. Only its enable value changes in the
    // expected query; its policy and addresses still go out.
    ClickControl(Page::kIdRule[4]);
    Save();
    Values edited = Rules();
    setuptest::SetValue(edited, "ipfilter2_enable", "1");
    setuptest::SetValue(edited, "ipfilter2_policy", "1");
    setuptest::SetValue(edited, "ipfilter2_startip", "172.16.0.1");
    setuptest::SetValue(edited, "ipfilter2_endip", "172.16.0.9");
    setuptest::SetValue(edited, "ipfilter5_enable", "0");
    EXPECT_EQ(LastSet(kPath), QueryOf(edited));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(IpFilterPage, TheMasterSwitchGreysEveryRowAndTheRuleChecksTheirRows) {
    Page* page = OpenFilter(Rules("0"));
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < Page::kRules; ++i)
        for (int id : {Page::kIdRule[i], Page::kIdPolicy[i], Page::kIdStart[i], Page::kIdEnd[i]})
            EXPECT_FALSE(Enabled(id)) << id;
    // Greyed rows are still sent, as loaded.
    Save();
    EXPECT_EQ(LastSet(kPath), QueryOf(Rules("0")));

    // Ticking the master switch frees all five rule checks, but the policy and address fields only
    // in the ticked rows 1, 3 and 5.
    ClickControl(Page::kIdEnable);
    for (int i = 0; i < Page::kRules; ++i) {
        const bool odd = (i + 1) % 2;
        EXPECT_TRUE(Enabled(Page::kIdRule[i])) << i;
        for (int id : {Page::kIdPolicy[i], Page::kIdStart[i], Page::kIdEnd[i]})
            EXPECT_EQ(Enabled(id), odd) << id;
    }
    // The two clicks swap the rows' states: row 1 goes from ticked to unticked, row 2 the other
    // way, and each row's fields follow its own check.
    ClickControl(Page::kIdRule[0]);
    ClickControl(Page::kIdRule[1]);
    for (int id : {Page::kIdPolicy[0], Page::kIdStart[0], Page::kIdEnd[0]})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {Page::kIdPolicy[1], Page::kIdStart[1], Page::kIdEnd[1]})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(IpFilterPage, APolicyTheListLacksGoesBackUntilTheUserPicksOne) {
    Values values = Rules();
    // The list has entries 0 and 1 only, so "2" selects nothing (index -1), yet an untouched save
    // must send "2" back and not fall to "Allow".
    setuptest::SetValue(values, "ipfilter3_policy", "2");
    ASSERT_NE(OpenFilter(values), nullptr);
    EXPECT_EQ(Policy(2)->currentIndex(), -1);
    Save();
    EXPECT_EQ(LastSet(kPath), QueryOf(values));
    PickPolicy(2, 0);
    Save();
    setuptest::SetValue(values, "ipfilter3_policy", "0");
    EXPECT_EQ(LastSet(kPath), QueryOf(values));
}

TEST_F(IpFilterPage, AddressFieldsNeverMakeUpAnAddress) {
    for (const setuptest::AddressCase& c : setuptest::AddressCases()) {
        SCOPED_TRACE("ipfilter1_endip " + setuptest::Describe(c));
        const Values values = setuptest::WithValue(Rules(), "ipfilter1_endip", c.device);
        ASSERT_NE(OpenFilter(values), nullptr);
        EXPECT_EQ(AddressText(Page::kIdEnd[0]), c.shown);
        // An untouched field has two possible outcomes: where the case gives a value in untouched,
        // that value is sent; where it gives none, the key is missing from the query altogether.
        Values sent = Rules();
        if (c.untouched)
            setuptest::SetValue(sent, "ipfilter1_endip", *c.untouched);
        else
            std::erase_if(sent, [](const auto& pair) { return pair.first == "ipfilter1_endip"; });
        Save();
        EXPECT_EQ(LastSet(kPath), QueryOf(sent));

        // Typed, then reloaded: untouched again.
        TypeAddress(Page::kIdEnd[0], "10.0.1.99");
        // Cancel reloads the page from the device, so the typed address must neither stay on
        // screen nor reach the next save.
        Cancel();
        EXPECT_EQ(AddressText(Page::kIdEnd[0]), c.shown);
        Save();
        EXPECT_EQ(LastSet(kPath), QueryOf(sent));

        TypeAddress(Page::kIdEnd[0], "10.0.1.99");
        Save();
        // Starting again from Rules() puts back the key that may have been erased above: once
        // typed in, the field is sent whatever the device first held.
        sent = Rules();
        setuptest::SetValue(sent, "ipfilter1_endip", "10.0.1.99");
        EXPECT_EQ(LastSet(kPath), QueryOf(sent));
        // Emptied by the user: nothing, never 0.0.0.0.
        TypeAddress(Page::kIdEnd[0], "");
        Save();
        // An emptied field keeps its key with an empty value, unlike the untouched case, where the
        // key may be left out.
        setuptest::SetValue(sent, "ipfilter1_endip", "");
        EXPECT_EQ(LastSet(kPath), QueryOf(sent));
        EXPECT_TRUE(prompts.empty());
    }
    // Partly typed: refused, nothing sent.
    ASSERT_NE(OpenFilter(Rules()), nullptr);
    TypeAddress(Page::kIdStart[0], "10..3.");
    Save();
    // The page was opened afresh after the loop, so the saves made there are not counted, and a
    // single refused save leaves the count at zero with one prompt.
    EXPECT_EQ(Count(kPath, "app=set"), 0u);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Enter the whole IP address, or leave the field empty.");
}

}  // namespace ip_filter_test
