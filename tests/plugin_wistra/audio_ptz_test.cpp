// The "Audio" page and the "PTZ" tabs against the simulated device: the
// volume rows, the enable rule and the short body of disabled audio; the PTZ
// lists per model (the domes' baud rates, the fixed port of the cameras), the
// video servers' "Enable" from the device, the channel last in every body,
// and values no row holds sent back as the device gave them.

#include "plugin/wistra/setup_audio.h"
#include "plugin/wistra/setup_ptz.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace audio_ptz_test {

using setuptest::Values;
using setuptest::WistraSpec;
using wistra::CSetupAudio;
using wistra::CSetupPTZ;

// The values the simulated device starts with, and so the baseline of the expected save bodies.
// The input gain 225 and output gain 88 are the codes of the two "0.000 dB" rows, so a shift of
// either volume scale by one row shows up at once.
const Values kSound = {{"snd_enable", "1"}, {"snd_compress", "4"},  {"snd_sr", "5"},
                       {"snd_in", "1"},     {"snd_in_gain", "225"}, {"snd_out_gain", "88"}};

// Each value here sits away from its list's first row where the tests need to tell a loaded value
// from a default: protocol 3, device 7, 9600 and parity 2 select "PELCO - D", "7", "9600 bps" and
// "Even".
const Values kPtz = {{"ptz_enable", "1"}, {"ptz_protocol", "3"}, {"ptz_device", "7"}, {"ptz_rate", "9600"},
                     {"ptz_data", "8"},   {"ptz_parity", "2"},   {"ptz_stop", "1"}};

class WistraAudio : public setuptest::WistraPageTest {
protected:
    // The changes go into a copy, so kSound stays the same for the next call. The device must be
    // described in full before Open() runs. A failed ASSERT here leaves just this helper, which is
    // why callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void OpenSound(const Values& changes = {}) {
        WistraSpec spec;
        spec.Set("options", "ALRM,AUD");
        Values values = kSound;
        for (const auto& [key, value] : changes)
            setuptest::SetValue(values, key, value);
        spec.Page("/admin/sound.html", values);
        ASSERT_TRUE(Open(spec));
        Click("Audio");
        ASSERT_NE(Shown<CSetupAudio>(), nullptr);
    }
    // The controls that follow the enable switch. The switch itself is left out because it must
    // stay usable while audio is off.
    static constexpr int kLists[] = {CSetupAudio::kIdCompression, CSetupAudio::kIdSampleRate,
                                     CSetupAudio::kIdSource, CSetupAudio::kIdInputVolume,
                                     CSetupAudio::kIdOutputVolume};
    void ExpectListsEnabled(bool on) {
        for (int id : kLists)
            EXPECT_EQ(Control(id)->isEnabled(), on) << id;
    }
};

TEST_F(WistraAudio, TheListsAndTheirVolumeSteps) {
    ASSERT_NO_FATAL_FAILURE(OpenSound());
    EXPECT_EQ(Rows(CSetupAudio::kIdCompression), QStringList({"PCM 16-bits", "PCM 8-bits"}));
    EXPECT_EQ(Rows(CSetupAudio::kIdSampleRate), QStringList({"12KHz", "24KHz", "48KHz"}));
    EXPECT_EQ(Rows(CSetupAudio::kIdSource), QStringList({"External microphone", "Internal microphone"}));
    const QStringList input = Rows(CSetupAudio::kIdInputVolume);
    // One mute row plus 241 levels in steps of 0.375 dB. Row r shows 6 - 0.375 * (r - 1): row 17
    // gives 6 - 6 = 0 dB, and row 241 gives 6 - 90 = -84 dB.
    ASSERT_EQ(input.size(), 242);
    EXPECT_EQ(input.mid(0, 3), QStringList({"Mute", "6.000 dB", "5.625 dB"}));
    EXPECT_EQ(input[17], "0.000 dB");
    EXPECT_EQ(input.back(), "-84.000 dB");
    const QStringList output = Rows(CSetupAudio::kIdOutputVolume);
    // One mute row plus 88 levels in steps of 0.75 dB, from 0 dB down: the last row, 88, is -0.75
    // * 87 = -65.25 dB.
    ASSERT_EQ(output.size(), 89);
    EXPECT_EQ(output.mid(0, 3), QStringList({"Mute", "0.000 dB", "-0.750 dB"}));
    EXPECT_EQ(output.back(), "-65.250 dB");
    auto* inputList = Control<QComboBox>(CSetupAudio::kIdInputVolume);
    // The item data, not the row index, is the device's code, and it runs against the rows: code =
    // 242 - row. Row 1 is 241, row 17 is 225 and row 241 is 1, which leaves code 0 for "Mute".
    EXPECT_EQ(ui::GetItemData(inputList, 1), 241);
    EXPECT_EQ(ui::GetItemData(inputList, 241), 1);
}

