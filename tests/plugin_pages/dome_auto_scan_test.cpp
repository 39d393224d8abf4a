// "Auto Scan" of the dome group: "/ptz/auto_scan.php", the scan chosen by
// number, its ends captured from the dome's present position, the delete and
// the save of all 21 keys.

#include "plugin/pages/dome_remote.h"
#include "plugin/pages/setup_dome_auto_scan.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/dome_remote_check.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <gtest/gtest.h>

namespace dome_auto_scan_test {

using Page = setup::CSetupDomeAutoScan;
using setuptest::Values;

constexpr const char* kPath = "/ptz/auto_scan.php";

// The keys in query order.
const char* const kKeys[] = {"auto_scan_sel_num",   "auto_scan_title",      "auto_scan_mode",
                             "auto_scan_direction", "auto_scan_swap",       "auto_scan_speed",
                             "auto_scan_dwell",     "auto_scan_start_X",    "auto_scan_start_Y",
                             "auto_scan_start_Z",   "auto_scan_end_X",      "auto_scan_end_Y",
                             "auto_scan_end_Z",     "start_pan_position",   "start_tilt_position",
                             "start_zoom_position", "start_focus_position", "end_pan_position",
                             "end_tilt_position",   "end_zoom_position",    "end_focus_position"};
constexpr size_t kKeyCount = std::size(kKeys);

using Scan = std::vector<std::string>;

Values ScanValues(const Scan& values) {
    Values out;
    for (size_t i = 0; i < values.size(); ++i)
        out.emplace_back(kKeys[i], values[i]);
    return out;
}

std::string SaveQuery(const Scan& values) {
    std::string query = "app=set";
    for (const auto& [key, value] : ScanValues(values))
        query += "&" + key + "=" + value;
    return query;
}

// The reply text of values for the keys from..to - 1, after "res=200".
std::string ReplyOf(const Scan& values, size_t from, size_t to) {
    std::string reply = "res=200";
    for (size_t i = from; i < to; ++i)
        reply += std::string("&") + kKeys[i] + "=" + values[i];
    return reply;
}

const Scan kLoaded = {"3",     "Hall", "1",    "1",    "0",   "5",   "20",   "010.0", "020.0", "0",  "110.0",
                      "120.0", "7",    "1000", "2000", "300", "400", "5000", "6000",  "700",   "800"};

class DomeAutoScanPage : public setuptest::ListPageTest {
protected:
    Page* OpenScans(const setuptest::DeviceSpec& spec) {
        return OpenTab<Page>(spec, "Dome Configuration", "Auto Scan");
    }
    QString Text(int id) const { return Control<QLineEdit>(id)->text(); }
    std::vector<QString> Angles() const {
        std::vector<QString> angles;
        for (int id : {Page::kIdStartX, Page::kIdStartX + 1, Page::kIdStartX + 2, Page::kIdEndX,
                       Page::kIdEndX + 1, Page::kIdEndX + 2})
            angles.push_back(Text(id));
        return angles;
    }
    std::string SavedNow() {
        Save();
        return LastSet(kPath);
    }

