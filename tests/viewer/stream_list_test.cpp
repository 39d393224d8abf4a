// The viewer's stream lists: from "/config.txt" of a simulated device and a
// model file of the test's own, from ONVIF profiles, and from the caller.

#include <QPushButton>

#include <chrono>

#include "onvif/onvif_manage.h"
#include "tests/onvif/onvif_lab.h"
#include "tests/plugin_protocol/peers.h"
#include "tests/streaming/peer_support.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/deadlines.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/shared_models.h"
#include "viewer/stream_end.h"

namespace stream_list_test {

using namespace viewertest;
using viewer::QuickViewer;
using viewer::QuickViewSettings;
using Strings = std::vector<std::string>;

// Runs the viewer against simulated devices and checks which streams it lists and what it asks of
// the live client. Each test starts with a new directory holding a model file written in SetUp;
// the helpers turn a device into viewer settings, and opening the viewer fetches the list and
// connects entry 0. The results are read from three places: the window's controls, the requests
// the device saw, and LiveRecord, which notes the calls made to the live client. LiveRecord is
// shared by all tests, so it has to be cleared before any step whose calls are counted.
class StreamLists : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        LiveRecord::Get().Clear();
        // Sixteen channels of two streams make 32 entries, far more than the total_ch values the
        // tests send, so a list that ignored total_ch would be seen at once.
        ModelSpec recorder{"NR-16", "Quorrin", {}};
        for (int c = 1; c <= 16; ++c)
            recorder.channels.push_back(
                {{"Ch" + std::to_string(c) + " Main", "/ch" + std::to_string(c) + "/main"},
                 {"Ch" + std::to_string(c) + " Sub", "/ch" + std::to_string(c) + "/sub"}});
        // The tests expect neither of these paths in an address: a WC-1 entry is the device's RTSP
        // port alone.
        ModelSpec camera{"WC-1", "Wistra", {{{"Main", "/video1"}, {"Sub", "/video2"}}}};
        ModelSpec box{"PX-2", "Pardeen", {{{"High", "/stream1"}, {"Low", "/stream2?x=1"}}}};
        // The query in "/stream2?x=1" has to come through to the listed address unchanged.
        ModelSpec addressed{
            "PX-3",
            "Pardeen",
            {{{"Live", "rtsp://192.168.0.20:8554/live/1?ch=1"}, {"Web", "http://cam:8081/web"}}}};
        // A model naming more streams than a device's numbered list can hold.
        ModelSpec big{"BIG-1", "Pardeen", {}};
        // 40 channels of 10 streams are 400 entries, above the 256 the viewer lists. Ten per
        // channel also exceeds the 8 of a numbered list, so the last row tells whether the cut
        // falls on the total or within each channel.
        for (int c = 1; c <= 40; ++c) {
            std::vector<ModelStream> streams;
            for (int s = 1; s <= 10; ++s) {
                const std::string name = "c" + std::to_string(c) + "s" + std::to_string(s);
                streams.push_back({name, "rtsp://cam:554/" + name});
            }
            big.channels.push_back(streams);
        }
        testsupport::WriteFile(dir_.File("models.xml"),
                               ModelFileText({recorder, camera, box, addressed, big}));
    }
    // The account here is the one the connect checks expect and the one written to onvif.json for
    // the switch to ONVIF; change them together. The path is widened one char at a time, which
    // keeps it intact only while it is plain ASCII.
    QuickViewSettings ConfigSettings(const ConfigDevice& device) {
        QuickViewSettings s;
        s.address = device.Address();
        s.user = "admin";
        s.password = "qwilt";
        s.mode = viewer::kQuickViewConfig;
        const std::string models = dir_.File("models.xml");
        s.modelListFile = std::wstring(models.begin(), models.end());
        return s;
    }
    // The simulated ONVIF device's own account.
    static QuickViewSettings OnvifSettings(const std::string& url) {
        // No model file is set, since in this mode the names and addresses come from the device's
        // profiles.
        QuickViewSettings s;
        s.address = url;
        s.user = "admin";
        s.password = "secret";
        s.mode = viewer::kQuickViewOnvif;
        return s;
    }
    // Tests add their own files here beside models.xml, so a new file needs another name unless it
    // is meant to replace the model file.
    testsupport::TempDir dir_;
};