TEST_F(WistraAudio, LoadsAndSavesTheZeroDecibelAndMuteRows) {
    ASSERT_NO_FATAL_FAILURE(OpenSound());
    EXPECT_EQ(Device().Bodies("/admin/sound.html", "app=get").back(), GetBody());
    EXPECT_EQ(Selected(CSetupAudio::kIdCompression), "PCM 8-bits");
    EXPECT_EQ(Selected(CSetupAudio::kIdSampleRate), "24KHz");
    EXPECT_EQ(Selected(CSetupAudio::kIdSource), "Internal microphone");
    EXPECT_EQ(Selected(CSetupAudio::kIdInputVolume), "0.000 dB");
    EXPECT_EQ(Selected(CSetupAudio::kIdOutputVolume), "0.000 dB");
    ExpectListsEnabled(true);
    // Saving without an edit must return the loaded codes, which checks that reading and writing
    // use the same mapping.
    Save();
    EXPECT_EQ(LastSet("/admin/sound.html"),
              SetBody("&snd_enable=1&snd_compress=4&snd_sr=5&snd_in=1&snd_in_gain=225&snd_out_gain=88"));

    // Code 0 has to find the mute row at the top, although the codes of the rows below it count
    // down towards 1.
    ASSERT_NO_FATAL_FAILURE(OpenSound({{"snd_in_gain", "0"}, {"snd_out_gain", "0"}}));
    EXPECT_EQ(Selected(CSetupAudio::kIdInputVolume), "Mute");
    EXPECT_EQ(Selected(CSetupAudio::kIdOutputVolume), "Mute");
    Pick(CSetupAudio::kIdCompression, "PCM 16-bits");
    Pick(CSetupAudio::kIdSampleRate, "48KHz");
    Pick(CSetupAudio::kIdSource, "External microphone");
    // The last input row, 241, is sent as 242 - 241 = 1. On the output list "-0.750 dB" is row 2,
    // sent as 89 - 2 = 87.
    Pick(CSetupAudio::kIdInputVolume, "-84.000 dB");
    Pick(CSetupAudio::kIdOutputVolume, "-0.750 dB");
    Save();
    EXPECT_EQ(LastSet("/admin/sound.html"),
              SetBody("&snd_enable=1&snd_compress=3&snd_sr=8&snd_in=0&snd_in_gain=1&snd_out_gain=87"));
}

TEST_F(WistraAudio, DisabledAudioGreysTheListsAndSendsItsSwitchAlone) {
    ASSERT_NO_FATAL_FAILURE(OpenSound({{"snd_enable", "0"}}));
    EXPECT_EQ(Shown()->IsDlgButtonChecked(CSetupAudio::kIdEnable), 0);
    ExpectListsEnabled(false);
    Save();
    // With audio off the body ends after the switch, so none of the list values reach the device.
    EXPECT_EQ(LastSet("/admin/sound.html"), SetBody("&snd_enable=0"));
    // The greyed lists still hold what was loaded. Switching audio on again therefore sends the
    // full set without another choice by the user.
    ClickControl(CSetupAudio::kIdEnable);
    ExpectListsEnabled(true);
    Save();
    EXPECT_EQ(LastSet("/admin/sound.html"),
              SetBody("&snd_enable=1&snd_compress=4&snd_sr=5&snd_in=1&snd_in_gain=225&snd_out_gain=88"));
}