    doubles::LiveCallsRecorder live_;
};

TEST_F(DomeAutoScanPage, ALoadFollowedByASaveWritesBackWhatWasLoaded) {
    Page* page = OpenScans(DomeSpec(kPath, ScanValues(kLoaded)));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Rows(Page::kIdNumber).size(), 17);
    EXPECT_EQ(Rows(Page::kIdSpeed).back(), "17");
    EXPECT_EQ(Rows(Page::kIdDirection), (QStringList{"CW", "CCW"}));
    EXPECT_EQ(Rows(Page::kIdMode), (QStringList{"Nomal", "Vector", "Random"}));
    EXPECT_EQ(Rows(Page::kIdSwap), (QStringList{"Off", "On"}));
    EXPECT_EQ(Selected(Page::kIdNumber), 2);
    EXPECT_EQ(Selected(Page::kIdSpeed), 4);
    EXPECT_EQ(Text(Page::kIdTitle), "Hall");
    EXPECT_EQ(Text(Page::kIdDwell), "20");
    // A Z of "0" shows nothing and goes back as "0" while the box is left.
    EXPECT_EQ(Angles(), (std::vector<QString>{"010.0", "020.0", "", "110.0", "120.0", "7"}));
    EXPECT_TRUE(Control<QLineEdit>(Page::kIdStartX)->isReadOnly());
    ASSERT_FALSE(live_.connects.empty());
    EXPECT_EQ(live_.connects.back().function, "Live_ConnectEx2");
    EXPECT_EQ(page->Preview().Manager()->MenuMode(), 1);
    Scan sent = kLoaded;
    EXPECT_EQ(SavedNow(), SaveQuery(sent));
    // Typed titles cannot carry query characters nor pass twelve characters.
    Type(Page::kIdTitle, QStringLiteral("Lobby&=%+<|>west side"));
    Pick(Page::kIdDirection, 0);
    Pick(Page::kIdSpeed, 16);
    sent[1] = "Lobbywest si";
    sent[3] = "0";
    sent[5] = "17";
    EXPECT_EQ(SavedNow(), SaveQuery(sent));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DomeAutoScanPage, OddAndMissingValuesGoBackAsTheDeviceHadThem) {
    const struct {
        Scan loaded;
        int number;  // selected row
        int speed;
        const char* dwell;
        Scan sent;
    } cases[] = {
        // Below 1, above the last row or not a whole number: none, and the device's value goes back;
        // a dwell below 1 shows "0".
        {{"0", "T", "7", "5", "-1", "0", "-3"}, -1, -1, "0", {"0", "T", "7", "5", "-1", "0", "-3"}},
        {{"18", "T", "2", "1", "1", "18", "100"}, -1, -1, "100", {"18", "T", "2", "1", "1", "18", "100"}},
        {{"2.5", "T", "2", "1", "1", "05", "7.5"}, -1, -1, "7", {"2.5", "T", "2", "1", "1", "05", "7.5"}},
        {{}, -1, -1, "0", {}},  // nothing held: nothing the page shows is sent
    };
    for (const auto& c : cases) {
        ASSERT_NE(OpenScans(DomeSpec(kPath, ScanValues(c.loaded))), nullptr);
        EXPECT_EQ(Selected(Page::kIdNumber), c.number);
        EXPECT_EQ(Selected(Page::kIdSpeed), c.speed);
        EXPECT_EQ(Text(Page::kIdDwell), c.dwell);
        // Keys the device did not send are not sent back.
        EXPECT_EQ(SavedNow(), SaveQuery(c.sent));
    }
}

TEST_F(DomeAutoScanPage, ChoosingAScanFetchesItUnlessItIsTheAutoPan) {
    setuptest::DeviceSpec spec = DomeSpec(kPath, ScanValues(kLoaded));
    const Scan five = {"5",     "Yard", "2",  "0",  "1",  "9",  "30", "001.0", "002.0", "3.5", "004.0",
                       "005.0", "0",    "11", "12", "13", "14", "21", "22",    "23",    "24"};
    // Scan 5 is read when picked and again by each of the three saves that show its values for it or a
    // scan whose read failed (the auto pan has no read).
    spec.pages.back()
        .Replies("app=get&method=get_num&auto_scan_sel_num=5", ReplyOf(five, 0, kKeyCount), 4)
        .Reply("app=get&method=get_num&auto_scan_sel_num=6", "res=500&auto_scan_title=Never");
    spec.pages.back().replies.push_back({"app=get&method=get_num&auto_scan_sel_num=7", 200, "", {}, true});
    ASSERT_NE(OpenScans(spec), nullptr);

    Pick(Page::kIdNumber, 4);
    EXPECT_EQ(Device().Bodies(kPath, "app=get&method").back(), "app=get&method=get_num&auto_scan_sel_num=5");
    EXPECT_EQ(Selected(Page::kIdNumber), 4);  // the reply's number is not taken
    // Untouched, scan 5 goes back as the device wrote it (its end Z of "0" shows empty).
    Scan sent = five;
    EXPECT_EQ(Text(Page::kIdEndX + 2), "");
    EXPECT_EQ(SavedNow(), SaveQuery(sent));
    // A refused or failed fetch is told and leaves the page showing scan 5's settings, under scan 5.
    for (int row : {5, 6}) {
        prompts.clear();
        Pick(Page::kIdNumber, row);
        EXPECT_EQ(Device().Bodies(kPath, "app=get&method").back(),
                  "app=get&method=get_num&auto_scan_sel_num=" + std::to_string(row + 1));
        EXPECT_EQ(prompts.size(), 1u);
        EXPECT_EQ(Selected(Page::kIdNumber), 4);
        EXPECT_EQ(Text(Page::kIdTitle), "Yard");
        EXPECT_EQ(SavedNow(), SaveQuery(sent));
    }
    // Scan 9 asks nothing: "AUTO PAN" with two modes and the last scan's ends.
    const size_t asked = Device().Bodies(kPath, "app=get&method").size();
    Pick(Page::kIdNumber, Page::kAutoPanPosition);
    EXPECT_EQ(Device().Bodies(kPath, "app=get&method").size(), asked);
    EXPECT_EQ(Text(Page::kIdTitle), "AUTO PAN");
    EXPECT_EQ(Rows(Page::kIdMode), (QStringList{"Nomal", "Random"}));
    EXPECT_EQ(Selected(Page::kIdMode), -1);  // mode 2 is not one of them: it goes back as it was
    sent[0] = "9";
    sent[1] = "AUTO PAN";
    EXPECT_EQ(SavedNow(), SaveQuery(sent));
    Pick(Page::kIdMode, 1);
    sent[2] = "1";
    EXPECT_EQ(SavedNow(), SaveQuery(sent));
    // Another scan brings the three modes back (the device now answers with its stored scan).
    Pick(Page::kIdNumber, 4);
    EXPECT_EQ(Rows(Page::kIdMode), (QStringList{"Nomal", "Vector", "Random"}));
    EXPECT_EQ(Selected(Page::kIdMode), 1);
}

