// The "Live View" tabs of the 4-channel server: the live and BNC sources with
// the sequence and synchronize rules, positions no button stands for; the
// sequence mode with its source bits read in any base (bits without a row
// kept), the type, the dwell times and the enable rule.

#include "plugin/wistra/setup_live_sequence.h"
#include "plugin/wistra/setup_live_source.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <gtest/gtest.h>

namespace live_source_sequence_test {

using setuptest::Values;
using setuptest::WistraSpec;
using Sequence = wistra::CSetup4CHLiveviewSequence;
using Source = wistra::CSetup4CHLiveviewSource;

// Opens either tab on given device values, looks at which controls are checked and greyed, and
// compares what a save sends. Both pages keep one rule: a greyed control, or a value that no
// control can show, is still saved. On the Source tab two flags grey one button group each. On the
// Sequence Mode tab one switch greys the rest, and the rows' boxes are bits of a single number,
// which is written anew once the user changes a box.
class WistraLiveViewTabs : public setuptest::WistraPageTest {
protected:
    // Opens the 4-channel server with the two pages' values and shows tab of "Live View".
    void OpenLiveView(const char* tab, const Values& source, const Values& sequence = {}) {
        WistraSpec spec;
        spec.Set("model", "eSorn4CH");
        spec.Page("/admin/live_source.html", source);
        spec.Page("/admin/live_sequence.html", sequence);
        ASSERT_TRUE(Open(spec));
        Click("Live View");
        ASSERT_NE(Group(), nullptr);
        EXPECT_EQ(TabText(Group()), "Source,Sequence Mode");
        SelectTab(tab);
    }
    // Each group is five ids in a row, the quad and then channels 1 to 4, so the checked id is
    // first plus the device's position; 0 means none is checked.
    int Checked(int first) { return Shown()->GetCheckedRadioButton(first, first + 4); }
    bool Enabled(int id) { return Control(id)->isEnabled(); }
    bool IsChecked(int id) { return Shown()->IsDlgButtonChecked(id) == 1; }
};

TEST_F(WistraLiveViewTabs, TheSourcesFollowTheDeviceAndTheirRules) {
    struct Case {
        Values reply;
        int live;  // checked id, 0 for none
        int bnc;
        bool liveEnabled, bncEnabled;
        std::string body;
    };
    // A running sequence greys the live buttons and synchronizing greys the BNC buttons, each
    // without touching the other group. sequence_enable is read for this rule but is not part of
    // the saved body.
    const Case cases[] = {
        {{{"live", "0"}, {"sequence_enable", "0"}, {"sync", "0"}, {"bnc", "2"}},
         Source::kIdLiveQuad,
         Source::kIdBncQuad + 2,
         true,
         true,
         "&live=0&sync=0&bnc=2"},
        {{{"live", "4"}, {"sequence_enable", "1"}, {"sync", "0"}, {"bnc", "0"}},
         Source::kIdLiveChannel4,
         Source::kIdBncQuad,
         false,
         true,
         "&live=4&sync=0&bnc=0"},
        {{{"live", "1"}, {"sequence_enable", "0"}, {"sync", "1"}, {"bnc", "3"}},
         Source::kIdLiveQuad + 1,
         Source::kIdBncQuad + 3,
         true,
         false,
         "&live=1&sync=1&bnc=3"},
        // Positions no button stands for check none and go back as they came.
        {{{"live", "7"}, {"sequence_enable", "0"}, {"sync", "0"}, {"bnc", "7"}},
         0,
         0,
         true,
         true,
         "&live=7&sync=0&bnc=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_NO_FATAL_FAILURE(OpenLiveView("Source", c.reply));
        ASSERT_NE(Shown<Source>(), nullptr);
        EXPECT_EQ(Device().Bodies("/admin/live_source.html", "app=get").back(), GetBody());
        EXPECT_EQ(Checked(Source::kIdLiveQuad), c.live);
        EXPECT_EQ(Checked(Source::kIdBncQuad), c.bnc);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Enabled(Source::kIdLiveQuad + i), c.liveEnabled) << i;
            EXPECT_EQ(Enabled(Source::kIdBncQuad + i), c.bncEnabled) << i;
        }
        Save();
        EXPECT_EQ(LastSet("/admin/live_source.html"), SetBody(c.body));
    }
}

TEST_F(WistraLiveViewTabs, SynchronizingTheBncOutputGreysItsButtons) {
    ASSERT_NO_FATAL_FAILURE(
        OpenLiveView("Source", {{"live", "2"}, {"sequence_enable", "1"}, {"sync", "0"}, {"bnc", "1"}}));
    // sync came as 0, so the first click turns it on, the second off and the third on again. BNC
    // channel 4, picked while the group was usable, is sent as bnc=4 though the group is greyed by
    // then.
    ClickControl(Source::kIdSynchronize);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Enabled(Source::kIdBncQuad + i)) << i;
    ClickControl(Source::kIdSynchronize);
    EXPECT_TRUE(Enabled(Source::kIdBncChannel4));
    ClickControl(Source::kIdBncChannel4);
    ClickControl(Source::kIdSynchronize);
    Save();
    EXPECT_EQ(LastSet("/admin/live_source.html"), SetBody("&live=2&sync=1&bnc=4"));
}

// In source, bit 0 is channel 1's row, bit 2 channel 3's and bit 4 the quad's, which is row 0;
// 0x11 is 16 + 1, so the quad and channel 1.
const Values kSequence = {{"enable", "1"}, {"type", "1"},     {"source", "0x11"}, {"time0", "10"},
                          {"time1", "3"},  {"time2", "3600"}, {"time3", "5"},     {"time4", "7"}};