TEST_F(WistraAudio, ValuesNoRowHoldsGoBackAsTheDeviceSentThem) {
    // Three values without a row: 242 is one above the highest input code, 241. The lists stay
    // blank rather than jump to a nearby row, and the save must not turn that blank into a
    // default.
    ASSERT_NO_FATAL_FAILURE(OpenSound({{"snd_sr", "3"}, {"snd_in", "2"}, {"snd_in_gain", "242"}}));
    EXPECT_EQ(Selected(CSetupAudio::kIdSampleRate), "");
    EXPECT_EQ(Selected(CSetupAudio::kIdSource), "");
    EXPECT_EQ(Selected(CSetupAudio::kIdInputVolume), "");
    Save();
    EXPECT_EQ(LastSet("/admin/sound.html"),
              SetBody("&snd_enable=1&snd_compress=4&snd_sr=3&snd_in=2&snd_in_gain=242&snd_out_gain=88"));
}

TEST_F(WistraAudio, NoRowIsSelectedBeforeTheFirstLoad) {
    WistraSpec spec;
    spec.Set("options", "AUD");
    // The read is answered with "e" instead of a normal result, so the values in kSound must not
    // show up in the lists. The audio lists then stay blank, unlike the PTZ lists, which begin on
    // their first row.
    spec.Page("/admin/sound.html", kSound).getResText = "e";
    ASSERT_TRUE(Open(spec));
    Click("Audio");
    ASSERT_NE(Shown<CSetupAudio>(), nullptr);
    for (int id : kLists)
        EXPECT_EQ(Selected(id), "") << id;
}

class WistraPtz : public setuptest::WistraPageTest {
protected:
    // Opens model with channel's PTZ values (kPtz with changes) and shows "PTZ".
    void OpenPtz(const char* model, const Values& changes = {}) {
        WistraSpec spec;
        spec.Set("model", model).Set("options", "ALRM,PTZ");
        Values values = kPtz;
        for (const auto& [key, value] : changes)
            setuptest::SetValue(values, key, value);
        // The query is part of the page's key, so each channel can have values of its own.
        spec.Page("/admin/ptz.html?ch=1", values);
        ASSERT_TRUE(Open(spec));
        Click("PTZ");
        ASSERT_NE(Shown<CSetupPTZ>(), nullptr);
    }
    bool Enabled(int id) { return Control(id)->isEnabled(); }
};

TEST_F(WistraPtz, TheListsOfAVideoServerAndItsEnableFromTheDevice) {
    ASSERT_NO_FATAL_FAILURE(OpenPtz("eSorn"));
    EXPECT_EQ(TabText(Group()), "Channel 1");
    EXPECT_EQ(Rows(CSetupPTZ::kIdProtocol),
              QStringList({"Ventora II", "Ventora IIE", "PELCO - D", "PELCO - P", "PHILIPS", "SENSORMATIC",
                           "SAMSUNG", "TARVO"}));
    const QStringList devices = Rows(CSetupPTZ::kIdDevice);
    ASSERT_EQ(devices.size(), 30);
    EXPECT_EQ(devices.front(), "1");
    EXPECT_EQ(devices.back(), "30");
    EXPECT_EQ(Rows(CSetupPTZ::kIdBaudRate),
              QStringList({"2400 bps", "4800 bps", "9600 bps", "19200 bps", "38400 bps", "57600 bps"}));
    EXPECT_EQ(Rows(CSetupPTZ::kIdDataBits), QStringList({"8 bits", "7 bits"}));
    EXPECT_EQ(Rows(CSetupPTZ::kIdParity), QStringList({"None", "Odd", "Even"}));
    EXPECT_EQ(Rows(CSetupPTZ::kIdStopBits), QStringList({"1 bit", "2 bits"}));
    // On a video server the switch and all six lists can be changed; the dome and camera models
    // below lock some or all of them.
    for (int id : {CSetupPTZ::kIdEnable, CSetupPTZ::kIdProtocol, CSetupPTZ::kIdDevice, CSetupPTZ::kIdBaudRate,
                   CSetupPTZ::kIdDataBits, CSetupPTZ::kIdParity, CSetupPTZ::kIdStopBits})
        EXPECT_TRUE(Enabled(id)) << id;

    // The channel comes last in the read request too, after the common part of the body.
    EXPECT_EQ(Device().Bodies("/admin/ptz.html", "app=get").back(), GetBody() + "&ch=1");
    EXPECT_EQ(Shown()->IsDlgButtonChecked(CSetupPTZ::kIdEnable), 1);
    EXPECT_EQ(Selected(CSetupPTZ::kIdProtocol), "PELCO - D");
    EXPECT_EQ(Selected(CSetupPTZ::kIdDevice), "7");
    EXPECT_EQ(Selected(CSetupPTZ::kIdBaudRate), "9600 bps");
    EXPECT_EQ(Selected(CSetupPTZ::kIdParity), "Even");
    // An untouched save keeps PTZ on.
    Save();
    EXPECT_EQ(LastSet("/admin/ptz.html"),
              SetBody("&ptz_enable=1&ptz_protocol=3&ptz_device=7&ptz_rate=9600&ptz_data=8&ptz_parity=2"
                      "&ptz_stop=1&ch=1"));

    // A video server shows and returns the device's own "off". Unlike the audio page, switched-off
    // PTZ still sends its complete set of values, including the edits made here.
    ASSERT_NO_FATAL_FAILURE(OpenPtz("eSorn", {{"ptz_enable", "0"}}));
    EXPECT_EQ(Shown()->IsDlgButtonChecked(CSetupPTZ::kIdEnable), 0);
    Pick(CSetupPTZ::kIdBaudRate, "2400 bps");
    Pick(CSetupPTZ::kIdStopBits, "2 bits");
    Save();
    EXPECT_EQ(LastSet("/admin/ptz.html"),
              SetBody("&ptz_enable=0&ptz_protocol=3&ptz_device=7&ptz_rate=2400&ptz_data=8&ptz_parity=2"
                      "&ptz_stop=2&ch=1"));
}

