// Every page on a device holding unusual but valid values (off-list, fractional,
// negative, at a type's limit, more entries than the page shows): a save
// without an edit leaves the device's state as it was, and one edit changes
// that value alone.

#include "plugin/dravent/audio_page.h"
#include "plugin/dravent/imaging_page.h"
#include "plugin/dravent/network_page.h"
#include "plugin/dravent/profile_page.h"
#include "plugin/dravent/video_page.h"
#include "tests/plugin_dravent/device_state.h"
#include "tests/plugin_dravent/dravent_fixture.h"

#include <map>

namespace untouched_save_test {

using draventtest::Changes;
using draventtest::Diff;
using draventtest::DraventDialogTest;
using draventtest::Flatten;

// Each key is a dotted path into the device's state, and every row of the test below starts from
// this text. Numbers written as strings, such as "7.125", "0.0001" or "-0", make a value that a
// page rounds or reformats show up as a difference. BitrateLimit 2147483647 is the largest signed
// 32-bit integer, and 65535 the largest port. The test's expected changes quote values from here
// (30, 100, 80, 8080, example.lan), so change both together.
const char* const kUnusualDevice = R"({
  "profiles.prof3": {"Name": "Fourth", "VideoSource": "vsc1", "VideoEncoder": "vec1", "AudioSource": "asc0",
                     "AudioEncoder": "aec1", "PTZ": "ptz1"},
  "configurations.VideoEncoder.vec0": {"@token": "vec0", "@GuaranteedFrameRate": true, "Name": "VE0",
      "UseCount": 0, "Encoding": "H264", "Resolution": {"Width": 1600, "Height": 900}, "Quality": "4.5",
      "RateControl": {"FrameRateLimit": 30, "EncodingInterval": 4, "BitrateLimit": 2147483647},
      "H264": {"GovLength": 150, "H264Profile": "Extended"},
      "Multicast": {"Address": {"Type": "IPv4", "IPv4Address": "239.255.255.255"}, "Port": 65535, "TTL": 255,
                    "AutoStart": true}, "SessionTimeout": "PT1M30.5S"},
  "configurations.AudioEncoder.aec0": {"@token": "aec0", "Name": "AE0", "UseCount": 0, "Encoding": "G711",
      "Bitrate": 80, "SampleRate": 11, "Multicast": {"Address": {"Type": "IPv4", "IPv4Address": "0.0.0.0"},
      "Port": 0, "TTL": 0, "AutoStart": false}, "SessionTimeout": "PT0.25S"},
  "imaging.vs0.settings": {
      "BacklightCompensation": {"Mode": "ON", "Level": "7.125"},
      "Brightness": "62.123456", "ColorSaturation": "0.0001", "Contrast": "100",
      "Exposure": {"Mode": "MANUAL", "Priority": "FrameRate",
                   "Window": {"@bottom": "0.75", "@top": "-0.5", "@right": "1", "@left": "-1"},
                   "MinExposureTime": "10.5", "MaxExposureTime": "40000", "MinGain": "0", "MaxGain": "99.99",
                   "MinIris": "0", "MaxIris": "10", "ExposureTime": "33.333333", "Gain": "0.5", "Iris": "-0"},
      "Focus": {"AutoFocusMode": "MANUAL", "DefaultSpeed": "6.5", "NearLimit": "2.999", "FarLimit": "10"},
      "IrCutFilter": "ON", "Sharpness": "0",
      "WideDynamicRange": {"Mode": "ON", "Level": "-9.75"},
      "WhiteBalance": {"Mode": "AUTO", "CrGain": "254.5", "CbGain": "0.25"},
      "Extension": {"ImageStabilization": {"Mode": "ON", "Level": "3"}}},
  "gateway": {"IPv4Address": ["192.168.0.1", "192.168.0.254"], "IPv6Address": ["fe80::1"]},
  "dns": {"FromDHCP": false, "SearchDomain": ["example.lan", "second.lan"], "DNSFromDHCP": [],
          "DNSManual": [{"Type": "IPv4", "IPv4Address": "192.168.0.2"},
                        {"Type": "IPv6", "IPv6Address": "fd00::2"},
                        {"Type": "IPv4", "IPv4Address": "192.168.0.3"}]},
  "protocols": [{"Name": "HTTP", "Enabled": true, "Port": [8080, 8081]},
                {"Name": "HTTPS", "Enabled": false, "Port": [65535]},
                {"Name": "RTSP", "Enabled": true, "Port": [1]}],
  "interfaces": [{"token": "eth0", "Enabled": true, "Name": "eth0", "HwAddress": "00:1a:2b:3c:4d:5e",
                  "MTU": 9000, "IPv4": {"Enabled": true, "DHCP": false,
                  "Manual": [["192.168.0.20", 23], ["10.1.2.3", 8]]}, "IPv6": {"Enabled": false}}]
})";

