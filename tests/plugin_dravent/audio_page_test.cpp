// The audio page against the simulated device: the lists of the chosen
// profile's encoder, codec changes, and what a save leaves on the device,
// also for values the device's options do not offer.

#include "plugin/dravent/audio_page.h"
#include "tests/plugin_dravent/dravent_fixture.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace audio_page_test {

using dravent::OnvifAudioSetup;
using draventtest::DraventDialogTest;

// prof0 uses aec0 (G711, 64, 8); this adds prof1 with aec1 (AAC, 128, 48).
const char* const kTwoAudioProfiles = R"({"profiles": {
    "prof0": {"fixed": true, "Name": "Main", "VideoSource": "vsc0", "VideoEncoder": "vec0", "AudioEncoder": "aec0"},
    "prof1": {"Name": "Sub", "VideoEncoder": "vec1", "AudioEncoder": "aec1"},
    "prof2": {"Name": "No audio", "VideoEncoder": "vec1"}}})";

class AudioPage : public DraventDialogTest {
protected:
    void OpenAudio(const std::string& config = "") {
        ASSERT_NE(Open(config), nullptr);
        Click("Audio");
        ASSERT_NE(Shown<OnvifAudioSetup>(), nullptr);
    }
    bool Enabled(int id) { return Control<QWidget>(id)->isEnabled(); }
    // Codec, bit rate and sample rate as shown ("" for no selection).
    std::vector<QString> Shows() {
        return {Selected(OnvifAudioSetup::kIdCodec), Selected(OnvifAudioSetup::kIdBitrate),
                Selected(OnvifAudioSetup::kIdSampleRate)};
    }
    std::string Kept(const std::string& token, const char* member) {
        return Device().Dump("configurations.AudioEncoder." + token + "." + member);
    }
    // Encoding, bit rate and sample rate as the device keeps them.
    std::vector<std::string> KeptRates(const std::string& token) {
        return {Kept(token, "Encoding"), Kept(token, "Bitrate"), Kept(token, "SampleRate")};
    }
};

TEST_F(AudioPage, ListsTheProfilesWithAnAudioEncoderAndSavesTheShownValues) {
    ASSERT_NO_FATAL_FAILURE(OpenAudio(kTwoAudioProfiles));
    EXPECT_EQ(Rows(OnvifAudioSetup::kIdProfile), QStringList({"Main", "Sub"}));
    EXPECT_EQ(Selected(OnvifAudioSetup::kIdProfile), "Main");
    EXPECT_EQ(Rows(OnvifAudioSetup::kIdCodec), QStringList({"G711", "G726", "AAC"}));
    EXPECT_EQ(Shows(), (std::vector<QString>{"G711", "64", "8"}));
    for (int id : {OnvifAudioSetup::kIdCodec, OnvifAudioSetup::kIdCodecLabel, OnvifAudioSetup::kIdBitrate,
                   OnvifAudioSetup::kIdBitrateUnit, OnvifAudioSetup::kIdSampleRate,
                   OnvifAudioSetup::kIdSampleRateUnit})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(prompts.empty());

    Pick(OnvifAudioSetup::kIdProfile, "Sub");
    EXPECT_EQ(Shows(), (std::vector<QString>{"AAC", "128", "48"}));
    Pick(OnvifAudioSetup::kIdBitrate, "64");
    const size_t mark = Mark();
    Save();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].mainInstruction, "Update Success");
    EXPECT_EQ(prompts[0].type, 0u);
    EXPECT_EQ(ActionsSince(mark),
              (std::vector<std::string>{"GetProfiles", "SetAudioEncoderConfiguration", "GetProfiles",
                                        "GetProfiles", "GetAudioEncoderConfigurationOptions"}));
    EXPECT_EQ(Kept("aec1", "Bitrate"), R"("64")");
    EXPECT_EQ(Kept("aec1", "SampleRate"), R"("48")");
    EXPECT_EQ(Kept("aec1", "SessionTimeout"), R"("PT30S")");
    // The reload keeps the chosen profile; the save is reported to the host.
    EXPECT_EQ(Selected(OnvifAudioSetup::kIdProfile), "Sub");
    EXPECT_EQ(Shows(), (std::vector<QString>{"AAC", "64", "48"}));
    ASSERT_EQ(draventtest::reports.size(), 1u);
    EXPECT_EQ(draventtest::reports[0].code, 0);
}

