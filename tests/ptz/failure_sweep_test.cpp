// Every PTZ back-end times every way its device can fail a command: the command
// reaches the device (or the device has gone) and returns failure, never 0.
// The back-ends: CSwivant over the HTTP CGI, over ONVIF and over the serial
// bridge, and the setup plug-ins' own HTTP client CSwivantIV. The serial bridge
// carries no answer to a command, so only its closed connection applies there.

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/ptz/swivant_iv.h"
#include "ptz/device/swivant.h"
#include "tests/onvif/onvif_lab.h"
#include "tests/ptz/http_peers.h"

namespace failure_sweep_test {

using ptz_test::Encoder;
using ptz_test::PtzDevice;
using testsupport::TempDir;

const char kPath[] = "/ptz/control.php";

// The ways a device fails a command.
const std::vector<std::string> kKinds = {
    "refused with 404", "refused with 500",      "refused with a SOAP fault",
    "a cut answer",     "closed at the command", "closed while idle",
    "unanswered",
};

// The CGI device's mode for each kind; none: the CGI has no such answer.
std::string CgiMode(const std::string& kind) {
    if (kind == "refused with 404") return "not-found";
    if (kind == "refused with 500") return "server-error";
    if (kind == "a cut answer") return "cut";
    if (kind == "closed at the command") return "close";
    if (kind == "closed while idle") return "close-first";
    if (kind == "unanswered") return "silent";
    return "";
}

// The ONVIF device's failure of a write for each kind; none: no such failure.
std::string OnvifFailure(const std::string& kind) {
    if (kind == "refused with 404") return "404";
    if (kind == "refused with 500") return "500";
    if (kind == "refused with a SOAP fault") return "fault";
    if (kind == "a cut answer") return "cut";
    if (kind == "closed at the command") return "close";
    if (kind == "unanswered") return "silent";
    return "";
}

// One back-end: whether it meets kind, and a run that returns the command's result.
struct Backend {
    std::string name;
    std::function<bool(const std::string& kind)> meets;
    std::function<void(const std::string& kind)> run;
};

// An HTTP client of the CGI: connected, one command, the result expected non-zero
// and the command seen by the device.
template <class Connect, class Command>
void RunOnCgi(const std::string& kind, Connect connect, Command command) {
    TempDir dir;
    PtzDevice device(dir, CgiMode(kind));
    ASSERT_TRUE(connect(device.Port())) << device.Log();
    if (kind == "closed while idle") {
        // The first command is answered, then the device drops the kept connection.
        ASSERT_EQ(command(), 0);
        ASSERT_TRUE(device.Closed(1));
        EXPECT_NE(command(), 0) << "a command on the connection the device closed passed for sent";
        return;
    }
    EXPECT_NE(command(), 0);
    EXPECT_FALSE(device.Request(1).empty()) << "the command never reached the device";
}

const std::vector<Backend>& Backends() {
    static const std::vector<Backend> backends = {
        {"SwivantHttp", [](const std::string& kind) { return !CgiMode(kind).empty(); },
         [](const std::string& kind) {
             CSwivant ptz;
             RunOnCgi(
                 kind,
                 [&](uint16_t port) {
                     _connect_info info;
                     info.host = "127.0.0.1";
                     info.port = port;
                     info.protocol_id = PTZ_HTTP;
                     info.cgi_path = kPath;
                     info.user = "admin";
                     info.password = "1234";
                     return ptz.InitializePtz(&info) == 1;
                 },
                 [&] { return ptz.DoPtzControl(PTZ_UP, 0, 0); });
         }},
        {"PluginHttp", [](const std::string& kind) { return !CgiMode(kind).empty(); },
         [](const std::string& kind) {
             CSwivantIV client;
             RunOnCgi(
                 kind,
                 [&](uint16_t port) {
                     if (client.Connect("127.0.0.1", port, 0, nullptr, 0, nullptr, nullptr) != 1)
                         return false;
                     client.SetBaseUrl(kPath, "admin", "1234");
                     return true;
                 },
                 [&] { return client.DoPtzControl("ch=1&move=up", HTTP_GET); });
         }},
        {"SwivantOnvif", [](const std::string& kind) { return !OnvifFailure(kind).empty(); },
         [](const std::string& kind) {
             onvifla::FakeDevice device;
             ASSERT_TRUE(device.Ok()) << device.Error();
             const std::string url = device.Url();
             CSwivant ptz;
             ASSERT_EQ(ptz.InitializeOnvifPtz(url.c_str(), "prof0", "admin", "secret"), 1);
             ASSERT_TRUE(device.FailWrites(OnvifFailure(kind)));
             EXPECT_NE(ptz.DoPtzControl(PTZ_UP, 0, 0), 0);
             // (A client may send the move once more on a new connection; the device turns that down too.)
             const std::vector<onvifla::Seen> seen = device.Requests();
             EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const onvifla::Seen& s) {
                 return s.action == "ContinuousMove" && s.answer == "fail-" + OnvifFailure(kind);
             })) << "the move never reached the device";
             EXPECT_EQ(device.Dump("ptz_moves"), "[]") << "the device moved";
         }},
        {"SwivantSerialBridge", [](const std::string& kind) { return kind == "closed while idle"; },
         [](const std::string&) {
             TempDir dir;
             Encoder::Options options;
             options.closeAfterSetup = true;
             Encoder encoder(dir, options);
             CSwivant ptz;
             ASSERT_EQ(ptz.InitializePtz("127.0.0.1", encoder.Port(), PTZ_PELCO_D, 1, 9600, 8, 0, 1), 1);
             ASSERT_EQ(encoder.Frames(3).back(), "closed");
             EXPECT_NE(ptz.DoPtzControl(PTZ_UP, 0, 0), 0) << "a move sent to an encoder that had gone";
             EXPECT_EQ(encoder.Frames(3).size(), 3u) << "a frame reached the closed connection";
         }},
    };
    return backends;
}

using Pair = std::tuple<size_t, std::string>;

class PtzFailureSweep : public ::testing::TestWithParam<Pair> {};

TEST_P(PtzFailureSweep, AFailedCommandReturnsFailure) {
    const auto& [backend, kind] = GetParam();
    Backends()[backend].run(kind);
}

// Every back-end with every kind it can meet.
std::vector<Pair> Pairs() {
    std::vector<Pair> pairs;
    for (size_t b = 0; b < Backends().size(); ++b)
        for (const std::string& kind : kKinds)
            if (Backends()[b].meets(kind)) pairs.emplace_back(b, kind);
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Commands, PtzFailureSweep, ::testing::ValuesIn(Pairs()),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             std::string name = Backends()[std::get<0>(info.param)].name + "_";
                             for (char c : std::get<1>(info.param))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace failure_sweep_test
