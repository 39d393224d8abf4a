// Another client changes a page's settings and lists between its load and its
// save: the save writes the user's edits onto what the device holds then, so
// nothing the other client did is undone (masks and regions by their ids, the
// IP filter rules by their place), and when the page cannot be read again
// nothing is written.

#include "plugin/pages/setup_ein_motion.h"
#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_sec_ip_filter.h"
#include "plugin/pages/setup_video_privacy_mask.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/net_pages_fixture.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace changed_meanwhile_test {

using setuptest::DeviceSpec;
using setuptest::PageState;
using setuptest::Values;

// "app=set", the request's own pairs, then values.
std::string Body(const std::string& request, const Values& values) {
    std::string body = "app=set" + request;
    for (const auto& [key, value] : values)
        body += "&" + key + "=" + value;
    return body;
}

Values Masks(const std::vector<std::pair<std::string, std::string>>& masks) {
    Values values = {{"masking_enable", "1"},
                     {"masking_max_width", "704"},
                     {"masking_max_height", "480"},
                     {"masking_count", std::to_string(masks.size())}};
    for (size_t i = 0; i < masks.size(); ++i) {
        const std::string n = "masking" + std::to_string(i + 1);
        values.insert(values.end(), {{n + "_id", masks[i].first},
                                     {n + "_name", masks[i].second},
                                     {n + "_left", "10"},
                                     {n + "_top", "20"},
                                     {n + "_right", "30"},
                                     {n + "_bottom", "40"}});
    }
    return values;
}

// The pairs a mask save sends of values (the page's own keys, in its order).
Values MaskRows(const Values& values) {
    Values rows;
    for (const auto& pair : values)
        if (pair.first != "masking_max_width" && pair.first != "masking_max_height") rows.push_back(pair);
    return rows;
}

Values Regions(const std::vector<std::pair<std::string, std::string>>& regions) {
    Values values = {{"md_enable", "1"},
                     {"md_max_width", "20"},
                     {"md_max_height", "10"},
                     {"md_rgn_count", std::to_string(regions.size())}};
    for (size_t i = 0; i < regions.size(); ++i) {
        const std::string n = "md_rgn" + std::to_string(i + 1);
        values.insert(values.end(), {{n + "_id", regions[i].first},
                                     {n + "_name", regions[i].second},
                                     {n + "_type", "1"},
                                     {n + "_thre", "20"},
                                     {n + "_sen", "60"},
                                     {n + "_time", "5"},
                                     {n + "_rgntype", "grid"},
                                     {n + "_left", "1"},
                                     {n + "_top", "1"},
                                     {n + "_right", "4"},
                                     {n + "_bottom", "3"}});
    }
    return values;
}

Values RegionRows(const Values& values) {
    Values rows;
    for (const auto& pair : values)
        if (pair.first != "md_max_width" && pair.first != "md_max_height") rows.push_back(pair);
    return rows;
}

Values Rules(const std::string& third) {
    Values values = {{"ipfilter_enable", "1"}};
    for (int n = 1; n <= 5; ++n) {
        const std::string row = "ipfilter" + std::to_string(n);
        const bool changed = n == 3 && !third.empty();
        values.emplace_back(row + "_enable", changed ? "1" : "0");
        values.emplace_back(row + "_policy", "0");
        values.emplace_back(row + "_startip", changed ? third : "10.0.0." + std::to_string(n));
        values.emplace_back(row + "_endip", changed ? third : "10.0.0.2" + std::to_string(n));
    }
    return values;
}

Values With(Values values, const std::string& key, const std::string& value) {
    for (auto& pair : values)
        if (pair.first == key) pair.second = value;
    return values;
}

struct MeanwhileCase {
    const char* name;
    const char* tree;
    const char* tab;  // nullptr: none
    std::string path;
    Values loaded, meanwhile;
    int edit;  // a check box the user clicks; 0: none
    std::string sent;
};

