#pragma once
// Speaks one protocol script: keeps the script's lines and the variables the
// commands carry (address, speeds, preset, scan, tour and pattern numbers,
// control byte, position bytes), builds the bytes of a command number and
// sends them over its serial-bridge client.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ptz/script/command_line.h"

namespace ptz::bridge {
class SerialBridgeClient;
}

namespace ptz::script {

class PtzProtocolDescriptor;

class PtzCommandBuilder {
public:
    static constexpr int kMaxLine = 110;

    PtzCommandBuilder();
    ~PtzCommandBuilder();
    PtzCommandBuilder(const PtzCommandBuilder&) = delete;
    PtzCommandBuilder& operator=(const PtzCommandBuilder&) = delete;

    // Stores the script's lines by number and sets the variables to their
    // starting values. -1 without a script, or for a line whose number is
    // outside 0 to 110 or whose fourth character is not ':'.
    int LoadScript(const PtzProtocolDescriptor& descriptor);

    void SetAddress(int address) { address_ = address; }
    void SetPresetNumber(int number) { preset_ = number; }
    void SetScanNumber(int number) { scan_ = number; }
    void SetTourNumber(int number) { tour_ = number; }
    void SetPatternNumber(int number) { pattern_ = number; }
    // Pelco D and P take the speed, kept within 0 to 0x3F, times 11 (a command
    // carries at most 0x3F); the menu speed 64 is the control mode's alone.
    void SetPanSpeed(int speed) { panSpeed_ = CallerSpeed(speed); }
    void SetTiltSpeed(int speed) { tiltSpeed_ = CallerSpeed(speed); }
    void SetPanPosition(int high, int low);
    void SetTiltPosition(int high, int low);
    void SetZoomPosition(int high, int low);
    // Menu control on or off: the control bytes of ids 0 and 1, the menu
    // speed 64 of ids 100 and 150; nothing for the others.
    void SetControlMode(int on);

    // Builds command number n (a stop 41 to 52 that is empty falls back to 40)
    // and sends it when connected: 0 (also when not connected: nothing is
    // sent), -1 for a number outside the command sets, an empty or unbuildable
    // command, or a failed send.
    int DoCommand(int number);
    // A command given as a count byte and its bytes: 0 when not connected,
    // else the result of sending it.
    int SendBytes(const uint8_t* command);
    // The bytes of command n as DoCommand would build them; false when empty.
    bool Build(int number, Command& out) const;

    // 0 when connected (at once when already connected), else -1.
    int Connect(const char* host, uint16_t port);
    int ConnectViaProxy(const char* host, uint16_t port, const char* proxyHost, uint16_t proxyPort,
                        const char* proxyUser, const char* proxyPassword);
    // 1 once the set-up frame went out (whatever the send gave), 0 when not connected.
    int SetupSerial(int first, int baudRate, int dataBits, int parity, int stopBits);
    void Release();     // the release frame, when connected
    void Disconnect();  // the end and close frames, then the socket is closed
    bool IsConnected() const { return connected_; }
    int LastCommand() const { return lastCommand_; }
    bridge::SerialBridgeClient& Bridge() { return *bridge_; }

private:
    int ScaledSpeed(int speed) const;
    int CallerSpeed(int speed) const;
    // A variable's value as the command carries it (kept within its
    // protocol's byte range), and as stored.
    bool Variable(std::string_view name, int number, int32_t& value) const;
    bool RawVariable(std::string_view name, int number, int32_t& value) const;

    std::array<std::string, kMaxLine + 1> lines_;
    bool connected_ = false;
    int lastCommand_ = 0;
    int protocolId_ = 0;
    int address_ = 0;
    int panSpeed_ = 0, savedPanSpeed_ = 0;
    int tiltSpeed_ = 0, savedTiltSpeed_ = 0;
    int preset_ = 0, scan_ = 0, tour_ = 0, pattern_ = 0;
    int control_[3] = {};  // command 24, command 25, all others
    int panHigh_ = 0, panLow_ = 0, tiltHigh_ = 0, tiltLow_ = 0, zoomHigh_ = 0, zoomLow_ = 0;
    std::unique_ptr<bridge::SerialBridgeClient> bridge_;
};

}  // namespace ptz::script
