// The protocol-script engine: script lines, items and operators, the
// variables, which numbers build, and the shared types' defaults.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ptz/bridge/serial_bridge_client.h"
#include "ptz/ptz_types.h"
#include "ptz/script/command_builder.h"
#include "ptz/script/protocol_descriptor.h"
#include "ptz/script/protocol_scripts.h"

using ptz::script::Command;
using ptz::script::PtzCommandBuilder;
using ptz::script::PtzProtocolDescriptor;

namespace script_engine_test {

std::vector<int> Bytes(const Command& c) {
    return std::vector<int>(c.begin() + 1, c.begin() + 1 + c[0]);
}

// A descriptor whose builder has loaded the script text.
struct Loaded {
    PtzProtocolDescriptor descriptor;
    Loaded(int id, const std::string& script) : descriptor(id, script) {
        EXPECT_EQ(Builder().LoadScript(descriptor), 0) << script;
    }
    explicit Loaded(int id) : descriptor(id) { EXPECT_EQ(Builder().LoadScript(descriptor), 0); }
    PtzCommandBuilder& Builder() { return descriptor.Builder(); }
    std::vector<int> Build(int n) {
        Command c{};
        return Builder().Build(n, c) ? Bytes(c) : std::vector<int>{-1};
    }
};

// The bytes of command 20 written as the given items (one line, "020:TST:LLL:items").
std::vector<int> Items(const std::string& items, int length = 1, int id = 0) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "020:TST:%03d:", length);
    Loaded script(id, std::string("004:CAD:001,099,007\n010:PSD:001,063,009\n") + prefix + items + "\n");
    return script.Build(20);
}

TEST(PtzTypes, DefaultsOfTheConnectionRecordAndTheKeepTime) {
    const _connect_info info;
    EXPECT_EQ(info.port, 7000);
    EXPECT_EQ(info.channel, 1u);
    EXPECT_EQ(info.protocol_id, PTZ_VENTORA_II);
    EXPECT_EQ(info.dome_address, 1);
    EXPECT_EQ(info.baud_rate, 9600);
    EXPECT_EQ(info.data_bits, 8);
    EXPECT_EQ(info.parity, 0);
    EXPECT_EQ(info.stop_bits, 1);
    EXPECT_EQ(info.proxy_port, 0);
    for (const char* text : {info.host, info.user, info.password, info.cgi_path, info.onvif_address,
                             info.onvif_profile, info.proxy_host, info.proxy_user, info.proxy_password})
        EXPECT_EQ(text, nullptr);

    struct Probe : CPTZInterface {
        int DoKeepAlive() override { return 0; }
    };
    Probe probe;
    EXPECT_EQ(probe.GetKeepTime(), 0);
    probe.SetKeepTime(0x123456789LL);
    EXPECT_EQ(probe.GetKeepTime(), 0x123456789LL);
    Probe copy(probe);
    EXPECT_EQ(copy.GetKeepTime(), 0x123456789LL);
    // The numbers are the contract.
    EXPECT_EQ(PTZ_PELCO_P, 150);
    EXPECT_EQ(PTZ_ONVIF, 1000);
    EXPECT_EQ(PTZ_SMART_FOCUS, 42);
    EXPECT_EQ(HTTP_POST, 1);
}

