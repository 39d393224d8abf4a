// "View Angle" of the dome group: "/ptz/view_angle.php", its lists, and the two
// pan limits captured from the dome's present position; the previews' Live_
// calls recorded.

#include "plugin/pages/dome_remote.h"
#include "plugin/pages/setup_dome_view_angle.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/dome_remote_check.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <gtest/gtest.h>

namespace dome_view_angle_test {

using Page = setup::CSetupDomeViewAngle;
using setuptest::Values;

// Both the load and the save are checked against this one path.
constexpr const char* kPath = "/ptz/view_angle.php";

// The order matters twice: ViewAngle pairs values with keys by index, and SaveQuery builds the
// exact text a save must send. Index 0 is the flip, 2 pan enable, 3 swap, 5 and 6 the right and
// left angles, 7 to 9 the right positions and 10 to 12 the left ones. The tests change values by
// these indices.
const char* const kKeys[] = {"view_angle_flip",
                             "view_angle_tiltoverangle",
                             "view_angle_pan_enable",
                             "view_angle_pan_swap",
                             "view_angle_pan_autopan",
                             "view_angle_pan_r_limit_angle",
                             "view_angle_pan_l_limit_angle",
                             "view_angle_pan_r_limit_pos1",
                             "view_angle_pan_r_limit_pos2",
                             "view_angle_pan_r_limit_pos3",
                             "view_angle_pan_l_limit_pos1",
                             "view_angle_pan_l_limit_pos2",
                             "view_angle_pan_l_limit_pos3"};

// The keys in query order with values taken in turn.
Values ViewAngle(const std::vector<std::string>& values) {
    // Fewer values than keys give just the leading keys, and none gives an empty page. More than
    // 13 values would read past the end of kKeys.
    Values out;
    for (size_t i = 0; i < values.size(); ++i)
        out.emplace_back(kKeys[i], values[i]);
    return out;
}

// The text is compared whole, so a key sent twice, left out or out of order fails a test. Values
// are joined without escaping, so use plain ones. {"5", "2"} gives
// "app=set&view_angle_flip=5&view_angle_tiltoverangle=2".
std::string SaveQuery(const std::vector<std::string>& values) {
    std::string query = "app=set";
    for (const auto& [key, value] : ViewAngle(values))
        query += "&" + key + "=" + value;
    return query;
}

// Flip 5 is the sixth row, "120", and tilt 2 the third, "with Bubble". The six positions all
// differ, so a mix-up of sides or of order shows in the saved query.
const std::vector<std::string> kLoaded = {"5",  "2",  "1",  "0",  "1",  "045.5", "310.0",
                                          "11", "12", "13", "21", "22", "23"};

class DomeViewAnglePage : public setuptest::ListPageTest {
protected:
    Page* OpenViewAngle(const setuptest::DeviceSpec& spec) {
        return OpenTab<Page>(spec, "Dome Configuration", "View Angle");
    }
    QString Box(int id) const { return Control<QLineEdit>(id)->text(); }

    // A member, so it exists before a test body opens a page and its preview makes its first call.
    doubles::LiveCallsRecorder live_;
};

TEST_F(DomeViewAnglePage, ALoadFollowedByASaveWritesBackWhatWasLoaded) {
    Page* page = OpenViewAngle(DomeSpec(kPath, ViewAngle(kLoaded)));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Rows(Page::kIdFlip), (QStringList{"Off", "Auto", "90", "100", "110", "120"}));
    EXPECT_EQ(Rows(Page::kIdTiltOverAngle), (QStringList{"On", "W/O Bubble", "with Bubble"}));
    EXPECT_EQ(Combo(Page::kIdFlip)->currentText(), "120");
    EXPECT_EQ(Combo(Page::kIdTiltOverAngle)->currentText(), "with Bubble");
    EXPECT_EQ(Combo(Page::kIdSwap)->currentText(), "Off");
    EXPECT_EQ(Combo(Page::kIdAutoPan)->currentText(), "On");
    EXPECT_EQ(Box(Page::kIdRightLimit), "045.5");
    EXPECT_EQ(Box(Page::kIdLeftLimit), "310.0");
    EXPECT_TRUE(Control<QLineEdit>(Page::kIdRightLimit)->isReadOnly());
    // Asserted, not expected, because back() on an empty vector is undefined.
    ASSERT_FALSE(live_.connects.empty());
    EXPECT_EQ(live_.connects.back().function, "Live_ConnectEx2");
    EXPECT_EQ(live_.connects.back().url, "127.0.0.1/1/stream1");
    EXPECT_EQ(page->Preview().Manager()->MenuMode(), 1);
    // Nothing was touched, so the text must match to the character. A page that turned the angle
    // into a number would send 45.5 for "045.5" and fail here.
    Save();
    EXPECT_EQ(LastSet(kPath), SaveQuery(kLoaded));
    Pick(Page::kIdFlip, 1);
    Pick(Page::kIdPanEnable, 0);
    Save();
    // Just the two picked fields differ from the load: flip becomes row 1 and pan enable 0. The
    // other eleven must go as they were loaded.
    std::vector<std::string> picked = kLoaded;
    picked[0] = "1";
    picked[2] = "0";
    EXPECT_EQ(LastSet(kPath), SaveQuery(picked));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DomeViewAnglePage, UnknownAndMissingValuesGoBackAsTheDeviceHadThem) {
    std::vector<std::string> odd = kLoaded;
    odd[0] = "9";  // no such flip
    odd[3] = "-1";
    ASSERT_NE(OpenViewAngle(DomeSpec(kPath, ViewAngle(odd))), nullptr);
    // The flip list has rows 0 to 5, so "9" selects nothing. The save must then send the "9" it
    // was given and not the selection's -1.
    EXPECT_EQ(Selected(Page::kIdFlip), -1);
    EXPECT_EQ(Selected(Page::kIdSwap), -1);
    Save();
    EXPECT_EQ(LastSet(kPath), SaveQuery(odd));

    // The page is opened again with no keys at all, so an empty box here also shows that nothing
    // was carried over from the first device.
    ASSERT_NE(OpenViewAngle(DomeSpec(kPath, {})), nullptr);
    EXPECT_EQ(Box(Page::kIdRightLimit), "");
    // Keys the device left out are not sent.
    Save();
    EXPECT_EQ(LastSet(kPath), "app=set");
}

