// The encoder's serial-bridge frames as the PTZ client reads them from its
// connection: header, announced length and payload, in pieces of a size
// the first input byte picks, until the encoder closes.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/loopback_feeder.h"
#include "ptz/bridge/bridge_frame.h"
#include "ptz/bridge/serial_bridge_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static fuzzsupport::LoopbackListener listener;
    ptz::bridge::SerialBridgeClient client;
    if (client.Connect("127.0.0.1", listener.Port()) != 0) __builtin_trap();
    const int server = listener.Accept();
    if (server < 0) __builtin_trap();
    char frame[512];
    {
        fuzzsupport::PieceWriter writer(server, -1, data + 1, size - 1, 1 + data[0] % 17);
        for (;;) {
            const int n = client.ReadFrame(frame, sizeof frame, 2000);
            if (n < 0) break;
            if (n < static_cast<int>(ptz::bridge::kFrameHeaderSize) || n > static_cast<int>(sizeof frame))
                __builtin_trap();
        }
        writer.Finish();
    }
    client.Close();
    close(server);
    return 0;
}