TEST_F(WistraPtz, ADomeChoosesItsProtocolOnlyAndStaysEnabled) {
    // The device reports PTZ off, yet a dome must show it checked and save ptz_enable=1. The
    // dome's rate list has no "2400 bps", so 4800 is its first row.
    ASSERT_NO_FATAL_FAILURE(OpenPtz("eVENTORAII", {{"ptz_enable", "0"}, {"ptz_rate", "4800"}}));
    EXPECT_EQ(Rows(CSetupPTZ::kIdBaudRate).front(), "4800 bps");
    EXPECT_EQ(Rows(CSetupPTZ::kIdBaudRate).size(), 5);
    EXPECT_EQ(Shown()->IsDlgButtonChecked(CSetupPTZ::kIdEnable), 1);
    EXPECT_TRUE(Enabled(CSetupPTZ::kIdProtocol));
    EXPECT_TRUE(Enabled(CSetupPTZ::kIdDevice));
    for (int id : {CSetupPTZ::kIdEnable, CSetupPTZ::kIdBaudRate, CSetupPTZ::kIdDataBits, CSetupPTZ::kIdParity,
                   CSetupPTZ::kIdStopBits})
        EXPECT_FALSE(Enabled(id)) << id;
    // Protocol codes count from 1 in row order, so "TARVO", the eighth row, is sent as 8. The
    // locked lists still send their loaded values.
    Pick(CSetupPTZ::kIdProtocol, "TARVO");
    Pick(CSetupPTZ::kIdDevice, "30");
    Save();
    EXPECT_EQ(LastSet("/admin/ptz.html"),
              SetBody("&ptz_enable=1&ptz_protocol=8&ptz_device=30&ptz_rate=4800&ptz_data=8&ptz_parity=2"
                      "&ptz_stop=1&ch=1"));

    // A camera's head is fixed: nothing to choose.
    ASSERT_NO_FATAL_FAILURE(OpenPtz("VE-1100", {{"ptz_enable", "0"}}));
    // Unlike a dome, this camera has the rate list that begins at 2400. It shares the forced
    // enable: the device says 0, the box is checked.
    EXPECT_EQ(Rows(CSetupPTZ::kIdBaudRate).front(), "2400 bps");
    EXPECT_EQ(Shown()->IsDlgButtonChecked(CSetupPTZ::kIdEnable), 1);
    for (int id :
         {CSetupPTZ::kIdEnable, CSetupPTZ::kIdProtocol, CSetupPTZ::kIdDevice, CSetupPTZ::kIdBaudRate})
        EXPECT_FALSE(Enabled(id)) << id;
    Save();
    EXPECT_EQ(LastSet("/admin/ptz.html").substr(0, 40), SetBody("&ptz_enable=1&").substr(0, 40));
}