TEST_F(DomeAutoScanPage, CapturesAndDeleteChangeThePageOnlyWhenTheDeviceAnswered) {
    setuptest::DeviceSpec spec = DomeSpec(kPath, ScanValues(kLoaded));
    const Scan captured = {"",      "",  "",   "",   "",   "",   "",   "030.0", "040.0", "0", "130.0",
                           "140.0", "2", "31", "32", "33", "34", "51", "52",    "53",    "54"};
    spec.pages.back()
        .Reply("app=get&method=start_angle&auto_scan_sel_num=3",
               ReplyOf(captured, 7, 10) + ReplyOf(captured, 13, 17).substr(7))
        .Reply("app=get&method=start_angle&auto_scan_sel_num=3", "res=500&auto_scan_start_X=999.9")
        .Reply("app=get&method=end_angle&auto_scan_sel_num=3", "res=200")  // lacks its keys
        .Reply("app=set&method=delete&auto_scan_sel_num=3", "res=403");
    spec.pages.back().replies.push_back({"app=get&method=end_angle&auto_scan_sel_num=3", 200, "", {}, true});
    ASSERT_NE(OpenScans(spec), nullptr);

    // The start's Z of "0" shows empty and goes back as "0" while the box reads as loaded (an emptied box
    // cannot be told from it).
    Scan sent = kLoaded;
    const struct {
        int button;
        const char* body;
        std::vector<int> changed;  // the keys that take captured's values
    } steps[] = {
        {Page::kIdStartAngle, "app=get&method=start_angle&auto_scan_sel_num=3", {7, 8, 9, 13, 14, 15, 16}},
        {Page::kIdStartAngle, "app=get&method=start_angle&auto_scan_sel_num=3", {}},
        {Page::kIdEndAngle, "app=get&method=end_angle&auto_scan_sel_num=3", {}},
        {Page::kIdEndAngle, "app=get&method=end_angle&auto_scan_sel_num=3", {}},
        {Page::kIdDelete, "app=set&method=delete&auto_scan_sel_num=3", {}},
    };
    int step = 0;
    for (const auto& s : steps) {
        ClickControl(s.button);
        EXPECT_EQ(Device().Requests().back().body, s.body);
        for (int key : s.changed)
            sent[key] = captured[key];
        if (step == 2) {  // accepted without the keys: the end shows and keeps nothing
            for (int key : {10, 11, 12, 17, 18, 19, 20})
                sent[key] = "";
        }
        EXPECT_EQ(SavedNow(), SaveQuery(sent)) << step;
        ++step;
    }
    // An accepted delete empties the six boxes and keeps the positions; the simulated device deletes the
    // scan's ends too.
    ClickControl(Page::kIdDelete);
    EXPECT_EQ(Device().Bodies(kPath, "app=set").back(), "app=set&method=delete&auto_scan_sel_num=3");
    EXPECT_EQ(Angles(), std::vector<QString>(6, QString()));
    for (int key = 7; key <= 12; ++key)
        sent[key] = key == 9 ? "0" : "";
    EXPECT_EQ(SavedNow(), SaveQuery(sent));
    EXPECT_EQ(sent[13], "31");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DomeAutoScanPage, SetupShowsAndHidesTheRemoteBesideThePage) {
    Page* page = OpenScans(DomeSpec(kPath, ScanValues(kLoaded)));
    ASSERT_NE(page, nullptr);
    ClickControl(Page::kIdSetup);
    setup::CSetupPTZRemocon* remote = page->Remote();
    ASSERT_TRUE(setuptest::RemoteShownBeside(remote, *page));
    ClickControl(Page::kIdSetup);
    EXPECT_FALSE(remote->isVisible());
    SelectTab("Tour");
    EXPECT_EQ(page->Remote(), nullptr);
    SelectTab("Auto Scan");
    ClickControl(Page::kIdSetup);
    ASSERT_NE(page->Remote(), nullptr);
    EXPECT_TRUE(page->Remote()->isVisible());
    EXPECT_EQ(Device().Bodies(kPath, "app=get&method").size(), 0u);
}

}  // namespace dome_auto_scan_test