Values SequenceWith(const Values& changes) {
    Values values = kSequence;
    for (const auto& [key, value] : changes)
        setuptest::SetValue(values, key, value);
    return values;
}

TEST_F(WistraLiveViewTabs, TheSequenceSourceReadsInAnyBaseAndGoesBackAsItCameWhileUntouched) {
    // One number written three ways: 0x11 is 16 + 1 and octal 021 is 2 * 8 + 1, both 17. A save
    // without an edit must send the very text that came, not the number formatted again.
    for (const char* source : {"0x11", "17", "021"}) {
        SCOPED_TRACE(source);
        ASSERT_NO_FATAL_FAILURE(OpenLiveView("Sequence Mode", {}, SequenceWith({{"source", source}})));
        ASSERT_NE(Shown<Sequence>(), nullptr);
        EXPECT_EQ(Device().Bodies("/admin/live_sequence.html", "app=get").back(), GetBody());
        EXPECT_TRUE(IsChecked(Sequence::RowCheck(1)));
        EXPECT_TRUE(IsChecked(Sequence::RowCheck(0)));
        for (int channel : {2, 3, 4})
            EXPECT_FALSE(IsChecked(Sequence::RowCheck(channel))) << channel;
        EXPECT_EQ(Shown()->GetCheckedRadioButton(Sequence::kIdLiveView, Sequence::kIdBoth),
                  Sequence::kIdLiveView);
        // time0 is the quad's dwell time; a channel's edit box sits one id after its check box, so
        // RowCheck(2) + 1 shows time2.
        EXPECT_EQ(Shown()->GetDlgItemText(Sequence::kIdQuadDwell), "10");
        EXPECT_EQ(Shown()->GetDlgItemText(Sequence::RowCheck(2) + 1), "3600");
        Save();
        EXPECT_EQ(LastSet("/admin/live_sequence.html"),
                  SetBody("&enable=1&type=1&source=" + std::string(source) +
                          "&time0=10&time1=3&time2=3600&time3=5&time4=7"));
    }
}

TEST_F(WistraLiveViewTabs, TheRowsTheTypeAndBitsWithoutARowMakeTheSavedSequence) {
    ASSERT_NO_FATAL_FAILURE(OpenLiveView("Sequence Mode", {}, SequenceWith({{"source", "0"}})));
    // The quad's 0x10 and channel 3's 0x04 make 0x14; a changed source is written in hexadecimal.
    // The BNC button stands for type 2.
    ClickControl(Sequence::RowCheck(0));
    ClickControl(Sequence::RowCheck(3));
    ClickControl(Sequence::kIdBnc);
    Save();
    EXPECT_EQ(LastSet("/admin/live_sequence.html"),
              SetBody("&enable=1&type=2&source=0x14&time0=10&time1=3&time2=3600&time3=5&time4=7"));

    // Bit 5 has no row: it goes back with the rows' bits.
    ASSERT_NO_FATAL_FAILURE(
        OpenLiveView("Sequence Mode", {}, SequenceWith({{"source", "0x31"}, {"type", "3"}})));
    EXPECT_EQ(Shown()->GetCheckedRadioButton(Sequence::kIdLiveView, Sequence::kIdBoth), Sequence::kIdBoth);
    // Unchecks channel 1: 0x31 without bit 0 is 0x30, the quad's 0x10 and the rowless 0x20.
    ClickControl(Sequence::RowCheck(1));
    Save();
    EXPECT_EQ(LastSet("/admin/live_sequence.html"),
              SetBody("&enable=1&type=3&source=0x30&time0=10&time1=3&time2=3600&time3=5&time4=7"));

    // A type no button stands for goes back as it came.
    ASSERT_NO_FATAL_FAILURE(OpenLiveView("Sequence Mode", {}, SequenceWith({{"type", "0"}})));
    EXPECT_EQ(Shown()->GetCheckedRadioButton(Sequence::kIdLiveView, Sequence::kIdBoth), 0);
    Save();
    EXPECT_EQ(LastSet("/admin/live_sequence.html"),
              SetBody("&enable=1&type=0&source=0x11&time0=10&time1=3&time2=3600&time3=5&time4=7"));
}

TEST_F(WistraLiveViewTabs, TheSequenceSwitchGreysEveryOtherControl) {
    ASSERT_NO_FATAL_FAILURE(OpenLiveView("Sequence Mode", {}, SequenceWith({{"enable", "0"}})));
    EXPECT_TRUE(Enabled(Sequence::kIdEnable));
    // The switch itself lies outside this id range and must stay usable: greyed with the rest, it
    // could not turn the sequence on again.
    for (int id = Sequence::kIdLiveView; id <= Sequence::kIdQuadDwell; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
    // The greyed controls are sent with the values they loaded, so a sequence that is switched off
    // keeps its settings.
    Save();
    EXPECT_EQ(LastSet("/admin/live_sequence.html"),
              SetBody("&enable=0&type=1&source=0x11&time0=10&time1=3&time2=3600&time3=5&time4=7"));
    ClickControl(Sequence::kIdEnable);
    for (int id = Sequence::kIdLiveView; id <= Sequence::kIdQuadDwell; ++id)
        EXPECT_TRUE(Enabled(id)) << id;
}

}  // namespace live_source_sequence_test
