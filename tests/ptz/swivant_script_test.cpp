// CSwivant on a protocol script over the simulated encoder's serial bridge:
// what reaches the dome (decoded by the Pelco checker on the serial line),
// the frames and tear-downs on the bridge, speeds, menu speeds, the dome's
// own settings and position replies.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ptz/device/swivant.h"
#include "ptz/script/protocol_scripts.h"
#include "tests/ptz/bridge_peers.h"
#include "tests/ptz/swivant_lab.h"

using namespace ptz_test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace swivant_script_test {

const std::string kOpen = "130 -", kRelease = "104 -", kEnd = "131 -", kClose = "102 -";
const std::string kSetup9600 = "103 20312039363030203820302031";     // " 1 9600 8 0 1"
const std::string kSetup19200 = "103 2031203139323030203720322032";  // " 1 19200 7 2 2"
const std::string kPelcoStop = "105 ff010000200021", kPelcoUp = "105 ff01000800212a";

// Pelco D with a menu-escape, a set-position and a get-position command added.
std::string PelcoDWithPositions() {
    return std::string(ptz::script::ScriptForProtocol(PTZ_PELCO_D)) +
           "099:ESC:007:hFF,vAD,h00,h03,h00,h5F,d01#d05\n"
           "106:SPS:008:hFF,vAD,vPH,vPL,vTH,vTL,vZH,vZL\n"
           "107:GPS:006:hFF,vAD,h00,h53,h00,h53\n";
}

std::vector<std::string> Tail(const std::vector<std::string>& frames, size_t count) {
    return std::vector<std::string>(frames.end() - static_cast<long>(std::min(count, frames.size())),
                                    frames.end());
}

TEST(SwivantScript, ActionsReachTheDomeAndAFailedActionClosesTheBridge) {
    TempDir dir;
    EncoderWithDome lab(dir);
    const Encoder& encoder = lab.encoder;
    CSwivant ptz;
    _connect_info info;
    info.host = "127.0.0.1";
    info.port = encoder.Port();
    info.protocol_id = PTZ_PELCO_D;
    info.dome_address = 2;
    ASSERT_EQ(ptz.InitializePtz(&info), 1) << encoder.Log();
    EXPECT_EQ(ptz.IsInitialized(), 1);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), 0);
    // A preset: the stop of the running move four times, then the preset with its number.
    EXPECT_EQ(ptz.DoPtzControl(PTZ_PRESET_GO, 5, 0), 0);
    // Pelco D has no diagonals: refused, and the device is closed.
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP_LEFT, 0, 0), -2);
    EXPECT_EQ(ptz.IsInitialized(), 0);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), -1);

    EXPECT_THAT(lab.checker.Messages(6), ElementsAre("pelco-d addr=2 up pan=0 tilt=33 check=ok",
                                                     "pelco-d addr=2 stop pan=32 tilt=0 check=ok",
                                                     "pelco-d addr=2 stop pan=32 tilt=0 check=ok",
                                                     "pelco-d addr=2 stop pan=32 tilt=0 check=ok",
                                                     "pelco-d addr=2 stop pan=32 tilt=0 check=ok",
                                                     "pelco-d addr=2 go-preset:5 pan=0 tilt=5 check=ok"));
    const auto frames = encoder.Frames(11);
    ASSERT_EQ(frames.size(), 11u) << encoder.Log();
    EXPECT_EQ(frames[0], kOpen);
    EXPECT_EQ(frames[1], kSetup9600);
    EXPECT_THAT(Tail(frames, 3), ElementsAre(kRelease, kEnd, kClose));
}

TEST(SwivantScript, ActionResultsAndWhichOnesCloseTheDevice) {
    struct Case {
        EnumPtzAction action;
        int value;
        int result;
        std::string lastFrame;   // of the connection, after the action
        bool staysOpen = false;  // a failure that leaves the device open
    };
    const Case cases[] = {
        {PTZ_ZOOM_STOP, 0, 0, kPelcoStop},  // handled as a stop
        {PTZ_CTRL, 1, 0, kSetup9600},       // Pelco D: only the menu speed changes, nothing sent
        {PTZ_MENU_ALARM, 0, -1, kClose},    // no command: closed
        {PTZ_ENTER, 0, -1, kClose},         //
        {static_cast<EnumPtzAction>(43), 0, -1, kSetup9600, true},  // no such action: nothing sent, open
        {PTZ_HOME, 0, -1, kClose},                                  // the script's home command is empty
        {PTZ_DOWN_RIGHT, 0, -2, kClose},
    };
    TempDir dir;
    Encoder encoder(dir);
    int connection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        CSwivant ptz;
        ASSERT_EQ(ptz.InitializePtz("127.0.0.1", encoder.Port(), PTZ_PELCO_D, 1, 9600, 8, 0, 1), 1);
        ++connection;
        EXPECT_EQ(ptz.DoPtzControl(c.action, c.value, 0), c.result);
        const bool open = c.result == 0 || c.staysOpen;
        EXPECT_EQ(ptz.IsInitialized(), open ? 1 : 0);
        // A closed device sent release, end and close; an open one nothing more.
        const size_t expected = !open ? 5 : c.lastFrame == kSetup9600 ? 2 : 6;
        const auto frames = encoder.Frames(expected, connection);
        EXPECT_EQ(frames.size(), expected);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back(), c.lastFrame);
    }
}

