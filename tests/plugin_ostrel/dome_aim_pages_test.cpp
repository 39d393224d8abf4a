// The Ostrel tables of "Auto Scan" and "View Angle": their templates, lists,
// title box, swap handling, the auto scan's judgement of edited ends and exact queries, and
// the live picture of stream 0.

#include "plugin/framework/edit_controls.h"
#include "plugin/framework/popup_message.h"
#include "plugin/ostrel/restricted_edits.h"
#include "plugin/pages/setup_dome_auto_scan.h"
#include "plugin/pages/setup_dome_view_angle.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_ostrel/ostrel_dome_fixture.h"

#include <gtest/gtest.h>

namespace dome_aim_pages_test {

using setup::CSetupDomeAutoScan;
using setup::CSetupDomeViewAngle;
using setuptest::Values;

constexpr const char* kScanPath = "/ptz/autoscan.php";
constexpr const char* kViewAnglePath = "/ptz/view_angle.php";
constexpr int kTitle = 2284;

// Only the two X ends vary between tests. The Z values are there so that their absence from the
// query means something, and the eight positions all differ, so a start and an end mixed up would
// show.
Values ScanValues(const std::string& startX, const std::string& endX) {
    return {{"auto_scan_sel_num", "2"},    {"auto_scan_title", "HALL"},    {"auto_scan_mode", "1"},
            {"auto_scan_direction", "1"},  {"auto_scan_swap", "0"},        {"auto_scan_speed", "13"},
            {"auto_scan_dwell", "20"},     {"auto_scan_start_X", startX},  {"auto_scan_start_Y", "020.0"},
            {"auto_scan_start_Z", "5"},    {"auto_scan_end_X", endX},      {"auto_scan_end_Y", "120.0"},
            {"auto_scan_end_Z", "7"},      {"start_pan_position", "11"},   {"start_tilt_position", "12"},
            {"start_zoom_position", "13"}, {"start_focus_position", "14"}, {"end_pan_position", "21"},
            {"end_tilt_position", "22"},   {"end_zoom_position", "23"},    {"end_focus_position", "24"}};
}

// Builds the whole body for an exact comparison, so the order of fields counts. startXY and endXY
// are complete "name=value&name=value" pieces without outer ampersands. The swap is fixed at 0, so
// this fits only saves made with the list on "Off".
std::string ScanQuery(const std::string& title, const std::string& startXY, const std::string& endXY) {
    return "app=set&auto_scan_sel_num=2&auto_scan_title=" + title +
           "&auto_scan_mode=1&auto_scan_direction=1&auto_scan_swap=0&auto_scan_speed=13&auto_scan_dwell=20&" +
           startXY + "&" + endXY +
           "&start_pan_position=11&start_tilt_position=12&start_zoom_position=13&start_focus_position=14"
           "&end_pan_position=21&end_tilt_position=22&end_zoom_position=23&end_focus_position=24";
}

class OstrelDomeAim : public setuptest::OstrelDomeTest {
protected:
    // Does not check for a missing control, so the id has to be on the shown page.
    QString Text(int id) const { return Control<QLineEdit>(id)->text(); }
    // Being a fixture member, it is in place before a test body opens the window and is destroyed
    // only after TearDown.
    doubles::LiveCallsRecorder live_;
};

// One page goes through load, save, three swaps and a delete, and each step starts from the state
// the previous one left, so the steps cannot be reordered.
TEST_F(OstrelDomeAim, AutoScanSendsItsScanWithoutZAndShowsStreamZero) {
    auto* page = OpenDomeTab<CSetupDomeAutoScan>(DomeSpec("C_D", kScanPath, ScanValues("010.0", "110.0")),
                                                 "Auto Scan");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Template().id, 3004);
    EXPECT_EQ(page->PageId(), 75);
    EXPECT_EQ(Rows(CSetupDomeAutoScan::kIdSpeed).size(), 13);
    EXPECT_EQ(Rows(CSetupDomeAutoScan::kIdSpeed).back(), "13");
    EXPECT_EQ(Rows(CSetupDomeAutoScan::kIdDirection), (QStringList{"CCW", "CW"}));
    // The stored direction is a row number counted from 0: "1" selects the second row, "CW".
    EXPECT_EQ(Selected(CSetupDomeAutoScan::kIdDirection), "CW");
    EXPECT_EQ(Text(kTitle), "HALL");
    // The boxes of an end have consecutive ids: X at the base, Y at +1 and Z at +2. Z exists on
    // the page but stays hidden for both ends.
    EXPECT_TRUE(Control(CSetupDomeAutoScan::kIdStartX + 2)->isHidden());
    EXPECT_TRUE(Control(CSetupDomeAutoScan::kIdEndX + 2)->isHidden());
    // Has to stop the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(live_.connects.empty());
    EXPECT_EQ(live_.connects.back().function, "Live_ConnectEx2");
    EXPECT_EQ(live_.connects.back().url, "127.0.0.1/1/stream0");
    EXPECT_EQ(live_.connects.back().streamKey[7], 0);
    Save();
    // Nothing was edited, so each field returns as loaded; only the Z of both ends is left out.
    EXPECT_EQ(LastSet(kScanPath), ScanQuery("HALL", "auto_scan_start_X=010.0&auto_scan_start_Y=020.0",
                                            "auto_scan_end_X=110.0&auto_scan_end_Y=120.0"));
    EXPECT_TRUE(prompts.empty());

