// "Motor" of the dome group: "/ptz/motor.php", eight lists sent by index,
// never by the speed they show.

#include "plugin/pages/setup_dome_motor.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <gtest/gtest.h>

namespace dome_motor_test {

using Page = setup::CSetupDomeMotor;
using setuptest::Values;

constexpr const char* kPath = "/ptz/motor.php";

// Keys and lists in query order.
constexpr setuptest::KeyedId kLists[] = {
    {"motor_pt", Page::kIdProportional},      {"motor_mode", Page::kIdMode},
    {"motor_slow_pan", Page::kIdSlowPan},     {"motor_slow_tilt", Page::kIdSlowTilt},
    {"motor_normal_pan", Page::kIdNormalPan}, {"motor_normal_tilt", Page::kIdNormalTilt},
    {"motor_turbo_pan", Page::kIdTurboPan},   {"motor_turbo_tilt", Page::kIdTurboTilt}};

// Pairs the values with the keys of kLists by position, so a caller gives eight values in query
// order; swapping two of them swaps two lists.
Values Motor(const std::vector<std::string>& values) {
    return setuptest::KeyValues(kLists, values);
}

// Builds the expected save from the same table as Motor(), so what was loaded and what must be
// sent back share one order.
std::string Query(const std::vector<std::string>& values) {
    return setuptest::SetQuery(kLists, values);
}

class DomeMotorPage : public setuptest::ListPageTest {
protected:
    Page* OpenMotor(const Values& values) {
        return OpenTab<Page>(DomeSpec(kPath, values), "Dome Configuration", "Motor");
    }
};

TEST_F(DomeMotorPage, ListsHoldTheSpeedsOfEachMode) {
    ASSERT_NE(OpenMotor(Motor({"0", "0", "0", "0", "0", "0", "0", "0"})), nullptr);
    const QStringList slow = {"19", "22", "25", "28", "32", "36", "40", "45", "50",
                              "55", "60", "65", "70", "75", "80", "85", "90"};
    EXPECT_EQ(Rows(Page::kIdProportional), (QStringList{"Off", "On"}));
    EXPECT_EQ(Rows(Page::kIdMode), (QStringList{"Slow", "Normal", "Turbo"}));
    EXPECT_EQ(Rows(Page::kIdSlowPan), slow);
    EXPECT_EQ(Rows(Page::kIdSlowTilt), slow);
    // A row pins a speed list by its length, its ends and one entry inside. Normal pan reaches
    // "100" at index 12, twelve steps of 5 from 40; the other 26 steps of 10 end at 360, which
    // gives 39 rows.
    const struct {
        int id;
        int count;
        const char* first;
        int at;  // an entry where the step changes
        const char* atText;
        const char* last;
    } speeds[] = {{Page::kIdNormalPan, 39, "40", 12, "100", "360"},
                  {Page::kIdNormalTilt, 22, "40", 11, "95", "190"},
                  {Page::kIdTurboPan, 19, "200", 1, "210", "380"},
                  {Page::kIdTurboTilt, 23, "90", 2, "100", "300"}};
    for (const auto& s : speeds) {
        const QStringList rows = Rows(s.id);
        // Asserted, not expected: the lines below index into the list, and a shorter one would be
        // read past its end.
        ASSERT_EQ(rows.size(), s.count) << s.id;
        EXPECT_EQ(rows.front(), s.first) << s.id;
        EXPECT_EQ(rows[s.at], s.atText) << s.id;
        EXPECT_EQ(rows.back(), s.last) << s.id;
    }
}

// The first case uses the last index of several lists (16 of 17 slow rows, 38 of 39, 22 of 23),
// the second the index right after it.
TEST_F(DomeMotorPage, IndicesAreLoadedAndSentAsTheyCame) {
    const struct {
        std::vector<std::string> values;
        std::vector<int> rows;
    } cases[] = {
        {{"1", "2", "16", "0", "38", "21", "18", "22"}, {1, 2, 16, 0, 38, 21, 18, 22}},
        // One past each list's end, and negative: no selection, the device's value goes back.
        {{"2", "3", "17", "-1", "39", "22", "19", "23"}, {-1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(OpenMotor(Motor(c.values)), nullptr);
        for (size_t i = 0; i < std::size(kLists); ++i)
            EXPECT_EQ(Selected(kLists[i].id), c.rows[i]) << kLists[i].key;
        Save();
        // The whole query is compared, so a list without a selection must not turn into -1 or drop
        // its key.
        EXPECT_EQ(LastSet(kPath), Query(c.values));
    }
    // An index outside its list is no error for the user: neither the load nor the save says
    // anything.
    EXPECT_TRUE(prompts.empty());
}

// Slow pan is loaded as 30, past its 17 rows, and the pick replaces that kept value with 16.
// Normal pan shows "100" but goes out as "12", its index.
TEST_F(DomeMotorPage, APickedSpeedSendsItsIndex) {
    ASSERT_NE(OpenMotor(Motor({"0", "1", "30", "0", "12", "0", "0", "0"})), nullptr);
    EXPECT_EQ(Combo(Page::kIdNormalPan)->currentText(), "100");
    Pick(Page::kIdSlowPan, 16);
    EXPECT_EQ(Combo(Page::kIdSlowPan)->currentText(), "90");
    Pick(Page::kIdTurboTilt, 1);
    Save();
    EXPECT_EQ(LastSet(kPath), Query({"0", "1", "16", "0", "12", "0", "0", "1"}));
}

}  // namespace dome_motor_test
