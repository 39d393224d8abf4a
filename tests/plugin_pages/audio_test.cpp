// "Audio": "/audio/audio.php", the lists by model family and codec, the
// built-in audio layout, and the enable, mute, full-duplex and gain rules.

#include "plugin/pages/setup_audio.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace audio_test {

using Page = setup::CSetupAudio;
using setuptest::DeviceSpec;
using setuptest::Values;

constexpr const char* kPath = "/audio/audio.php";

// A page without snd1_samplerate: the save must then leave that key out, though the list shows
// 8KHz. Tests take this copy and overwrite single values, starting from audio on, input not muted,
// output muted and full duplex.
Values Audio() {
    return {{"snd1_enable", "1"},   {"snd1_codec", "G711A"}, {"snd1_bitrate", "64"}, {"snd1_in", "1"},
            {"snd1_in_gain", "-3"}, {"snd1_in_mute", "0"},   {"snd1_in_auto", "1"},  {"snd1_out_gain", "-6"},
            {"snd1_out_mute", "1"}, {"snd1_2way", "1"}};
}

// The rows for audio that is not built in, in steps of 3 dB. A row stands for its bare number in
// the query: "-3dB" is loaded from and saved as -3.
const QStringList kVolumesIn = {"12dB", "9dB", "6dB", "3dB", "0dB", "-3dB", "-6dB", "-9dB", "-12dB"};
const QStringList kVolumesOut = {"9dB",  "6dB",   "3dB",   "0dB",   "-3dB",  "-6dB",
                                 "-9dB", "-12dB", "-15dB", "-18dB", "-21dB", "-24dB"};

class AudioPage : public setuptest::PardeenPageTest {
protected:
    // Opens the "Audio" page of a device with AUD_ALERT (and more options).
    Page* OpenAudio(const Values& values, const char* model = "QN-2200", const char* codec = "G711U",
                    const std::string& options = "AUD_ALERT", int getRes = 200) {
        // The codec exists twice. The one set on the spec is the configuration's and helps choose
        // which rows the lists get; the one in values is the page's own and chooses the selected
        // row.
        DeviceSpec spec;
        spec.Set("model", model).Set("snd1_codec", codec).Set("options", options);
        spec.Page(kPath, values).getRes = getRes;
        if (!Open(spec)) return nullptr;
        Click("Audio");
        return Shown<Page>();
    }
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
};