    // The swap list exchanges the shown ends; the kept positions stay.
    Pick(CSetupDomeAutoScan::kIdSwap, "On");
    // The start takes the end's 110.0 and, as the next line shows, the end's Y takes the start's
    // 020.0, so both coordinates move together.
    EXPECT_EQ(Text(CSetupDomeAutoScan::kIdStartX), "110.0");
    EXPECT_EQ(Text(CSetupDomeAutoScan::kIdEndX + 1), "020.0");
    // Picking "On" while it is already selected swaps again, so 110.0 becomes 010.0. The exchange
    // follows the user's pick, not a change of the list's value.
    Pick(CSetupDomeAutoScan::kIdSwap, "On");
    EXPECT_EQ(Text(CSetupDomeAutoScan::kIdStartX), "010.0");
    // "Off" exchanges too. This third swap leaves 110.0 / 120.0 as the start, and the save sends
    // it with swap 0, while the start and end positions remain 11 to 14 and 21 to 24.
    Pick(CSetupDomeAutoScan::kIdSwap, "Off");
    Save();
    EXPECT_EQ(LastSet(kScanPath), ScanQuery("HALL", "auto_scan_start_X=110.0&auto_scan_start_Y=120.0",
                                            "auto_scan_end_X=010.0&auto_scan_end_Y=020.0"));

    // Delete empties the ends and the title.
    ClickControl(CSetupDomeAutoScan::kIdDelete);
    // The prefix picks out the method calls, which the scan's own saves do not match. The delete
    // names only the scan's number.
    EXPECT_EQ(Device().Bodies(kScanPath, "app=set&method").back(),
              "app=set&method=delete&auto_scan_sel_num=2");
    EXPECT_EQ(Text(kTitle), "");
    EXPECT_EQ(Text(CSetupDomeAutoScan::kIdStartX), "");
}