std::vector<MeanwhileCase> Cases() {
    const Values masksLoaded = Masks({{"3", "Desk"}, {"7", "Door"}});
    // Mask 7 deleted and mask 8 "Other" added meanwhile.
    const Values masksNow = Masks({{"3", "Desk"}, {"8", "Other"}});
    const Values regionsLoaded = Regions({{"4", "Porch"}, {"9", "Yard"}});
    // Region 9 renamed "Garden" and region 10 "Gate" added meanwhile.
    const Values regionsNow = Regions({{"4", "Porch"}, {"9", "Garden"}, {"10", "Gate"}});
    const std::string maskRequest = "&method=save&ch=1";
    return {
        {"masks untouched", "Privacy Masking", nullptr, "/video/masking.php", masksLoaded, masksNow, 0,
         Body(maskRequest, MaskRows(masksNow))},
        {"masks, the enable box", "Privacy Masking", nullptr, "/video/masking.php", masksLoaded, masksNow,
         setup::CSetupVideoPrivacyMask::kIdEnable,
         Body(maskRequest, With(MaskRows(masksNow), "masking_enable", "0"))},
        {"regions untouched", "Event In", "Motion", "/event/motion.php", regionsLoaded, regionsNow, 0,
         Body(maskRequest, RegionRows(regionsNow))},
        {"regions, the enable box", "Event In", "Motion", "/event/motion.php", regionsLoaded, regionsNow,
         setup::CSetupEINMotion::kIdEnable,
         Body(maskRequest, With(RegionRows(regionsNow), "md_enable", "0"))},
        {"IP filter untouched", "Security", "IP Filtering", "/system/filtering.php", Rules(""),
         Rules("192.168.3.3"), 0, Body("", Rules("192.168.3.3"))},
        {"IP filter, rule 2", "Security", "IP Filtering", "/system/filtering.php", Rules(""),
         Rules("192.168.3.3"), setup::CSetupSystemSecIPFilter::kIdRule[1],
         Body("", With(Rules("192.168.3.3"), "ipfilter2_enable", "1"))},
    };
}

class ChangedMeanwhile : public setuptest::PardeenPageTest {
protected:
    // Opens c's page on the device holding c.loaded; the device then holds c.meanwhile.
    bool OpenChanged(const MeanwhileCase& c, int getRes = 200) {
        DeviceSpec spec;
        spec.Set("options", "MASK");
        spec.Page(c.path, c.loaded);
        if (!Open(spec)) return false;
        Click(c.tree);
        if (c.tab) SelectTab(c.tab);
        if (!Shown()) return false;
        PageState now;
        now.path = c.path;
        now.values = c.meanwhile;
        now.getRes = getRes;
        Device().SetPages({now});
        return true;
    }
    doubles::LiveCallsRecorder live_;
};

TEST_F(ChangedMeanwhile, TheSaveWritesTheEditsOntoWhatTheDeviceHoldsThen) {
    for (const MeanwhileCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenChanged(c));
        if (c.edit) ClickControl(c.edit);
        Save();
        EXPECT_EQ(LastSet(c.path), c.sent);
        EXPECT_NE(Dialog().Popup()->Text(), "Saving failed. Try again please.");
    }
}

TEST_F(ChangedMeanwhile, APageThatCannotBeReadAgainWritesNothingAndSaysSo) {
    const MeanwhileCase c = Cases()[1];
    ASSERT_TRUE(OpenChanged(c, 500));
    ClickControl(c.edit);
    const size_t mark = Mark();
    Save();
    EXPECT_EQ(Count(c.path, "app=set"), 0u);
    EXPECT_GT(Mark(), mark);  // it did ask the device
    EXPECT_EQ(Dialog().Popup()->Text(), "Saving failed. Try again please.");
    // The edit stays, to be saved once the device answers.
    EXPECT_EQ(Shown()->IsDlgButtonChecked(setup::CSetupVideoPrivacyMask::kIdEnable), 0);
}

// Every rule enabled: row n allows 10.0.0.n to 10.0.0.n0.
Values OpenRules() {
    Values values = {{"ipfilter_enable", "1"}};
    for (int n = 1; n <= 5; ++n) {
        const std::string row = "ipfilter" + std::to_string(n);
        values.insert(values.end(), {{row + "_enable", "1"},
                                     {row + "_policy", "1"},
                                     {row + "_startip", "10.0.0." + std::to_string(n)},
                                     {row + "_endip", "10.0.0." + std::to_string(n) + "0"}});
    }
    return values;
}

class RangeMeanwhile : public setuptest::NetPageTest {};

