// Feeds a proxy's reply to the plug-ins' CONNECT tunnel the way it arrives:
// over a loopback TCP connection, in pieces, read by
// CHTTPProxyClient::OpenTunnel after it sent its CONNECT. Only a 200 head
// opens the tunnel, and every byte after the head's blank line stays on the
// socket for the tunnelled protocol. The first input byte picks the piece size.

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/loopback_feeder.h"
#include "plugin/protocol/http_proxy_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 97;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    static fuzzsupport::LoopbackListener listener;
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(listener.Port());
    if (client < 0 || connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) __builtin_trap();
    const int server = listener.Accept();
    if (server < 0) __builtin_trap();

    protocol::CHTTPProxyClient tunnel;
    tunnel.Configure("fe80::1", 443, "127.0.0.1", listener.Port(), "user", "secret");
    int result;
    {
        fuzzsupport::PieceWriter writer(server, client, data + 1, size - 1, piece);
        result = tunnel.OpenTunnel(client);
        writer.Finish();
    }
    if (result == 0) {
        const size_t end = input.find("\r\n\r\n");
        if (end == std::string::npos || end + 4 > 8191) __builtin_trap();
        if (input.size() < 12 || std::strtol(input.c_str() + 9, nullptr, 10) != 200) __builtin_trap();
        if (fuzzsupport::ReadToEnd(client) != input.substr(end + 4)) __builtin_trap();
    } else if (result != -1) {
        __builtin_trap();
    }
    close(client);
    close(server);
    return 0;
}