TEST_F(StreamLists, ConfigTextAndModelFileGiveTheEntries) {
    struct Case {
        const char* name;
        std::string config;
        Strings rows;
        Strings uris;       // with HOST for the device's host and PORT for its port
        int transport = 3;  // of entry 0: RTSP addresses in RTSP over TCP, the rest through HTTP
    };
    // total_ch counts streams for a recorder but is checked only between channels: with 3, channel
    // 1 gives 2 entries, channel 2 brings them to 4, and listing stops. For the unknown ZZ-9 the
    // entries are total_ch times total_strm, 2 x 2 = 4, with the numbering starting again at
    // "Stream 1" in each channel. An HTTP value there loses its query and its trailing slash,
    // while an RTSP value keeps its query.
    const Case cases[] = {
        {"recorder: listing stops after the channel that reached total_ch",
         "model=NR-16\r\ntotal_ch= 4 \r\n",
         {"Ch1 Main", "Ch1 Sub", "Ch2 Main", "Ch2 Sub"},
         {"http://HOST:PORT/ch1/main", "http://HOST:PORT/ch1/sub", "http://HOST:PORT/ch2/main",
          "http://HOST:PORT/ch2/sub"}},
        {"recorder with an odd total_ch ends after the whole channel",
         "model=NR-16\ntotal_ch=3\n",
         {"Ch1 Main", "Ch1 Sub", "Ch2 Main", "Ch2 Sub"},
         {"http://HOST:PORT/ch1/main", "http://HOST:PORT/ch1/sub", "http://HOST:PORT/ch2/main",
          "http://HOST:PORT/ch2/sub"}},
        {"camera of the RTSP type: every entry is the device's RTSP port",
         "model=WC-1\nrtsp_port=8554\n",
         {"Main", "Sub"},
         {"rtsp://HOST:8554", "rtsp://HOST:8554"},
         2},
        {"paths that are whole addresses keep their scheme and port, aimed at the device",
         "model=PX-3\n",
         {"Live", "Web"},
         {"rtsp://HOST:8554/live/1?ch=1", "http://HOST:8081/web"},
         2},
        {"other types list every stream with its path",
         "model=PX-2\ntotal_ch=1\n",
         {"High", "Low"},
         {"http://HOST:PORT/stream1", "http://HOST:PORT/stream2?x=1"}},
        {"unknown model: numbered streams from the ch/strm keys",
         "model=ZZ-9\ntotal_ch=2\ntotal_strm=2\n"
         "ch1_strm1_uri=http://10.1.2.3:8080/live/1?token=abc\n"
         "ch1_strm2_uri=http://[::1]:8081/live/2/\n"
         "ch2_strm1_uri=/live/three\n",
         {"Stream 1", "Stream 2", "Stream 1", "Stream 2"},
         // a foreign host gives the device's; a bracketed IPv6 host only its own entry;
         // a missing key port 80 and no path
         {"http://HOST:8080/live/1", "http://[::1]:8081/live/2", "http://HOST:80/live/three",
          "http://HOST:80"}},
        {"unknown model: an RTSP value stays RTSP, at its port or RTSP's own",
         "model=ZZ-9\ntotal_ch=1\ntotal_strm=2\n"
         "ch1_strm1_uri=rtsp://10.1.2.3/live/1?x=2\n"
         "ch1_strm2_uri=rtsp://[::1]:9554/live/2\n",
         {"Stream 1", "Stream 2"},
         {"rtsp://HOST:554/live/1?x=2", "rtsp://[::1]:9554/live/2"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp cleared the record only once; without this the connects of the case before would
        // be counted in this one.
        LiveRecord::Get().Clear();
        ConfigDevice device(c.config);
        ASSERT_NE(device.Port(), 0);
        auto v = OpenViewer(ConfigSettings(device));
        // The title is the host alone, without the port or "/config.txt".
        EXPECT_EQ(v->windowTitle(), "127.0.0.1");
        EXPECT_EQ(Rows(v.get(), QuickViewer::kIdStreams), c.rows);
        Strings expected;
        // Taken by value because the placeholders are replaced in place. An address without them,
        // such as the one at [::1], is compared as written.
        for (std::string uri : c.uris) {
            if (auto at = uri.find("HOST"); at != std::string::npos) uri.replace(at, 4, "127.0.0.1");
            if (auto at = uri.find("PORT"); at != std::string::npos)
                uri.replace(at, 4, std::to_string(device.Port()));
            expected.push_back(uri);
        }
        EXPECT_EQ(Uris(*v), expected);
        // The choice of transport is open only for ONVIF streams; here each address already
        // settles it.
        EXPECT_FALSE(Combo(v.get(), QuickViewer::kIdTransport)->isEnabled());
        EXPECT_EQ(Combo(v.get(), QuickViewer::kIdStreams)->currentIndex(), 0);
        // Entry 0 connected, over HTTP, with the account, after closing the channel.
        const auto calls = LiveRecord::Get().Calls();
        const auto connects = LiveRecord::Get().Connects();
        ASSERT_EQ(connects.size(), 1u);
        EXPECT_EQ(connects[0].url, expected[0]);
        EXPECT_EQ(connects[0].streamType, c.transport);
        EXPECT_EQ(connects[0].user, "admin");
        EXPECT_EQ(connects[0].password, "qwilt");
        EXPECT_TRUE(connects[0].hasWindow && connects[0].hasReceiver);
        // Keeps size() - 2 below from wrapping round when too few calls were recorded.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[calls.size() - 2].what, "disconnect");
        const auto requests = device.Requests();
        // A single request shows that the text is fetched once, and that neither listing nor
        // connecting goes back to the device's HTTP port.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, "/config.txt");
        EXPECT_EQ(requests[0].user, "admin");
    }
}

TEST_F(StreamLists, CountsAndPortsBeyondWhatADeviceHasAreNotBelieved) {
    struct Case {
        const char* name;
        std::string config;
        size_t rows;
        std::string firstUri;  // with HOST for the device's host
    };
    // The large values are picked so that wrapping would look plausible: 4294967298 is 2^32 + 2
    // and would become 2 streams, and 4294967850 is 2^32 + 554 and would become port 554. A
    // refused count leaves the list empty, whereas a refused port still lists both WC-1 entries,
    // with port 0.
    const Case cases[] = {
        {"huge counts are cut to 32 channels of 8 streams",
         "model=ZZ-9\ntotal_ch=1000000\ntotal_strm=99999999\n", 32 * 8, "http://HOST:80"},
        {"a count past int is refused, not wrapped", "model=ZZ-9\ntotal_ch=1\ntotal_strm=4294967298\n", 0,
         ""},
        {"a port past 16 bits is refused, not wrapped", "model=WC-1\nrtsp_port=4294967850\n", 2,
         "rtsp://HOST:0"},
        {"a port above 65535 is refused", "model=WC-1\nrtsp_port=70000\n", 2, "rtsp://HOST:0"},
        {"a model's streams past 32 channels of 8 are not listed", "model=BIG-1\n", 32 * 8,
         "rtsp://HOST:554/c1s1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRecord::Get().Clear();
        ConfigDevice device(c.config);
        ASSERT_NE(device.Port(), 0);
        const auto started = std::chrono::steady_clock::now();
        auto v = OpenViewer(ConfigSettings(device));
        // A generous bound, there to catch a loop that runs over the counts as sent: 1000000 x
        // 99999999 is about 10^14 rounds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
        const Strings uris = Uris(*v);
        ASSERT_EQ(uris.size(), c.rows);
        EXPECT_EQ(Rows(v.get(), QuickViewer::kIdStreams).size(), c.rows);
        // An empty list has no uris[0], and the empty firstUri has no HOST, so replace() would
        // throw on the position find() returns.
        if (c.rows == 0) continue;
        std::string first = c.firstUri;
        first.replace(first.find("HOST"), 4, "127.0.0.1");
        EXPECT_EQ(uris[0], first);
        // The last row shows where the cut fell. BIG-1 is cut on the total: 25 whole channels give
        // 250 entries and the next 6 end at "c26s6". The numbered list ends with stream 8 of
        // channel 32.
        if (c.rows == 32 * 8) {
            EXPECT_EQ(Rows(v.get(), QuickViewer::kIdStreams).back(),
                      c.config == "model=BIG-1\n" ? "c26s6" : "Stream 8");
        }
    }
}

// Windows open on one model file share one read of it; a file the update
// replaced is read again, and the windows that hold the old read keep it.
TEST_F(StreamLists, WindowsShareOneReadOfTheModelFileUntilItChanges) {
    const std::string path = dir_.File("shared.xml");
    testsupport::WriteFile(path, ModelFileText({{"AA-1", "Pardeen", {{{"One", "/one"}}}}}));
    const auto first = viewer::SharedModelList(path);
    const auto second = viewer::SharedModelList(path);
    // The pointers are compared, not the contents: two separate reads of the file would hold equal
    // lists and still fail here.
    EXPECT_EQ(first.get(), second.get());
    ASSERT_NE(first->FindCamera(L"AA-1"), nullptr);
    // "BB-22" is one character longer than "AA-1", so the file changes in length too, even if both
    // writes get the same time stamp.
    testsupport::WriteFile(path, ModelFileText({{"BB-22", "Pardeen", {{{"Two", "/two"}}}}}));
    const auto replaced = viewer::SharedModelList(path);
    // The old list is still held by first and second, so the new one cannot have been placed at
    // its address and the comparison means something.
    EXPECT_NE(replaced.get(), first.get());
    EXPECT_EQ(replaced->FindCamera(L"AA-1"), nullptr);
    EXPECT_NE(replaced->FindCamera(L"BB-22"), nullptr);
    EXPECT_NE(first->FindCamera(L"AA-1"), nullptr);
}

TEST_F(StreamLists, NoModelKeySwitchesToOnvif) {
    // The device's one account serves both.
    testsupport::WriteFile(dir_.File("onvif.json"), R"({"users": {"admin": "qwilt"}})");
    onvifla::FakeDevice onvif({"--config", dir_.File("onvif.json")});
    ASSERT_TRUE(onvif.Ok()) << onvif.Error();
    // Both rounds start in config mode with a text that has no model key. The first names the
    // ONVIF service, the second leaves the viewer to build the address from the device's own host
    // and port.
    for (bool given : {true, false}) {
        SCOPED_TRACE(given ? "onvif_service_uri" : "the default service address");
        // Without the key the device's own host and port are asked, where no ONVIF service answers.
        ConfigDevice device(given ? "onvif_service_uri=" + onvif.Url() + "\n" : "firmware=1.0\n");
        // Has to exist before the viewer opens, because the error of the second round comes up
        // during the opening.
        ScopedPrompts prompts;
        auto v = OpenViewer(ConfigSettings(device));
        const std::string expected =
            given ? onvif.Url()
                  : "http://127.0.0.1:" + std::to_string(device.Port()) + "/onvif/device_service";
        // The address has moved from "/config.txt" to the ONVIF service, and the title shows it
        // whole rather than the host alone.
        EXPECT_EQ(v->Address(), expected);
        EXPECT_EQ(v->windowTitle().toStdString(), expected);
        if (given) {
            EXPECT_TRUE(Combo(v.get(), QuickViewer::kIdTransport)->isEnabled());
            // The order of the rows matters to the transport test, which picks them by index: rows
            // 0, 1 and 2 go with stream types 1, 2 and 3.
            EXPECT_EQ(Rows(v.get(), QuickViewer::kIdTransport), (Strings{"UDP", "TCP", "HTTP"}));
            EXPECT_EQ(Rows(v.get(), QuickViewer::kIdStreams),
                      (Strings{"Main - H.264, 1920x1080", "Sub - JPEG, 640x360"}));
            EXPECT_TRUE(prompts.tasks.empty());
        } else {
            EXPECT_TRUE(Rows(v.get(), QuickViewer::kIdStreams).empty());
            ASSERT_EQ(prompts.tasks.size(), 1u);
            EXPECT_EQ(prompts.tasks[0].title, "Viewer");
            EXPECT_EQ(prompts.tasks[0].mainInstruction,
                      QString::fromUtf8(COnvifManage::ErrorText(kOnvifNoService)));
        }
    }
}

TEST_F(StreamLists, OnvifStreamsAreAimedAtTheDeviceAndFollowTheTransport) {
    // The device names its internal address; the entries go to the one the viewer was given.
    testsupport::WriteFile(dir_.File("onvif.json"),
                           R"({"stream_uri": "rtsp://192.168.0.20:8554/{token}/{protocol}?session=1"})");
    onvifla::FakeDevice onvif({"--config", dir_.File("onvif.json")});
    ASSERT_TRUE(onvif.Ok()) << onvif.Error();
    ScopedPrompts prompts;
    auto v = OpenViewer(OnvifSettings(onvif.Url()));
    EXPECT_EQ(v->windowTitle().toStdString(), onvif.Url());
    EXPECT_EQ(Rows(v.get(), QuickViewer::kIdStreams),
              (Strings{"Main - H.264, 1920x1080", "Sub - JPEG, 640x360"}));
    // Only the host is exchanged; port 8554, the path and the query stay. The device fills {token}
    // and {protocol} from the request, so "HTTP" in the path shows which transport the viewer
    // asked for at first.
    EXPECT_EQ(Uris(*v), (Strings{"rtsp://127.0.0.1:8554/prof0/HTTP?session=1",
                                 "rtsp://127.0.0.1:8554/prof1/HTTP?session=1"}));
    EXPECT_EQ(Combo(v.get(), QuickViewer::kIdTransport)->currentText(), "HTTP");
    auto connects = LiveRecord::Get().Connects();
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].url, "rtsp://127.0.0.1:8554/prof0/HTTP?session=1");
    EXPECT_EQ(connects[0].streamType, 3);

    struct Choice {
        int row;
        const char* protocol;
        int streamType;
    };
    // HTTP is left out because the opening has just covered it.
    for (Choice c : {Choice{0, "UDP", 1}, Choice{1, "TCP", 2}}) {
        SCOPED_TRACE(c.protocol);
        LiveRecord::Get().Clear();
        QComboBox* transport = Combo(v.get(), QuickViewer::kIdTransport);
        // The row is moved first and the selection change is then sent as a command, so the viewer
        // finds the new row when it handles it.
        transport->setCurrentIndex(c.row);
        v->SendCommand(QuickViewer::kIdTransport, ui::kSelChange);
        const std::string path = std::string("/") + c.protocol + "?session=1";
        // Both entries change, not just the one playing: the addresses are asked for again with
        // the new protocol.
        EXPECT_EQ(Uris(*v),
                  (Strings{"rtsp://127.0.0.1:8554/prof0" + path, "rtsp://127.0.0.1:8554/prof1" + path}));
        for (const auto& stream : v->Streams())
            EXPECT_EQ(stream.transport, c.streamType);
        connects = LiveRecord::Get().Connects();
        // Entry 0 is still selected, so the change of transport reconnects that stream, and does
        // so once.
        ASSERT_EQ(connects.size(), 1u);
        EXPECT_EQ(connects[0].url, "rtsp://127.0.0.1:8554/prof0" + path);
        EXPECT_EQ(connects[0].streamType, c.streamType);
    }
    EXPECT_TRUE(prompts.tasks.empty());
}

// A GetProfiles reply nested past the reader's limit: the error is told, and
// with nothing listed the window is stopped: "Play", and a line over the black
// picture that says there is no stream. Play finds none again.
TEST_F(StreamLists, AnUnreadableOnvifReplyLeavesTheWindowStopped) {
    // The outermost element declares the prefix for all those inside it. Its single quotes let the
    // text stand in the JSON string below without escapes.
    std::string deep = "<v:d xmlns:v='urn:example:vendor'>";
    constexpr int kDepth = 50000;
    // Starts at 1 because the outermost element is already open; 50000 openings then meet 50000
    // closings, and the nesting depth is all that is wrong with the reply.
    for (int i = 1; i < kDepth; ++i)
        deep += "<v:d>";
    for (int i = 0; i < kDepth; ++i)
        deep += "</v:d>";
    testsupport::WriteFile(dir_.File("deep.json"),
                           R"({"configurations.VideoEncoder.vec0.#xml": [")" + deep + R"("]})");
    onvifla::FakeDevice onvif({"--config", dir_.File("deep.json")});
    ASSERT_TRUE(onvif.Ok()) << onvif.Error();
    ScopedPrompts prompts;
    auto v = OpenViewer(OnvifSettings(onvif.Url()));
    ASSERT_EQ(prompts.tasks.size(), 1u);
    EXPECT_EQ(prompts.tasks[0].mainInstruction, QString::fromUtf8(COnvifManage::ErrorText(kOnvifBadReply)));
    EXPECT_TRUE(Rows(v.get(), QuickViewer::kIdStreams).empty());
    auto* button = ui::FindControlAs<QPushButton>(v.get(), QuickViewer::kIdPlayStop);
    // Used before and after the click on Play. Nothing clears LiveRecord in between, so the second
    // use also shows that the click connected nothing.
    const auto expectStopped = [&] {
        EXPECT_FALSE(v->Playing());
        EXPECT_EQ(button->text(), "Play");
        EXPECT_EQ(v->View()->Notice(), viewer::StreamEndText(viewer::StreamEnd::kNoStream));
        EXPECT_TRUE(v->View()->Shown().isNull());
        EXPECT_TRUE(LiveRecord::Get().Connects().empty());
    };
    expectStopped();
    button->click();
    expectStopped();
}

// A "/config.txt" that never ends is read up to its limit and fails; with
// nothing listed the window says there is no stream, in bounded heap and time.
TEST_F(StreamLists, AConfigTextWithoutEndFailsAtItsLimit) {
    // The peer gets a directory of its own; dir_ still supplies the model file.
    testsupport::TempDir dir;
    protocol_test::PeerOptions o;
    // Without a Content-Length the body lasts until the connection closes, so the header gives the
    // viewer no size to refuse beforehand.
    o.reply = "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\nmodel=WC-1\n";
    // Each piece is 2 + 65534 + 1 = 65537 bytes, so four of them, 262148 bytes, already pass 256
    // KiB.
    o.endless = "x=" + std::string(65534, 'x') + "\n";
    o.delayMs = 0;
    protocol_test::HttpPeer peer(dir, o);
    ASSERT_NE(peer.Port(), 0);
    QuickViewSettings s;
    s.address = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/config.txt";
    s.mode = viewer::kQuickViewConfig;
    const std::string models = dir_.File("models.xml");
    s.modelListFile = std::wstring(models.begin(), models.end());
    // Set up after the peer and its 64 KiB piece, so that the growth measured is that of opening
    // the viewer.
    const testsupport::AllocationWatch watch;
    const auto started = std::chrono::steady_clock::now();
    auto v = OpenViewer(s);
    EXPECT_LT(std::chrono::steady_clock::now() - started, testsupport::kWindowShows);
    if (watch.MeasuresHeap()) {
        // The text up to its 256 KiB and the window, against the endless text read whole before.
        EXPECT_LT(watch.PeakGrowth(), size_t{64} << 20);
    }
    // The complete line "model=WC-1" came first and would give two entries by itself. The empty
    // list shows that a text cut off at the limit is dropped whole, not used as far as it was
    // read.
    EXPECT_TRUE(v->Streams().empty());
    EXPECT_FALSE(v->Playing());
    EXPECT_EQ(ui::FindControlAs<QPushButton>(v.get(), QuickViewer::kIdPlayStop)->text(), "Play");
    EXPECT_EQ(v->View()->Notice(), viewer::StreamEndText(viewer::StreamEnd::kNoStream));
    EXPECT_TRUE(LiveRecord::Get().Connects().empty());
}

TEST_F(StreamLists, PlayStopTogglesAndAStoppedViewerConnectsNothing) {
    QuickViewSettings s;
    s.mode = viewer::kQuickViewUriList;
    s.givenUris = {"rtsp://127.0.0.1:9/a", "rtsp://127.0.0.1:9/b"};
    auto v = OpenViewer(s);
    auto* button = ui::FindControlAs<QPushButton>(v.get(), QuickViewer::kIdPlayStop);
    EXPECT_EQ(button->text(), "Stop");
    ASSERT_EQ(LiveRecord::Get().Connects().size(), 1u);
    // Drops the calls of the opening, so that the one call expected below can only come from the
    // click on Stop.
    LiveRecord::Get().Clear();

    button->click();
    EXPECT_EQ(button->text(), "Play");
    EXPECT_FALSE(v->Playing());
    auto calls = LiveRecord::Get().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "disconnect");

    // A change of stream while stopped only moves the selection. The connect waits for Play, which
    // then takes "/b", the row selected at that moment, and not "/a", which played before.
    Combo(v.get(), QuickViewer::kIdStreams)->setCurrentIndex(1);
    v->SendCommand(QuickViewer::kIdStreams, ui::kSelChange);
    EXPECT_TRUE(LiveRecord::Get().Connects().empty());

    button->click();
    EXPECT_EQ(button->text(), "Stop");
    const auto connects = LiveRecord::Get().Connects();
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].url, "rtsp://127.0.0.1:9/b");
    EXPECT_EQ(connects[0].streamType, 2);
}

