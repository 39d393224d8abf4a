// "Home" of the dome group: "/ptz/home_function.php", the home and power-on
// functions, whose number lists the device sends for the kind chosen.

#include "plugin/pages/setup_dome_home.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <gtest/gtest.h>

namespace dome_home_test {

using Page = setup::CSetupDomeHome;
using setuptest::Values;

// Loads the page from a simulated device, picks kinds and numbers, and compares both the requests
// sent and the query a save posts. Choosing a kind for either function makes the page request that
// kind's number list, so the tests check the request log together with the rows shown. Stored
// values that match no row must survive a save unchanged, while a kind picked by hand replaces the
// stored number. Case order and the order of scripted replies matter, since the checks after a
// loop use the page left open by it.
constexpr const char* kPath = "/ptz/home_function.php";

// A dome with presets 1, 3, 7, no pattern, tours 5, 7, 0 and auto scans 2, 4.
Values Home(const std::string& function, const std::string& number, const std::string& boot = "0",
            const std::string& bootNumber = "255", const std::string& waiting = "20") {
    // The two use flags are fixed at "1" for home and "0" for boot, and the defaults of Query
    // repeat them. The list strings are irregular on purpose: a doubled comma, an empty list,
    // leading zeros, a piece without a leading digit and a trailing comma.
    return {{"home_function", function},
            {"home_number", number},
            {"home_waiting_time", waiting},
            {"home_function_use", "1"},
            {"home_boot_function", boot},
            {"home_boot_function_number", bootNumber},
            {"home_boot_function_use", "0"},
            {"preset_list", "1,3,,7"},
            {"pattern_list", ""},
            {"tour_list", "005,7,x2"},
            {"auto_scan_list", "2,4,"}};
}

// Takes the waiting time third, where Home takes it last, so arguments cannot be copied from one
// call to the other. The result is compared as a whole string, which makes the key order part of
// what is tested.
std::string Query(const std::string& function, const std::string& number, const std::string& waiting,
                  const std::string& boot, const std::string& bootNumber, const std::string& bootUse = "0",
                  const std::string& use = "1") {
    return "app=set&home_function=" + function + "&home_number=" + number + "&home_waiting_time=" + waiting +
           "&home_function_use=" + use + "&home_boot_function=" + boot +
           "&home_boot_function_number=" + bootNumber + "&home_boot_function_use=" + bootUse;
}

class DomeHomePage : public setuptest::ListPageTest {
protected:
    Page* OpenHome(const setuptest::DeviceSpec& spec) {
        return OpenTab<Page>(spec, "Dome Configuration", "Home");
    }
    Page* OpenHome(const Values& values) { return OpenHome(DomeSpec(kPath, values)); }
    std::vector<std::string> Gets() { return Device().Bodies(kPath, "app=get"); }
    // Qt reports a widget as disabled when a parent is disabled too, so this is the state the user
    // meets, not just the control's own flag.
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
};

TEST_F(DomeHomePage, LoadFetchesTheNumberListOfEachFunction) {
    ASSERT_NE(OpenHome(Home("1", "3", "3", "7")), nullptr);
    // The whole log is compared, so the order counts: the page's values first, then the home list,
    // then the boot list.
    EXPECT_EQ(Gets(),
              (std::vector<std::string>{"app=get", "app=get&method=get_preset", "app=get&method=get_tour"}));
    const QStringList kinds = {"None", "Preset", "Pattern", "Tour", "Auto Scan"};
    EXPECT_EQ(Rows(Page::kIdHomeFunction), kinds);
    EXPECT_EQ(Rows(Page::kIdBootFunction), kinds);
    // Empty pieces are skipped; each piece shows the number it starts with.
    EXPECT_EQ(Rows(Page::kIdHomeNumber), (QStringList{"1", "3", "7"}));
    // From "005,7,x2": "005" loses its zeros and gives 5, and "x2" starts with no digit and gives
    // 0.
    EXPECT_EQ(Rows(Page::kIdBootNumber), (QStringList{"5", "7", "0"}));
    EXPECT_EQ(Combo(Page::kIdHomeNumber)->currentText(), "3");
    EXPECT_EQ(Combo(Page::kIdBootNumber)->currentText(), "7");
    const QStringList waiting = Rows(Page::kIdWaitingTime);
    // From 10 to 240 in steps of 5 makes (240 - 10) / 5 + 1 = 47 rows.
    ASSERT_EQ(waiting.size(), 47);
    EXPECT_EQ(waiting.front(), "10");
    EXPECT_EQ(waiting[1], "15");
    EXPECT_EQ(waiting.back(), "240");
    EXPECT_EQ(Combo(Page::kIdWaitingTime)->currentText(), "20");
    EXPECT_EQ(Rows(Page::kIdHomeUse), (QStringList{"Off", "On"}));
    EXPECT_EQ(Selected(Page::kIdHomeUse), 1);
    EXPECT_EQ(Selected(Page::kIdBootUse), 0);
    for (int id :
         {Page::kIdHomeNumber, Page::kIdWaitingTime, Page::kIdHomeUse, Page::kIdBootNumber, Page::kIdBootUse})
        EXPECT_TRUE(Enabled(id)) << id;
    Save();
    EXPECT_EQ(LastSet(kPath), Query("1", "3", "20", "3", "7"));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DomeHomePage, ChoosingAKindRefillsItsNumberList) {
    ASSERT_NE(OpenHome(Home("0", "255", "0", "255", "45")), nullptr);
    // "None" asks for nothing and shows "---" with its lists off.
    EXPECT_EQ(Gets(), std::vector<std::string>{"app=get"});
    EXPECT_EQ(Rows(Page::kIdHomeNumber), QStringList{"---"});
    EXPECT_EQ(Combo(Page::kIdHomeNumber)->currentText(), "---");
    for (int id :
         {Page::kIdHomeNumber, Page::kIdWaitingTime, Page::kIdHomeUse, Page::kIdBootNumber, Page::kIdBootUse})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(Page::kIdHomeFunction));
    EXPECT_TRUE(Enabled(Page::kIdBootFunction));

