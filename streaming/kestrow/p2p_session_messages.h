#pragma once
// The P2P relay service's messages: always 128 bytes, little-endian integers,
// a 40-byte head and an 88-byte payload area.

#include <array>
#include <cstdint>
#include <string>

namespace Live5::VSaaS {

inline constexpr uint32_t kMessageBytes = 128;
inline constexpr uint32_t kPayloadOffset = 40;
inline constexpr uint32_t kPayloadBytes = kMessageBytes - kPayloadOffset;

enum MessageCode : uint16_t {
    kLogin = 769,
    kLoginReply = 770,
    kAddress = 773,
    kIgnored = 774,
    kAction = 775,
    kActionAnswer = 776,
    kKeepAlive = 783,
    kConnectedAction = 790,
    kConnectedActionAnswer = 791,
};

// Login fields, each zero-terminated inside its field; longer texts are cut.
inline constexpr size_t kDeviceIdField = 16;
inline constexpr size_t kUserField = 16;
inline constexpr size_t kPasswordField = 20;

using Message = std::array<uint8_t, kMessageBytes>;

Message BuildMessage(uint16_t code, const void* payload, uint32_t length);
Message BuildLogin(const std::string& deviceId, const std::string& user, const std::string& password,
                   int32_t option1, int32_t option2, int32_t option3);
// The 12-byte address report: session, then address and port as they are in
// network order, then two zero bytes.
Message BuildAddressReport(uint32_t session, uint32_t addressNetworkOrder, uint16_t portNetworkOrder);
// 776, 783 and 791 carry the session only.
Message BuildSessionMessage(uint16_t code, uint32_t session);

uint16_t CodeOf(const uint8_t* message);
uint32_t LoginSessionOf(const uint8_t* message);

struct ActionMessage {
    uint32_t session = 0;
    uint32_t publicAddress = 0;  // network order, as received
    uint16_t publicPort = 0;
    uint16_t action = 0;
    uint32_t privateAddress = 0;
    uint16_t privatePort = 0;
};
ActionMessage ParseAction(const uint8_t* message);

// The XML text handed to the receiver for an action; localPort in host order.
std::string FormatActionRecord(const ActionMessage& action, uint32_t localAddressNetworkOrder,
                               uint16_t localPort);

}  // namespace Live5::VSaaS
