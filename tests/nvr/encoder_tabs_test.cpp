// The Video and Audio tabs of the camera edit window against the simulated
// recorder's camera: what a load shows, how a codec pick refills its options,
// values no item stands for, and the exact encoder writes Apply sends.

#include <QLineEdit>
#include <QTreeWidget>

#include <map>

#include "nvr/core/setup_protocol.h"
#include "tests/nvr/cam_edit_fixture.h"

namespace encoder_tabs_test {

using namespace nvrtest;

// Each write code is its encoder read code with the leading 1 replaced by 2: the video encoders
// are read with 1010205 and written with 2010205.
constexpr int kVideoWrite = 2010205;
constexpr int kAudioWrite = 2010208;

// Video tab controls.
constexpr int kVideoSources = 1054;
// Picking a row here switches the fields below to that encoder; edits made to the one before are
// kept until Apply.
constexpr int kVideoEncoders = 1055;
constexpr int kVideoName = 1012;
constexpr int kVideoCodec = 1056;
constexpr int kResolution = 1057;
constexpr int kQuality = 1058;
// A free text edit, unlike the audio tab's bit rate, which is a list of what the codec offers.
constexpr int kVideoBitrate = 1013;
// The audio tab's encoder list has this same id, so a control must be looked up on the page of its
// own tab.
constexpr int kFrameRate = 1060;
// Audio tab controls.
constexpr int kAudioEncoders = 1060;
constexpr int kAudioName = 1061;
constexpr int kAudioCodec = 1062;
// The items depend on the codec: G.711 offers 64 here, G.726 offers 16, 24, 32 and 40.
constexpr int kAudioBitrate = 1063;
constexpr int kSampleRate = 1064;

// Three video encoders (the second with a quality and a frame rate outside
// their ranges, the third with a frame rate above it) and three audio ones
// (G.711, AAC with "640|64", and a codec that offers nothing).
FakeCamera EncoderCamera() {
    FakeCamera camera;
    camera.videoSources = {TokenEntry("VS1", "Lens"), TokenEntry("VS2", "Wide")};
    camera.audioSources = {TokenEntry("AS1", "Mic")};
    // The last two arguments are quality and frame rate. Against the ranges 1 to 5 and 1 to 30,
    // VE2 has 9 and 0 and VE3 has 60, while codec, resolution and bit rate are alike in all three.
    camera.videoEncoders = {VideoEncoderEntry("VE1", "Main", "3", "25"),
                            VideoEncoderEntry("VE2", "Sub", "9", "0"),
                            VideoEncoderEntry("VE3", "Fast", "2", "60")};
    // AE2 lists 640 before 64 so that a match on part of an item would choose the wrong row. AE3
    // has no option lists at all, which shows whether items of the encoder shown before are
    // cleared.
    camera.audioEncoders = {VoiceEncoderEntry(),
                            {{"token", "AE2"},
                             {"name", "Music"},
                             {"codec_list", "aac"},
                             {"codec", "aac"},
                             {"aac_bitrate_list", "640|64"},
                             {"bitrate", "64"},
                             {"aac_samplerate_list", "48|16"},
                             {"samplerate", "16"}},
                            {{"token", "AE3"},
                             {"name", "Raw"},
                             {"codec_list", "pcm"},
                             {"codec", "pcm"},
                             {"bitrate", "128"},
                             {"samplerate", "8"}}};
    return camera;
}

// The camera's address and account, which stand right after setup_code in each write to it.
const std::string kCameraFields = "cam_address=127.0.0.21&cam_port=80&cam_user=cam&cam_password=pw";

std::string VideoBody(const std::string& values) {
    // Bodies are compared as whole strings, so the order of the fields and the escaping in values
    // are part of what is checked.
    return "setup_code=2010205&" + kCameraFields + "&" + values;
}
std::string AudioBody(const std::string& values) {
    return "setup_code=2010208&" + kCameraFields + "&" + values;
}

// Both ends are included: Numbers(1, 5) gives the five items "1" to "5".
QStringList Numbers(int from, int to) {
    QStringList items;
    for (int i = from; i <= to; ++i)
        items << QString::number(i);
    return items;
}

// Joins number, name and token of each row, as in "1 Lens VS1". If the list is missing the result
// is empty, so the comparison fails instead of the loop reading a null pointer.
QStringList SourceRows(QWidget* page, int id) {
    QStringList rows;
    auto* list = FindCtrl<QTreeWidget>(page, id);
    for (int i = 0; list != nullptr && i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1) + " " +
                    list->topLevelItem(i)->text(2);
    return rows;
}

// Replaces the whole text. ASSERT_NE needs a function returning void and leaves only this helper,
// so after a missing edit the calling script carries on with the failure recorded.
void TypeIn(QWidget* page, int id, const QString& text) {
    auto* edit = FindCtrl<QLineEdit>(page, id);
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    edit->setText(text);
}

// What a video tab shows: the encoder list, name, codec, then each option
// list with its choice ("" for none).
struct VideoShown {
    QString name, codec;
    QStringList resolutions;
    QString resolution;
    QStringList qualities;
    QString quality, bitrate;
    QStringList frameRates;
    QString frameRate;
    // Compares the members one by one, so a field added to the struct is compared as well, but it
    // must also be filled in ShownVideo.
    bool operator==(const VideoShown&) const = default;
};
// The values are matched to the members by position, so the order here must follow the struct.
VideoShown ShownVideo(QWidget* page) {
    return {EditText(page, kVideoName),    ListChoice(page, kVideoCodec), ListRows(page, kResolution),
            ListChoice(page, kResolution), ListRows(page, kQuality),      ListChoice(page, kQuality),
            EditText(page, kVideoBitrate), ListRows(page, kFrameRate),    ListChoice(page, kFrameRate)};
}
// GoogleTest finds this by argument type, so it has to stay in the namespace of VideoShown. The
// frame rates are printed as a count to keep a failure message short.
void PrintTo(const VideoShown& v, std::ostream* os) {
    *os << v.name.toStdString() << " | " << v.codec.toStdString() << " | "
        << v.resolutions.join(",").toStdString() << " [" << v.resolution.toStdString() << "] | "
        << v.qualities.join(",").toStdString() << " [" << v.quality.toStdString() << "] | "
        << v.bitrate.toStdString() << " | " << v.frameRates.size() << " rates [" << v.frameRate.toStdString()
        << "]";
}

// The two lists share no item, so a change of codec leaves the loaded 1280x720 without a row.
const QStringList kH264Resolutions = {"1920x1080", "1280x720"};
const QStringList kJpegResolutions = {"640x480", "320x240"};

// RunTab does one complete visit with a recorder of its own. Tests that must change the camera's
// data beforehand or look at the recorder during the visit start a recorder themselves and use Run
// directly.
class EncoderTabs : public CamEditFixture {
protected:
    // Opens the tab on a recorder of the case's own, runs script on it,
    // presses Apply when asked, and gives back the writes with that code.
    std::vector<std::string> RunTab(int tab, int writeCode, const std::function<void(QWidget* page)>& script,
                                    bool apply = true, const QJsonObject& writeAnswer = {}) {
        NvrRecorder device;
        // Set before the recorder starts; when no answer is given, the recorder's own handling of
        // the write stays in place.
        if (!writeAnswer.isEmpty()) device.SetAnswer(writeCode, writeAnswer);
        StartOn(device, EncoderCamera());
        prompts.clear();
        Run([&](QWidget* window) {
            ClickTab(window, tab);
            script(Shown(window));
            // Apply follows the script, so whatever the script reads from the page is the state
            // before the save. A script that presses Apply itself passes false.
            if (apply) ClickApply(window);
        });
        // Copied into the fixture because the recorder ends with this function, and tests check
        // the order of reads and writes afterwards.
        requests = RequestsOf(device);
        return WritesOf(device, writeCode);
    }
    // All requests of the last RunTab, reads and writes in order, each as method, code and camera
    // address.
    std::vector<std::string> requests;
};

TEST_F(EncoderTabs, TheVideoTabShowsTheSourcesAndTheFirstEncoder) {
    QStringList sources, encoders;
    VideoShown shown;
    // Apply is pressed after this script although nothing was edited; the empty list of writes
    // below shows that such an Apply sends nothing.
    const auto writes = RunTab(kCamEditVideoTab, kVideoWrite, [&](QWidget* page) {
        sources = SourceRows(page, kVideoSources);
        encoders = ListRows(page, kVideoEncoders);
        shown = ShownVideo(page);
    });
    // The number in front is the row's position, followed by the name and the token.
    EXPECT_EQ(sources, (QStringList{"1 Lens VS1", "2 Wide VS2"}));
    EXPECT_EQ(encoders, (QStringList{"VE1", "VE2", "VE3"}));
    // H.264 current: its resolutions and its 30 frame rates.
    EXPECT_EQ(shown, (VideoShown{"Main", "h264", kH264Resolutions, "1280x720", Numbers(1, 5), "3", "4096",
                                 Numbers(1, 30), "25"}));
    // The encoders were read once, and no second read follows, since an Apply without changes does
    // not go to the camera.
    EXPECT_EQ(requests, (std::vector<std::string>{"GET 1010209 127.0.0.21", "GET 1010204 127.0.0.21",
                                                  "GET 1010205 127.0.0.21"}));
    EXPECT_TRUE(writes.empty());  // nothing changed
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(prompts.empty());
}

// Picks on the video tab, what they show and what Apply then writes.
TEST_F(EncoderTabs, VideoPicksAndTheirWrites) {
    // The first case shows the rule the others build on: with JPEG picked, 1280x720 and 25 are not
    // among the new items, so both lists show no choice, yet the write still carries them. A value
    // leaves the encoder only when the user picks another.
    struct VideoCase {
        const char* name;
        std::function<void(QWidget* page)> script;
        VideoShown shown;  // after the script
        std::vector<std::string> writes;
    } cases[] = {
        {"JPEG picked: both lists refilled before anything is applied; unpicked values stay",
         [](QWidget* page) { Pick(page, kVideoCodec, 0); },
         {"Main", "jpeg", kJpegResolutions, "", Numbers(1, 5), "3", "4096", Numbers(1, 15), ""},
         {VideoBody("encoder_token=VE1&encoder_name=Main&encoder_codec=jpeg&encoder_resolution=1280x720"
                    "&encoder_quality=3&encoder_bitrate=4096&encoder_framerate=25")}},
        {"JPEG with its own resolution and frame rate",
         [](QWidget* page) {
             // The codec goes first because it refills the resolution and frame rate lists. Rows
             // count from 0, so in the new lists row 1 is 320x240, row 9 is frame rate 10, and row
             // 4 is quality 5.
             Pick(page, kVideoCodec, 0);
             Pick(page, kResolution, 1);
             Pick(page, kFrameRate, 9);
             Pick(page, kQuality, 4);
             TypeIn(page, kVideoBitrate, "512");
             // The name holds the characters that separate pairs in a body, so they must arrive
             // escaped, as %26 and %3d.
             TypeIn(page, kVideoName, "Main & more=1");
         },
         {"Main & more=1", "jpeg", kJpegResolutions, "320x240", Numbers(1, 5), "5", "512", Numbers(1, 15),
          "10"},
         {VideoBody(
             "encoder_token=VE1&encoder_name=Main%20%26%20more%3d1&encoder_codec=jpeg"
             "&encoder_resolution=320x240&encoder_quality=5&encoder_bitrate=512&encoder_framerate=10")}},
        {"quality 9 in 1..5 and frame rate 0 in 1..30 show no choice and are no change",
         [](QWidget* page) { Pick(page, kVideoEncoders, 1); },
         {"Sub", "h264", kH264Resolutions, "1280x720", Numbers(1, 5), "", "4096", Numbers(1, 30), ""},
         {}},
        {"... and go back as loaded with another change",
         [](QWidget* page) {
             // The encoder is picked before typing, since the name edit belongs to the encoder
             // shown. The rename makes VE2 a change, and its write shows that 9 and 0 are sent
             // although the lists show no choice for them.
             Pick(page, kVideoEncoders, 1);
             TypeIn(page, kVideoName, "Second");
         },
         {"Second", "h264", kH264Resolutions, "1280x720", Numbers(1, 5), "", "4096", Numbers(1, 30), ""},
         {VideoBody("encoder_token=VE2&encoder_name=Second&encoder_codec=h264&encoder_resolution=1280x720"
                    "&encoder_quality=9&encoder_bitrate=4096&encoder_framerate=0")}},
        {"frame rate 60 in 1..30 shows no choice and stays 60",
         [](QWidget* page) {
             // Picking quality 1 gives VE3 something to write; the frame rate, which has no row,
             // must go back as 60 and not be cut to 30.
             Pick(page, kVideoEncoders, 2);
             Pick(page, kQuality, 0);
         },
         {"Fast", "h264", kH264Resolutions, "1280x720", Numbers(1, 5), "1", "4096", Numbers(1, 30), ""},
         {VideoBody("encoder_token=VE3&encoder_name=Fast&encoder_codec=h264&encoder_resolution=1280x720"
                    "&encoder_quality=1&encoder_bitrate=4096&encoder_framerate=60")}},
        {"edits of two encoders are sent together, in order",
         [](QWidget* page) {
             // VE3 is edited before VE1, but the writes follow the list: VE1, then VE3. VE2 was
             // not touched and is not sent.
             Pick(page, kVideoEncoders, 2);
             TypeIn(page, kVideoBitrate, "2048");
             Pick(page, kVideoEncoders, 0);
             Pick(page, kResolution, 0);
         },
         {"Main", "h264", kH264Resolutions, "1920x1080", Numbers(1, 5), "3", "4096", Numbers(1, 30), "25"},
         {VideoBody("encoder_token=VE1&encoder_name=Main&encoder_codec=h264&encoder_resolution=1920x1080"
                    "&encoder_quality=3&encoder_bitrate=4096&encoder_framerate=25"),
          VideoBody("encoder_token=VE3&encoder_name=Fast&encoder_codec=h264&encoder_resolution=1280x720"
                    "&encoder_quality=2&encoder_bitrate=2048&encoder_framerate=60")}},
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.name);
        VideoShown shown;
        const auto writes = RunTab(kCamEditVideoTab, kVideoWrite, [&](QWidget* page) {
            c.script(page);
            // Taken before RunTab presses Apply, so it shows the effect of the picks alone.
            shown = ShownVideo(page);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(writes, c.writes);
        // One save counts once, even in the last case where it sends two writes.
        EXPECT_EQ(changed, c.writes.empty() ? 0 : 1);
        EXPECT_TRUE(prompts.empty());
    }
}

// A bit rate the camera did not send shows as none: left so, it stays unsent; typed, it goes as typed.
TEST_F(EncoderTabs, ABitrateNotSentShowsNoneAndStaysUnsent) {
    FakeCamera camera = EncoderCamera();
    // Removes the key itself rather than emptying its value, which is how a camera that does not
    // send a bit rate looks.
    std::erase_if(camera.videoEncoders[0], [](const auto& pair) { return pair.first == "bitrate"; });
    const struct {
        const char* name;
        QString typed;  // null: the field left as shown
        std::string write;
    } cases[] = {
        {"left empty", QString(),
         "encoder_token=VE1&encoder_name=Other&encoder_codec=h264&encoder_resolution=1280x720"
         "&encoder_quality=3&encoder_framerate=25"},
        {"typed 0", "0",
         "encoder_token=VE1&encoder_name=Other&encoder_codec=h264&encoder_resolution=1280x720"
         "&encoder_quality=3&encoder_bitrate=0&encoder_framerate=25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NvrRecorder device;
        StartOn(device, camera);
        QString shown;
        Run([&](QWidget* window) {
            ClickTab(window, kCamEditVideoTab);
            QWidget* page = Shown(window);
            shown = EditText(page, kVideoBitrate);
            // The name changes in both cases so that a write takes place, and the body can then
            // show whether encoder_bitrate is in it.
            TypeIn(page, kVideoName, "Other");
            // A null string means no typing, which is not the same as typing an empty text. The
            // typed "0" must be sent as 0 and not be taken for an absent value.
            if (!c.typed.isNull()) TypeIn(page, kVideoBitrate, c.typed);
            ClickApply(window);
        });
        EXPECT_EQ(shown, "");
        EXPECT_EQ(WritesOf(device, kVideoWrite), (std::vector<std::string>{VideoBody(c.write)}));
    }
}

// The user's edits go onto the encoder as the camera holds it just before the
// write: the codec, resolution and frame rate are one unit, quality and bit
// rate keys of their own; a unit both changed (unless alike) is a conflict and
// stays the user's whole. Checked on what the camera holds.
TEST_F(EncoderTabs, EditsGoOntoTheEncoderAsTheCameraHoldsItJustBeforeTheWrite) {
    // In each case the user lowers the frame rate from 25 to 23. The cases differ in what another
    // client did to VE1 between the load and the Apply, and in whether that touched the same unit.
    const struct {
        const char* name;
        Pairs meanwhile;  // changes to VE1
        Pairs held;       // VE1's changes after Apply
        Pairs heldAfter;  // after a second Apply
        QString told;
    } cases[] = {
        {"another client set bit rate and quality, the user lowered the frame rate",
         {{"bitrate", "2048"}, {"quality", "5"}},
         {{"bitrate", "2048"}, {"quality", "5"}, {"framerate", "23"}},
         {{"bitrate", "2048"}, {"quality", "5"}, {"framerate", "23"}},
         ""},
        {"another client changed the resolution of the frame rate the user lowered, and the quality",
         {{"resolution", "1920x1080"}, {"quality", "5"}},
         {{"resolution", "1920x1080"}, {"quality", "5"}},
         {{"quality", "5"}, {"framerate", "23"}},
         "Main: h264 1920x1080 25"},
        {"the user alone", {}, {{"framerate", "23"}}, {{"framerate", "23"}}, ""},
        {"both lowered the frame rate alike",
         {{"framerate", "23"}},
         {{"framerate", "23"}},
         {{"framerate", "23"}},
         ""},
        {"both changed the frame rate otherwise: a conflict",
         {{"framerate", "15"}},
         {{"framerate", "15"}},
         {{"framerate", "23"}},
         "Main: h264 1280x720 15"},
    };
    // VE1 as the camera holds it, the changes made.
    const auto heldVe1 = [](const NvrRecorder& device) {
        // A map drops the order of the pairs, so the comparison is about values and not about
        // where a write put them.
        std::map<std::string, std::string> fields;
        for (const QJsonValue pair :
             device.HeldCameras()[0].toObject()["video_encoders"].toArray()[0].toArray())
            fields[pair[0].toString().toStdString()] = pair[1].toString().toStdString();
        return fields;
    };
    // The arguments must match those of VE1 in EncoderCamera, as this is the starting point the
    // expected changes are laid over.
    const auto ve1With = [](const Pairs& changes) {
        std::map<std::string, std::string> fields;
        for (const auto& [key, value] : With(VideoEncoderEntry("VE1", "Main", "3", "25"), changes))
            fields[key] = value;
        return fields;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NvrRecorder device;
        StartOn(device, EncoderCamera());
        prompts.clear();
        Run([&](QWidget* window) {
            // The tab has to be opened before the camera is changed below, so that the page holds
            // the old values when Apply reads the encoder again.
            ClickTab(window, kCamEditVideoTab);
            FakeCamera meanwhile = EncoderCamera();
            meanwhile.videoEncoders[0] = With(meanwhile.videoEncoders[0], c.meanwhile);
            // The list is emptied first, so the changed camera takes the place of the loaded one
            // at index 0, where heldVe1 looks for it.
            device.state["cameras"] = QJsonArray();
            AddCamera(device, meanwhile);
            device.Update();
            // The rows start at 1, so row 22 is frame rate 23.
            Pick(Shown(window), kFrameRate, 22);
            ClickApply(window);
            // After a conflict the camera still holds the other client's values, as nothing was
            // written. In the other cases the user's 23 is already on it.
            EXPECT_EQ(heldVe1(device), ve1With(c.held));
            ClickApply(window);
            // After the conflict was told, a second Apply writes the user's unit whole. In the
            // second case that is h264, 1280x720 and 23, so the other client's 1920x1080 is gone,
            // while its quality 5, a unit of its own, remains.
            EXPECT_EQ(heldVe1(device), ve1With(c.heldAfter));
        });
        // At most one message is expected for the two Applies: a conflict is told by the first,
        // with the encoder's name and the codec, resolution and frame rate now on the camera, and
        // the second must not tell it again.
        std::vector<QString> told;
        if (!c.told.isEmpty()) told.push_back(Text(495) + "\n" + c.told);
        EXPECT_EQ(prompts, told);
    }
}

// Two encoders are edited and the recorder refuses with res=500. The save must end at the first
// refusal, and the edits must still count as changes afterwards.
TEST_F(EncoderTabs, ARefusedWriteStopsTheSaveAndKeepsTheChangesPending) {
    const auto writes = RunTab(
        kCamEditVideoTab, kVideoWrite,
        [&](QWidget* page) {
            TypeIn(page, kVideoBitrate, "100");
            Pick(page, kVideoEncoders, 1);
            TypeIn(page, kVideoName, "Second");
            // Pressed inside the script because the steps after the refusal need the window still
            // open; this is why RunTab is told not to apply.
            ClickApply(page->window());  // refused at the first encoder: string 94
            // Still changed: leaving asks, and No keeps the edits.
            answers = {ui::kIdNo};
            // Another tab is a way of leaving, so the pending edits bring up string 93 here.
            ClickTab(page->window(), kCamEditNetworkTab);
        },
        false, QJsonObject{{"body", "res=500"}});
    // The order matters: the refusal first, then the question about the changes that are still
    // pending.
    EXPECT_EQ(prompts, (std::vector<QString>{Text(94), Text(93)}));
    const std::string first = VideoBody(
        "encoder_token=VE1&encoder_name=Main&encoder_codec=h264"
        "&encoder_resolution=1280x720&encoder_quality=3&encoder_bitrate=100"
        "&encoder_framerate=25");
    // One body only: the renamed VE2 was pending too but was not sent after VE1 had been refused.
    EXPECT_EQ(writes, (std::vector<std::string>{first}));
}

TEST_F(EncoderTabs, AudioTab) {
    // The lists are joined with commas, so "" stands for an empty list as well as for no choice.
    // As on the video tab, a value without a row is kept: after G.726 is picked, 64 is no longer
    // offered but is still what gets written.
    struct AudioCase {
        const char* name;
        std::function<void(QWidget* page)> script;
        QStringList shown;  // name, codec, bit rates, bit rate, sample rates, sample rate, after the script
        std::vector<std::string> writes;
    } cases[] = {
        {"loaded: the first encoder's G.711 options",
         [](QWidget*) {},
         QStringList{"Voice", "g711", "64", "64", "8", "8"},
         {}},
        {"G.726 picked offers its four bit rates; 64 is none of them",
         [](QWidget* page) { Pick(page, kAudioCodec, 1); },
         QStringList{"Voice", "g726", "16,24,32,40", "", "8,16", "8"},
         {AudioBody("encoder_token=AE1&encoder_name=Voice&encoder_codec=g726&encoder_bitrate=64"
                    "&encoder_samplerate=8")}},
        {"G.726 with a bit rate and sample rate picked",
         [](QWidget* page) {
             // The codec comes first, as it refills the lists the next two picks count in: row 2
             // of 16, 24, 32, 40 is 32, and row 1 of 8, 16 is 16.
             Pick(page, kAudioCodec, 1);
             Pick(page, kAudioBitrate, 2);
             Pick(page, kSampleRate, 1);
         },
         QStringList{"Voice", "g726", "16,24,32,40", "32", "8,16", "16"},
         {AudioBody("encoder_token=AE1&encoder_name=Voice&encoder_codec=g726&encoder_bitrate=32"
                    "&encoder_samplerate=16")}},
        {"64 in 640|64 is the item 64, so nothing changes",
         [](QWidget* page) { Pick(page, kAudioEncoders, 1); },
         QStringList{"Music", "aac", "640,64", "64", "48,16", "16"},
         {}},
        {"a codec with no options shows none of another encoder's",
         [](QWidget* page) { Pick(page, kAudioEncoders, 2); },
         QStringList{"Raw", "pcm", "", "", "", ""},
         {}},
        {"two encoders sent together",
         [](QWidget* page) {
             // The name belongs to AE1, which is shown at first. It has to survive the move to
             // AE2, where row 0 of 48, 16 sets the sample rate to 48.
             TypeIn(page, kAudioName, "Speech");
             Pick(page, kAudioEncoders, 1);
             Pick(page, kSampleRate, 0);
         },
         QStringList{"Music", "aac", "640,64", "64", "48,16", "48"},
         {AudioBody("encoder_token=AE1&encoder_name=Speech&encoder_codec=g711&encoder_bitrate=64"
                    "&encoder_samplerate=8"),
          AudioBody("encoder_token=AE2&encoder_name=Music&encoder_codec=aac&encoder_bitrate=64"
                    "&encoder_samplerate=48")}},
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown, encoders;
        const auto writes = RunTab(kCamEditAudioTab, kAudioWrite, [&](QWidget* page) {
            // Read before the script runs; the script changes the shown encoder but not the list,
            // so the same three tokens are expected in each case.
            encoders = ListRows(page, kAudioEncoders);
            c.script(page);
            shown = QStringList{EditText(page, kAudioName),
                                ListChoice(page, kAudioCodec),
                                ListRows(page, kAudioBitrate).join(","),
                                ListChoice(page, kAudioBitrate),
                                ListRows(page, kSampleRate).join(","),
                                ListChoice(page, kSampleRate)};
        });
        EXPECT_EQ(encoders, (QStringList{"AE1", "AE2", "AE3"}));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(writes, c.writes);
        // The sources, then the encoders; then the encoders read just before one POST per write, and
        // the tab read again.
        std::vector<std::string> expected = {"GET 1010209 127.0.0.21", "GET 1010207 127.0.0.21",
                                             "GET 1010208 127.0.0.21"};
        // A case without writes ends after the three reads of the load: with nothing to send, the
        // encoders are not read again.
        if (!c.writes.empty()) {
            expected.push_back("GET 1010208 127.0.0.21");
            // One read of the encoders serves all writes of a save. With two writes the list is 3
            // reads, 1 read, 2 POSTs and 2 reads, 8 requests in all.
            expected.insert(expected.end(), c.writes.size(), "POST 2010208 127.0.0.21");
            expected.insert(expected.end(), {"GET 1010207 127.0.0.21", "GET 1010208 127.0.0.21"});
        }
        EXPECT_EQ(requests, expected);
        EXPECT_TRUE(prompts.empty());
    }
}

// Either read failing is enough: sources without encoders, or encoders without sources, do not
// count as loaded data.
TEST_F(EncoderTabs, AFailedReadLeavesTheTabWithoutData) {
    for (int code : {nvr::kAudioSourcesCode, nvr::kAudioEncodersCode}) {
        SCOPED_TRACE(code);
        FakeCamera camera = EncoderCamera();
        // The reply is replaced for one code per round, so the other read of the tab still gets
        // the camera's data.
        camera.replies[code] = "res=404";
        NvrRecorder device;
        StartOn(device, camera);
        prompts.clear();
        Run([&](QWidget* window) {
            ClickTab(window, kCamEditAudioTab);
            ClickApply(window);  // no data: the save fails
        });
        // The one message is string 94, the same as for a refused write, and it comes from Apply;
        // no write may reach the camera.
        EXPECT_EQ(prompts, (std::vector<QString>{Text(94)}));
        EXPECT_TRUE(WritesOf(device, kAudioWrite).empty());
        EXPECT_EQ(changed, 0);
    }
}

}  // namespace encoder_tabs_test
