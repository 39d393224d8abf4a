// Feeds a proxy's (or tunnel server's) reply head to Kestrow's connection the
// way it arrives: over a loopback TCP connection made by CClient::Connect, in
// pieces, read by ReceiveHead through ProxyConnect (after a CONNECT) or
// TunnelGet (after the tunnel's GET). Only a 200 head opens the way, and every
// byte after the head's blank line stays on the socket for the protocol. The
// first input byte picks the piece size and the request.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/loopback_feeder.h"
#include "platform/net/socket.h"
#include "streaming/kestrow/client.h"
#include "streaming/kestrow/io_service.h"

namespace proxy_reply_fuzz {

Live5::AddressRecord Loopback(uint16_t port) {
    platform::net::Address a;
    if (platform::net::Resolve("127.0.0.1", port, a) != 0) __builtin_trap();
    return Live5::RecordOf(a);
}

Live5::CIOService& Service() {
    static Live5::CIOService* service = [] {
        auto* s = new Live5::CIOService;
        if (s->Start(1, 1) != 1) __builtin_trap();
        return s;
    }();
    return *service;
}

// What a head reader must leave: the bytes after the first CR LF CR LF within 8191 bytes.
bool HeadEnd(const std::string& input, size_t& end) {
    const size_t at = input.find("\r\n\r\n");
    if (at == std::string::npos || at + 4 > 8191) return false;
    end = at + 4;
    return true;
}

}  // namespace proxy_reply_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace proxy_reply_fuzz;
    if (size == 0) return 0;
    const uint8_t control = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t piece = 1 + control % 97;
    const bool viaProxy = (control & 0x80) != 0;

    static fuzzsupport::LoopbackListener listener;
    auto client = std::make_shared<Live5::CClient>(0, &Service(), nullptr, nullptr);
    client->SetProxyReplyTimeout(5000);
    if (viaProxy && client->SetProxy("127.0.0.1", listener.Port(), "user", "secret") != 0) __builtin_trap();
    // With a proxy the socket goes to the proxy, whatever the target.
    if (client->Connect(Loopback(viaProxy ? 554 : listener.Port()), 0) != 0) __builtin_trap();
    const int server = listener.Accept();
    if (server < 0) __builtin_trap();

    int result;
    {
        fuzzsupport::PieceWriter writer(server, client->NativeSocket(), data + 1, size - 1, piece);
        result = viaProxy ? client->ProxyConnect() : client->TunnelGet();
        writer.Finish();
    }
    size_t end = 0;
    const bool complete = HeadEnd(input, end);
    if (result == 0) {
        if (!complete || std::strtol(input.c_str() + 9, nullptr, 10) != 200) __builtin_trap();
        std::string rest;
        char buffer[4096];
        int n;
        while ((n = client->ReceiveSome(buffer, sizeof buffer, 5000)) > 0)
            rest.append(buffer, static_cast<size_t>(n));
        if (rest != input.substr(end)) __builtin_trap();
    } else if (result != -1) {
        __builtin_trap();
    }
    client->Close();
    close(server);
    return 0;
}