TEST_F(WistraPtz, BeforeALoadEachListShowsItsFirstRow) {
    WistraSpec spec;
    spec.Set("model", "zEZAVAZIDAZ").Set("options", "PTZ");
    spec.Page("/admin/ptz.html?ch=1", kPtz);
    // The answer texts are the path's, whatever the channel.
    spec.Page("/admin/ptz.html").getResText = "e";
    ASSERT_TRUE(Open(spec));
    Click("PTZ");
    // kPtz would have selected "PELCO - D", "7", "9600 bps" and "Even", so first rows here show
    // that its values were not applied. The rate begins at 4800 because this model uses the
    // shorter list.
    EXPECT_EQ(Selected(CSetupPTZ::kIdProtocol), "Ventora II");
    EXPECT_EQ(Selected(CSetupPTZ::kIdDevice), "1");
    EXPECT_EQ(Selected(CSetupPTZ::kIdBaudRate), "4800 bps");
    EXPECT_EQ(Selected(CSetupPTZ::kIdDataBits), "8 bits");
    EXPECT_EQ(Selected(CSetupPTZ::kIdParity), "None");
    EXPECT_EQ(Selected(CSetupPTZ::kIdStopBits), "1 bit");
}

TEST_F(WistraPtz, AnUnknownRateGoesBackAsReceived) {
    // Protocol 9 is one past the eighth and last row, and 1200 is below the lowest rate offered.
    // Both lists go blank, and both values must survive the save.
    ASSERT_NO_FATAL_FAILURE(OpenPtz("eSorn", {{"ptz_rate", "1200"}, {"ptz_protocol", "9"}}));
    EXPECT_EQ(Selected(CSetupPTZ::kIdBaudRate), "");
    EXPECT_EQ(Selected(CSetupPTZ::kIdProtocol), "");
    Save();
    EXPECT_EQ(LastSet("/admin/ptz.html"),
              SetBody("&ptz_enable=1&ptz_protocol=9&ptz_device=7&ptz_rate=1200&ptz_data=8&ptz_parity=2"
                      "&ptz_stop=1&ch=1"));
}

TEST_F(WistraPtz, TheFourTabsOfTheFourChannelServerEachSendTheirChannel) {
    WistraSpec spec;
    spec.Set("model", "eSorn4CH").Set("options", "PTZ");
    for (int channel = 1; channel <= 4; ++channel) {
        Values values = kPtz;
        // Device numbers 11 to 14 make the channels distinguishable: a tab showing or saving
        // another channel's values would fail on the number.
        setuptest::SetValue(values, "ptz_device", std::to_string(10 + channel));
        spec.Page("/admin/ptz.html?ch=" + std::to_string(channel), values);
    }
    ASSERT_TRUE(Open(spec));
    Click("PTZ");
    EXPECT_EQ(TabText(Group()), "Channel 1,Channel 2,Channel 3,Channel 4");
    for (int channel = 1; channel <= 4; ++channel) {
        const std::string ch = std::to_string(channel);
        SelectTab(QStringLiteral("Channel %1").arg(channel));
        // Selecting a tab must leave a read for that channel as the latest request. Checking it
        // before the save ties the values shown to the channel that is then written.
        EXPECT_EQ(Device().Bodies("/admin/ptz.html", "app=get").back(), GetBody() + "&ch=" + ch);
        EXPECT_EQ(Selected(CSetupPTZ::kIdDevice), QString::number(10 + channel));
        EXPECT_TRUE(Control(CSetupPTZ::kIdBaudRate)->isEnabled());
        Save();
        EXPECT_EQ(LastSet("/admin/ptz.html"),
                  SetBody("&ptz_enable=1&ptz_protocol=3&ptz_device=" + std::to_string(10 + channel) +
                          "&ptz_rate=9600&ptz_data=8&ptz_parity=2&ptz_stop=1&ch=" + ch));
    }
}

}  // namespace audio_ptz_test
