// The Easy Install page against the simulated recorder: which controls the
// two switches enable and show, and the five values Apply writes.

#include <gtest/gtest.h>

#include "tests/nvr/network_page_helpers.h"

namespace easy_install_test {

using nvrtest::Checked;
using nvrtest::EditText;
using nvrtest::Enabled;
using nvrtest::PageCase;
using nvrtest::Pairs;
using nvrtest::With;

// The code the five-value table is set under on the recorder.
constexpr int kEasyRead = 1010100;

// Builds both the loaded table and the expected body. Only the two switches vary, so the fixed
// texts can be checked in any state.
Pairs EasyTable(const char* enable, const char* locationEnable) {
    return {{"enable", enable},
            {"user", "cam"},
            {"password", "pw1"},
            {"location_enable", locationEnable},
            {"location", "Lobby"}};
}

// A control that is not on the page counts as not shown.
bool Shown(QWidget* page, int id) {
    QWidget* control = nvrtest::FindCtrl(page, id);
    return control != nullptr && control->isVisible();
}

class NvrEasyInstallPage : public nvrtest::NvrNetworkPageTest {};

TEST_F(NvrEasyInstallPage, TheSwitchesEnableAndShowTheirControls) {
    struct LoadCase {
        const char* enable;
        const char* locationEnable;
        // What the page should show: on for the main switch and the controls it enables, filter
        // for the location switch and its edit.
        bool on, filter;
    };
    // The filter shows as set only when both values are "1"; with "0" and "1" it is unchecked, yet
    // location_enable goes back as 1. "TRUE" is not "1", so it loads as off and is sent back as
    // TRUE.
    const LoadCase loads[] = {{"1", "1", true, true},
                              {"1", "0", true, false},
                              {"0", "1", false, false},
                              {"TRUE", "1", false, false}};
    for (const LoadCase& l : loads) {
        // Held in a local because the case takes a pointer into it, which must stay valid while
        // RunCase runs.
        const std::string name = std::string(l.enable) + "/" + l.locationEnable;
        const PageCase c{name.c_str(),
                         EasyTable(l.enable, l.locationEnable),
                         [&l](QWidget* page) {
                             EXPECT_EQ(Checked(page, 1071), l.on);
                             EXPECT_EQ(Enabled(page, 1072), l.on);
                             EXPECT_EQ(Enabled(page, 1073), l.on);
                             EXPECT_EQ(Enabled(page, 1075), l.on);
                             EXPECT_EQ(EditText(page, 1072), "cam");  // filled either way
                             EXPECT_EQ(EditText(page, 1073), "pw1");
                             EXPECT_EQ(Checked(page, 1075), l.filter);
                             EXPECT_EQ(Shown(page, 1074), l.filter);
                             // The location is filled in even while its edit is hidden.
                             EXPECT_EQ(EditText(page, 1074), "Lobby");
                         },
                         {},
                         EasyTable(l.enable, l.locationEnable)};
        RunCase(c, kEasyRead, "Easy Install");
    }
}

TEST_F(NvrEasyInstallPage, ClicksAndApply) {
    const PageCase cases[] = {
        {"turned off: the shown location stays shown and enabled",
         EasyTable("1", "1"),
         [](QWidget* page) {
             // A click to off differs from loading off: the values 0 and 1 loaded above hide the
             // location, whereas here it stays visible and enabled.
             Press(page, 1071);
             EXPECT_FALSE(Enabled(page, 1072));
             EXPECT_FALSE(Enabled(page, 1075));
             EXPECT_TRUE(Shown(page, 1074));
             EXPECT_TRUE(Enabled(page, 1074));
         },
         {},
         EasyTable("0", "1")},
        {"turned on with a filter and new texts, written as typed",
         EasyTable("0", "0"),
         [](QWidget* page) {
             // The main switch comes first, since 1075 is disabled until it is on; 1075 then
             // reveals the location edit.
             Press(page, 1071);
             Press(page, 1075);
             EXPECT_TRUE(Shown(page, 1074));
             // Typed texts are not trimmed or refused, only escaped: "op=1" goes as op%3d1, and
             // the empty password is sent as an empty value.
             Type(page, 1072, "op=1");
             Type(page, 1073, "");
             Type(page, 1074, "Gate & yard");
         },
         {},
         Pairs{{"enable", "1"},
               {"user", "op%3d1"},
               {"password", ""},
               {"location_enable", "1"},
               {"location", "Gate%20%26%20yard"}}},
    };
    for (const PageCase& c : cases)
        RunCase(c, kEasyRead, "Easy Install");
}

}  // namespace easy_install_test