TEST_F(AudioPage, LoadsEveryKeyAndSavesTheQueryByteForByte) {
    Page* page = OpenAudio(Audio());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 18);
    EXPECT_EQ(page->CgiPath(), kPath);
    EXPECT_EQ(Device().Bodies(kPath, ""), std::vector<std::string>{"app=get"});
    EXPECT_EQ(Rows(Page::kIdCodec), (QStringList{"G.711 u-law", "G.711 A-law"}));
    EXPECT_EQ(Selected(Page::kIdCodec), "G.711 A-law");
    EXPECT_EQ(Rows(Page::kIdSampleRate), QStringList{"8KHz"});
    EXPECT_EQ(Selected(Page::kIdSampleRate), "8KHz");
    EXPECT_EQ(Rows(Page::kIdBitrate), QStringList{"64kbps"});
    EXPECT_EQ(Rows(Page::kIdInput), (QStringList{"Internal Amp", "External Amp"}));
    EXPECT_EQ(Selected(Page::kIdInput), "External Amp");
    EXPECT_EQ(Rows(Page::kIdInputVolume), kVolumesIn);
    EXPECT_EQ(Selected(Page::kIdInputVolume), "-3dB");
    EXPECT_EQ(Rows(Page::kIdOutputVolume), kVolumesOut);
    EXPECT_EQ(Selected(Page::kIdOutputVolume), "-6dB");
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdEnable), 1);
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdInputMute), 0);
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdOutputMute), 1);
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdFullDuplex), 1);
    EXPECT_FALSE(Control(Page::kIdAuto)->isVisible()) << "automatic gain is for built-in audio";
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdAuto), 1) << "kept while hidden, so it goes back";

    // The sample rate shows 8KHz, but the device did not report one: none is sent.
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&snd1_enable=1&snd1_codec=G711A&snd1_bitrate=64&snd1_in_gain=-3"
              "&snd1_in_mute=0&snd1_out_gain=-6&snd1_out_mute=1&snd1_in=1&snd1_in_auto=1&snd1_2way=1");

    // Starting from the loaded state, the clicks turn input mute 0 to 1, output mute 1 to 0 and
    // full duplex 1 to 0. The output volume is picked while its list is disabled by the mute, and
    // switching full duplex off disables it again; its -24 goes out all the same, as does the
    // hidden snd1_in_auto=1.
    Pick(Page::kIdCodec, "G.711 u-law");
    Pick(Page::kIdInput, "Internal Amp");
    Pick(Page::kIdInputVolume, "12dB");
    Pick(Page::kIdOutputVolume, "-24dB");
    ClickControl(Page::kIdInputMute);
    ClickControl(Page::kIdOutputMute);
    ClickControl(Page::kIdFullDuplex);
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&snd1_enable=1&snd1_codec=G711U&snd1_bitrate=64&snd1_in_gain=12"
              "&snd1_in_mute=1&snd1_out_gain=-24&snd1_out_mute=0&snd1_in=0&snd1_in_auto=1&snd1_2way=0");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(AudioPage, CodecAndBitRateListsFollowTheFamilyUnlessTheConfigurationNamesG711) {
    const struct {
        const char* model;  // QN-2100: family 0, QN-2200: 1, QN-2300: 2
        const char* codec;  // snd1_codec of "/config.txt"
        QStringList codecs;
        QStringList bitrates;
    } cases[] = {
        {"QN-2100", "G726", {"G726"}, {"16kbps", "24kbps", "32kbps", "40kbps"}},
        {"QN-2100", "G711U", {"G.711 u-law", "G.711 A-law"}, {"64kbps"}},
        {"QN-2100", "G711A", {"G.711 u-law", "G.711 A-law"}, {"64kbps"}},
        {"QN-2100", "g711u", {"G726"}, {"16kbps", "24kbps", "32kbps", "40kbps"}},
        {"QN-2200", "G726", {"G.711 u-law", "G.711 A-law"}, {"64kbps"}},
        {"QN-2300", "", {"G.711 u-law", "G.711 A-law"}, {"64kbps"}},
    };
    // The device reports G726 at 32 in all six cases, so the differing rows come from the model
    // and the configuration. Family 0 gets the G.711 rows for exactly G711U or G711A; "g711u"
    // falls back to G726, so case counts. QN-2200 keeps the G.711 rows even with G726 configured.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.codec);
        Values values = Audio();
        setuptest::SetValue(values, "snd1_codec", "G726");
        setuptest::SetValue(values, "snd1_bitrate", "32");
        ASSERT_NE(OpenAudio(values, c.model, c.codec), nullptr);
        EXPECT_EQ(Rows(Page::kIdCodec), c.codecs);
        EXPECT_EQ(Rows(Page::kIdBitrate), c.bitrates);
        EXPECT_EQ(Rows(Page::kIdSampleRate), QStringList{"8KHz"});
        EXPECT_EQ(Selected(Page::kIdSampleRate), "8KHz");
        EXPECT_EQ(Rows(Page::kIdInputVolume), kVolumesIn);
        EXPECT_EQ(Rows(Page::kIdOutputVolume), kVolumesOut);
    }
}