TEST_F(DomeViewAnglePage, ACaptureReplacesItsSideOnlyWhenTheDeviceAnswered) {
    // The replies are for captures only; the load is still answered with kLoaded. Two replies to
    // the same query are expected to be used in turn, the second right capture being the one
    // refused.
    setuptest::DeviceSpec spec = DomeSpec(kPath, ViewAngle(kLoaded));
    spec.pages.back()
        .Reply("app=get&method=right_angle",
               "res=200&view_angle_pan_r_limit_angle=090.0&view_angle_pan_r_limit_pos1=31&"
               "view_angle_pan_r_limit_pos2=32&view_angle_pan_r_limit_pos3=33")
        .Reply("app=get&method=right_angle", "res=500&view_angle_pan_r_limit_angle=999.9")
        .Reply("app=get&method=left_angle", "res=200");  // lacks its keys
    spec.pages.back().replies.push_back({"app=get&method=left_angle", 200, "", {}, true});
    ASSERT_NE(OpenViewAngle(spec), nullptr);
    // The steps build on each other. The first capture sets the right angle and positions, and the
    // refused second leaves them, so 999.9 never shows. The third is answered without its keys:
    // the left angle becomes empty and its positions "0", while the right side stays. The fourth
    // changes nothing more.
    const struct {
        int button;
        std::vector<std::string> sent;
    } steps[] = {
        {Page::kIdRightAngleSetup,
         {"5", "2", "1", "0", "1", "090.0", "310.0", "31", "32", "33", "21", "22", "23"}},
        {Page::kIdRightAngleSetup,
         {"5", "2", "1", "0", "1", "090.0", "310.0", "31", "32", "33", "21", "22", "23"}},
        {Page::kIdLeftAngleSetup, {"5", "2", "1", "0", "1", "090.0", "", "31", "32", "33", "0", "0", "0"}},
        {Page::kIdLeftAngleSetup, {"5", "2", "1", "0", "1", "090.0", "", "31", "32", "33", "0", "0", "0"}},
    };
    for (const auto& s : steps) {
        // Taken anew in each round, because the save below sends requests too. The click must add
        // exactly one, and its body is read before the save can put another behind it.
        const size_t before = Device().Requests().size();
        ClickControl(s.button);
        ASSERT_EQ(Device().Requests().size(), before + 1);
        EXPECT_EQ(Device().Requests().back().body, s.button == Page::kIdRightAngleSetup
                                                       ? "app=get&method=right_angle"
                                                       : "app=get&method=left_angle");
        // The positions are checked through the query alone, so each capture is followed by a
        // save.
        Save();
        EXPECT_EQ(LastSet(kPath), SaveQuery(s.sent)) << before;
    }
    EXPECT_EQ(Box(Page::kIdRightLimit), "090.0");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DomeViewAnglePage, RangeSetupShowsAndHidesTheRemoteBesideThePage) {
    Page* page = OpenViewAngle(DomeSpec(kPath, ViewAngle(kLoaded)));
    ASSERT_NE(page, nullptr);
    // The remote is not made with the page but at the first click.
    EXPECT_EQ(page->Remote(), nullptr);
    ClickControl(Page::kIdRangeSetup);
    setup::CSetupPTZRemocon* remote = page->Remote();
    ASSERT_TRUE(setuptest::RemoteShownBeside(remote, *page));
    ClickControl(Page::kIdRangeSetup);
    EXPECT_FALSE(remote->isVisible());
    // The second click just hides the remote: the same object is kept for the next one.
    EXPECT_EQ(page->Remote(), remote);
    // Hiding the page closes it; the next click opens a new one.
    SelectTab("OSD");
    // From here on the pointer taken above must not be used, as the page no longer has that
    // remote.
    EXPECT_EQ(page->Remote(), nullptr);
    SelectTab("View Angle");
    ClickControl(Page::kIdRangeSetup);
    ASSERT_NE(page->Remote(), nullptr);
    EXPECT_TRUE(page->Remote()->isVisible());
    // Nothing but the captures and the save goes to the page's path.
    EXPECT_EQ(Device().Bodies(kPath, "app=get&method").size(), 0u);
}

}  // namespace dome_view_angle_test
