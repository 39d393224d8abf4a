// The stream table of the camera registration page against the simulated
// recorder's camera: how selecting a camera fills it, how the picks in its
// tagged cells refill the others, and the writes (in order) of its apply.

#include <QTreeWidget>

#include <map>

#include "tests/nvr/camera_fixture.h"
#include "tests/nvr/event_page_helpers.h"

namespace stream_settings_test {

using nvrtest::ClickCtrl;
using nvrtest::FakeCamera;
using nvrtest::NvrRecorder;
using nvrtest::Pairs;

// Button id of the stream table's own apply. It is separate from the page's Apply, which RunStream
// presses itself once the script has returned, so a script that wants camera writes must click
// this one.
constexpr int kStreamApply = 6;

// Channel 1 holds the camera with profile token and name as the recorder keeps it.
Pairs StreamRegTable(const std::string& token, const std::string& name) {
    Pairs table;
    // All 32 slots are written out although the simulated recorder reports four channels. Slots 2
    // to 32 are unused: empty texts, port "0" and eth_number "-1".
    for (int i = 1; i <= 32; ++i) {
        const bool used = i == 1;
        // Gives keys such as "ch1_profile_token", the form the test of the page's own write
        // searches for.
        const std::string ch = "ch" + std::to_string(i) + "_";
        // profile_token and profile_name have to stay neighbours in this order, since that test
        // looks for the two as one piece of text.
        const Pairs keys = {{"name", used ? "Door" : ""},
                            {"model", used ? "AC-1" : ""},
                            {"address", used ? "127.0.0.21" : ""},
                            {"port", used ? "80" : "0"},
                            {"user", used ? "cam" : ""},
                            {"password", used ? "pw" : ""},
                            {"profile_token", used ? token : ""},
                            {"profile_name", used ? name : ""},
                            {"protocol", used ? "HTTP" : ""},
                            {"vendor", used ? "Acme" : ""},
                            {"accessible", "1"},
                            {"eth_number", used ? "1" : "-1"}};
        for (const auto& [key, value] : keys)
            table.emplace_back(ch + key, value);
    }
    return table;
}

// Two profiles: "Main" with every member, "Second" without audio and with a
// PTZ configuration whose token holds ":".
FakeCamera StreamCamera() {
    FakeCamera camera;
    camera.videoSources = {nvrtest::TokenEntry("VS1", "Lens")};
    camera.audioSources = {nvrtest::TokenEntry("AS1", "Mic")};
    // The second token holds the separator that the PTZ cell puts between token and name. It shows
    // as "PT:Z2 : Dome", so cutting that text at its first ":" would give "PT" and the profile
    // write would carry the wrong token.
    camera.ptz = {nvrtest::TokenEntry("PTZ1", "Head"), nvrtest::TokenEntry("PT:Z2", "Dome")};
    camera.videoEncoders = {nvrtest::VideoEncoderEntry("VE1", "VE1name", "3", "25"),
                            nvrtest::VideoEncoderEntry("VE2", "VE2name", "3", "25")};
    // The first encoder offers g711 and g726, the second aac and g711. The shared g711 shows
    // whether a codec offered by two encoders is listed once, and only the first can serve a g726
    // pick.
    camera.audioEncoders = {nvrtest::VoiceEncoderEntry(),
                            {{"token", "AE2"},
                             {"name", "Music"},
                             {"codec_list", "aac|g711"},
                             {"codec", "aac"},
                             {"aac_bitrate_list", "128"},
                             {"bitrate", "128"},
                             {"aac_samplerate_list", "48"},
                             {"samplerate", "48"}}};
    // The fourth and sixth arguments are the audio source and the audio encoder. Both are empty
    // for "Second", which makes it the profile without audio.
    camera.profiles = {nvrtest::ProfileEntry("P1", "Main", "VS1", "AS1", "VE1", "AE1", "PTZ1"),
                       nvrtest::ProfileEntry("P2", "Second", "VS1", "", "VE2", "", "PT:Z2")};
    return camera;
}

// Address and log-in as they follow the setup code in each camera write. They repeat the values of
// slot 1 in StreamRegTable, and a change to one needs the same change in the other.
const std::string kStreamCamera = "cam_address=127.0.0.21&cam_port=80&cam_user=cam&cam_password=pw";

// Builds the whole expected body of a profile write. Bodies are compared as text, so the order of
// the fields counts as much as their values.
std::string StreamProfile(const std::string& values) {
    return "setup_code=2010209&" + kStreamCamera + "&" + values;
}
// The same for a write of the video encoder.
std::string StreamVideo(const std::string& values) {
    return "setup_code=2010205&" + kStreamCamera + "&" + values;
}
// The same for a write of the audio encoder.
std::string StreamAudio(const std::string& values) {
    return "setup_code=2010208&" + kStreamCamera + "&" + values;
}
// What an untouched "Main" sends. kStreamCamera must stay above this line: strings at namespace
// scope are built in the order they are declared, and StreamProfile reads it while this one is
// being built.
const std::string kMainProfile = StreamProfile(
    "profile_token=P1&profile_name=Main&profile_videosource_token=VS1&profile_videoencoder_token=VE1"
    "&profile_audiosource_token=AS1&profile_audioencoder_token=AE1&profile_ptz_token=PTZ1");
// Encoder name and quality have no cell in the table, so the values the camera gave must come back
// unchanged.
const std::string kVE1 = StreamVideo(
    "encoder_token=VE1&encoder_name=VE1name&encoder_codec=h264&encoder_resolution=1280x720&encoder_quality=3"
    "&encoder_bitrate=4096&encoder_framerate=25");
const std::string kAE1 = StreamAudio(
    "encoder_token=AE1&encoder_name=Voice&encoder_codec=g711&encoder_bitrate=64&encoder_samplerate=8");
// The channel notice is a GET without a body, so it is recognised by its request line. The cases
// expect it last, and only when something in the table was changed.
const std::string kNotice = "GET /setup.php?setup_code=2010212&channel=1 HTTP/1.0";

// The value cells, row by row.
constexpr int kStreamValueCells[][2] = {{0, 1}, {1, 1}, {1, 3}, {2, 1}, {2, 3},
                                        {3, 1}, {3, 3}, {4, 1}, {4, 3}};

// Every value cell's text and items: "text [item|item]", or "text [n items]" for more than three.
QStringList StreamCells(QWidget* table) {
    // The nine texts come in this order: profile, video codec, audio codec, resolution, audio bit
    // rate, video bit rate, sample rate, frame rate, PTZ. The expected lists below follow it.
    QStringList cells;
    for (const auto& [row, column] : kStreamValueCells) {
        const QStringList items = nvrtest::CellItems(table, row, column);
        // Three items are still spelled out and four become a count, as in "g726 [4 items]". A
        // cell with neither text nor items gives " []", which is how an empty table is recognised.
        cells << nvrtest::CellText(table, row, column) + (items.size() > 3
                                                              ? QString(" [%1 items]").arg(items.size())
                                                              : " [" + items.join("|") + "]");
    }
    return cells;
}

// Runs one whole session per RunStream call: recorder set up, camera selected, script, page's
// Apply. The camera writes are returned, while reads and pageWrite hold the rest of the last
// session, so a test must look at them before it runs another.
class StreamSettings : public nvrtest::NvrPageTest {
protected:
    // Loads the page with the camera on channel 1 under that profile, selects
    // it, runs script on the page and its stream table, then presses the
    // page's Apply; the camera writes and channel notices come back in order.
    std::vector<std::string> RunStream(const std::function<void(QWidget* page, QWidget* table)>& script,
                                       const FakeCamera& camera = StreamCamera(),
                                       const std::string& token = "P1", const std::string& name = "Main",
                                       const std::map<int, QJsonObject>& answers = {}) {
        // One test may run several sessions on the same fixture. Without this, the prompts of an
        // earlier case would count against the next one.
        prompts.clear();
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.state["config"] = QString("total_ch=4\r\n");
        device.SetTable(1010200, StreamRegTable(token, name));
        device.SetTable(1010100, {{"enable", "0"}});
        // Replaces the recorder's reply for single setup codes, for example a "res=500" for one of
        // the three writes. A refused write is still recorded and so still counted.
        for (const auto& [code, answer] : answers)
            device.SetAnswer(code, answer);
        nvrtest::AddCamera(device, camera);
        device.Start();
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, "Camera Registration");
            QWidget* page = ShownPage(window);
            auto* list = nvrtest::FindCtrl<QTreeWidget>(page, 1024);
            // ASSERT leaves only this lambda. If the list is not found, the script and the page's
            // Apply are skipped, but the code after RunSetupOn still runs.
            ASSERT_NE(list, nullptr);
            list->topLevelItem(0)->setSelected(true);
            // Delivers the events that the selection posted, so that the script meets the table
            // after they were handled.
            QCoreApplication::sendPostedEvents();
            script(page, nvrtest::EventTable(page, 1));
            // The page's own Apply, pressed in every session whatever the script did. It causes
            // the closing read of 1010200 and the write of 2010200.
            PressDialogButton(window, 3);
        });
        reads.clear();
        std::vector<std::string> writes;
        for (const nvrtest::RecordedRequest& r : device.Requests()) {
            // The setup code is the first field of the query for a GET and of the form for a POST:
            // "setup_code=2010212&channel=1" gives "2010212". A request with neither gives an
            // empty code and matches nothing below.
            const std::string code =
                r.query.empty() ? (r.form.empty() ? "" : r.form[0].second) : r.query[0].second;
            // Notices and writes go into one list in the order they arrived, so a test can also
            // check that the notice follows the writes.
            if (code == "2010212") writes.push_back(r.requestLine);
            if (code == "2010205" || code == "2010208" || code == "2010209") writes.push_back(r.body);
            // rfind from position 0 is a test for the prefix: 1010200 and 1010210 are kept, the
            // read of 1010100 is not.
            if (code.rfind("10102", 0) == 0) reads.push_back(code);
        }
        const auto page = device.LastWrite(2010200);
        // Set in every session, to an empty text if the page wrote nothing, so that no body of an
        // earlier one is left behind.
        pageWrite = page ? page->body : "";
        return writes;
    }
    // Codes beginning with 10102 that the last session read, in order.
    std::vector<std::string> reads;
    // Body of the page's own last write in that session, not of a camera write.
    std::string pageWrite;
};

