// The flat C functions as a C caller uses them: tests/ptz/flat_caller.c,
// linked against the library only, drives the simulated encoder, the HTTP
// PTZ CGI and the ONVIF device; its transcript and what the devices received
// are checked here.

#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ptz/onvif/onvif_swivant.h"
#include "tests/onvif/onvif_lab.h"
#include "tests/ptz/http_peers.h"

using namespace ptz_test;
using ::testing::ElementsAre;

namespace flat_exports_test {

// Holds one end-to-end run to two kinds of evidence: the text the child program printed and the
// traffic three fakes recorded. The fakes start first, since their ports and URL are the child's
// arguments; RunToTheEnd then waits for the child and hands back its wait status and output. The
// transcript is compared as one string, so its lines stand in call order and an added, missing or
// moved line fails. The traffic lists show what return values cannot, such as a refused call that
// still reached a device.
const char kTranscript[] =
    "new: initialised = 0\n"
    "new: channel = 1\n"
    "new: pan speed = 3\n"
    "new: up = -1\n"
    "new: reconnect = 0\n"
    "protocol of 901 = 998\n"
    "protocol of 8 = 0\n"
    "keep time = 1234567890123\n"
    "released: variable is null = 1\n"
    "pelco d = 1\n"
    "pelco d: action -1 = -1\n"
    "pelco d: action 1000 = -1\n"
    "pelco d: up = 0\n"
    "pelco d: baud rate 115200 = 0\n"
    "pelco d: position = -1\n"
    "pelco d: up left = -2\n"
    "pelco d: initialised = 0\n"
    "http = 1\n"
    "http: tilt speed = 4\n"
    "http: alarm menu on channel 3 = 0\n"
    "http: channel = 3\n"
    "http: reconnect = 1\n"
    "http: stop = 0\n"
    "onvif = 1\n"
    "onvif: action -1 = -1\n"
    "onvif: action 43 = -1\n"
    "onvif: up = 0\n"
    "onvif: up again = 0\n"
    "onvif: stop = 0\n"
    "destroyed: initialised = 0\n"
    "client: connect = 1\n"
    "client: home = 0\n"
    "client: kept time = 1\n"
    "client: connected = 0\n"
    "adapter: keep-alive = 0\n"
    "adapter: open = 1\n"
    "adapter: zoom = 0\n"
    "adapter: stop = 0\n"
    "adapter: move after close = -1\n"
    "client as device = -1\n"
    "adapter as client = 0\n"
    "released device = 0\n"
    "released device: up = -1\n"
    "unknown object: variable kept = 1\n"
    "released: both null = 1\n";

// Runs the program to its end: its exit status and what it printed.
std::pair<int, std::string> RunToTheEnd(const std::vector<std::string>& argv) {
    testsupport::ChildProcess program(argv);
    // A hanging child is not waited for past 120 s: the loop ends and the output so far goes back,
    // so the transcript comparison shows how far it got.
    const auto deadline = Clock::now() + 120s;
    while (program.Running() && Clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    const std::string log = program.Log();
    return {program.Stop(), log};
}

TEST(FlatExports, ACProgramDrivesEveryBackEndAndTheLibraryRefusesForeignObjects) {
    TempDir dir;
    Encoder encoder(dir);
    PtzDevice http(dir);
    onvifla::FakeDevice onvif;
    ASSERT_TRUE(onvif.Ok()) << onvif.Error();
    const std::string program = COnvifSwivant::FolderOf(nullptr) + "/ptz_flat_caller";
    const auto [status, output] =
        RunToTheEnd({program, std::to_string(encoder.Port()), std::to_string(http.Port()), onvif.Url()});
    EXPECT_EQ(output, kTranscript);
    // The status is the raw wait status, so a child killed by a signal fails here even if its text
    // matched.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The 105 frame ff01000800212a is Pelco D up for address 1 with the default tilt speed 3,
    // stored as 33 (0x21).
    EXPECT_THAT(encoder.Frames(7),
                ElementsAre("130 -", "103 20312039363030203820302031", "105 ff01000800212a",
                            "105 fb500111110270", "104 -", "131 -", "102 -"));
    // The leading number is the connection: the stop after the reconnect arrives on connection 2,
    // still with channel 3.
    EXPECT_THAT(http.Requests(), ElementsAre("1 GET /ptz/control.php?ch=3&menu=alarm HTTP/1.1",
                                             "2 GET /ptz/control.php?ch=3&move=stop HTTP/1.1",
                                             "3 GET /ptz/control.php?ch=5&move=home HTTP/1.1"));
    // Two ups returned 0 in the transcript, yet one ContinuousMove is listed: the repeated up sent
    // nothing. The second pair is the adapter's zoom and stop.
    EXPECT_EQ(
        onvif.Dump("ptz_moves"),
        "[{\"Operation\": \"ContinuousMove\", \"PanTilt\": [0.0, 1.0], \"ProfileToken\": \"prof0\", "
        "\"Zoom\": [0.0]}, {\"Operation\": \"Stop\", \"PanTilt\": \"true\", \"ProfileToken\": \"prof0\", "
        "\"Zoom\": \"true\"}, {\"Operation\": \"ContinuousMove\", \"PanTilt\": [0.0, 0.0], "
        "\"ProfileToken\": \"prof0\", \"Zoom\": [1.0]}, {\"Operation\": \"Stop\", \"PanTilt\": \"true\", "
        "\"ProfileToken\": \"prof0\", \"Zoom\": \"true\"}]");
}

}  // namespace flat_exports_test