TEST_F(AudioPage, ACodecChangeShowsItsFirstRatesAndTheDevicesCodecItsOwn) {
    ASSERT_NO_FATAL_FAILURE(OpenAudio(kTwoAudioProfiles));
    Pick(OnvifAudioSetup::kIdProfile, "Sub");
    Pick(OnvifAudioSetup::kIdCodec, "G726");
    EXPECT_EQ(Rows(OnvifAudioSetup::kIdBitrate), QStringList({"16", "24", "32", "40"}));
    EXPECT_EQ(Shows(), (std::vector<QString>{"G726", "16", "8"}));
    Pick(OnvifAudioSetup::kIdCodec, "AAC");
    EXPECT_EQ(Shows(), (std::vector<QString>{"AAC", "128", "48"}));

    Pick(OnvifAudioSetup::kIdCodec, "G726");
    Pick(OnvifAudioSetup::kIdBitrate, "32");
    EXPECT_EQ(SaveResult(), "Update Success");
    EXPECT_EQ(KeptRates("aec1"), (std::vector<std::string>{R"("G726")", R"("32")", R"("8")"}));
}

TEST_F(AudioPage, ACodecWithoutBitRatesGreysTheOldRowsAndSendsTheLoadedBitRate) {
    ASSERT_NO_FATAL_FAILURE(OpenAudio(R"({"audio_encoder_options": [
        {"Encoding": "G711", "BitrateList": {"Items": [64]}, "SampleRateList": {"Items": [8]}},
        {"Encoding": "G726", "SampleRateList": {"Items": [16]}}]})"));
    Pick(OnvifAudioSetup::kIdCodec, "G726");
    EXPECT_FALSE(Enabled(OnvifAudioSetup::kIdBitrate));
    EXPECT_FALSE(Enabled(OnvifAudioSetup::kIdBitrateLabel));
    EXPECT_EQ(Rows(OnvifAudioSetup::kIdBitrate), QStringList({"64"}));
    // The sample rates stay as they were.
    EXPECT_TRUE(Enabled(OnvifAudioSetup::kIdSampleRate));
    EXPECT_EQ(Rows(OnvifAudioSetup::kIdSampleRate), QStringList({"8"}));
    EXPECT_EQ(SaveResult(), "Update Success");
    EXPECT_EQ(KeptRates("aec0"), (std::vector<std::string>{R"("G726")", R"("64")", R"("8")"}));
}

TEST_F(AudioPage, AnEncodingTheOptionsDoNotOfferShowsNoCodecAndGoesBackAsLoaded) {
    ASSERT_NO_FATAL_FAILURE(OpenAudio(R"({"audio_encoder_options": [
        {"Encoding": "G726", "BitrateList": {"Items": [16, 24]}, "SampleRateList": {"Items": [8]}},
        {"Encoding": "AAC", "BitrateList": {"Items": [32]}, "SampleRateList": {"Items": [16]}}]})"));
    EXPECT_EQ(Rows(OnvifAudioSetup::kIdCodec), QStringList({"G726", "AAC"}));
    EXPECT_EQ(Selected(OnvifAudioSetup::kIdCodec), "");
    EXPECT_FALSE(Enabled(OnvifAudioSetup::kIdBitrate));
    EXPECT_FALSE(Enabled(OnvifAudioSetup::kIdSampleRate));
    EXPECT_FALSE(Enabled(OnvifAudioSetup::kIdSampleRateUnit));
    EXPECT_EQ(SaveResult(), "Update Success");
    const std::string body = Device().Last("SetAudioEncoderConfiguration").body;
    for (const char* element : {"<tt:Encoding>G711</tt:Encoding>", "<tt:Bitrate>64</tt:Bitrate>",
                                "<tt:SampleRate>8</tt:SampleRate>"})
        EXPECT_TRUE(onvifla::Contains(body, element)) << element << " in " << body;
}

TEST_F(AudioPage, ADeviceWithoutAudioEncodersCannotBeLoadedAndGreysTheGroups) {
    ASSERT_NO_FATAL_FAILURE(OpenAudio(R"({"profiles": {"prof1": {"Name": "Sub", "VideoEncoder": "vec1"}}})"));
    EXPECT_EQ(Rows(OnvifAudioSetup::kIdProfile), QStringList());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    for (int id : {OnvifAudioSetup::kIdCodec, OnvifAudioSetup::kIdBitrate, OnvifAudioSetup::kIdSampleRate})
        EXPECT_FALSE(Enabled(id)) << id;
    // Nothing to write: the save sends nothing, says why and reports nothing to the host.
    prompts.clear();
    draventtest::reports.clear();
    const size_t mark = Mark();
    Save();
    EXPECT_TRUE(ActionsSince(mark).empty());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    EXPECT_TRUE(draventtest::reports.empty());
}

