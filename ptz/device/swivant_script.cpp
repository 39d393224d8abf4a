// CSwivant's script back-end: actions as script commands, the stop of the
// running command, menu speeds and the dome's own settings.

#include <chrono>
#include <thread>

#include "ptz/bridge/bridge_frame.h"
#include "ptz/bridge/serial_bridge_client.h"
#include "ptz/device/action_tables.h"
#include "ptz/device/swivant.h"
#include "ptz/script/command_builder.h"

namespace {

using namespace std::chrono_literals;

// These are numbers for the builder's DoCommand, not EnumPtzAction values; actions are translated
// by ScriptCommandFor first.
constexpr int kStopAll = 40;
constexpr int kMenuEscape = 99;
constexpr int kTarvoMenuOn = 108;
constexpr int kSetPosition = 106;
constexpr int kGetPosition = 107;
constexpr int kPositionPayload = 6;  // pan, tilt and zoom, 16 bits each, high byte first
constexpr int kReplyBuffer = 1024;

bool Between(int n, int low, int high) {
    return n >= low && n <= high;
}

void Wait(std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
}

// The bytes 01 2C give 0x012C, or 300. The casts matter where char is signed: F4 would otherwise
// become a negative number and its sign bits would overwrite the high byte.
uint16_t BigEndian16(const char* bytes) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) << 8 | static_cast<uint8_t>(bytes[1]));
}

}  // namespace

// A failed command leaves lastCommand_ alone, so StopCurrentAction still stops the one sent before
// it.
int CSwivant::DoAction(int command) {
    if (!initialized_ || !builder_) return -1;
    const int result = builder_->DoCommand(command);
    if (result >= 0) lastCommand_ = command;
    return result;
}

int CSwivant::StopCurrentAction() {
    // Looked up once, before the loop: the first DoAction that succeeds replaces lastCommand_ with
    // the stop itself.
    const int stop = ptz::device::StopCommandFor(lastCommand_);
    // With the send after the loop the stop goes out four times, about 30 ms in all. Only the
    // result of the last send counts.
    for (int i = 0; i < 3; ++i) {
        DoAction(stop);
        Wait(10ms);
    }
    return DoAction(stop);
}

// May change action, but that is DoPtzControl's own copy, so its caller sees nothing of it. The
// range tests rely on the order of the values in EnumPtzAction.
int CSwivant::_DoPtzControlV1(EnumPtzAction& action, int value) {
    const bool numbered = Between(action, PTZ_PRESET_GO, PTZ_PATTERN);
    // The running movement is stopped before a numbered action starts. With the pauses in
    // StopCurrentAction this blocks for about 230 ms.
    if (numbered) {
        StopCurrentAction();
        Wait(200ms);
    }
    if (Between(action, PTZ_FOCUS_STOP, PTZ_IRIS_STOP)) action = PTZ_STOP;
    if (action == PTZ_STOP) return StopCurrentAction();
    // The numbers have to reach the builder before the DoAction at the end sends the command that
    // uses them.
    if (action == PTZ_PRESET_GO || action == PTZ_PRESET_SAVE) builder_->SetPresetNumber(value);
    if (action == PTZ_AUTOSCAN) builder_->SetScanNumber(value);
    if (action == PTZ_TOUR) builder_->SetTourNumber(value);
    if (action == PTZ_PATTERN) builder_->SetPatternNumber(value);
    if (action == PTZ_CTRL) {
        // A value of 1 opens the menu and any other value sends the escape command.
        if (protocolId_ == PTZ_TARVO) return DoAction(value == 1 ? kTarvoMenuOn : kMenuEscape);
        builder_->SetControlMode(value);
        if (protocolId_ == PTZ_VENTORA_II || protocolId_ == PTZ_VENTORA_IIE) DoAction(kStopAll);
        return 0;
    }
    const bool diagonals =
        protocolId_ == PTZ_VENTORA_II || protocolId_ == PTZ_VENTORA_IIE || protocolId_ == PTZ_TARVO;
    // The other protocols send nothing here, but DoPtzControl takes the -2 as a failure and closes
    // the back-end.
    if (Between(action, PTZ_UP_LEFT, PTZ_DOWN_RIGHT) && !diagonals) return -2;
    return DoAction(ptz::device::ScriptCommandFor(action));
}