// Compares the simulated device's whole state before and after a save, so a page that disturbs a
// field it does not show is caught too.
class UntouchedSave : public DraventDialogTest {
protected:
    // One entry per single value, keyed by its path with list positions as numbers: the first HTTP
    // port is "protocols.0.Port.0".
    std::map<std::string, std::string> State() { return Flatten(Device().Dump()); }
    // Presses "Save"; the requests that wrote anything.
    std::vector<std::string> SaveAndWrites() {
        // Taken before the save, so the requests that loaded the page are not counted as its
        // writes.
        const size_t mark = Mark();
        prompts.clear();
        Save();
        // A save that shows no box at all passes here. The failure is not fatal, so the writes are
        // still returned and the caller still compares the state.
        for (const auto& p : prompts)
            if (p.mainInstruction != "Update Success")
                ADD_FAILURE() << p.mainInstruction.toStdString() << ": " << p.content.toStdString();
        std::vector<std::string> writes;
        // Whatever does not begin with "Get" counts as a write, so a Create or Delete request is
        // caught as well as a Set.
        for (const std::string& action : ActionsSince(mark))
            if (action.rfind("Get", 0) != 0) writes.push_back(action);
        return writes;
    }
};

TEST_F(UntouchedSave, EveryPageSavesWhatItLoadedAndAnEditChangesOnlyItsValue) {
    using Audio = dravent::OnvifAudioSetup;
    using Image = dravent::OnvifImageSetup;
    using Network = dravent::CSetupDeviceNetworkBasic;
    using Video = dravent::OnvifVideoSetup;
    // One row per page and edit; Network has two because its port and its search domain are
    // separate edits. The edits are only stored here and run later, once the row's page is open.
    const struct {
        const char* page;
        bool writes;  // an unchanged save writes at all
        // Empty for a page that is only checked for an unchanged save.
        std::function<void()> edit;
        // The complete difference expected, as path and "old -> new"; "-" stands for no value, as
        // when the profile loses its audio source.
        Changes edited;
    } rows[] = {
        {"Profile",
         false,
         [&] { Pick(dravent::OnvifProfileSetup::kIdKind[dravent::kKindAudioSource], "None"); },
         {{"profiles.prof0.AudioSource", "asc0 -> -"}}},
        {"Video",
         true,
         [&] { Type(Video::kIdFrameRate, "12"); },
         {{"configurations.VideoEncoder.vec0.RateControl.FrameRateLimit", "30 -> 12"}}},
        {"Image",
         true,
         [&] { Type(Image::kContrast.edit, "55.5"); },
         {{"imaging.vs0.settings.Contrast", "100 -> 55.5"}}},
        {"Audio",
         true,
         [&] { Pick(Audio::kIdBitrate, "64"); },
         {{"configurations.AudioEncoder.aec0.Bitrate", "80 -> 64"}}},
        {"Network",
         false,
         [&] { Type(Network::kIdPort[0], "8082"); },
         {{"protocols.0.Port.0", "8080 -> 8082"}}},
        {"Network",
         false,
         [&] { Type(Network::kIdDomain, "door.lan"); },
         {{"dns.SearchDomain.0", "example.lan -> door.lan"}}},
        {"User", false, {}, {}},
        {"PTZ", false, {}, {}},
    };
    // The device is opened with the same text for each row, so the second Network row starts again
    // from example.lan and port 8080.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        prompts.clear();
        ASSERT_NE(Open(kUnusualDevice), nullptr);
        Click(row.page);
        ASSERT_TRUE(prompts.empty()) << prompts[0].mainInstruction.toStdString();
        // Read after the page has loaded, so the first comparison covers the save alone.
        const auto loaded = State();
        const std::vector<std::string> writes = SaveAndWrites();
        // Checked in both directions: a page marked false must send no write, and one marked true
        // must send at least one even though nothing was edited.
        EXPECT_EQ(!writes.empty(), row.writes) << writes.size();
        // Writing is allowed as long as the values survive it: sending Quality 4.5 back as 4.5
        // passes, sending it as 4 fails.
        EXPECT_EQ(Diff(loaded, State()), Changes());
        if (!row.edit) continue;

        // A second baseline, so that the next difference holds the edit and nothing from the first
        // save.
        const auto saved = State();
        row.edit();
        SaveAndWrites();
        // Equality fails on a missing change and on an extra one: with port 8080 typed over as
        // 8082, the second HTTP port 8081 must still be there.
        EXPECT_EQ(Diff(saved, State()), row.edited);
    }
}

}  // namespace untouched_save_test