// The codec with its rates is one unit: the user's choice and another client's change meanwhile
// (aec0 loaded as AAC, 64, 16) merge by it, checked on what the device holds after the save.
struct CodecUnitCase {
    const char* name;
    std::vector<std::pair<int, const char*>> picks;  // the user's, in order
    const char* meanwhile;                           // another client's, between load and save
    std::vector<std::string> kept;                   // encoding, bit rate, sample rate after the save
    bool conflict;
    // After a conflict: what the page shows (the device's values where the user changed nothing) and
    // the second save writes, and the edits marked (those the device holds otherwise).
    std::vector<QString> after = {};
    std::vector<int> marked = {};
};

// A number the device holds as written ("128" or 128) as its text.
std::vector<std::string> AudioValues(std::vector<std::string> kept) {
    for (std::string& value : kept)
        value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    return kept;
}

TEST_F(AudioPage, TheCodecWithItsRatesMergesAsOneUnit) {
    using Page = OnvifAudioSetup;
    const std::string aec0 = "configurations.AudioEncoder.aec0.";
    const CodecUnitCase cases[] = {
        {"user only", {{Page::kIdCodec, "G711"}}, "{}", {R"("G711")", R"("64")", R"("8")"}, false},
        {"device only", {}, R"({"Bitrate": "128"})", {R"("AAC")", R"("128")", R"("16")"}, false},
        {"both the same",
         {{Page::kIdBitrate, "128"}},
         R"({"Bitrate": "128"})",
         {R"("AAC")", R"("128")", R"("16")"},
         false},
        {"both, in what the user changed",
         {{Page::kIdBitrate, "32"}},
         R"({"Bitrate": "128"})",
         {R"("AAC")", R"("128")", R"("16")"},
         true,
         {"AAC", "32", "16"},
         {Page::kIdBitrate}},
        {"both, the device in what the user left",
         {{Page::kIdCodec, "G711"}},
         R"({"Bitrate": "128"})",
         {R"("AAC")", R"("128")", R"("16")"},
         true,
         {"G711", "64", "8"},
         {Page::kIdCodec, Page::kIdSampleRate}},
        {"both, the user in one rate and the device in the other",
         {{Page::kIdBitrate, "32"}},
         R"({"SampleRate": "48"})",
         {R"("AAC")", R"("64")", R"("48")"},
         true,
         {"AAC", "32", "48"},
         {Page::kIdBitrate}},
    };
    for (const CodecUnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenAudio(
            R"({"configurations.AudioEncoder.aec0.Encoding": "AAC", "configurations.AudioEncoder.aec0.SampleRate": 16})"));
        for (const auto& [id, row] : c.picks)
            Pick(id, row);
        QJsonObject meanwhile;
        const QJsonObject changes = QJsonDocument::fromJson(c.meanwhile).object();
        for (auto it = changes.begin(); it != changes.end(); ++it)
            meanwhile[QString::fromStdString(aec0) + it.key()] = it.value();
        ASSERT_TRUE(Device().Replace(QJsonDocument(meanwhile).toJson().toStdString()));
        const size_t mark = Mark();
        prompts.clear();
        draventtest::reports.clear();
        Save();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(AudioValues(KeptRates("aec0")), AudioValues(c.kept));
        if (!c.conflict) {
            EXPECT_EQ(prompts[0].mainInstruction, "Update Success");
            EXPECT_TRUE(MarkedControls().empty());
            continue;
        }
        // Told which setting and what it holds, nothing written, nothing reported; the page shows the
        // device's values where the user changed nothing and keeps the user's edits, marked.
        EXPECT_EQ(prompts[0].mainInstruction, "Not saved: another client changed these meanwhile.");
        EXPECT_TRUE(prompts[0].content.startsWith(meanwhile.contains(QString::fromStdString(aec0) + "Bitrate")
                                                      ? "Bit Rate: now 128"
                                                      : "Sample Rate: now 48"))
            << prompts[0].content.toStdString();
        EXPECT_EQ(CountSince(mark, "SetAudioEncoderConfiguration"), 0u);
        EXPECT_TRUE(draventtest::reports.empty());
        EXPECT_EQ(Shows(), c.after);
        EXPECT_EQ(MarkedControls(), ControlsOf(c.marked));
        // A second save writes what the page shows, and the marks go.
        EXPECT_EQ(SaveResult(), "Update Success");
        EXPECT_TRUE(MarkedControls().empty());
        EXPECT_EQ(AudioValues(KeptRates("aec0")),
                  (std::vector<std::string>{c.after[0].toStdString(), c.after[1].toStdString(),
                                            c.after[2].toStdString()}));
    }
}

}  // namespace audio_page_test