TEST_F(AudioPage, BuiltInAudioTradesInputSourceAndMuteForAutomaticGain) {
    Values values = Audio();
    setuptest::SetValue(values, "snd1_in_gain", "0");
    setuptest::SetValue(values, "snd1_out_gain", "-40");
    // The mute box is hidden in this layout, yet its 1 must come back in the query, as must the
    // hidden input source's snd1_in=1.
    setuptest::SetValue(values, "snd1_in_mute", "1");
    Page* page = OpenAudio(values, "QN-2200", "G711U", "AUD_ALERT INNER_AUD");
    ASSERT_NE(page, nullptr);
    for (int id : {Page::kIdInputMute, Page::kIdInputLabel, Page::kIdInput})
        EXPECT_FALSE(Control(id)->isVisible()) << id;
    auto* automatic = Control<QCheckBox>(Page::kIdAuto);
    ASSERT_TRUE(automatic->isVisible());
    EXPECT_EQ(automatic->parentWidget(), Control(2058)) << "in the \"Audio Input\" group";
    EXPECT_GT(automatic->y(), Control(Page::kIdInputVolume)->y()) << "where the input \"Mute\" was";
    EXPECT_EQ(Rows(Page::kIdInputVolume), (QStringList{"0dB", "6dB", "12dB", "18dB"}));
    EXPECT_EQ(Rows(Page::kIdOutputVolume),
              (QStringList{"0dB", "-8dB", "-16dB", "-24dB", "-32dB", "-40dB", "-48dB", "-56dB"}));
    EXPECT_EQ(Selected(Page::kIdInputVolume), "0dB");
    EXPECT_EQ(Selected(Page::kIdOutputVolume), "-40dB");
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdAuto), 1);
    EXPECT_FALSE(Enabled(Page::kIdInputVolume)) << "the gain follows the sound";
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&snd1_enable=1&snd1_codec=G711A&snd1_bitrate=64&snd1_in_gain=0"
              "&snd1_in_mute=1&snd1_out_gain=-40&snd1_out_mute=1&snd1_in=1&snd1_in_auto=1&snd1_2way=1");

    // Auto was loaded checked, so this click clears it. The 18 picked next is a gain that
    // kVolumesIn lacks.
    ClickControl(Page::kIdAuto);
    Pick(Page::kIdInputVolume, "18dB");
    Save();
    EXPECT_NE(LastSet(kPath).find("&snd1_in_gain=18&"), std::string::npos);
    EXPECT_NE(LastSet(kPath).find("&snd1_in_auto=0&"), std::string::npos);
}

TEST_F(AudioPage, TheEnableMuteAndFullDuplexRules) {
    Page* page = OpenAudio(Audio());  // on, input not muted, output muted, full duplex
    ASSERT_NE(page, nullptr);
    // Enabled after this load, and disabled together when audio is switched off. The output volume
    // is left out because the loaded output mute already disables it, and the enable box because
    // it must stay usable to switch audio back on.
    const int followers[] = {Page::kIdCodec,      Page::kIdSampleRate,  Page::kIdBitrate,
                             Page::kIdInput,      Page::kIdInputVolume, Page::kIdInputMute,
                             Page::kIdOutputMute, Page::kIdFullDuplex};
    for (int id : followers)
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(Page::kIdOutputVolume)) << "the output is muted";

    ClickControl(Page::kIdInputMute);
    EXPECT_FALSE(Enabled(Page::kIdInput));
    EXPECT_FALSE(Enabled(Page::kIdInputVolume));
    // The output is unmuted before the full-duplex steps. Left muted, its volume would be disabled
    // anyway, and the checks after them would say nothing about full duplex.
    ClickControl(Page::kIdOutputMute);
    EXPECT_TRUE(Enabled(Page::kIdOutputVolume));

    // Without full duplex there is no output to set.
    ClickControl(Page::kIdFullDuplex);
    EXPECT_FALSE(Enabled(Page::kIdOutputMute));
    EXPECT_FALSE(Enabled(Page::kIdOutputVolume));
    ClickControl(Page::kIdFullDuplex);
    EXPECT_TRUE(Enabled(Page::kIdOutputMute));
    EXPECT_TRUE(Enabled(Page::kIdOutputVolume));

    // Switching audio off disables the lot, but the mute states are kept. On the way back on they
    // apply again: the input stays disabled because it was muted above, and the output volume
    // returns because it was unmuted with full duplex on.
    ClickControl(Page::kIdEnable);
    for (int id : followers)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(Page::kIdOutputVolume));
    EXPECT_TRUE(Enabled(Page::kIdEnable));
    ClickControl(Page::kIdEnable);
    EXPECT_FALSE(Enabled(Page::kIdInput)) << "the input is still muted";
    EXPECT_FALSE(Enabled(Page::kIdInputVolume));
    EXPECT_TRUE(Enabled(Page::kIdOutputVolume));
}