// A range goes with its policy: the user's end address and another client's start are never
// written together. The conflict is told, the rule marked, the user's edit kept; a second Save writes
// the user's rule over the device's.
TEST_F(RangeMeanwhile, ARuleBothChangedIsToldAndNeverMixed) {
    using Page = setup::CSetupSystemSecIPFilter;
    const std::string path = "/system/filtering.php";
    DeviceSpec spec;
    spec.Page(path, OpenRules());
    ASSERT_NE(Open(spec), nullptr);
    Click("Security");
    SelectTab("IP Filtering");
    ASSERT_NE(Shown<Page>(), nullptr);
    Values theirs = OpenRules();
    // Rule 4 made Allow 10.9.9.1-10.9.9.9; rule 3's end and rule 1's policy changed.
    setuptest::SetValue(theirs, "ipfilter4_policy", "0");
    setuptest::SetValue(theirs, "ipfilter4_startip", "10.9.9.1");
    setuptest::SetValue(theirs, "ipfilter4_endip", "10.9.9.9");
    setuptest::SetValue(theirs, "ipfilter3_endip", "10.0.0.31");
    setuptest::SetValue(theirs, "ipfilter1_policy", "0");
    Device().HoldPage(path, theirs);
    TypeAddress(Page::kIdEnd[3], "10.0.0.44");
    TypeAddress(Page::kIdStart[2], "10.0.0.200");
    TypeAddress(Page::kIdEnd[4], "10.0.0.55");  // rule 5: the device left it
    prompts.clear();
    Save();
    EXPECT_EQ(Count(path, "app=set"), 0u);
    EXPECT_EQ(Device().Held(path), theirs);
    ASSERT_EQ(prompts.size(), 1u);
    const std::string told = prompts[0].content.toStdString();
    // Each rule as the page shows it, not as keys and codes.
    EXPECT_NE(told.find("IP filter rule 4: Enable, Allow, 10.9.9.1 - 10.9.9.9\n"), std::string::npos) << told;
    EXPECT_NE(told.find("IP filter rule 3: Enable, Deny, 10.0.0.3 - 10.0.0.31\n"), std::string::npos) << told;
    EXPECT_EQ(told.find("ipfilter"), std::string::npos) << told;
    EXPECT_EQ(told.find("IP filter rule 5"), std::string::npos) << told;
    // The edits stay, their rules marked.
    EXPECT_EQ(AddressText(Page::kIdEnd[3]), "10.0.0.44");
    const std::vector<QWidget*> marked = Shown()->MarkedControls();
    EXPECT_NE(std::find(marked.begin(), marked.end(), Control<QWidget>(Page::kIdEnd[3])), marked.end());
    EXPECT_NE(std::find(marked.begin(), marked.end(), Control<QWidget>(Page::kIdStart[2])), marked.end());
    EXPECT_EQ(std::find(marked.begin(), marked.end(), Control<QWidget>(Page::kIdEnd[4])), marked.end());

    // The page shows the device's rules with the user's edits in them.
    EXPECT_EQ(AddressText(Page::kIdStart[3]), "10.9.9.1");
    EXPECT_EQ(AddressText(Page::kIdEnd[2]), "10.0.0.31");
    EXPECT_EQ(AddressText(Page::kIdStart[2]), "10.0.0.200");
    EXPECT_NE(LeaveQuestion(), "");

    // Another client changes rule 4's end again: told again, nothing written.
    setuptest::SetValue(theirs, "ipfilter4_endip", "10.9.9.10");
    Device().HoldPage(path, theirs);
    prompts.clear();
    Save();
    EXPECT_EQ(Count(path, "app=set"), 0u);
    EXPECT_EQ(Device().Held(path), theirs);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].content.toStdString().find("10.9.9.1 - 10.9.9.10"), std::string::npos)
        << prompts[0].content.toStdString();

    // Saved again: what the page shows, the user's edits in the device's rules.
    prompts.clear();
    Save();
    EXPECT_TRUE(prompts.empty());
    const Values held = Device().Held(path);
    EXPECT_EQ(setuptest::ValueOf(held, "ipfilter4_policy"), "0");
    EXPECT_EQ(setuptest::ValueOf(held, "ipfilter4_startip"), "10.9.9.1");
    EXPECT_EQ(setuptest::ValueOf(held, "ipfilter4_endip"), "10.0.0.44");
    EXPECT_EQ(setuptest::ValueOf(held, "ipfilter3_startip"), "10.0.0.200");
    EXPECT_EQ(setuptest::ValueOf(held, "ipfilter3_endip"), "10.0.0.31");
    EXPECT_EQ(setuptest::ValueOf(held, "ipfilter5_endip"), "10.0.0.55");
    EXPECT_EQ(setuptest::ValueOf(held, "ipfilter1_policy"), "0");
    EXPECT_TRUE(Shown()->MarkedControls().empty());
}