TEST_F(StreamSettings, SelectingACameraFillsTheTableFromItsData) {
    QStringList cells;
    // The cells are copied inside the script, while the page is still open and before its Apply is
    // pressed.
    const auto writes = RunStream([&](QWidget*, QWidget* table) { cells = StreamCells(table); });
    // Only the video bit rate has a text but no items, because it is typed and not picked. "Main"
    // uses the encoder AE1, so aac, which only AE2 offers, is not in the audio list.
    EXPECT_EQ(cells, (QStringList{"Main [Main|Second]", "h264 [jpeg|h264]", "g711 [Not Use|g711|g726]",
                                  "1280x720 [1920x1080|1280x720]", "64 [64]", "4096 []", "8 [8]",
                                  "25 [30 items]", "PTZ1 : Head [Not Use|PTZ1 : Head|PT:Z2 : Dome]"}));
    // The last read is the page's, just before Apply writes it.
    EXPECT_EQ(reads,
              (std::vector<std::string>{"1010200", "1010210", "1010209", "1010205", "1010208", "1010200"}));
    // The stream apply was not clicked, and the page's own Apply must not write to the camera by
    // itself.
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(PromptTexts().isEmpty());
}

TEST_F(StreamSettings, PicksAndTheStreamApply) {
    // Every case starts on a new recorder with "Main" selected, so no pick carries over into the
    // next case.
    struct StreamCase {
        const char* name;
        std::function<void(QWidget* page, QWidget* table)> script;
        QStringList cells;  // after the script; empty: not looked at
        std::vector<std::string> writes;
    } cases[] = {
        {"unchanged: the three writes, no notice",
         [](QWidget* page, QWidget*) { ClickCtrl(page, kStreamApply); },
         {},
         {kMainProfile, kVE1, kAE1}},
        {"JPEG: its resolutions, a read-only empty bit rate; the encoder keeps its bit rate",
         [](QWidget* page, QWidget* table) {
             // 1280x720 is not among the JPEG resolutions, so that cell goes empty, as do the bit
             // rate and the frame rate. The write still carries 1280x720, 4096 and 25: an empty
             // cell leaves the encoder's value as it was.
             nvrtest::PickInCell(table, 1, 1, "jpeg");
             ClickCtrl(page, kStreamApply);
         },
         {"Main [Main|Second]", "jpeg [jpeg|h264]", "g711 [Not Use|g711|g726]", " [640x480|320x240]",
          "64 [64]", " []", "8 [8]", " [15 items]", "PTZ1 : Head [Not Use|PTZ1 : Head|PT:Z2 : Dome]"},
         {kMainProfile,
          StreamVideo("encoder_token=VE1&encoder_name=VE1name&encoder_codec=jpeg&encoder_resolution=1280x720"
                      "&encoder_quality=3&encoder_bitrate=4096&encoder_framerate=25"),
          kAE1, kNotice}},
        {"Not Use empties the profile's audio source and encoder and writes no audio encoder",
         [](QWidget* page, QWidget* table) {
             // The audio bit rate and sample rate lose both text and items. The profile is written
             // with empty audio tokens, and with no encoder left to set, the audio write is
             // dropped while the notice still follows.
             nvrtest::PickInCell(table, 1, 3, "Not Use");
             ClickCtrl(page, kStreamApply);
         },
         {"Main [Main|Second]", "h264 [jpeg|h264]", "Not Use [Not Use|g711|g726]",
          "1280x720 [1920x1080|1280x720]", " []", "4096 []", " []", "25 [30 items]",
          "PTZ1 : Head [Not Use|PTZ1 : Head|PT:Z2 : Dome]"},
         {StreamProfile(
              "profile_token=P1&profile_name=Main&profile_videosource_token=VS1"
              "&profile_videoencoder_token=VE1&profile_audiosource_token=&profile_audioencoder_token="
              "&profile_ptz_token=PTZ1"),
          kVE1, kNotice}},
        {"a profile without audio offers every codec; the pick's first encoder becomes the profile's",
         [](QWidget* page, QWidget* table) {
             nvrtest::PickInCell(table, 0, 1, "Second");
             // Checked before the pick, because the list taken afterwards shows only "4 items".
             // With no audio encoder in the profile, the codecs of all encoders are joined: g711
             // and g726 from AE1, then aac from AE2, whose g711 is not repeated.
             EXPECT_EQ(nvrtest::CellItems(table, 1, 3), (QStringList{"Not Use", "g711", "g726", "aac"}));
             EXPECT_EQ(nvrtest::CellText(table, 1, 3), "Not Use");
             // AE1 is the first encoder that offers g726 and AS1 the only audio source, so the
             // profile write must carry both tokens although the profile had neither.
             nvrtest::PickInCell(table, 1, 3, "g726");
             ClickCtrl(page, kStreamApply);
         },
         {"Second [Main|Second]", "h264 [jpeg|h264]", "g726 [4 items]", "1280x720 [1920x1080|1280x720]",
          "16 [4 items]", "4096 []", "8 [8|16]", "25 [30 items]",
          "PT:Z2 : Dome [Not Use|PTZ1 : Head|PT:Z2 : Dome]"},
         {StreamProfile("profile_token=P2&profile_name=Second&profile_videosource_token=VS1"
                        "&profile_videoencoder_token=VE2&profile_audiosource_token=AS1"
                        "&profile_audioencoder_token=AE1&profile_ptz_token=PT:Z2"),
          StreamVideo("encoder_token=VE2&encoder_name=VE2name&encoder_codec=h264&encoder_resolution=1280x720"
                      "&encoder_quality=3&encoder_bitrate=4096&encoder_framerate=25"),
          StreamAudio("encoder_token=AE1&encoder_name=Voice&encoder_codec=g726&encoder_bitrate=16"
                      "&encoder_samplerate=8"),
          kNotice}},
        {"typed bit rate, picked frame rate and PTZ none",
         [](QWidget* page, QWidget* table) {
             // Typed rather than picked, as this cell has no items. The number must reach
             // encoder_bitrate just as it was entered.
             nvrtest::TypeInCell(table, 3, 1, "2048");
             nvrtest::PickInCell(table, 4, 1, "30");
             // For PTZ, "Not Use" turns into an empty token in the profile write. The field itself
             // is still sent.
             nvrtest::PickInCell(table, 4, 3, "Not Use");
             ClickCtrl(page, kStreamApply);
         },
         {},
         {StreamProfile("profile_token=P1&profile_name=Main&profile_videosource_token=VS1"
                        "&profile_videoencoder_token=VE1&profile_audiosource_token=AS1"
                        "&profile_audioencoder_token=AE1&profile_ptz_token="),
          StreamVideo("encoder_token=VE1&encoder_name=VE1name&encoder_codec=h264&encoder_resolution=1280x720"
                      "&encoder_quality=3&encoder_bitrate=2048&encoder_framerate=30"),
          kAE1, kNotice}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList cells;
        const auto writes = RunStream([&](QWidget* page, QWidget* table) {
            c.script(page, table);
            // Taken after the script's click on apply, so the cells also show that applying does
            // not refill them: after the JPEG case the resolution is still empty although 1280x720
            // was written.
            cells = StreamCells(table);
        });
        if (!c.cells.isEmpty()) {
            EXPECT_EQ(cells, c.cells);
        }
        // Compares number, order and full text: profile, video encoder, audio encoder if there is
        // one, then the notice.
        EXPECT_EQ(writes, c.writes);
        EXPECT_TRUE(PromptTexts().isEmpty());
    }
}

TEST_F(StreamSettings, AnApplyKeepsTheProfilesSourcesOnACameraWithSeveral) {
    FakeCamera camera = StreamCamera();
    // With one source of each kind, keeping the profile's source and taking the camera's first
    // give the same write. A second source tells the two apart.
    camera.videoSources = {nvrtest::TokenEntry("VS1", "Lens"), nvrtest::TokenEntry("VS2", "Zoom lens")};
    camera.audioSources = {nvrtest::TokenEntry("AS1", "Mic"), nvrtest::TokenEntry("AS2", "Line in")};
    // The profile sits on the second source of each kind. No cell shows a source, so VS2 and AS2
    // can only come from the profile itself.
    camera.profiles[0] = nvrtest::ProfileEntry("P1", "Main", "VS2", "AS2", "VE1", "AE1", "PTZ1");
    const auto writes = RunStream(
        [](QWidget* page, QWidget* table) {
            // A change that has nothing to do with the sources. It makes the notice part of the
            // expected list.
            nvrtest::TypeInCell(table, 3, 1, "2048");
            ClickCtrl(page, kStreamApply);
        },
        camera);
    EXPECT_EQ(writes, (std::vector<std::string>{
                          StreamProfile("profile_token=P1&profile_name=Main&profile_videosource_token=VS2"
                                        "&profile_videoencoder_token=VE1&profile_audiosource_token=AS2"
                                        "&profile_audioencoder_token=AE1&profile_ptz_token=PTZ1"),
                          StreamVideo("encoder_token=VE1&encoder_name=VE1name&encoder_codec=h264"
                                      "&encoder_resolution=1280x720&encoder_quality=3&encoder_bitrate=2048"
                                      "&encoder_framerate=25"),
                          kAE1, kNotice}));
    EXPECT_TRUE(PromptTexts().isEmpty());
}

TEST_F(StreamSettings, AnotherProfileReachesTheRecorderWithThePagesApply) {
    RunStream([](QWidget* page, QWidget* table) {
        nvrtest::PickInCell(table, 0, 1, "Second");
        ClickCtrl(page, kStreamApply);
    });
    // The "&" at both ends pins the whole values, so that a token such as "P20" or a longer name
    // would not match. The text is looked for in the page's write, not in the camera writes.
    EXPECT_NE(pageWrite.find("&ch1_profile_token=P2&ch1_profile_name=Second&"), std::string::npos);
}

TEST_F(StreamSettings, RefusalsAndMissingChoices) {
    // The table is left unchanged in these cases, so no notice is expected and writes counts only
    // the profile, video and audio writes, the refused one included. A refusal at the first,
    // second or third therefore gives 1, 2 or 3.
    struct RefusalCase {
        const char* name;
        std::string token, profile;  // the slot's profile
        std::map<int, QJsonObject> answers;
        bool select;
        // String ids of the prompts, in order. An empty list demands that nothing is said.
        std::vector<int> told;
        size_t writes;
    } cases[] = {
        {"a profile name the camera does not list: nothing written", "P9", "Gone", {}, true, {}, 0},
        {"no camera selected: string 95", "P1", "Main", {}, false, {95}, 0},
        {"a refused profile write stops there: string 97",
         "P1",
         "Main",
         {{2010209, QJsonObject{{"body", "res=500"}}}},
         true,
         {97},
         1},
        {"a refused video write: string 97",
         "P1",
         "Main",
         {{2010205, QJsonObject{{"body", "res=500"}}}},
         true,
         {97},
         2},
        {"a refused audio write: nothing said",
         "P1",
         "Main",
         {{2010208, QJsonObject{{"body", "res=500"}}}},
         true,
         {},
         3},
        {"an audio write answered 404: string 97",
         "P1",
         "Main",
         {{2010208, QJsonObject{{"body", "res=404"}}}},
         true,
         {97},
         3},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto writes = RunStream(
            [&](QWidget* page, QWidget*) {
                // RunStream has already selected the camera, so the case without a selection has
                // to undo that before it clicks apply.
                if (!c.select) nvrtest::FindCtrl<QTreeWidget>(page, 1024)->clearSelection();
                ClickCtrl(page, kStreamApply);
            },
            StreamCamera(), c.token, c.profile, c.answers);
        QStringList told;
        // Turns the ids into the texts shown, so the cases do not depend on the wording.
        for (int id : c.told)
            told << Text(id);
        EXPECT_EQ(PromptTexts(), told);
        EXPECT_EQ(writes.size(), c.writes);
    }
}

TEST_F(StreamSettings, AProfileListThatCannotBeReadIsSaidAfterTheSelection) {
    FakeCamera camera = StreamCamera();
    // The camera answers the request for its profile list with an error, while the recorder itself
    // still works.
    camera.replies[nvr::kProfileListCode] = "res=404";
    QStringList cells;
    const auto writes = RunStream(
        [&](QWidget* page, QWidget* table) {
            cells = StreamCells(table);
            ClickCtrl(page, kStreamApply);  // no profile list: nothing to write
        },
        camera);
    // One " []" for each of the nine value cells: without the profile list none of them gets a
    // text or items.
    EXPECT_EQ(cells, QStringList(9, " []"));
    // A single prompt for the whole session: the click on the stream apply adds no second one.
    EXPECT_EQ(PromptTexts(), (QStringList{Text(98)}));
    // The reads for the camera stop after the refused 1010210. The last 1010200 belongs to the
    // page's Apply, which goes on regardless.
    EXPECT_EQ(reads, (std::vector<std::string>{"1010200", "1010210", "1010200"}));
    EXPECT_TRUE(writes.empty());
}

}  // namespace stream_settings_test
