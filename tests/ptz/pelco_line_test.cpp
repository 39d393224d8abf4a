// Pelco D and Pelco P commands of the built-in scripts travel through the
// simulated encoder onto a serial line, where a checker written from the
// published protocols reads and decodes them as a dome would.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ptz/ptz_types.h"
#include "ptz/script/command_builder.h"
#include "ptz/script/protocol_descriptor.h"
#include "tests/ptz/bridge_peers.h"

using ptz::script::PtzProtocolDescriptor;
using namespace ptz_test;

namespace pelco_line_test {

struct Step {
    int command;
    std::string message;  // as the checker decodes it, without the protocol and address
};

// Sends the steps on one bridge connection and returns the checker's messages.
std::vector<std::string> SendOverTheLine(int protocolId, int address, const std::vector<Step>& steps,
                                         void (*prepare)(ptz::script::PtzCommandBuilder&) = nullptr) {
    TempDir dir;
    EncoderWithDome lab(dir);
    PtzProtocolDescriptor descriptor(protocolId);
    auto& builder = descriptor.Builder();
    EXPECT_EQ(builder.LoadScript(descriptor), 0);
    builder.SetAddress(address);
    if (prepare) prepare(builder);
    EXPECT_EQ(builder.Connect("127.0.0.1", lab.encoder.Port()), 0) << lab.encoder.Log();
    for (const auto& step : steps)
        EXPECT_EQ(builder.DoCommand(step.command), 0) << step.command;
    return lab.checker.Messages(steps.size());
}

std::vector<std::string> Expected(const std::string& prefix, const std::vector<Step>& steps) {
    std::vector<std::string> lines;
    for (const auto& step : steps)
        lines.push_back(prefix + step.message + " check=ok");
    return lines;
}

void PresetSixPatternTwo(ptz::script::PtzCommandBuilder& builder) {
    builder.SetPresetNumber(6);
    builder.SetPatternNumber(2);
    builder.SetPanSpeed(5);
}

// Both protocols carry the same moves, with the script's default speed 3
// stored as 33 and SetPanSpeed(5) as 55, preset 6 and pattern 2.
const std::vector<Step> kMoves = {
    {20, "up pan=0 tilt=33"},
    {21, "down pan=0 tilt=33"},
    {22, "right pan=55 tilt=0"},
    {23, "left pan=55 tilt=0"},
    {24, "zoom-tele pan=0 tilt=0"},
    {25, "zoom-wide pan=0 tilt=0"},
    {26, "focus-far pan=0 tilt=0"},
    {27, "focus-near pan=0 tilt=0"},
    {28, "iris-open pan=0 tilt=0"},
    {29, "iris-close pan=0 tilt=0"},
    {74, "set-preset:6 pan=0 tilt=6"},
    {75, "go-preset:6 pan=0 tilt=6"},
    {77, "clear-preset:6 pan=0 tilt=6"},
    {82, "record-pattern:2 pan=0 tilt=2"},
    {81, "end-pattern:0 pan=0 tilt=0"},
    {80, "run-pattern:2 pan=0 tilt=2"},
};

TEST(PelcoLine, PelcoDCommandsAsTheDomeReadsThem) {
    std::vector<Step> steps = kMoves;
    steps.push_back({40, "stop pan=32 tilt=0"});
    steps.push_back({41, "stop pan=32 tilt=0"});  // an empty stop sends the stop-all
    steps.push_back({83, "stop pan=0 tilt=0"});
    EXPECT_EQ(SendOverTheLine(PTZ_PELCO_D, 3, steps, PresetSixPatternTwo),
              Expected("pelco-d addr=3 ", steps));
}

TEST(PelcoLine, PelcoPCommandsAsTheDomeReadsThem) {
    std::vector<Step> steps = kMoves;
    steps.push_back({40, "stop pan=0 tilt=0"});
    steps.push_back({83, "stop pan=0 tilt=0"});
    // The dome's number 1 is address 0 on the wire.
    EXPECT_EQ(SendOverTheLine(PTZ_PELCO_P, 1, steps, PresetSixPatternTwo),
              Expected("pelco-p addr=0 ", steps));
}

// Values beyond a protocol's byte ranges go out as the nearest the dome takes:
// speeds end at 0x3F, addresses and preset numbers fill one byte.
TEST(PelcoLine, ComputedBytesStayInsideTheProtocolsRanges) {
    struct RangeCase {
        int protocolId;
        int address;
        const char* prefix;
    };
    const std::vector<Step> steps = {
        {20, "up pan=0 tilt=63"},
        {22, "right pan=63 tilt=0"},
        {74, "set-preset:255 pan=0 tilt=255"},
    };
    const RangeCase cases[] = {
        {PTZ_PELCO_D, 300, "pelco-d addr=255 "},
        {PTZ_PELCO_D, 0, "pelco-d addr=1 "},
        {PTZ_PELCO_P, 300, "pelco-p addr=255 "},
        {PTZ_PELCO_P, 0, "pelco-p addr=0 "},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + "from address " + std::to_string(c.address));
        EXPECT_EQ(SendOverTheLine(c.protocolId, c.address, steps,
                                  [](ptz::script::PtzCommandBuilder& builder) {
                                      builder.SetPanSpeed(10);
                                      builder.SetTiltSpeed(20);
                                      builder.SetPresetNumber(300);
                                  }),
                  Expected(c.prefix, steps));
    }
}

}  // namespace pelco_line_test