// Keys no unit of the page's own holds are one unit: the user's subnet mask and another client's
// router are never written together. Told with the changed setting as the page shows it; the page
// shows the device's router with the user's mask; a Cancel then leaves no mark.
TEST_F(RangeMeanwhile, TheRestOfThePageIsOneUnit) {
    using Page = setup::CSetupSystemNetNetwork;
    const std::string path = "/system/network.php";
    const Values loaded = {{"net_dhcp", "0"},
                           {"net_ip", "127.0.0.1"},
                           {"net_mask", "255.255.255.0"},
                           {"net_gateway", "127.0.0.254"},
                           {"dns_dhcp", "0"},
                           {"net_dns", "127.0.0.53"},
                           {"http_port", "{port}"},
                           {"net_hostname", "lobby"}};
    DeviceSpec spec;
    spec.Page(path, loaded);
    ASSERT_NE(Open(spec), nullptr);
    Click("Network");
    ASSERT_NE(Shown<Page>(), nullptr);
    Values theirs = loaded;
    setuptest::SetValue(theirs, "http_port", std::to_string(Device().Port()));
    setuptest::SetValue(theirs, "net_mask", "255.255.0.0");
    setuptest::SetValue(theirs, "net_gateway", "127.0.200.1");
    Device().HoldPage(path, theirs);
    TypeAddress(Page::kIdMask, "255.255.255.128");
    prompts.clear();
    Save();
    EXPECT_EQ(Count(path, "app=set"), 0u);
    ASSERT_EQ(prompts.size(), 1u);
    const std::string told = prompts[0].content.toStdString();
    EXPECT_NE(told.find("255.255.0.0"), std::string::npos) << told;
    EXPECT_NE(told.find("127.0.200.1"), std::string::npos) << told;
    EXPECT_EQ(AddressText(Page::kIdMask), "255.255.255.128");
    EXPECT_EQ(AddressText(Page::kIdGateway), "127.0.200.1");
    const std::vector<QWidget*> marked = Shown()->MarkedControls();
    EXPECT_NE(std::find(marked.begin(), marked.end(), Control<QWidget>(Page::kIdMask)), marked.end());
    Save();
    const Values held = Device().Held(path);
    EXPECT_EQ(setuptest::ValueOf(held, "net_mask"), "255.255.255.128");
    EXPECT_EQ(setuptest::ValueOf(held, "net_gateway"), "127.0.200.1");

    // Another conflict, then Cancel: the device's values, no mark.
    setuptest::SetValue(theirs, "net_mask", "255.255.255.128");
    Device().HoldPage(path, With(theirs, "net_hostname", "other"));
    Type(Page::kIdHostName, "mine");
    prompts.clear();
    Save();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].content.toStdString().find("other"), std::string::npos)
        << prompts[0].content.toStdString();
    EXPECT_FALSE(Shown()->MarkedControls().empty());
    Cancel();
    EXPECT_TRUE(Shown()->MarkedControls().empty());
    EXPECT_EQ(Shown()->GetDlgItemText(Page::kIdHostName), "other");
}

// After a save that kept another client's change the page shows what the device holds, and an
// untouched save then changes nothing.
TEST_F(ChangedMeanwhile, AfterASaveThePageShowsWhatTheDeviceTook) {
    const MeanwhileCase c = Cases()[1];
    ASSERT_TRUE(OpenChanged(c));
    ClickControl(c.edit);
    Save();
    const Values held = Device().Held(c.path);
    EXPECT_EQ(setuptest::ValueOf(held, "masking2_name"), "Other");
    std::vector<QString> names;
    for (const auto& row : ReportRows(setup::CSetupVideoPrivacyMask::kIdList, 2))
        names.push_back(row[0] + u'/' + row[1]);
    const std::string shown = QStringList(names.begin(), names.end()).join(u' ').toStdString();
    EXPECT_NE(shown.find("Other"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Door"), std::string::npos) << shown;
    const size_t sets = Count(c.path, "app=set");
    Save();
    EXPECT_EQ(Count(c.path, "app=set"), sets + 1);
    EXPECT_EQ(Device().Held(c.path), held);
    EXPECT_EQ(LeaveQuestion(), "");
}

}  // namespace changed_meanwhile_test
