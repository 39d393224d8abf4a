// The "Boost" tab: its rate lists from the device's maxima, which stream's
// controls are on, and the exact save of the boosted stream.

#include "plugin/framework/number_lists.h"
#include "plugin/pages/setup_eout_boost.h"
#include "tests/plugin_pages/event_out_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace event_boost_test {

using setuptest::DeviceSpec;
using setuptest::Values;
using setuptest::With;
using Page = setup::CSetupEOutBoost;

// Cases lay a few changes over this base reply through With, so a case names just the keys it is
// about. Stream 2 has a quality where streams 1 and 3 have a bit rate and a rate control. Stream 1
// starts as cbr and stream 3 as vbr, which decides whether their bit rate lists are on.
const Values kBoost = {{"boost_enable", "1"},
                       {"boost_stream", "1"},
                       {"boost_framerate", "30"},
                       {"boost_bitrate", "4000"},
                       {"boost_quality", "80"},
                       {"ch1_strm1_maxfps", "30"},
                       {"ch1_strm2_maxfps", "15"},
                       {"ch1_strm3_maxfps", "10"},
                       {"ch1_strm1_maxbr", "4000"},
                       {"ch1_strm3_maxbr", "1000"},
                       {"ch1_strm1_fps", "15"},
                       {"ch1_strm2_fps", "10"},
                       {"ch1_strm3_fps", "5"},
                       {"ch1_strm1_bitrate", "2000"},
                       {"ch1_strm3_bitrate", "500"},
                       {"ch1_strm1_ratecontrol", "cbr"},
                       {"ch1_strm3_ratecontrol", "vbr"},
                       {"ch1_strm2_quality", "50"}};

// Every control the enable and stream rules switch.
const int kRuled[] = {Page::kIdStream,        Page::kIdFps1,      Page::kIdBoostFps1,
                      Page::kIdRateControl1,  Page::kIdBitrate1,  Page::kIdBoostBitrate1,
                      Page::kIdFps2,          Page::kIdBoostFps2, Page::kIdQuality2,
                      Page::kIdBoostQuality2, Page::kIdFps3,      Page::kIdBoostFps3,
                      Page::kIdRateControl3,  Page::kIdBitrate3,  Page::kIdBoostBitrate3};
// Holds for stream 1 under CBR; under VBR the two bit rate lists drop out, so a VBR case needs its
// own set.
const std::set<int> kStream1 = {Page::kIdStream,       Page::kIdFps1,     Page::kIdBoostFps1,
                                Page::kIdRateControl1, Page::kIdBitrate1, Page::kIdBoostBitrate1};
// Stream 2 has no rate control, so this set holds whatever the other streams' settings are.
const std::set<int> kStream2 = {Page::kIdStream, Page::kIdFps2, Page::kIdBoostFps2, Page::kIdQuality2,
                                Page::kIdBoostQuality2};

class BoostPage : public setuptest::EventOutTest {
protected:
    // The reply must be in the spec before the tab opens, because the page loads from it. The cast
    // gives null when the tab shown is not the boost page, so callers assert on the result before
    // touching a control.
    Page* OpenBoost(const Values& values) {
        DeviceSpec spec;
        spec.Set("options", "BOOST");
        spec.Page("/event/boost.php", values);
        return dynamic_cast<Page*>(OpenTabOf("Boost", spec));
    }
    // Walks kRuled rather than the set, so a control that is on but should be off fails as well.
    // An id that is in the set but not in kRuled goes unchecked; a new switched control must be
    // added to both.
    void ExpectEnabled(const std::set<int>& on) {
        for (int id : kRuled)
            EXPECT_EQ(Enabled(id), on.count(id) == 1) << id;
    }
};

