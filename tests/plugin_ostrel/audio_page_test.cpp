// The Ostrel build of "Audio": both G.711 codecs, the volume steps as texts,
// no bit rate, input or automatic gain, and the query the device received.

#include "plugin/pages/setup_audio.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace audio_page_test {

using setup::CSetupAudio;
using setuptest::DeviceSpec;
using setuptest::OstrelSpec;
using setuptest::Values;

constexpr const char* kPath = "/audio/audio.php";

// Builds the device's answer for one channel as key and value texts, with the changes applied over
// the defaults. snd1_samplerate is left out of the defaults on purpose: the first test relies on a
// device that never named a rate, and a test that needs one passes it in as a change.
Values AudioKeys(const Values& changes = {}) {
    Values values = {{"snd1_enable", "1"},  {"snd1_codec", "G711U"},   {"snd1_in_gain", "5.25"},
                     {"snd1_in_mute", "0"}, {"snd1_out_gain", "-6.0"}, {"snd1_out_mute", "1"},
                     {"snd1_2way", "1"},    {"snd1_bitrate", "64"},    {"snd1_in", "1"},
                     {"snd1_in_auto", "1"}};
    for (const auto& [key, value] : changes)
        setuptest::SetValue(values, key, value);
    return values;
}

// Each test opens the page through OpenAudio, works its controls by id and then reads either their
// state or the last query sent to kPath.
class OstrelAudio : public setuptest::OstrelPageTest {
protected:
    // The keys must be in the spec before Open, since the page is filled from them. A failed Open
    // gives nullptr, so callers assert on the result before they touch a control.
    CSetupAudio* OpenAudio(const Values& keys) {
        DeviceSpec spec = OstrelSpec();
        spec.Set("options", "INNER_AUD");  // no built-in-audio layout in this build
        spec.Page(kPath, keys);
        if (!Open(spec)) return nullptr;
        Click("Audio");
        return Shown<CSetupAudio>();
    }
    // The control is used without a null check, so pass only ids this build's page has;
    // kIdBitrate, for one, is absent here.
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
};

TEST_F(OstrelAudio, ShowsTheBuildsListsAndSendsItsQuery) {
    CSetupAudio* page = OpenAudio(AudioKeys());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 34);
    // The device does report snd1_bitrate, snd1_in and snd1_in_auto, so it is the build and not
    // the answer that leaves these controls out. The same three keys are missing from the saved
    // query below.
    for (int id :
         {CSetupAudio::kIdBitrate, CSetupAudio::kIdInput, CSetupAudio::kIdInputLabel, CSetupAudio::kIdAuto})
        EXPECT_EQ(page->GetDlgItem(id), nullptr) << id;
    EXPECT_EQ(Rows(CSetupAudio::kIdCodec), (QStringList{"G.711 u-law", "G.711 A-law"}));
    EXPECT_EQ(Rows(CSetupAudio::kIdSampleRate), QStringList{"8KHz"});
    // Rows are compared as exact texts and in order. The input runs in even steps of 5.25, while
    // the output steps are uneven, so neither list can stand in for the other.
    EXPECT_EQ(Rows(CSetupAudio::kIdInputVolume), (QStringList{"-21.00", "-15.75", "-10.50", "-5.25", "0.00",
                                                              "5.25", "10.50", "15.75", "21.00"}));
    EXPECT_EQ(Rows(CSetupAudio::kIdOutputVolume),
              (QStringList{"-18.1", "-12.0", "-6.0", "0.0", "2.0", "4.0", "6.0"}));
    EXPECT_EQ(Selected(CSetupAudio::kIdCodec), "G.711 u-law");
    EXPECT_EQ(Selected(CSetupAudio::kIdInputVolume), "5.25");
    EXPECT_EQ(Selected(CSetupAudio::kIdOutputVolume), "-6.0");
    Save();
    // The device named no sample rate: the one the list offers stands for it but is not sent.
    EXPECT_EQ(LastSet(kPath),
              "app=set&snd1_enable=1&snd1_codec=G711U&snd1_in_gain=5.25&snd1_in_mute=0"
              "&snd1_out_gain=-6.0&snd1_out_mute=1&snd1_2way=1");

    // Four keys change and the rest must stay as loaded. Full duplex was loaded as 1, so one click
    // sends snd1_2way=0. The output is muted throughout, yet its new volume is still sent.
    Pick(CSetupAudio::kIdCodec, "G.711 A-law");
    Pick(CSetupAudio::kIdInputVolume, "-21.00");
    Pick(CSetupAudio::kIdOutputVolume, "6.0");
    ClickControl(CSetupAudio::kIdFullDuplex);
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&snd1_enable=1&snd1_codec=G711A&snd1_in_gain=-21.00&snd1_in_mute=0"
              "&snd1_out_gain=6.0&snd1_out_mute=1&snd1_2way=0");
}

