// "Live View": the TV output's standard, source, sequence and easy focus
// against the simulated device, with the bodies it received.

#include "plugin/ostrel/setup_live_source.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <gtest/gtest.h>

namespace live_source_test {

using ostrel::CSetupLiveSource;
using setuptest::DeviceSpec;
using setuptest::OstrelSpec;
using setuptest::Values;

// Checks what the TV output page shows for given device keys and which body it sends back on save.
// SourceKeys supplies a full key set with a test's changes laid over it, OpenSource opens the
// window on those keys, and the tests then work the controls, call Save and read the body with
// LastSet. Several tests compare the whole body, so both the order of the keys and the absence of
// others count.
Values SourceKeys(const Values& changes = {}) {
    Values values = {{"tv_mode", "ntsc"}, {"tv_source", "6"},   {"tv_seq_source", "10"}, {"tv_seq_t1", "5"},
                     {"tv_seq_t2", "10"}, {"tv_seq_t3", "15"},  {"tv_seq_t4", "20"},     {"tv_seq_t0", "30"},
                     {"tv_efocus", "1"},  {"tv_efocus_t", "12"}};
    for (const auto& [key, value] : changes)
        setuptest::SetValue(values, key, value);
    return values;
}

class OstrelLiveSource : public setuptest::OstrelPageTest {
protected:
    // The window opens on this page.
    void OpenSource(const Values& keys, const std::string& modelType = "M1A") {
        DeviceSpec spec = OstrelSpec();
        spec.Set("model_type", modelType);
        spec.Page("/liveview/source.php", keys);
        // A failed ASSERT returns only from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(Open(spec));
        ASSERT_NE(Shown<CSetupLiveSource>(), nullptr);
    }
    bool Checked(int id) const { return Shown()->IsDlgButtonChecked(id) == 1; }
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
    // Each stream takes two ids, its check box and then its time field, so Stream 2 starts at +2
    // and Stream 4 at +6.
    static constexpr int kStream2 = CSetupLiveSource::kIdStream1 + 2;
    static constexpr int kStream4 = CSetupLiveSource::kIdStream1 + 6;
};

TEST_F(OstrelLiveSource, LoadsTheOutputAndSavesItsKeys) {
    ASSERT_NO_FATAL_FAILURE(OpenSource(SourceKeys()));
    EXPECT_EQ(Selected(CSetupLiveSource::kIdMode), "NTSC");
    EXPECT_EQ(Selected(CSetupLiveSource::kIdSource), "Sequence");
    // Stream n owns the bit 1 << n, counted from 1: 2 is Stream 1 and 8 is Stream 3, while bit 0
    // belongs to none of the four.
    const bool boxes[] = {true, false, true, false};  // 10 = 2 + 8
    for (int stream = 0; stream < 4; ++stream)
        EXPECT_EQ(Checked(CSetupLiveSource::kIdStream1 + 2 * stream), boxes[stream]) << stream;
    // The odd offset is a time field: +3 is Stream 2's, filled from tv_seq_t2.
    EXPECT_EQ(Shown()->GetDlgItemText(CSetupLiveSource::kIdStream1 + 3), "10");
    EXPECT_EQ(Shown()->GetDlgItemText(CSetupLiveSource::kIdQuadTime), "30");
    EXPECT_TRUE(Control(CSetupLiveSource::kIdQuad)->isHidden());
    EXPECT_TRUE(Enabled(CSetupLiveSource::kIdDwellTime));
    // Stream 4 is not ticked, yet its time can be edited: the source enables the field, not the
    // check box.
    EXPECT_TRUE(Enabled(kStream4 + 1));

    // The four clicks invert the boxes, leaving Streams 2 and 4 ticked: 4 + 16 = 20, the
    // tv_seq_source expected below.
    ClickControl(CSetupLiveSource::kIdStream1);
    ClickControl(kStream2);
    ClickControl(CSetupLiveSource::kIdStream1 + 4);
    ClickControl(kStream4);
    Type(kStream2 + 1, "25");
    Save();
    // tv_seq_t0 was loaded into the quad time but is not in the body, which the comparison of the
    // full string also proves.
    EXPECT_EQ(LastSet("/liveview/source.php"),
              "app=set&tv_mode=ntsc&tv_source=6&tv_seq_source=20&tv_seq_t1=5&tv_seq_t2=25&tv_seq_t3=15"
              "&tv_seq_t4=20&tv_efocus=1&tv_efocus_t=12");
}

TEST_F(OstrelLiveSource, OnlyLowerCasePalIsPalAndOtherModesGoBackAsTheyCame) {
    for (const char* mode : {"PAL", "pal"}) {
        ASSERT_NO_FATAL_FAILURE(OpenSource(SourceKeys({{"tv_mode", mode}})));
        const bool pal = std::string(mode) == "pal";
        // An unmatched mode leaves the list without a selection, and the save must still return
        // the device's own spelling.
        EXPECT_EQ(Selected(CSetupLiveSource::kIdMode), pal ? "PAL" : "") << mode;
        Save();
        // rfind with position 0 tests only the start of the body, and the closing "&" keeps a
        // longer mode value from matching.
        EXPECT_EQ(LastSet("/liveview/source.php").rfind(std::string("app=set&tv_mode=") + mode + "&", 0), 0u)
            << mode;
    }
}

TEST_F(OstrelLiveSource, AnUnlistedSourceGoesBackAsItCame) {
    // The listed values used in these tests are 1 to 4 for the streams and 6 for the sequence, so
    // 5 and 0 match no entry. A missing key must stay missing rather than be sent with a default.
    const struct {
        const char* source;  // null: absent
        const char* sent;    // null: not sent
    } cases[] = {{"5", "5"}, {"0", "0"}, {nullptr, nullptr}};
    for (const auto& c : cases) {
        Values keys = SourceKeys();
        if (c.source)
            setuptest::SetValue(keys, "tv_source", c.source);
        else
            std::erase_if(keys, [](const auto& pair) { return pair.first == "tv_source"; });
        ASSERT_NO_FATAL_FAILURE(OpenSource(keys));
        EXPECT_EQ(Selected(CSetupLiveSource::kIdSource), "");
        EXPECT_FALSE(Enabled(CSetupLiveSource::kIdStream1));  // not a sequence
        Save();
        const std::string sent = LastSet("/liveview/source.php");
        if (c.sent)
            EXPECT_NE(sent.find(std::string("&tv_source=") + c.sent + "&"), std::string::npos) << sent;
        else
            EXPECT_EQ(sent.find("tv_source="), std::string::npos) << sent;
    }
    // The page is still the one from the last case, opened without tv_source, so a pick must bring
    // the key into the body.
    Pick(CSetupLiveSource::kIdSource, "Stream 3");
    Save();
    EXPECT_NE(LastSet("/liveview/source.php").find("&tv_source=3&"), std::string::npos);
}

TEST_F(OstrelLiveSource, OnlyTheSequenceSourceEnablesTheSequenceRows) {
    ASSERT_NO_FATAL_FAILURE(OpenSource(SourceKeys({{"tv_source", "1"}})));
    // The loop relies on the ids from the first stream to the quad time being consecutive, each
    // with a control, since Enabled dereferences what it finds.
    for (int id = CSetupLiveSource::kIdStream1; id <= CSetupLiveSource::kIdQuadTime; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
    Pick(CSetupLiveSource::kIdSource, "Sequence");
    for (int id = CSetupLiveSource::kIdStream1; id <= CSetupLiveSource::kIdQuadTime; ++id)
        EXPECT_TRUE(Enabled(id)) << id;
    // Going back to a single stream must grey the rows again, not just leave them as first loaded.
    Pick(CSetupLiveSource::kIdSource, "Stream 2");
    for (int id = CSetupLiveSource::kIdStream1; id <= CSetupLiveSource::kIdQuadTime; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(OstrelLiveSource, CameraModulesHaveAFixedStandardAndNoEasyFocusButStillSendThem) {
    // The keys hold pal and an easy focus of 1, so the body below shows that disabled and hidden
    // controls still return the loaded values.
    ASSERT_NO_FATAL_FAILURE(OpenSource(SourceKeys({{"tv_mode", "pal"}}), "M1D_D"));
    EXPECT_FALSE(Enabled(CSetupLiveSource::kIdMode));
    for (int id : {CSetupLiveSource::kIdEasyFocus, CSetupLiveSource::kIdDwellTime,
                   CSetupLiveSource::kIdDwellLabel, CSetupLiveSource::kIdDwellRange})
        EXPECT_TRUE(Control(id)->isHidden()) << id;
    Save();
    EXPECT_EQ(LastSet("/liveview/source.php"),
              "app=set&tv_mode=pal&tv_source=6&tv_seq_source=10&tv_seq_t1=5&tv_seq_t2=10&tv_seq_t3=15"
              "&tv_seq_t4=20&tv_efocus=1&tv_efocus_t=12");
}

TEST_F(OstrelLiveSource, ClearingEasyFocusGreysItsDwellTime) {
    ASSERT_NO_FATAL_FAILURE(OpenSource(SourceKeys()));
    ClickControl(CSetupLiveSource::kIdEasyFocus);
    EXPECT_FALSE(Enabled(CSetupLiveSource::kIdDwellTime));
    Save();
    // The greyed dwell time is still sent with its old value, 12; only the flag changes to 0.
    EXPECT_NE(LastSet("/liveview/source.php").find("&tv_efocus=0&tv_efocus_t=12"), std::string::npos);
    ClickControl(CSetupLiveSource::kIdEasyFocus);
    EXPECT_TRUE(Enabled(CSetupLiveSource::kIdDwellTime));
}

TEST_F(OstrelLiveSource, APageCycleOverTls) {
    // The spec keeps a pointer to this certificate, so it is declared first and outlives the spec.
    setuptest::Certificate certificate(Dir());
    DeviceSpec spec = OstrelSpec();
    spec.tls = &certificate;
    spec.Page("/liveview/source.php", SourceKeys({{"tv_source", "2"}}));
    ASSERT_TRUE(Open(spec));
    EXPECT_EQ(Selected(CSetupLiveSource::kIdSource), "Stream 2");
    Pick(CSetupLiveSource::kIdSource, "Stream 4");
    Save();
    // With a single stream as the source, the greyed sequence keys still go back unchanged, next
    // to the new tv_source of 4.
    EXPECT_EQ(LastSet("/liveview/source.php"),
              "app=set&tv_mode=ntsc&tv_source=4&tv_seq_source=10&tv_seq_t1=5&tv_seq_t2=10&tv_seq_t3=15"
              "&tv_seq_t4=20&tv_efocus=1&tv_efocus_t=12");
    EXPECT_TRUE(prompts.empty());
}

}  // namespace live_source_test
