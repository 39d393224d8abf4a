// Feeds a relay service's byte stream to a P2P session that is not connected
// (its answers cannot go out) and formats an action record from every message.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/p2p_session.h"
#include "streaming/kestrow/p2p_session_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Live5::VSaaS;
    static Live5::CIOService service;
    auto session = std::make_shared<CVXVSaaS>(0, &service, nullptr);
    Live5P2PParameters parameters{"dev", 1, 2, 3};
    session->SetP2pParameters(parameters);
    session->OnReceive(data, static_cast<uint32_t>(size), 0);
    for (size_t at = 0; at + kMessageBytes <= size; at += kMessageBytes) {
        ActionMessage action = ParseAction(data + at);
        std::string text = FormatActionRecord(action, action.privateAddress, action.publicPort);
        if (text.size() > 4095) __builtin_trap();
        if (CodeOf(data + at) != (data[at + 6] | (data[at + 7] << 8))) __builtin_trap();
    }
    // The login fields stay terminated whatever the texts.
    std::string text(reinterpret_cast<const char*>(data), size);
    Message login = BuildLogin(text, text, text, 0, 0, 0);
    if (login[kPayloadOffset + 15] != 0 || login[kPayloadOffset + 31] != 0 || login[kPayloadOffset + 51] != 0)
        __builtin_trap();
    return 0;
}