TEST_F(AudioPage, SwitchingAudioOffAndOnDoesNotReapplyTheAutomaticGain) {
    Values values = Audio();
    // With the input not muted, the disabled input volume below can be put down to automatic gain
    // and not to the mute.
    setuptest::SetValue(values, "snd1_in_mute", "0");
    Page* page = OpenAudio(values, "QN-2200", "G711U", "AUD_ALERT INNER_AUD");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->IsDlgButtonChecked(Page::kIdAuto), 1);
    EXPECT_FALSE(Enabled(Page::kIdInputVolume));
    // Off and on again enables the input volume, though Auto is still checked: this path goes by
    // the mute and not by Auto. Loading the page and clicking Auto are what apply the gain rule,
    // and Cancel loads again.
    ClickControl(Page::kIdEnable);
    ClickControl(Page::kIdEnable);
    EXPECT_TRUE(Enabled(Page::kIdInputVolume)) << "until \"Auto\" is clicked or the page reloads";
    Cancel();
    EXPECT_FALSE(Enabled(Page::kIdInputVolume));
}

TEST_F(AudioPage, ValuesNoRowCarriesAreShownAsNoneAndSentBackUnchanged) {
    Values values = Audio();
    setuptest::SetValue(values, "snd1_codec", "G722");
    setuptest::SetValue(values, "snd1_bitrate", "48");
    setuptest::SetValue(values, "snd1_in", "2");
    setuptest::SetValue(values, "snd1_in_gain", "5");
    setuptest::SetValue(values, "snd1_out_gain", "-7x");
    // Reported this time, so the save must include it, between the codec and the bit rate,
    // although 16000 has no row and the list shows no selection.
    setuptest::SetValue(values, "snd1_samplerate", "16000");
    ASSERT_NE(OpenAudio(values), nullptr);
    for (int id : {Page::kIdCodec, Page::kIdSampleRate, Page::kIdBitrate, Page::kIdInput,
                   Page::kIdInputVolume, Page::kIdOutputVolume})
        EXPECT_EQ(Control<QComboBox>(id)->currentIndex(), -1) << id;
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&snd1_enable=1&snd1_codec=G722&snd1_samplerate=16000&snd1_bitrate=48&snd1_in_gain=5"
              "&snd1_in_mute=0&snd1_out_gain=-7x&snd1_out_mute=1&snd1_in=2&snd1_in_auto=1&snd1_2way=1");
    // A picked row replaces the kept value of its own list: the gain turns from 5 to 6, while the
    // bit rate still goes back as 48.
    Pick(Page::kIdInputVolume, "6dB");
    Save();
    EXPECT_NE(LastSet(kPath).find("&snd1_in_gain=6&"), std::string::npos);
    EXPECT_NE(LastSet(kPath).find("&snd1_bitrate=48&"), std::string::npos);
}

TEST_F(AudioPage, AFailedLoadIsReportedAndKeepsTheControls) {
    Page* page = OpenAudio(Audio(), "QN-2200", "G711U", "AUD_ALERT", 404);
    // A page is still returned when its load gets status 404. Its codec list has no row selected
    // and its enable box is clear, even though the values hold G711A and 1.
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    EXPECT_EQ(Control<QComboBox>(Page::kIdCodec)->currentIndex(), -1);
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdEnable), 0);
}

}  // namespace audio_test