// Release, end and close go out together right before the socket is reset: none
// may wait for the acknowledgement of the frame before it.
TEST(SwivantScript, ClosingFramesReachAnEncoderThatAcknowledgesLate) {
    TempDir dir;
    Encoder::Options options;
    options.delayAcks = true;
    Encoder encoder(dir, options);
    for (int connection = 1; connection <= 3; ++connection) {
        SCOPED_TRACE(connection);
        CSwivant ptz;
        ASSERT_EQ(ptz.InitializePtz("127.0.0.1", encoder.Port(), PTZ_PELCO_D, 1, 9600, 8, 0, 1), 1);
        EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), 0);
        // A pause as between two clicks: the encoder has read everything and holds its acknowledgement.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(ptz.DoPtzControl(PTZ_MENU_ALARM, 0, 0), -1);  // no command: the device closes
        EXPECT_THAT(encoder.Frames(6, connection),
                    ElementsAre(kOpen, kSetup9600, kPelcoUp, kRelease, kEnd, kClose))
            << encoder.Log();
    }
}

TEST(SwivantScript, InitialSpeedsFollowTheProtocolAndSettersNeedAnOpenDevice) {
    struct Case {
        EnumPtzProtocolID id;
        int speed;
    };
    TempDir dir;
    Encoder encoder(dir);
    for (const Case& c : {Case{PTZ_VENTORA_II, 3}, Case{PTZ_VENTORA_IIE, 35}, Case{PTZ_PELCO_D, 3},
                          Case{PTZ_PELCO_P, 3}, Case{PTZ_TARVO, 120}}) {
        SCOPED_TRACE(c.id);
        CSwivant ptz;
        EXPECT_EQ(ptz.GetPanSpeed(), 3);
        ptz.SetPanSpeed(9);  // not initialised: ignored
        EXPECT_EQ(ptz.GetPanSpeed(), 3);
        ASSERT_EQ(ptz.InitializePtz("127.0.0.1", encoder.Port(), c.id, 1, 9600, 8, 0, 1), 1);
        EXPECT_EQ(ptz.GetPanSpeed(), c.speed);
        EXPECT_EQ(ptz.GetTiltSpeed(), c.speed);
        ptz.SetTiltSpeed(0);
        ptz.SetPanSpeed(-1);
        EXPECT_EQ(ptz.GetPanSpeed(), c.speed);
        EXPECT_EQ(ptz.GetTiltSpeed(), c.speed);
        ptz.SetTiltSpeed(5);
        EXPECT_EQ(ptz.GetTiltSpeed(), 5);
    }
    // An id without a script and a bridge that cannot be reached leave nothing open.
    CSwivant ptz;
    EXPECT_EQ(
        ptz.InitializePtz("127.0.0.1", encoder.Port(), static_cast<EnumPtzProtocolID>(7), 1, 9600, 8, 0, 1),
        0);
    EXPECT_EQ(ptz.InitializePtz("127.0.0.1", testsupport::FreeTcpPort(), PTZ_PELCO_D, 1, 9600, 8, 0, 1), 0);
    EXPECT_EQ(ptz.InitializePtz(nullptr, encoder.Port(), PTZ_PELCO_D, 1, 9600, 8, 0, 1), 0);
    EXPECT_EQ(ptz.InitializePtz(nullptr), 0);
    EXPECT_EQ(ptz.IsInitialized(), 0);
}

TEST(SwivantScript, MenuSpeedsAndReconnectKeepTheSerialValues) {
    TempDir dir;
    Encoder encoder(dir);
    LabSwivant ptz;
    ptz.script = PelcoDWithPositions();
    _connect_info info;
    info.host = "127.0.0.1";
    info.port = encoder.Port();
    info.protocol_id = PTZ_PELCO_D;
    info.dome_address = 3;
    info.baud_rate = 19200;
    info.data_bits = 7;
    info.parity = 2;
    info.stop_bits = 2;
    ASSERT_EQ(ptz.InitializePtz(&info), 1);
    ptz.SetOsdMode();  // the menu escape, then speed 6 (Pelco D takes it times 11, at most 0x3F)
    EXPECT_EQ(ptz.GetPanSpeed(), 6);
    EXPECT_EQ(ptz.GetTiltSpeed(), 6);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), 0);
    ptz.SetPtzMode();
    EXPECT_EQ(ptz.GetPanSpeed(), 3);
    EXPECT_EQ(ptz.GetTiltSpeed(), 3);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), 0);
    EXPECT_THAT(encoder.Frames(5), ElementsAre(kOpen, kSetup19200, "105 ff030003005f65", "105 ff030008003f4a",
                                               "105 ff03000800212c"));

    // The bridge opens again with the same dome address and serial set-up.
    ASSERT_EQ(ptz.Reconnect(), 1);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), 0);
    EXPECT_THAT(Tail(encoder.Frames(8), 3), ElementsAre(kRelease, kEnd, kClose));
    EXPECT_THAT(encoder.Frames(3, 2), ElementsAre(kOpen, kSetup19200, "105 ff03000800212c"));

    // The built-in Pelco D has no menu escape: no menu speeds.
    CSwivant plain;
    ASSERT_EQ(plain.InitializePtz("127.0.0.1", encoder.Port(), PTZ_PELCO_D, 1, 9600, 8, 0, 1), 1);
    plain.SetOsdMode();
    EXPECT_EQ(plain.GetPanSpeed(), 3);
}