// The builder has to be told the new speed, whereas the HTTP path reads panSpeed_ for each query.
// ONVIF moves do not use it.
void CSwivant::SetPanSpeed(int speed) {
    if (!initialized_ || speed <= 0) return;
    if (builder_) builder_->SetPanSpeed(speed);
    panSpeed_ = speed;
}

void CSwivant::SetTiltSpeed(int speed) {
    if (!initialized_ || speed <= 0) return;
    if (builder_) builder_->SetTiltSpeed(speed);
    tiltSpeed_ = speed;
}

int CSwivant::MenuSpeed() const {
    return protocolId_ == PTZ_VENTORA_IIE ? 50 : protocolId_ == PTZ_TARVO ? 120 : 6;
}

// Saves the speeds only once the menu command went out. Call SetPtzMode before calling this again,
// or the menu speeds are saved as the ones to restore.
void CSwivant::SetOsdMode() {
    if (!builder_ || DoAction(kMenuEscape) < 0) return;
    savedPanSpeed_ = panSpeed_;
    savedTiltSpeed_ = tiltSpeed_;
    Wait(100ms);
    SetTiltSpeed(MenuSpeed());
    Wait(100ms);
    SetPanSpeed(MenuSpeed());
}

// Without an earlier SetOsdMode the saved speeds are 0, which the setters ignore, so the current
// speeds stay.
void CSwivant::SetPtzMode() {
    if (!builder_) return;
    SetTiltSpeed(savedTiltSpeed_);
    Wait(100ms);
    SetPanSpeed(savedPanSpeed_);
}

int CSwivant::SendDomeSetting(uint8_t command, uint8_t first, uint8_t second) {
    if (!initialized_ || !builder_) return -1;
    // A count byte, then FB 50 01 (the dome addressed as 1), the setting and the sum of the six bytes.
    uint8_t bytes[8] = {7, 0xFB, 0x50, 0x01, command, first, second, 0};
    // Adds bytes 1 to 6 and leaves out the count byte; only the low 8 bits remain. For
    // SetDomeID(5): FB + 50 + 01 + 0A + 00 + 05 = 15B, so 5B is sent.
    for (int i = 1; i <= 6; ++i)
        bytes[7] = static_cast<uint8_t>(bytes[7] + bytes[i]);
    return builder_->SendBytes(bytes);
}

// Only the low byte of id is sent, so it has to lie between 0 and 255.
int CSwivant::SetDomeID(int id) {
    return SendDomeSetting(0x0A, 0x00, static_cast<uint8_t>(id));
}

int CSwivant::SetDomeBaudRate(int baudRate) {
    // Stands for any rate not listed below, 9600 among them.
    uint8_t code = 0x11;
    if (baudRate == 4800) code = 0x10;
    if (baudRate == 19200) code = 0x12;
    if (baudRate == 38400) code = 0x13;
    if (baudRate == 57600) code = 0x14;
    return SendDomeSetting(0x11, code, 0x02);
}

// Each value is split into high and low byte: 300 is 0x012C and goes in as 1 and 44. DoCommand is
// called directly, not through DoAction, so lastCommand_ does not change.
int CSwivant::SetDomePosition(unsigned short pan, unsigned short tilt, unsigned short zoom) {
    if (!initialized_ || !builder_) return -1;
    builder_->SetPanPosition(pan >> 8, pan & 0xFF);
    builder_->SetTiltPosition(tilt >> 8, tilt & 0xFF);
    builder_->SetZoomPosition(zoom >> 8, zoom & 0xFF);
    return builder_->DoCommand(kSetPosition);
}

// The three results are written only after all checks passed; on -1 they keep their old values. A
// payload of 01 2C 00 5A 00 10 gives pan 300, tilt 90 and zoom 16.
int CSwivant::GetDomePosition(unsigned short& pan, unsigned short& tilt, unsigned short& zoom,
                              unsigned long timeoutMs) {
    if (!initialized_ || !builder_) return -1;
    if (builder_->DoCommand(kGetPosition) != 0) return -1;
    char reply[kReplyBuffer];
    const int size = builder_->Bridge().ReadFrame(reply, sizeof reply, timeoutMs);
    if (size <= 0) return -1;
    // A shorter payload would leave part of the position unread.
    if (ptz::bridge::PayloadLength(reinterpret_cast<const uint8_t*>(reply)) < kPositionPayload) return -1;
    const char* position = reply + ptz::bridge::kFrameHeaderSize;
    pan = BigEndian16(position);
    tilt = BigEndian16(position + 2);
    zoom = BigEndian16(position + 4);
    return size;
}