// Bit rate rows run down from the maximum in steps of 100. A maximum of 4000 gives 40 rows, 4000
// to 100; 4050 gives 4050, 3950 and so on to 150, so a held 4000 matches no row and none is
// selected. Frame rates step by 1. A value without a row is still saved as loaded: stream 2's
// boost frame rate of 30 exceeds its maximum of 15, shows nothing and is sent as 30.
TEST_F(BoostPage, ListsFollowTheMaximaAndTheSaveSendsTheBoostedStream) {
    const struct {
        const char* name;
        Values changes;
        // Lists: rows, first and last row, the selected row's text (empty: none).
        std::vector<std::tuple<int, int, QString, QString, QString>> lists;
        // Names the controls that must be on; the others in kRuled must be off.
        std::set<int> enabled;
        // The boost keys come first, then the normal settings of the chosen stream alone. With
        // stream 0 or 4 the body ends after boost_quality.
        std::string body;
    } cases[] = {
        {"stream 1",
         {},
         {{Page::kIdFps1, 30, "30", "1", "15"},
          {Page::kIdBoostFps1, 30, "30", "1", "30"},
          {Page::kIdBitrate1, 40, "4000", "100", "2000"},
          {Page::kIdBoostBitrate1, 40, "4000", "100", "4000"},
          {Page::kIdRateControl1, 2, "VBR", "CBR", "CBR"}},
         kStream1,
         "app=set&boost_enable=1&boost_stream=1&boost_framerate=30&boost_bitrate=4000&boost_quality=80"
         "&ch1_strm1_fps=15&ch1_strm1_bitrate=2000&ch1_strm1_ratecontrol=cbr"},
        {"stream 2 takes the stream-1 boost bit rate; a boost frame rate above its maximum goes back",
         {{"boost_stream", "2"}, {"boost_bitrate", "3000"}},
         {{Page::kIdFps2, 15, "15", "1", "10"}, {Page::kIdBoostFps2, 15, "15", "1", ""}},
         kStream2,
         "app=set&boost_enable=1&boost_stream=2&boost_framerate=30&boost_bitrate=3000&boost_quality=80"
         "&ch1_strm2_fps=10&ch1_strm2_quality=50"},
        {"stream 3 with VBR: the bit rates are off but sent",
         {{"boost_stream", "3"}, {"boost_framerate", "8"}, {"boost_bitrate", "900"}},
         {{Page::kIdBitrate3, 10, "1000", "100", "500"},
          {Page::kIdBoostBitrate3, 10, "1000", "100", "900"},
          {Page::kIdRateControl3, 2, "VBR", "CBR", "VBR"}},
         {Page::kIdStream, Page::kIdFps3, Page::kIdBoostFps3, Page::kIdRateControl3},
         "app=set&boost_enable=1&boost_stream=3&boost_framerate=8&boost_bitrate=900&boost_quality=80"
         "&ch1_strm3_fps=5&ch1_strm3_bitrate=500&ch1_strm3_ratecontrol=vbr"},
        {"maximum 4050 has no row for 4000",
         {{"ch1_strm1_maxbr", "4050"}, {"ch1_strm1_bitrate", "4000"}},
         {{Page::kIdBitrate1, 40, "4050", "150", ""}, {Page::kIdBoostBitrate1, 40, "4050", "150", ""}},
         kStream1,
         "app=set&boost_enable=1&boost_stream=1&boost_framerate=30&boost_bitrate=4000&boost_quality=80"
         "&ch1_strm1_fps=15&ch1_strm1_bitrate=4000&ch1_strm1_ratecontrol=cbr"},
        {"maximum 0 leaves the lists empty",
         {{"ch1_strm1_maxfps", "0"}, {"ch1_strm1_maxbr", "0"}},
         {{Page::kIdFps1, 0, "", "", ""}, {Page::kIdBitrate1, 0, "", "", ""}},
         kStream1,
         "app=set&boost_enable=1&boost_stream=1&boost_framerate=30&boost_bitrate=4000&boost_quality=80"
         "&ch1_strm1_fps=15&ch1_strm1_bitrate=2000&ch1_strm1_ratecontrol=cbr"},
        {"stream 0 chooses none and sends no stream part",
         {{"boost_stream", "0"}, {"boost_framerate", "12"}, {"boost_bitrate", "1234"}},
         {{Page::kIdStream, 3, "Stream 1", "Stream 3", ""}},
         {Page::kIdStream},
         "app=set&boost_enable=1&boost_stream=0&boost_framerate=12&boost_bitrate=1234&boost_quality=80"},
        {"stream 4 too",
         {{"boost_stream", "4"}},
         {{Page::kIdStream, 3, "Stream 1", "Stream 3", ""}},
         {Page::kIdStream},
         "app=set&boost_enable=1&boost_stream=4&boost_framerate=30&boost_bitrate=4000&boost_quality=80"},
        {"boost off, its quality spaced as the device wrote it",
         {{"boost_enable", "0"}, {"boost_quality", " 70 "}},
         {},
         {},
         "app=set&boost_enable=0&boost_stream=1&boost_framerate=30&boost_bitrate=4000&boost_quality= 70 "
         "&ch1_strm1_fps=15&ch1_strm1_bitrate=2000&ch1_strm1_ratecontrol=cbr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens the page afresh, so no edit or selection carries over from the case
        // before.
        ASSERT_NE(OpenBoost(With(kBoost, c.changes)), nullptr);
        for (const auto& [id, count, first, last, selected] : c.lists) {
            const QStringList rows = Rows(id);
            // Asserted rather than expected, since the row checks below would read from an empty
            // list if the count were wrong.
            ASSERT_EQ(rows.size(), count) << id;
            // A maximum of 0 gives no rows, and front() and back() must not be called on an empty
            // list.
            if (count) {
                EXPECT_EQ(rows.front(), first) << id;
                EXPECT_EQ(rows.back(), last) << id;
            }
            EXPECT_EQ(Selected(id), selected) << id;
        }
        ExpectEnabled(c.enabled);
        Save();
        // Comparing the whole body also proves the key order and that no other stream's keys were
        // sent.
        EXPECT_EQ(LastSet("/event/boost.php"), c.body);
    }
}

// A broken device's maxima make no more rows than a list can show, and its values go back as held.
TEST_F(BoostPage, MaximaAtAnIntsLimitMakeBoundedListsAndTheValuesGoBack) {
    // 2147483647 is the largest 32-bit int, so a list sized straight from it would be enormous,
    // and arithmetic going past it would overflow. Stream 3 gets 65536 to try the cap with a
    // smaller number.
    ASSERT_NE(OpenBoost(With(kBoost, {{"ch1_strm1_maxfps", "2147483647"},
                                      {"ch1_strm1_maxbr", "2147483647"},
                                      {"ch1_strm3_maxfps", "65536"}})),
              nullptr);
    for (int id :
         {Page::kIdFps1, Page::kIdBoostFps1, Page::kIdBitrate1, Page::kIdBoostBitrate1, Page::kIdFps3}) {
        const QStringList rows = Rows(id);
        ASSERT_EQ(rows.size(), setup::kMaxRangeRows) << id;
        // Rows are counted from the maximum downwards, so the cap cuts off the low rates and keeps
        // the top one.
        EXPECT_EQ(rows.front(), id == Page::kIdFps3 ? "65536" : "2147483647") << id;
    }
    // The held frame rate of 15 lies far below the last row kept, so nothing is selected; the save
    // below must still send 15.
    EXPECT_EQ(Selected(Page::kIdFps1), "");
    Save();
    EXPECT_EQ(LastSet("/event/boost.php"),
              "app=set&boost_enable=1&boost_stream=1&boost_framerate=30&boost_bitrate=4000&boost_quality=80"
              "&ch1_strm1_fps=15&ch1_strm1_bitrate=2000&ch1_strm1_ratecontrol=cbr");
}

TEST_F(BoostPage, PickedStreamsAndRatesSendTheirOwnValues) {
    // Stream 0 leaves every stream's controls off until one is picked. The bit rate 2050 falls
    // between the rows 2100 and 2000, so its list selects nothing.
    ASSERT_NE(OpenBoost(With(kBoost, {{"boost_stream", "0"}, {"ch1_strm1_bitrate", "2050"}})), nullptr);
    Pick(Page::kIdStream, "Stream 2");
    ExpectEnabled(kStream2);
    // The letter is dropped, leaving 90. The boost quality is one value for all streams, so what
    // is typed under stream 2 is sent later with stream 1 chosen.
    Type(Page::kIdBoostQuality2, "9x0");
    Pick(Page::kIdStream, "Stream 1");
    ExpectEnabled(kStream1);
    // VBR greys both bit rate lists but does not take them out of the save: the boost bit rate
    // picked below while grey is sent as 3500.
    Pick(Page::kIdRateControl1, "VBR");
    EXPECT_FALSE(Enabled(Page::kIdBitrate1));
    EXPECT_FALSE(Enabled(Page::kIdBoostBitrate1));
    Pick(Page::kIdFps1, "7");
    Pick(Page::kIdBoostFps1, "25");
    Pick(Page::kIdBoostBitrate1, "3500");
    Save();
    // The unmatched normal bit rate goes back as the device sent it.
    EXPECT_EQ(LastSet("/event/boost.php"),
              "app=set&boost_enable=1&boost_stream=1&boost_framerate=25&boost_bitrate=3500&boost_quality=90"
              "&ch1_strm1_fps=7&ch1_strm1_bitrate=2050&ch1_strm1_ratecontrol=vbr");
    // Returning to CBR must bring the bit rate lists back, which the last check of this test also
    // relies on.
    Pick(Page::kIdRateControl1, "CBR");
    EXPECT_TRUE(Enabled(Page::kIdBitrate1));
    // Switching boost off greys the stream list and every stream's controls.
    ClickControl(Page::kIdEnable);
    ExpectEnabled({});
    ClickControl(Page::kIdEnable);
    // Switching boost on again restores the controls of the stream still chosen, not just the
    // stream list.
    ExpectEnabled(kStream1);
}

}  // namespace event_boost_test