TEST_F(StreamLists, GivenListKeepsEightEntries) {
    QuickViewSettings s;
    s.mode = viewer::kQuickViewUriList;
    // Ten addresses go in and the first eight stay, in their order: s8 and s9 are dropped without
    // an error. Each row shows the address itself, as a given list has no names.
    for (int i = 0; i < 10; ++i)
        s.givenUris.push_back("rtsp://127.0.0.1:9/s" + std::to_string(i));
    auto v = OpenViewer(s);
    const Strings rows = Rows(v.get(), QuickViewer::kIdStreams);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.front(), "rtsp://127.0.0.1:9/s0");
    EXPECT_EQ(rows.back(), "rtsp://127.0.0.1:9/s7");
    // No device address is set in this mode, so there is no host to put in the title.
    EXPECT_EQ(v->windowTitle(), "Viewer");
}

TEST_F(StreamLists, AProxyCarriesTheConfigRequestAndTheConnect) {
    // tinyproxy between the viewer and the device; the stream connect names the proxy.
    ConfigDevice device("model=PX-2\n");
    peertest::Tinyproxy proxy;
    ASSERT_TRUE(proxy.Ready()) << proxy.Log();
    const uint16_t proxyPort = proxy.Port();
    QuickViewSettings s = ConfigSettings(device);
    s.proxy = {"127.0.0.1", proxyPort, "", ""};
    auto v = OpenViewer(s);
    EXPECT_EQ(Rows(v.get(), QuickViewer::kIdStreams), (Strings{"High", "Low"}));
    // Counts the tunnels the proxy opened to the device's port. Exactly one means that the config
    // request took the proxy; the stream connect is only recorded and adds none.
    EXPECT_EQ(proxy.Connects(static_cast<uint16_t>(device.Port())), 1) << proxy.Log();
    const auto connects = LiveRecord::Get().Connects();
    ASSERT_EQ(connects.size(), 1u);
    // With a proxy set the viewer uses the call that also takes the proxy's host and port;
    // Connects() lists it like the plain one.
    EXPECT_EQ(connects[0].what, "connect2");
    EXPECT_EQ(connects[0].proxyHost, "127.0.0.1");
    EXPECT_EQ(connects[0].proxyPort, proxyPort);
}

}  // namespace stream_list_test