// Both halves save questionable ends. What decides between sending and refusing is whether the
// user touched them, not what they hold.
TEST_F(OstrelDomeAim, AutoScanSendsEndsAsHeldAndJudgesOnlyTheEndsTheUserChanged) {
    // Even or empty ends the device holds go back untouched, without a word.
    const struct {
        const char* startX;
        // Each pair would be refused after an edit: a missing start, both missing, a missing end,
        // and two equal X ends.
        const char* endX;
    } held[] = {{"", "110.0"}, {"", ""}, {"010.0", ""}, {"010.0", "010.0"}};
    for (const auto& h : held) {
        SCOPED_TRACE(std::string(h.startX) + " / " + h.endX);
        ASSERT_NE(OpenDomeTab<CSetupDomeAutoScan>(DomeSpec("C_D", kScanPath, ScanValues(h.startX, h.endX)),
                                                  "Auto Scan"),
                  nullptr);
        // Forgets anything said while the page opened, so the check below concerns the save alone.
        prompts.clear();
        Save();
        EXPECT_TRUE(prompts.empty());
        // An empty end is still sent, as a field with nothing after its equals sign, rather than
        // being left out.
        EXPECT_EQ(LastSet(kScanPath),
                  ScanQuery("HALL", std::string("auto_scan_start_X=") + h.startX + "&auto_scan_start_Y=020.0",
                            std::string("auto_scan_end_X=") + h.endX + "&auto_scan_end_Y=120.0"));
    }

    // A captured or deleted end is judged, and a refused save sends nothing.
    auto spec = DomeSpec("C_D", kScanPath, ScanValues("010.0", "110.0"));
    // The captured start, 110.0 / 120.0, is the very angle the device holds as the end, so the
    // first edit makes both ends equal.
    spec.pages.back().Method("start_angle", "res=200&auto_scan_start_X=110.0&auto_scan_start_Y=120.0");
    // The captured end comes back empty although the call succeeds, which leaves the page with a
    // start but no end.
    spec.pages.back().Method("end_angle", "res=200&auto_scan_end_X=&auto_scan_end_Y=");
    ASSERT_NE(OpenDomeTab<CSetupDomeAutoScan>(spec, "Auto Scan"), nullptr);
    const struct {
        int button;
        const char* caption;
        const char* text;
    } edits[] = {
        {CSetupDomeAutoScan::kIdStartAngle, "Connection error", "Please select different angle position."},
        {CSetupDomeAutoScan::kIdEndAngle, "Message", "Please select end angle position."},
        {CSetupDomeAutoScan::kIdDelete, "Message", "Please select start angle position."},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.text);
        ClickControl(e.button);
        // Cleared after the click and before the save, so the single prompt counted below is the
        // save's own.
        prompts.clear();
        // This prefix counts scan saves but not the delete, whose body begins with
        // "app=set&method". The count is taken after the click and must be unchanged after the
        // refused save.
        const size_t sets = Count(kScanPath, "app=set&auto_scan");
        Save();
        // Asserted because prompts[0] is read next.
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, e.caption);
        // The two parts are joined so that the check holds whichever of them carries the text.
        EXPECT_EQ(prompts[0].content + prompts[0].mainInstruction, e.text);
        EXPECT_EQ(Count(kScanPath, "app=set&auto_scan"), sets);
    }
}

