/*
 * Converts between the relay's fixed-size messages and plain values, and renders an action as XML.
 * Builders fill a zeroed payload and pass it to BuildMessage, which adds the head. Readers take
 * offsets from the start of the message, not of the payload, and check no length, so callers must
 * supply a whole message.
 */
#include "streaming/kestrow/p2p_session_messages.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "common/text.h"

namespace Live5::VSaaS {

namespace {

void PutLittleEndian16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Copies the bytes unchanged, so a network-order address stays in network order on any host;
// memcpy also permits an unaligned source.
uint32_t Raw32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Writes no terminator, so the field must be zeroed beforehand. A 20-character text in a 16-byte
// field keeps 15 characters and the final zero.
void PutText(uint8_t* field, size_t size, const std::string& text) {
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string Dotted(uint32_t addressNetworkOrder) {
    in_addr a{};
    a.s_addr = addressNetworkOrder;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

}  // namespace

Message BuildMessage(uint16_t code, const void* payload, uint32_t length) {
    Message m{};
    m[0] = 0x2A;
    m[1] = 0x2A;
    PutLittleEndian16(&m[2], 1);
    PutLittleEndian16(&m[6], code);
    // A longer payload is cut: 100 becomes 88, in both the length field and the copy.
    length = std::min(length, kPayloadBytes);
    Put32(&m[8], length);
    if (payload != nullptr && length > 0) std::memcpy(&m[kPayloadOffset], payload, length);
    return m;
}

Message BuildLogin(const std::string& deviceId, const std::string& user, const std::string& password,
                   int32_t option1, int32_t option2, int32_t option3) {
    uint8_t payload[56] = {};
    PutText(payload, kDeviceIdField, deviceId);
    PutText(payload + 16, kUserField, user);
    PutText(payload + 32, kPasswordField, password);
    // Only the low byte of each option is sent, so 256 would arrive as 0. The options follow the
    // text fields: 16 + 16 + 20 = 52.
    payload[52] = static_cast<uint8_t>(option1);
    payload[53] = static_cast<uint8_t>(option2);
    payload[54] = static_cast<uint8_t>(option3);
    payload[55] = 2;
    return BuildMessage(kLogin, payload, sizeof payload);
}

Message BuildAddressReport(uint32_t session, uint32_t addressNetworkOrder, uint16_t portNetworkOrder) {
    uint8_t payload[12] = {};
    Put32(payload, session);
    std::memcpy(payload + 4, &addressNetworkOrder, 4);
    std::memcpy(payload + 8, &portNetworkOrder, 2);
    return BuildMessage(kAddress, payload, sizeof payload);
}

Message BuildSessionMessage(uint16_t code, uint32_t session) {
    uint8_t payload[4];
    Put32(payload, session);
    return BuildMessage(code, payload, sizeof payload);
}

uint16_t CodeOf(const uint8_t* message) {
    return Get16(message + 6);
}

// The login reply has its session at payload byte 16 (40 + 16), whereas action messages have it at
// the payload's start.
uint32_t LoginSessionOf(const uint8_t* message) {
    return Get32(message + 56);
}

ActionMessage ParseAction(const uint8_t* message) {
    ActionMessage a;
    a.session = Get32(message + 40);
    a.publicAddress = Raw32(message + 44);
    // Ports arrive little-endian and become host values here, unlike the addresses, which stay in
    // network order.
    a.publicPort = Get16(message + 48);
    a.action = Get16(message + 50);
    a.privateAddress = Raw32(message + 52);
    a.privatePort = Get16(message + 56);
    return a;
}

// The session prints as signed, so 0xFFFFFFFF appears as -1. An address of 0 prints as 0.0.0.0.
// The temporary strings from Dotted live until the formatting call has returned, which keeps their
// c_str pointers valid.
std::string FormatActionRecord(const ActionMessage& action, uint32_t localAddressNetworkOrder,
                               uint16_t localPort) {
    std::string text;
    common::FormatStdString(
        text,
        "%s<P2PActionRequest session=\"%d\" action=\"%d\"><Public><IP>%s</IP><Port>%d</Port></Public>"
        "<Private><IP>%s</IP><Port>%d</Port></Private><MyConnectedInfo><IP>%s</IP><Port>%d</Port>"
        "</MyConnectedInfo></P2PActionRequest>",
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>", static_cast<int32_t>(action.session),
        static_cast<int>(action.action), Dotted(action.publicAddress).c_str(),
        static_cast<int>(action.publicPort), Dotted(action.privateAddress).c_str(),
        static_cast<int>(action.privatePort), Dotted(localAddressNetworkOrder).c_str(),
        static_cast<int>(localPort));
    return text;
}

}  // namespace Live5::VSaaS