TEST(PtzScriptTable, EveryIdReadsItsResourceWithItsHeader) {
    struct Case {
        int id, resource;
        const char *maker, *model, *version;
        int cad[3], psd[3], pre[2], ptn[2];
    };
    const Case cases[] = {
        {0, 102, "VARDEX", "VentoraII", "010", {1, 99, 1}, {1, 7, 3}, {1, 240}, {1, 4}},
        {1, 104, "VARDEX", "VentoraIIE", "011", {1, 99, 1}, {1, 63, 35}, {1, 240}, {1, 4}},
        {100, 106, "PELCO", "D-protocol", "000", {1, 256, 1}, {0, 5, 3}, {1, 32}, {1, 4}},
        {150, 107, "PELCO", "P-protocol", "000", {0, 255, 0}, {0, 5, 3}, {1, 32}, {1, 4}},
        {200, 108, "PHILIPS", "TC8560,TC700", "000", {0, 999, 0}, {0, 7, 3}, {1, 63}, {0, 0}},
        {300, 109, "SENSORMATIC", "UltraIV", "000", {1, 99, 1}, {0, 0, 0}, {1, 7}, {1, 3}},
        {500, 111, "SAMSUNG ", "SCC641", "010", {0, 255, 0}, {1, 40, 20}, {1, 120}, {0, 0}},
        {600, 112, "KELDRUN", "TARVO", "001", {1, 64, 1}, {1, 254, 120}, {0, 255}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ptz::script::ResourceForProtocol(c.id), c.resource);
        PtzProtocolDescriptor d(c.id);
        ASSERT_TRUE(d.HasScript());
        const auto& h = d.Header();
        EXPECT_EQ(h.maker, c.maker);
        EXPECT_EQ(h.model, c.model);
        EXPECT_EQ(h.version, c.version);
        EXPECT_EQ(std::vector<int>(h.cameraAddress, h.cameraAddress + 3), std::vector<int>(c.cad, c.cad + 3));
        EXPECT_EQ(std::vector<int>(h.panSpeed, h.panSpeed + 3), std::vector<int>(c.psd, c.psd + 3));
        EXPECT_EQ(std::vector<int>(h.tiltSpeed, h.tiltSpeed + 3), std::vector<int>(c.psd, c.psd + 3));
        EXPECT_EQ(std::vector<int>(h.presets, h.presets + 2), std::vector<int>(c.pre, c.pre + 2));
        EXPECT_EQ(std::vector<int>(h.patterns, h.patterns + 2), std::vector<int>(c.ptn, c.ptn + 2));
        EXPECT_EQ(d.Builder().LoadScript(d), 0);
    }
    // Resources no id reaches, and ids without a script.
    EXPECT_NE(ptz::script::ScriptResource(105), nullptr);
    EXPECT_NE(ptz::script::ScriptResource(110), nullptr);
    for (int id : {2, 998, 999, 1000, -1}) {
        PtzProtocolDescriptor d(id);
        EXPECT_FALSE(d.HasScript());
        EXPECT_EQ(d.Builder().LoadScript(d), -1);
    }
}

TEST(PtzScriptLoad, LineNumbersReplacementsAndBadLines) {
    // A later line with the same number wins; CR, LF and empty lines all separate.
    Loaded script(0, "020:PTU:001:h01\r\n\r\n020:PTU:001:h02\r021:PTD:001:h03\n\n");
    EXPECT_EQ(script.Build(20), std::vector<int>({2}));
    EXPECT_EQ(script.Build(21), std::vector<int>({3}));

    for (const char* bad :
         {"111:XXX:001:h01\n", "020-PTU:001:h01\n", "-01:XXX:001:h01\n", "20:PTU:001:h01\n", "020\n"}) {
        PtzProtocolDescriptor d(0, bad);
        EXPECT_EQ(d.Builder().LoadScript(d), -1) << bad;
    }
    // A header key is known by its place, whatever the line's number.
    const auto header =
        ptz::script::ReadHeader("050:MAK:" + std::string(60, 'x') + "\n099:PSD:004,005,006\n");
    EXPECT_EQ(header.maker, std::string(39, 'x'));
    EXPECT_EQ(header.panSpeed[2], 6);
}

