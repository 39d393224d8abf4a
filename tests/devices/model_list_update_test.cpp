// The model-list update: a chosen file and a download from a simulated update
// server on loopback (HTTP and HTTPS), each installed whole or not at all.

#include "app/devices/model_list_update.h"

#include <sys/stat.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/tls/client_engine.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/deadlines.h"
#include "tests/support/model_list_shape.h"
#include "tests/support/netns.h"
#include "tests/support/process.h"

namespace model_list_update_test {

using devices::ModelListUpdater;
using devices::ModelListUpdateResult;
using devices::UpdateServer;
using namespace std::chrono_literals;

using testsupport::Python;

// Installs model lists into a temporary data folder, from a chosen file or from a peer process
// that replays a prepared HTTP reply, and compares the result code and the exact bytes of the
// target file. The fixture points the data folder variable at the temporary folder before a test
// asks for a path. StartPeer launches the server and gives its port, Server wraps that port in
// settings, and Target reads what is installed. Tests of refused content install an old list
// first, so an unchanged target shows that the failure replaced nothing.
const char kList[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VardexModel><Class/><Camera id=\"1\" name=\"VX-900\"/>"
    "</VardexModel>\n";
const char kOldList[] = "<VardexModel><Camera id=\"7\" name=\"old\"/></VardexModel>";

// The length is counted from the body in bytes, so an empty body still gives a well-formed reply
// that announces 0 bytes.
std::string Reply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

class ModelListUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the data folder is made here. A test that installs a list relies on the called code
        // for the corvexa folder below it.
        mkdir(dir_.File("data").c_str(), 0700);
        setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);
        // The variable and this name together give the folder that the default paths and the
        // pinned certificates are expected in, so both are set before a test creates an updater.
        platform::tls::SetProgramFolderName("corvexa");
        target_ = dir_.File("data/corvexa/ModelList.xml");
    }
    void TearDown() override {
        // Tests without a server leave peer_ null. Loops stop their peers themselves, and this
        // covers the last one and a test that an ASSERT ended early.
        if (peer_) peer_->Stop();
    }

    // The peer answers every request with reply; false when it did not start.
    // With endless, those bytes follow the reply again and again until the client closes.
    uint16_t StartPeer(const std::string& reply, bool tls = false, const std::string& endless = {}) {
        // The reply file is rewritten on each call, so a loop can start one peer after another
        // with different replies.
        testsupport::WriteFile(dir_.File("reply"), reply);
        std::vector<std::string> argv = {Python(),   testsupport::SourcePath("tests/fakes/http_peer.py"),
                                         "--reply",  dir_.File("reply"),
                                         "--record", dir_.File("request")};
        if (!endless.empty()) {
            testsupport::WriteFile(dir_.File("endless"), endless);
            argv.insert(argv.end(), {"--endless", dir_.File("endless"), "--delay-ms", "0"});
        }
        if (tls) {
            std::string out;
            // A new self-signed certificate is made for each TLS peer. The check is an EXPECT
            // because the fatal ASSERT macros work only in functions that return void; the output
            // of openssl is shown when it fails.
            EXPECT_EQ(testsupport::RunProgram(
                          {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                           "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", dir_.File("key.pem"), "-out",
                           dir_.File("cert.pem"), "-days", "1"},
                          &out),
                      0)
                << out;
            argv.insert(argv.end(), {"--tls-cert", dir_.File("cert.pem"), "--tls-key", dir_.File("key.pem")});
        }
        // The arguments must be complete by now, as the child gets them when it starts. A caller
        // checks the returned port against 0 before using it.
        peer_ = std::make_unique<testsupport::ChildProcess>(argv);
        return testsupport::WaitForListeningPort(*peer_);
    }

    UpdateServer Server(uint16_t port, bool https = false) {
        UpdateServer s;
        // A literal address needs no name lookup, and it is also the host text that the pin file
        // is searched for.
        s.host = "127.0.0.1";
        s.port = port;
        s.https = https;
        s.timeoutMs = 30000;  // far above a reply's time, which a busy machine stretches
        return s;
    }

    // The tests read an empty string as "no list installed".
    std::string Target() { return testsupport::ReadFile(target_); }

    testsupport::TempDir dir_;
    std::string target_;
    std::unique_ptr<testsupport::ChildProcess> peer_;
};