    const struct {
        int list;
        int kind;
        const char* request;  // empty: none
        QStringList rows;
        bool enabled;
    } picks[] = {
        {Page::kIdHomeFunction, 1, "app=get&method=get_preset", {"1", "3", "7"}, true},
        {Page::kIdHomeFunction, 2, "app=get&method=get_pattern", {"---"}, false},  // the device has none
        {Page::kIdHomeFunction, 4, "app=get&method=get_autoscan", {"2", "4"}, true},
        {Page::kIdBootFunction, 3, "app=get&method=get_tour", {"5", "7", "0"}, true},
    };
    for (const auto& p : picks) {
        // The log keeps growing through the test, so the count is taken before each pick. Exactly
        // one more request shows that changing one function does not fetch the other's list again.
        const size_t before = Gets().size();
        Pick(p.list, p.kind);
        ASSERT_EQ(Gets().size(), before + 1) << p.request;
        EXPECT_EQ(Gets().back(), p.request);
        const int numbers = p.list == Page::kIdHomeFunction ? Page::kIdHomeNumber : Page::kIdBootNumber;
        EXPECT_EQ(Rows(numbers), p.rows) << p.request;
        EXPECT_EQ(Selected(numbers), 0) << p.request;
        EXPECT_EQ(Enabled(numbers), p.enabled) << p.request;
        const int use = p.list == Page::kIdHomeFunction ? Page::kIdHomeUse : Page::kIdBootUse;
        EXPECT_EQ(Enabled(use), p.enabled) << p.request;
    }
    EXPECT_TRUE(Enabled(Page::kIdWaitingTime));
    // The first entry sends its own number.
    Save();
    // Home sends 2, the first auto scan, and boot sends 5, read from "005". The waiting time of 45
    // was never picked and goes back as loaded.
    EXPECT_EQ(LastSet(kPath), Query("4", "2", "45", "3", "5"));

    const size_t asked = Gets().size();
    Pick(Page::kIdHomeNumber, 1);
    Pick(Page::kIdHomeFunction, 0);
    EXPECT_EQ(Gets().size(), asked) << "\"None\" asks for nothing";
    // The boot function is still "Tour" here, so the waiting time follows the home function alone.
    EXPECT_FALSE(Enabled(Page::kIdWaitingTime));
    // Greyed lists still go as they stand.
    Save();
    // Row 1 had set the home number to 4, but choosing "None" replaced it with 255, the number
    // "---" stands for.
    EXPECT_EQ(LastSet(kPath), Query("0", "255", "45", "3", "5"));
}