TEST(SwivantScript, DomeIdBaudRateAndPositionGoAsSerialData) {
    TempDir dir;
    Encoder encoder(dir);
    LabSwivant ptz;
    ptz.script = PelcoDWithPositions();
    unsigned short pan = 0, tilt = 0, zoom = 0;
    // No script back-end: nothing is sent.
    EXPECT_EQ(ptz.SetDomeID(5), -1);
    EXPECT_EQ(ptz.SetDomeBaudRate(9600), -1);
    EXPECT_EQ(ptz.SetDomePosition(1, 2, 3), -1);
    EXPECT_EQ(ptz.GetDomePosition(pan, tilt, zoom, 100), -1);

    ASSERT_EQ(ptz.InitializePtz("127.0.0.1", encoder.Port(), PTZ_PELCO_D, 1, 9600, 8, 0, 1), 1);
    EXPECT_EQ(ptz.SetDomeID(5), 0);
    // FB 50 01 11 code 02 and the sum; any other rate gets 9600's code.
    const std::pair<int, std::string> rates[] = {{4800, "10026f"},  {9600, "110270"},  {19200, "120271"},
                                                 {38400, "130272"}, {57600, "140273"}, {115200, "110270"}};
    for (const auto& [rate, tail] : rates)
        EXPECT_EQ(ptz.SetDomeBaudRate(rate), 0) << rate;
    EXPECT_EQ(ptz.SetDomePosition(0x0102, 0x0304, 0xA0B0), 0);
    std::vector<std::string> expected = {kOpen, kSetup9600, "105 fb50010a00055b"};
    for (const auto& [rate, tail] : rates)
        expected.push_back("105 fb500111" + tail);
    expected.push_back("105 ff0101020304a0b0");
    EXPECT_THAT(encoder.Frames(expected.size()), ElementsAreArray(expected));
    EXPECT_EQ(ptz.IsInitialized(), 1);
}

TEST(SwivantScript, APositionNeedsAWholeReplyOfSixBytesOrMore) {
    struct Case {
        std::string name, position;
        int split;
        int result;
    };
    const Case cases[] = {
        {"whole", "123456789abc", 0, 18},
        {"two pieces", "123456789abc", 5, 18},
        {"longer payload", "123456789abcdef0", 14, 20},
        {"short payload", "1234", 0, -1},
        {"empty payload", "", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Encoder::Options o;
        o.positionRequest = "ff0100530053";
        o.position = c.position;
        o.positionSplit = c.split;
        Encoder encoder(dir, o);
        LabSwivant ptz;
        ptz.script = PelcoDWithPositions();
        ASSERT_EQ(ptz.InitializePtz("127.0.0.1", encoder.Port(), PTZ_PELCO_D, 1, 9600, 8, 0, 1), 1);
        unsigned short pan = 7, tilt = 7, zoom = 7;
        EXPECT_EQ(ptz.GetDomePosition(pan, tilt, zoom, 20000), c.result);
        if (c.result > 0) {
            EXPECT_EQ(pan, 0x1234);
            EXPECT_EQ(tilt, 0x5678);
            EXPECT_EQ(zoom, 0x9abc);
        } else {
            EXPECT_EQ(pan, 7);  // nothing stale is taken as a position
            EXPECT_EQ(tilt, 7);
            EXPECT_EQ(zoom, 7);
        }
    }
}

TEST(SwivantIds, DeviceProtocolNumbersGiveTheirIds) {
    const std::pair<int, EnumPtzProtocolID> numbers[] = {
        {1, PTZ_VENTORA_IIE}, {2, PTZ_PELCO_D},      {3, PTZ_PELCO_P},       {4, PTZ_PHILIPS},
        {5, PTZ_ULTRA_IV},    {6, PTZ_SAMSUNG},      {7, PTZ_TARVO},         {900, PTZ_HTTP},
        {901, PTZ_HTTP},      {902, PTZ_HTTP},       {999, PTZ_HTTPS},       {0, PTZ_VENTORA_II},
        {8, PTZ_VENTORA_II},  {998, PTZ_VENTORA_II}, {1000, PTZ_VENTORA_II}, {-1, PTZ_VENTORA_II},
    };
    for (const auto& [number, id] : numbers)
        EXPECT_EQ(CSwivant::GetEnumPtzProtocolID(number), id) << number;
}

}  // namespace swivant_script_test