TEST_F(ModelListUpdate, ChosenFileIsInstalledOnlyWhenItIsAModelList) {
    struct Case {
        const char* name;
        std::string content;  // empty: the file does not exist
        ModelListUpdateResult expected;
    };
    // Text that does not parse gives kLoadUpdateFileFail, while well-formed XML with another root
    // gives kNotUpdateFile; the root name is compared with case. The limit is inclusive:
    // kMaxModelListBytes is accepted, one byte more is refused.
    const std::vector<Case> cases = {
        {"good", kList, ModelListUpdateResult::kComplete},
        {"lower-case root", "<vardexmodel/>", ModelListUpdateResult::kNotUpdateFile},
        {"other root", "<ModelList><VardexModel/></ModelList>", ModelListUpdateResult::kNotUpdateFile},
        {"not xml", "<VardexModel><unclosed></VardexModel>", ModelListUpdateResult::kLoadUpdateFileFail},
        {"missing", "", ModelListUpdateResult::kLoadUpdateFileFail},
        {"two roots", "<VardexModel/><VardexModel/>", ModelListUpdateResult::kLoadUpdateFileFail},
        {"at the size limit", testsupport::OneTypeManyCameras(100, devices::kMaxModelListBytes),
         ModelListUpdateResult::kComplete},
        {"past the size limit", testsupport::OneTypeManyCameras(100, devices::kMaxModelListBytes + 1),
         ModelListUpdateResult::kModelListTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelListUpdater updater(target_);
        // The old list is put back for each case. Without this the "lower-case root" case would
        // find the list that "good" installed, and the comparison with kOldList would fail.
        testsupport::WriteFile(dir_.File("seed.xml"), kOldList);
        ASSERT_EQ(updater.UpdateFromFile(dir_.File("seed.xml")), ModelListUpdateResult::kComplete);
        std::remove(dir_.File("seed.xml").c_str());

        // Each case has its own file name, so the "missing" case cannot pick up a file written by
        // an earlier one.
        const std::string chosen = dir_.File(std::string("chosen ") + c.name + ".xml");
        if (!c.content.empty()) testsupport::WriteFile(chosen, c.content);
        EXPECT_EQ(updater.UpdateFromFile(chosen), c.expected);
        EXPECT_EQ(Target(),
                  c.expected == ModelListUpdateResult::kComplete ? c.content : std::string(kOldList));
    }
    struct stat info {};
    ASSERT_EQ(stat(target_.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may write, everyone
    // else may only read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(ModelListUpdate, ChosenPathIsTrimmedAndAnEmptyOneDoesNothing) {
    testsupport::WriteFile(dir_.File("list.xml"), kList);
    ModelListUpdater updater(target_);
    // This runs before any install, so the empty target below shows that a path of blanks wrote
    // nothing.
    EXPECT_EQ(updater.UpdateFromFile("  \t "), ModelListUpdateResult::kNothing);
    EXPECT_EQ(Target(), "");
    EXPECT_EQ(updater.UpdateFromFile("  " + dir_.File("list.xml") + " \n"), ModelListUpdateResult::kComplete);
    EXPECT_EQ(Target(), kList);
    // No temporary file is left beside the list.
    std::string out;
    // The -A option also lists names that start with a dot, so a hidden temporary file would show
    // up in the comparison.
    testsupport::RunProgram({"ls", "-A", dir_.File("data/corvexa")}, &out);
    EXPECT_EQ(out, "ModelList.xml\n");
}

TEST_F(ModelListUpdate, UnusableTargetFolderIsAnInvalidInstallation) {
    testsupport::WriteFile(dir_.File("list.xml"), kList);
    // A plain file stands where the target's folder would have to be, so the folder can neither be
    // used nor created, whatever rights the test runs with.
    testsupport::WriteFile(dir_.File("plain-file"), "x");
    ModelListUpdater updater(dir_.File("plain-file/ModelList.xml"));
    EXPECT_EQ(updater.UpdateFromFile(dir_.File("list.xml")), ModelListUpdateResult::kInvalidInstall);
    std::vector<int> positions;
    // The result is the installation error and not kConnectServerFail, so the target folder is
    // judged before the connection. Even the first step, 10, is not reported.
    EXPECT_EQ(updater.UpdateFromServer(
                  Server(1), [&](int p, const char16_t*) { positions.push_back(p); }, 0),
              ModelListUpdateResult::kInvalidInstall);
    EXPECT_TRUE(positions.empty()) << "nothing is asked of the server";
}

TEST_F(ModelListUpdate, DownloadInstallsTheListWithProgressSteps) {
    uint16_t port = StartPeer(Reply(200, kList));
    ASSERT_NE(port, 0);
    ModelListUpdater updater(target_);
    // The keys are stored as strings, which copies their text, so the later comparison does not
    // depend on how long the callback's pointers stay valid.
    std::vector<std::pair<int, std::u16string>> progress;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(updater.UpdateFromServer(
                  Server(port), [&](int p, const char16_t* key) { progress.emplace_back(p, key); }, 20),
              ModelListUpdateResult::kComplete);
    // Four steps with a pause of 20 ms each make 80 ms. Only the lower bound is checked, as a busy
    // machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 80ms) << "a pause after each of the four steps";
    const std::vector<std::pair<int, std::u16string>> expected = {
        {10, u"ConnectServer"}, {40, u"LoadUpdateFile"}, {80, u"ModelListUpdate"}, {100, u"UpdateComplete"}};
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(Target(), kList);
    const std::string request = testsupport::ReadFile(dir_.File("request-1"));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(request.rfind("GET /liveupdate/ModelList/ModelList.xml HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_EQ(request.find("Authorization"), std::string::npos);
}

TEST_F(ModelListUpdate, DownloadThatIsNotTheListLeavesTheInstalledOneAlone) {
    struct Case {
        const char* name;
        std::string reply;
        ModelListUpdateResult expected;
        int lastProgress;
    };
    // The last progress value tells how far the update got: 10 is a failure at the connection
    // step, 40 a reply whose content was refused. A 404 fails even with a good list as its body.
    // Another root gives kLoadUpdateFileFail here, where a chosen file gives kNotUpdateFile.
    const std::vector<Case> cases = {
        {"error status with a list", Reply(404, kList), ModelListUpdateResult::kConnectServerFail, 10},
        {"error page", Reply(200, "<html><body>Not here</body></html"),
         ModelListUpdateResult::kLoadUpdateFileFail, 40},
        {"other root", Reply(200, "<ModelList/>"), ModelListUpdateResult::kLoadUpdateFileFail, 40},
        {"empty", Reply(200, ""), ModelListUpdateResult::kLoadUpdateFileFail, 40},
        {"past the size limit",
         Reply(200, testsupport::OneTypeManyCameras(100, devices::kMaxModelListBytes + 1)),
         ModelListUpdateResult::kModelListTooLarge, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(dir_.File("old.xml"), kOldList);
        ModelListUpdater updater(target_);
        ASSERT_EQ(updater.UpdateFromFile(dir_.File("old.xml")), ModelListUpdateResult::kComplete);
        uint16_t port = StartPeer(c.reply);
        ASSERT_NE(port, 0);
        // Starting from 0 makes a run that reports no step at all fail the comparison.
        int last = 0;
        EXPECT_EQ(updater.UpdateFromServer(
                      Server(port), [&](int p, const char16_t*) { last = p; }, 0),
                  c.expected);
        EXPECT_EQ(last, c.lastProgress);
        EXPECT_EQ(Target(), kOldList);
        peer_->Stop();
    }
    // Nobody listening.
    ModelListUpdater updater(target_);
    // The free port has no listener, and the empty callback shows that progress reporting is
    // optional. The old list is still there from the last case of the loop.
    EXPECT_EQ(updater.UpdateFromServer(Server(testsupport::FreeTcpPort()), {}, 0),
              ModelListUpdateResult::kConnectServerFail);
    EXPECT_EQ(Target(), kOldList);
}

// A list past 64 MiB is refused as it arrives: an announced length with the
// head, endless chunks once they pass it, in bounded heap and time.
TEST_F(ModelListUpdate, AListPastItsLimitIsRefusedAsItArrives) {
    struct Case {
        const char* name;
        std::string head;
        std::string endless;
    } cases[] = {
        {"a terabyte announced", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n",
         std::string(65536, '<')},
        {"endless chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
         "8000\r\n" + std::string(0x8000, '<') + "\r\n"},
    };
    // The list up to its 64 MiB and the buffer it grows in, against gigabytes before.
    constexpr size_t kMostHeapGrowth = 256u << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(dir_.File("old.xml"), kOldList);
        ModelListUpdater updater(target_);
        ASSERT_EQ(updater.UpdateFromFile(dir_.File("old.xml")), ModelListUpdateResult::kComplete);
        const uint16_t port = StartPeer(c.head, false, c.endless);
        ASSERT_NE(port, 0);
        // The watch starts after the old list is installed and the peer is up, so the growth it
        // reports belongs to the download.
        const testsupport::AllocationWatch watch;
        const auto started = std::chrono::steady_clock::now();
        // A list refused while it arrives counts as a failed connection. The reply one byte past
        // the limit in the test above ends as kModelListTooLarge instead.
        EXPECT_EQ(updater.UpdateFromServer(Server(port), {}, 0), ModelListUpdateResult::kConnectServerFail);
        EXPECT_LT(std::chrono::steady_clock::now() - started, testsupport::kWorkEnds);
        // The heap bound is checked only where the watch can measure; the time bound holds
        // regardless.
        if (watch.MeasuresHeap()) {
            EXPECT_LT(watch.PeakGrowth(), kMostHeapGrowth);
        }
        EXPECT_EQ(Target(), kOldList);
        peer_->Stop();
    }
}

TEST_F(ModelListUpdate, HttpsDownloadPinsTheServerAndRefusesAnotherCertificate) {
    uint16_t port = StartPeer(Reply(200, kList), true);
    ASSERT_NE(port, 0);
    ModelListUpdater updater(target_);
    // With no pin stored yet, the self-signed certificate is accepted and an entry for this host
    // and port is written.
    EXPECT_EQ(updater.UpdateFromServer(Server(port, true), {}, 0), ModelListUpdateResult::kComplete);
    EXPECT_EQ(Target(), kList);
    const std::string pins = testsupport::ReadFile(dir_.File("data/corvexa/pinned-certificates"));
    EXPECT_NE(pins.find("127.0.0.1 " + std::to_string(port) + " "), std::string::npos) << pins;

    // The same host and port with another certificate than the one trusted before.
    testsupport::WriteFile(dir_.File("data/corvexa/pinned-certificates"),
                           "127.0.0.1 " + std::to_string(port) + " " + std::string(64, '0') + "\n");
    // The list from the first download is removed, so an empty target afterwards shows that the
    // refused one installed nothing.
    std::remove(target_.c_str());
    EXPECT_EQ(updater.UpdateFromServer(Server(port, true), {}, 0), ModelListUpdateResult::kConnectServerFail);
    EXPECT_EQ(Target(), "");
}

TEST_F(ModelListUpdate, ServerSettingsComeFromTheFileOverTheDefaults) {
    UpdateServer defaults = devices::LoadUpdateServer(dir_.File("missing.ini"));
    EXPECT_FALSE(defaults.host.empty());
    EXPECT_TRUE(defaults.https);
    EXPECT_EQ(defaults.port, 443);
    // The text mixes a comment line, blanks around the equals sign and both kinds of line end. The
    // second port, 99999, is above 65535 and leaves the earlier 8080 in force instead of bringing
    // back 443.
    testsupport::WriteFile(dir_.File("update.ini"),
                           "# update server\nserver_host = updates.example.net\r\nserver_port=8080\n"
                           "server_https=0\nserver_port=99999\n");
    UpdateServer s = devices::LoadUpdateServer(dir_.File("update.ini"));
    EXPECT_EQ(s.host, "updates.example.net");
    EXPECT_EQ(s.port, 8080) << "an impossible port is ignored";
    EXPECT_FALSE(s.https);
}

TEST_F(ModelListUpdate, TheProgramReadsTheUserCopyOnceThereIsOne) {
    EXPECT_EQ(devices::UserModelListPath(), target_);
    // The temporary folder holds no user copy yet, so the path in use must be another one until
    // the install below.
    EXPECT_NE(devices::InstalledModelListPath(), target_);
    testsupport::WriteFile(dir_.File("list.xml"), kList);
    // An updater made without a path writes to the user copy.
    ASSERT_EQ(ModelListUpdater().UpdateFromFile(dir_.File("list.xml")), ModelListUpdateResult::kComplete);
    EXPECT_EQ(devices::InstalledModelListPath(), target_);
}

}  // namespace model_list_update_test