// The page goes through a plain save, a swap and a captured left limit; the last query shows how
// the three combine.
TEST_F(OstrelDomeAim, ViewAngleHasNoFlipAndKeepsOnePositionPerSide) {
    // The device also holds a flip and a second right position, "9". Neither appears in the
    // queries below, which is how their being ignored is checked.
    auto spec = DomeSpec("C_D", kViewAnglePath,
                         {{"view_angle_flip", "3"},
                          {"view_angle_tiltoverangle", "2"},
                          {"view_angle_pan_enable", "1"},
                          {"view_angle_pan_swap", "0"},
                          {"view_angle_pan_autopan", "1"},
                          {"view_angle_pan_r_limit_angle", "090.5"},
                          {"view_angle_pan_l_limit_angle", "270.0"},
                          {"view_angle_pan_r_limit_pos", "0x1A2B"},
                          {"view_angle_pan_l_limit_pos", "0x3C4D"},
                          {"view_angle_pan_r_limit_pos1", "9"}});
    // The capture answers with an angle and its position together, and the page has to take both.
    spec.pages.back().Method("left_angle",
                             "res=200&view_angle_pan_l_limit_angle=300.0&view_angle_pan_l_limit_pos=0x5E6F");
    auto* page = OpenDomeTab<CSetupDomeViewAngle>(spec, "View Angle");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Template().id, 3014);
    EXPECT_EQ(page->PageId(), 82);
    // Here the control is missing altogether, unlike the Z boxes of "Auto Scan", which exist but
    // are hidden.
    EXPECT_EQ(page->GetDlgItem(CSetupDomeViewAngle::kIdFlip), nullptr);
    EXPECT_EQ(live_.connects.back().url, "127.0.0.1/1/stream0");
    const std::string sent =
        "app=set&view_angle_tiltoverangle=2&view_angle_pan_enable=1&view_angle_pan_swap=0&"
        "view_angle_pan_autopan=1&view_angle_pan_r_limit_angle=090.5&view_angle_pan_l_limit_angle=270.0&"
        "view_angle_pan_r_limit_pos=0x1A2B&view_angle_pan_l_limit_pos=0x3C4D";
    Save();
    EXPECT_EQ(LastSet(kViewAnglePath), sent);
    // The swap list exchanges the shown limits only.
    Pick(CSetupDomeViewAngle::kIdSwap, "On");
    // The right limit, loaded as 090.5, now shows the left one's 270.0; the positions behind them
    // are not exchanged.
    EXPECT_EQ(Text(CSetupDomeViewAngle::kIdRightLimit), "270.0");
    EXPECT_EQ(Text(CSetupDomeViewAngle::kIdLeftLimit), "090.5");
    ClickControl(CSetupDomeViewAngle::kIdLeftAngleSetup);
    EXPECT_EQ(Text(CSetupDomeViewAngle::kIdLeftLimit), "300.0");
    Save();
    // Everything done so far shows here: the swap is 1, the right limit keeps the swapped 270.0
    // with its own loaded 0x1A2B, and the left limit has the captured 300.0 with 0x5E6F.
    EXPECT_EQ(
        LastSet(kViewAnglePath),
        "app=set&view_angle_tiltoverangle=2&view_angle_pan_enable=1&view_angle_pan_swap=1&"
        "view_angle_pan_autopan=1&view_angle_pan_r_limit_angle=270.0&view_angle_pan_l_limit_angle=300.0&"
        "view_angle_pan_r_limit_pos=0x1A2B&view_angle_pan_l_limit_pos=0x5E6F");
    EXPECT_TRUE(prompts.empty());
}

// The same control id holds a different class of edit on each dome, so the test tells them apart
// by a cast before checking the limit.
TEST_F(OstrelDomeAim, TheAutoScanTitleTakesTypingOnlyOnTheTwentyTimesDome) {
    const struct {
        const char* suffix;
        bool allowEdit;
        int limit;
    } cases[] = {{"C_D", false, 12}, {"D_D", true, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        ASSERT_NE(
            OpenDomeTab<CSetupDomeAutoScan>(DomeSpec(c.suffix, kScanPath, ScanValues("1", "2")), "Auto Scan"),
            nullptr);
        auto* title = Control<QLineEdit>(kTitle);
        ASSERT_NE(title, nullptr);
        // qobject_cast gives null for any other class, so the result also chooses which branch
        // below applies.
        auto* allow = qobject_cast<ostrel::CAllowEdit*>(title);
        EXPECT_EQ(allow != nullptr, c.allowEdit);
        EXPECT_EQ(title->isReadOnly(), !c.allowEdit);
        if (allow) {
            EXPECT_EQ(allow->TypingLimit(), c.limit);
            EXPECT_EQ(title->font().pixelSize(), 13);
            Type(kTitle, "ab-1 c");
            // Letters are raised to capitals, the dash is dropped and the space is kept. That
            // leaves five characters, within the limit of six, so the filter alone explains the
            // result.
            EXPECT_EQ(title->text(), "AB1 C");
        } else {
            EXPECT_EQ(qobject_cast<setup::CFilterEdit*>(title)->TypingLimit(), c.limit);
        }
    }
}

}  // namespace dome_aim_pages_test