TEST(PtzScriptItems, TermsOperatorsAndTheirBytes) {
    struct Case {
        const char* items;
        int length;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {"h0A@", 1, {'A'}},
        {"h03@", 1, {'3'}},
        {"h05~", 1, {0xFA}},
        {"vBR", 1, {0x00}},  // not a variable: nothing is added
        {"h0f,H1F,hzz", 3, {0x0F, 0x1F, 0x00}},
        {"'A','z'", 2, {'A', 'z'}},
        {"\"AB\",h01", 3, {'A', 'B', 0x01}},
        {"\"open", 4, {'o', 'p', 'e', 'n'}},  // the text runs to the end of the line
        {"255+002", 1, {0x01}},               // the low 8 bits
        {"010-020", 1, {0xF6}},
        {"012*011", 1, {132}},
        {"100/007,100%007", 2, {14, 2}},
        {"001<004,001<033", 2, {16, 2}},  // shifts by the low 5 bits
        {"h0F^hFF", 1, {0xF0}},
        {"h05+h03*002", 1, {16}},  // left to right, no precedence
        {"h01#h02", 1, {0}},       // '#' before anything but dNN gives 0
        {"h12@", 1, {'A' + 8}},    // 18: 'A' + 18 % 10
        {"vAD,vPS,vPN,vAN,vTN,vpn,vPH", 7, {7, 9, 1, 1, 1, 1, 0}},
        {"vAD<004+h88", 1, {0xF8}},
        {"h10,h20,h30,d00+d02", 4, {0x10, 0x20, 0x30, 0x40}},
        {"h01,h02,h03,h04,d00#d03", 5, {1, 2, 3, 4, 10}},  // after a plain d00: bytes 1 to 3 added
        {"h01,h02,h03,#d02", 4, {1, 2, 3, 5}},             // no plain dNN: from byte 1
        {"h01,d05", 2, {1, 0}},                            // a byte not yet built reads 0
        {"h01", 3, {1, 0, 0}},                             // items run out: zero bytes
        {"h01,,h02", 3, {1, 0, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Items(c.items, c.length), c.bytes) << c.items;

    // Lines that cannot be built.
    const std::vector<int> none{-1};
    for (const char* items : {"h01 ", "h01,?", "005/000,h01", "h01,005%000", "h01,d48", "h01,d99", "x01"})
        EXPECT_EQ(Items(items, 2), none) << items;
    EXPECT_EQ(Items("\"" + std::string(49, 'x') + "\"", 48), none);  // more than 48 bytes
    for (const char* line : {"020:TST:049:h01\n", "020:TST:000:\n", "020:TST:001h01\n", "020:TST001:h01\n"}) {
        Loaded script(0, line);
        EXPECT_EQ(script.Build(20), none) << line;
    }
    // A length's low 8 bits count: 257 is 1.
    Loaded wrapped(0, "020:TST:257:h09\n");
    EXPECT_EQ(wrapped.Build(20), std::vector<int>({9}));
}

TEST(PtzScriptVariables, SpeedsControlBytesAndPresetNumbers) {
    // Pelco D: the tilt-up command with AD 1 and the initial tilt speed (3, stored as 33).
    Loaded pelcoD(PTZ_PELCO_D);
    EXPECT_EQ(pelcoD.Build(20), std::vector<int>({0xFF, 0x01, 0x00, 0x08, 0x00, 0x21, 0x2A}));
    struct Speed {
        int id, given, stored;
    };
    // A caller's speed is kept within 0 to 0x3F before it is scaled: 64 is not the menu
    // speed, and no value overflows.
    for (const Speed s : {Speed{100, 5, 55}, Speed{100, 64, 0x3F}, Speed{150, 64, 0x3F}, Speed{150, 2, 22},
                          Speed{100, 2147483647, 0x3F}, Speed{150, 2147483647, 0x3F}, Speed{100, -5, 0},
                          Speed{150, -2147483647 - 1, 0}, Speed{0, 5, 5}}) {
        Loaded script(s.id, "022:PTR:001:vPS\n020:PTU:001:vTS\n");
        script.Builder().SetPanSpeed(s.given);
        script.Builder().SetTiltSpeed(s.given);
        EXPECT_EQ(script.Build(22), std::vector<int>({s.stored})) << s.id << " " << s.given;
        EXPECT_EQ(script.Build(20), std::vector<int>({s.stored})) << s.id << " " << s.given;
    }

    // CT: one value for 24, one for 25, one for the rest; control mode on and off.
    const std::string ct = "024:ZMT:001:vCT\n025:ZMW:001:vCT\n020:PTU:001:vCT\n";
    struct Control {
        int id;
        std::vector<int> off, on;
    };
    for (const Control& c :
         {Control{0, {15, 11, 13}, {79, 75, 77}}, Control{1, {150, 158, 128}, {182, 190, 160}},
          Control{600, {0, 0, 0}, {0, 0, 0}}}) {
        Loaded script(c.id, ct);
        auto all = [&] {
            return std::vector<int>{script.Build(24)[0], script.Build(25)[0], script.Build(20)[0]};
        };
        EXPECT_EQ(all(), c.off) << c.id;
        script.Builder().SetControlMode(1);
        EXPECT_EQ(all(), c.on) << c.id;
        script.Builder().SetControlMode(0);
        EXPECT_EQ(all(), c.off) << c.id;
    }
    // Pelco: menu speed 64 while on, the speeds as they were stored afterwards.
    Loaded menu(PTZ_PELCO_P, "022:PTR:002:vPS,vTS\n");
    menu.Builder().SetPanSpeed(4);
    menu.Builder().SetTiltSpeed(3);
    menu.Builder().SetControlMode(1);
    EXPECT_EQ(menu.Build(22), std::vector<int>({64, 64}));
    menu.Builder().SetControlMode(0);
    EXPECT_EQ(menu.Build(22), std::vector<int>({44, 33}));

    // Ultra IV stores preset 5 and up as PN + 13 and recalls it as PN + 4.
    const std::string presets = "074:PST:001:vPN\n075:PMV:001:vPN\n080:PAT:001:vPN\n";
    Loaded ultra(PTZ_ULTRA_IV, presets);
    ultra.Builder().SetPresetNumber(6);
    EXPECT_EQ(ultra.Build(74), std::vector<int>({19}));
    EXPECT_EQ(ultra.Build(75), std::vector<int>({10}));
    EXPECT_EQ(ultra.Build(80), std::vector<int>({6}));
    ultra.Builder().SetPresetNumber(4);
    EXPECT_EQ(ultra.Build(74), std::vector<int>({4}));
    Loaded other(PTZ_PELCO_D, presets);
    other.Builder().SetPresetNumber(6);
    EXPECT_EQ(other.Build(74), std::vector<int>({6}));

    // Positions, address and numbers.
    Loaded pos(0, "106:SPS:009:vPH,vPL,vTH,vTL,vZH,vZL,vAN,vTN,vpn\n");
    pos.Builder().SetPanPosition(1, 2);
    pos.Builder().SetTiltPosition(3, 4);
    pos.Builder().SetZoomPosition(5, 6);
    pos.Builder().SetScanNumber(7);
    pos.Builder().SetTourNumber(8);
    pos.Builder().SetPatternNumber(9);
    EXPECT_EQ(pos.Build(106), std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(PtzScriptCommands, WhichNumbersBuildAndWhatAnUnconnectedBuilderSends) {
    std::string script = "040:STA:001:h40\n041:STU:000:\n042:STD:001:h42\n109:SAP:001:h01\n090:DME:000:\n";
    for (int n : {20, 31, 60, 65, 70, 83, 91, 94, 98, 99, 108, 110, 0, 2, 19, 32, 53, 59, 66, 84, 95, 97})
        script += std::to_string(1000 + n).substr(1) + ":CMD:001:h01\n";
    Loaded loaded(0, script);
    PtzCommandBuilder& builder = loaded.Builder();
    ASSERT_FALSE(builder.IsConnected());
    // Built (and, unconnected, nothing sent): 0.
    for (int n : {20, 31, 60, 65, 70, 83, 91, 94, 98, 99, 108, 110, 40, 42})
        EXPECT_EQ(builder.DoCommand(n), 0) << n;
    // Outside the sets, 109 included, and the slots 0 and 2.
    for (int n : {0, 2, 19, 32, 53, 59, 66, 84, 95, 97, 109, 111, -1})
        EXPECT_EQ(builder.DoCommand(n), -1) << n;
    // An empty stop falls back to 40; 90 has the length 000.
    EXPECT_EQ(builder.DoCommand(41), 0);
    EXPECT_EQ(builder.LastCommand(), 41);
    EXPECT_EQ(builder.DoCommand(90), -1);
    EXPECT_EQ(builder.DoCommand(43), 0);  // no line 43 at all
    Loaded noStop(0, "041:STU:000:\n");
    EXPECT_EQ(noStop.Builder().DoCommand(41), -1);
    EXPECT_EQ(noStop.Builder().DoCommand(21), -1);  // an empty slot

    // Unconnected: nothing goes out and the bridge stays closed.
    const uint8_t bytes[] = {2, 0xAA, 0xBB};
    EXPECT_EQ(builder.SendBytes(bytes), 0);
    EXPECT_EQ(builder.SetupSerial(1, 9600, 8, 0, 1), 0);
    builder.Release();
    builder.Disconnect();
    EXPECT_FALSE(builder.Bridge().IsOpen());

    // The scripts without published bytes build nothing; Pelco D has no dome menu.
    for (int id : {0, 1, 200, 300, 500, 600}) {
        Loaded headerOnly(id);
        for (int n = 20; n <= 110; ++n)
            EXPECT_EQ(headerOnly.Builder().DoCommand(n), -1) << id << " " << n;
    }
    Loaded pelcoD(PTZ_PELCO_D);
    EXPECT_EQ(pelcoD.Builder().DoCommand(90), -1);
    EXPECT_EQ(pelcoD.Builder().DoCommand(20), 0);
}

}  // namespace script_engine_test