TEST_F(DomeHomePage, AStoredNumberSelectsItsEntryOrGoesBackUnchanged) {
    const struct {
        const char* function;
        const char* number;
        int functionRow;
        QString shown;  // empty: no selection
        std::vector<std::string> gets;
    } cases[] = {
        {"1", "7", 1, "7", {"app=get", "app=get&method=get_preset"}},
        {"1", "255", 1, "", {"app=get", "app=get&method=get_preset"}},
        {"1", "0", 1, "", {"app=get", "app=get&method=get_preset"}},
        {"1", "9", 1, "", {"app=get", "app=get&method=get_preset"}},
        {"0", "255", 0, "---", {"app=get"}},
        {"0", "4", 0, "", {"app=get"}},
        // An unknown kind asks without a method and has no list.
        {"7", "5", -1, "", {"app=get", "app=get&"}},
        {"-1", "255", -1, "---", {"app=get", "app=get&"}},
    };
    // The number 255 selects "---" only where that entry exists, as for "None" or an unknown kind.
    // Among presets 1, 3 and 7 it matches nothing and the list stays blank, like 0 and 9. The save
    // must return the stored pair in each case.
    for (const auto& c : cases) {
        ASSERT_NE(OpenHome(Home(c.function, c.number)), nullptr);
        EXPECT_EQ(Gets(), c.gets) << c.function << " " << c.number;
        EXPECT_EQ(Selected(Page::kIdHomeFunction), c.functionRow) << c.function;
        EXPECT_EQ(Combo(Page::kIdHomeNumber)->currentText(), c.shown) << c.function << " " << c.number;
        Save();
        EXPECT_EQ(LastSet(kPath), Query(c.function, c.number, "20", "0", "255"));
    }
}

TEST_F(DomeHomePage, TheWaitingTimeMatchesWholeNumbers) {
    const struct {
        const char* stored;
        QString shown;
    } cases[] = {{"20", "20"}, {"7", ""}, {"70", "70"}, {"0", ""}, {"241", ""}};
    // The stored 7 guards against matching by leading digits, which would wrongly select 70.
    for (const auto& c : cases) {
        ASSERT_NE(OpenHome(Home("1", "1", "0", "255", c.stored)), nullptr);
        EXPECT_EQ(Combo(Page::kIdWaitingTime)->currentText(), c.shown) << c.stored;
        Save();
        EXPECT_EQ(LastSet(kPath), Query("1", "1", c.stored, "0", "255"));
    }
    // The page still holds the last case's 241, which has no row. Row 46 replaces it with 10 + 46
    // * 5 = 240.
    Pick(Page::kIdWaitingTime, 46);
    Save();
    EXPECT_EQ(LastSet(kPath), Query("1", "1", "240", "0", "255"));
}

TEST_F(DomeHomePage, ANumberListThatCannotBeFetchedKeepsTheStoredNumber) {
    auto spec = DomeSpec(kPath, Home("1", "3", "3", "7"));
    // Each scripted reply serves one request. The load uses up this one and the first tour reply;
    // the 403 waits for the later pick of "Tour", and a second preset request gets the real list.
    spec.pages.back().Reply("app=get&method=get_preset", "res=500");
    spec.pages.back().replies.push_back({"app=get&method=get_tour", 200, "", {}, true});  // no reply at all
    spec.pages.back().Reply("app=get&method=get_tour", "res=403");
    ASSERT_NE(OpenHome(spec), nullptr);
    EXPECT_EQ(Gets(),
              (std::vector<std::string>{"app=get", "app=get&method=get_preset", "app=get&method=get_tour"}));
    for (int id : {Page::kIdHomeNumber, Page::kIdBootNumber}) {
        // A failed fetch leaves the list empty but enabled, unlike a kind the device has no
        // numbers for, which shows "---" and is disabled.
        EXPECT_EQ(Combo(id)->count(), 0) << id;
        EXPECT_TRUE(Enabled(id)) << id;
    }
    Save();
    EXPECT_EQ(LastSet(kPath), Query("1", "3", "20", "3", "7"));

    // A kind the user chooses has no number until its list comes.
    Pick(Page::kIdBootFunction, 3);
    EXPECT_EQ(Combo(Page::kIdBootNumber)->count(), 0);
    Pick(Page::kIdHomeFunction, 1);
    EXPECT_EQ(Rows(Page::kIdHomeNumber), (QStringList{"1", "3", "7"}));
    Save();
    // Home sends 1, the first row of the fetched list, not the stored 3. Boot has dropped its
    // stored 7 and sends 255, because picking "Tour" again discarded the number and the fetch
    // failed.
    EXPECT_EQ(LastSet(kPath), Query("1", "1", "20", "3", "255"));
}

}  // namespace dome_home_test
