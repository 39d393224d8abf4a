/*
 * Turns a command number into bytes with the help of a loaded protocol script and sends them over
 * a serial bridge. LoadScript files the script's lines by number and resets the variables, and the
 * setters then change them. Build gives the stored line to BuildCommandLine with a lookup that
 * comes back to Variable for each name in it. Sending depends on connected_, which Connect sets
 * and Disconnect clears; without a connection a command is still built but goes nowhere. Nothing
 * here locks, so callers must not use one object from two threads at once.
 */
#include "ptz/script/command_builder.h"

#include <algorithm>
#include <cstdlib>

#include "ptz/bridge/serial_bridge_client.h"
#include "ptz/script/protocol_descriptor.h"

namespace ptz::script {

namespace {

constexpr int kPelcoDId = 100, kPelcoPId = 150, kUltraIVId = 300;
constexpr int kMenuSpeed = 64;
constexpr int kStopAll = 40;

// The control bytes of one protocol. Both arrays have the order of control_: command 24, command
// 25, all others.
struct ControlBytes {
    int protocolId;
    int off[3];
    int on[3];
};
// An "on" byte is its "off" byte with one more bit set: 0x40 for id 0 (15 to 79), 0x20 for id 1
// (150 to 182).
constexpr ControlBytes kControlBytes[] = {
    {0, {15, 11, 13}, {79, 75, 77}},
    {1, {150, 158, 128}, {182, 190, 160}},
};

// What a variable may carry in one byte of the Pelco protocols: speeds end at
// 0x3F (the menu speed excepted), addresses and numbers fill one byte; Pelco P
// sends the dome's number less one.
struct PelcoByteRange {
    const char* name;
    int low;
    int highD;
    int highP;
};
constexpr int kPelcoMaxSpeed = 0x3F;
constexpr PelcoByteRange kPelcoByteRanges[] = {
    {"AD", 1, 255, 256},
    {"PS", 0, kPelcoMaxSpeed, kPelcoMaxSpeed},
    {"TS", 0, kPelcoMaxSpeed, kPelcoMaxSpeed},
    {"PN", 0, 255, 255},
    {"pn", 0, 255, 255},
};

int32_t ClampPelcoByte(std::string_view name, int32_t value, bool pelcoP) {
    // 64 lies above kPelcoMaxSpeed and would be cut to 63. It can only be the menu speed here,
    // since scaled speeds are multiples of 11.
    if ((name == "PS" || name == "TS") && value == kMenuSpeed) return value;
    for (const PelcoByteRange& range : kPelcoByteRanges)
        if (name == range.name)
            return std::clamp<int32_t>(value, range.low, pelcoP ? range.highP : range.highD);
    // Names outside the table, such as the position bytes, pass unchanged.
    return value;
}

bool Between(int n, int low, int high) {
    return n >= low && n <= high;
}

// The numbers that are built as they are.
bool IsCommand(int n) {
    return Between(n, 20, 31) || Between(n, 60, 65) || Between(n, 70, 83) || Between(n, 90, 94) ||
           Between(n, 98, 108) || n == 110 || n == kStopAll;
}

}  // namespace

PtzCommandBuilder::PtzCommandBuilder() : bridge_(std::make_unique<bridge::SerialBridgeClient>()) {}

// Defined here, where SerialBridgeClient is complete, because the header only declares it and
// unique_ptr needs the full type to delete it.
PtzCommandBuilder::~PtzCommandBuilder() = default;

int PtzCommandBuilder::LoadScript(const PtzProtocolDescriptor& descriptor) {
    if (!descriptor.HasScript()) return -1;
    for (auto& line : lines_)
        line.clear();
    for (std::string_view line : ScriptLines(descriptor.Script())) {
        // atoi stops at the colon, so "024:" gives 24. The size is tested before line[3] is read.
        // A bad line ends the load with the lines before it stored and the variables untouched.
        const int number = std::atoi(std::string(line.substr(0, 4)).c_str());
        if (number < 0 || number > kMaxLine || line.size() < 4 || line[3] != ':') return -1;
        lines_[static_cast<size_t>(number)] = std::string(line);
    }
    // Set before the speeds, because ScaledSpeed decides by protocolId_.
    protocolId_ = descriptor.ProtocolId();
    const ScriptHeader& header = descriptor.Header();
    address_ = header.cameraAddress[2];
    panSpeed_ = savedPanSpeed_ = ScaledSpeed(header.panSpeed[2]);
    tiltSpeed_ = savedTiltSpeed_ = ScaledSpeed(header.tiltSpeed[2]);
    preset_ = scan_ = tour_ = pattern_ = 1;
    for (const auto& bytes : kControlBytes)
        if (bytes.protocolId == protocolId_) std::copy(bytes.off, bytes.off + 3, control_);
    return 0;
}

int PtzCommandBuilder::ScaledSpeed(int speed) const {
    // A speed of 5 is stored as 55, and 6 as 66, which ClampPelcoByte later cuts to 63. The menu
    // speed is not scaled.
    if ((protocolId_ == kPelcoDId || protocolId_ == kPelcoPId) && speed != kMenuSpeed) return speed * 11;
    return speed;
}

int PtzCommandBuilder::CallerSpeed(int speed) const {
    // Kept in range before it is scaled: a caller's 64 is no menu speed, and no
    // value can overflow the scaling.
    if (protocolId_ == kPelcoDId || protocolId_ == kPelcoPId)
        return std::clamp(speed, 0, kPelcoMaxSpeed) * 11;
    return speed;
}

void PtzCommandBuilder::SetPanPosition(int high, int low) {
    panHigh_ = high;
    panLow_ = low;
}

void PtzCommandBuilder::SetTiltPosition(int high, int low) {
    tiltHigh_ = high;
    tiltLow_ = low;
}

void PtzCommandBuilder::SetZoomPosition(int high, int low) {
    zoomHigh_ = high;
    zoomLow_ = low;
}

// Selects the control bytes and, for Pelco, swaps the speeds. Switching off restores the speeds
// saved by the last switch on, so a speed set in between is lost.
void PtzCommandBuilder::SetControlMode(int on) {
    for (const auto& bytes : kControlBytes)
        if (bytes.protocolId == protocolId_)
            std::copy(on ? bytes.on : bytes.off, (on ? bytes.on : bytes.off) + 3, control_);
    if (protocolId_ != kPelcoDId && protocolId_ != kPelcoPId) return;
    if (on) {
        savedPanSpeed_ = panSpeed_;
        savedTiltSpeed_ = tiltSpeed_;
        panSpeed_ = tiltSpeed_ = kMenuSpeed;
    } else {
        panSpeed_ = savedPanSpeed_;
        tiltSpeed_ = savedTiltSpeed_;
    }
}

bool PtzCommandBuilder::Variable(std::string_view name, int number, int32_t& value) const {
    if (!RawVariable(name, number, value)) return false;
    // The limit applies to the value being sent; the member keeps what was stored.
    if (protocolId_ == kPelcoDId || protocolId_ == kPelcoPId)
        value = ClampPelcoByte(name, value, protocolId_ == kPelcoPId);
    return true;
}

bool PtzCommandBuilder::RawVariable(std::string_view name, int number, int32_t& value) const {
    struct Entry {
        const char* name;
        int PtzCommandBuilder::*member;
    };
    // Case matters: "pn" is the pattern number, while "PN" is the preset, handled below because
    // its value depends on the command.
    static constexpr Entry kVariables[] = {
        {"AD", &PtzCommandBuilder::address_},   {"PS", &PtzCommandBuilder::panSpeed_},
        {"TS", &PtzCommandBuilder::tiltSpeed_}, {"AN", &PtzCommandBuilder::scan_},
        {"TN", &PtzCommandBuilder::tour_},      {"pn", &PtzCommandBuilder::pattern_},
        {"PH", &PtzCommandBuilder::panHigh_},   {"PL", &PtzCommandBuilder::panLow_},
        {"TH", &PtzCommandBuilder::tiltHigh_},  {"TL", &PtzCommandBuilder::tiltLow_},
        {"ZH", &PtzCommandBuilder::zoomHigh_},  {"ZL", &PtzCommandBuilder::zoomLow_},
    };
    if (name == "PN") {
        // The Ultra IV numbers its presets from 5 on differently for storing and recalling.
        value = preset_;
        // Preset 5 goes out as 18 in command 74 and as 9 in command 75; preset 4 stays 4 in both.
        if (protocolId_ == kUltraIVId && preset_ >= 5 && number == 74) value += 13;
        if (protocolId_ == kUltraIVId && preset_ >= 5 && number == 75) value += 4;
        return true;
    }
    if (name == "CT") {
        value = control_[number == 24 ? 0 : number == 25 ? 1 : 2];
        return true;
    }
    for (const auto& entry : kVariables) {
        if (name == entry.name) {
            value = this->*entry.member;
            return true;
        }
    }
    // An unknown name does not fail the line: the reader skips that term.
    return false;
}

bool PtzCommandBuilder::Build(int number, Command& out) const {
    // Keeps the index inside lines_. Numbers 0 and 2 are refused even when the script has such
    // lines.
    if (number < 0 || number > kMaxLine || number == 0 || number == 2) return false;
    const std::string& line = lines_[static_cast<size_t>(number)];
    if (line.empty()) return false;
    // The command number travels with the lookup because "PN" and "CT" give different values for
    // different commands.
    const VariableLookup lookup = [this, number](std::string_view name, int32_t& value) {
        return Variable(name, number, value);
    };
    return BuildCommandLine(line, lookup, out);
}

int PtzCommandBuilder::DoCommand(int number) {
    Command command{};
    bool built = false;
    if (IsCommand(number)) {
        built = Build(number, command);
    } else if (Between(number, 41, 52)) {
        built = Build(number, command) || Build(kStopAll, command);
    }
    if (!built) return -1;
    // Records the number asked for, not the fallback, and does so before sending, so it also
    // changes when the send fails.
    lastCommand_ = number;
    return connected_ ? bridge_->SendData(command.data()) : 0;
}

int PtzCommandBuilder::SendBytes(const uint8_t* command) {
    return connected_ ? bridge_->SendData(command) : 0;
}

int PtzCommandBuilder::Connect(const char* host, uint16_t port) {
    // An open connection is kept as it is, even if host or port differ; Disconnect has to come
    // first to change them.
    if (connected_) return 0;
    if (bridge_->Connect(host, port) != 0) return -1;
    connected_ = true;
    return 0;
}

int PtzCommandBuilder::ConnectViaProxy(const char* host, uint16_t port, const char* proxyHost,
                                       uint16_t proxyPort, const char* proxyUser, const char* proxyPassword) {
    // Tested before SetProxy so that the proxy settings do not change under an open connection.
    if (connected_) return 0;
    bridge_->SetProxy(proxyHost, proxyPort, proxyUser, proxyPassword);
    return Connect(host, port);
}

int PtzCommandBuilder::SetupSerial(int first, int baudRate, int dataBits, int parity, int stopBits) {
    if (!connected_) return 0;
    bridge_->SendSetup(first, baudRate, dataBits, parity, stopBits);
    return 1;
}

void PtzCommandBuilder::Release() {
    if (connected_) bridge_->SendRelease();
}

void PtzCommandBuilder::Disconnect() {
    if (!connected_) return;
    // The closing frames need the open socket, so they go out before Close.
    bridge_->SendClose();
    connected_ = false;
    bridge_->Close();
}

}  // namespace ptz::script