// Matching is exact, case included: "g711u" selects no row although "G711U" does. An unmatched
// value must survive a save unchanged, so that opening and saving the page does not alter a
// setting it cannot show.
TEST_F(OstrelAudio, ACodecOrRateTheListsDoNotOfferShowsNoneAndGoesBack) {
    const struct {
        const char* codec;
        const char* shown;  // empty: none
        const char* rate;
        const char* shownRate;
    } cases[] = {{"G711U", "G.711 u-law", "8000", "8KHz"},
                 {"g711u", "", "16000", ""},
                 {"G711A", "G.711 A-law", "8000", "8KHz"},
                 {"G726", "", "0.5", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        ASSERT_NE(OpenAudio(AudioKeys({{"snd1_codec", c.codec}, {"snd1_samplerate", c.rate}})), nullptr);
        EXPECT_EQ(Selected(CSetupAudio::kIdCodec), c.shown);
        EXPECT_EQ(Selected(CSetupAudio::kIdSampleRate), c.shownRate);
        Save();
        // The trailing "&" closes the rate, so 8000 could not pass as the start of a longer
        // number. The joined text also fixes the order, with the rate straight after the codec.
        EXPECT_NE(
            LastSet(kPath).find(std::string("&snd1_codec=") + c.codec + "&snd1_samplerate=" + c.rate + "&"),
            std::string::npos)
            << LastSet(kPath);
    }
    // The page is still the one from the last case, G726 at 0.5, with no row selected in either
    // list. Picking a row replaces the kept value, and the label "8KHz" is sent as 8000.
    Pick(CSetupAudio::kIdCodec, "G.711 A-law");
    Pick(CSetupAudio::kIdSampleRate, "8KHz");
    Save();
    EXPECT_NE(LastSet(kPath).find("&snd1_codec=G711A&snd1_samplerate=8000&"), std::string::npos);
}

TEST_F(OstrelAudio, AVolumeNoRowCarriesGoesBackUntilPicked) {
    // 3.00 falls between the 0.00 and 5.25 rows. -6 equals the -6.0 row as a number but not as a
    // text, so it selects nothing either.
    ASSERT_NE(OpenAudio(AudioKeys({{"snd1_in_gain", "3.00"}, {"snd1_out_gain", "-6"}})), nullptr);
    EXPECT_EQ(Selected(CSetupAudio::kIdInputVolume), "");
    EXPECT_EQ(Selected(CSetupAudio::kIdOutputVolume), "");
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&snd1_enable=1&snd1_codec=G711U&snd1_in_gain=3.00&snd1_in_mute=0"
              "&snd1_out_gain=-6&snd1_out_mute=1&snd1_2way=1");
    // Only the input is picked, which shows that each volume keeps its unmatched value on its own:
    // the input now sends 0.00 while the output still sends -6.
    Pick(CSetupAudio::kIdInputVolume, "0.00");
    Save();
    EXPECT_NE(LastSet(kPath).find("&snd1_in_gain=0.00&"), std::string::npos);
    EXPECT_NE(LastSet(kPath).find("&snd1_out_gain=-6&"), std::string::npos);
}

TEST_F(OstrelAudio, EnableAudioCoversEverythingThenTheMuteRules) {
    ASSERT_NE(OpenAudio(AudioKeys({{"snd1_in_mute", "1"}, {"snd1_out_mute", "0"}, {"snd1_2way", "0"}})),
              nullptr);
    // The volumes are left out of this list because they depend on their mute as well as on the
    // enable box.
    const int covered[] = {CSetupAudio::kIdCodec, CSetupAudio::kIdSampleRate, CSetupAudio::kIdInputMute,
                           CSetupAudio::kIdOutputMute, CSetupAudio::kIdFullDuplex};
    for (int id : covered)
        EXPECT_TRUE(Enabled(id)) << id;
    // Full duplex off greys nothing here: the output follows its own mute only.
    EXPECT_FALSE(Enabled(CSetupAudio::kIdInputVolume));
    EXPECT_TRUE(Enabled(CSetupAudio::kIdOutputVolume));
    ClickControl(CSetupAudio::kIdFullDuplex);
    EXPECT_TRUE(Enabled(CSetupAudio::kIdOutputVolume));
    // Muting the output here leaves both volumes muted before the enable box is switched off and
    // on again.
    ClickControl(CSetupAudio::kIdOutputMute);
    EXPECT_FALSE(Enabled(CSetupAudio::kIdOutputVolume));

    ClickControl(CSetupAudio::kIdEnable);
    for (int id : covered)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(CSetupAudio::kIdInputVolume));
    EXPECT_FALSE(Enabled(CSetupAudio::kIdOutputVolume));
    // Switching audio back on must apply the mute rules again rather than enable every control.
    ClickControl(CSetupAudio::kIdEnable);
    EXPECT_FALSE(Enabled(CSetupAudio::kIdInputVolume));  // still muted
    EXPECT_FALSE(Enabled(CSetupAudio::kIdOutputVolume));
    ClickControl(CSetupAudio::kIdInputMute);
    EXPECT_TRUE(Enabled(CSetupAudio::kIdInputVolume));
}

}  // namespace audio_page_test
