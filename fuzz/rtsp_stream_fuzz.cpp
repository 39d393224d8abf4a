// What a device sends on an interleaved RTSP connection once PLAY has been
// answered: "$" blocks for the RTP and RTCP channels, replies with bodies, an
// in-stream ANNOUNCE with a new description, and bytes to resynchronise over.
// A real session is opened through the service against an in-process peer on
// loopback, which answers the set-up and then sends the input in pieces whose
// size the first byte picks, and closes.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "fuzz/stream_record_check.h"
#include "streaming/kestrow/io_service.h"

namespace rtsp_stream_fuzz {

const char kDescription[] =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=fuzz\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 "
    "packetization-mode=1;sprop-parameter-sets=Z0LAFdkCxOwFqDAwNSgAAAMACAAAAwCkeLFyQA==,aMuMsg==\r\n"
    "a=control:track1\r\n"
    "m=audio 0 RTP/AVP 98\r\na=rtpmap:98 MPEG4-GENERIC/16000/1\r\n"
    "a=fmtp:98 mode=AAC-hbr;config=1408;sizelength=13;indexlength=3;indexdeltalength=3\r\n"
    "a=control:track2\r\n";

class Reader : public _IStreamReceiver5 {
public:
    void OnStreamNotify(Live5NotifyInfo*) override {}
    void OnStreamData(Live5FrameInfo* info) override {
        fuzzcheck::ReadAll(info->data, info->length, sum);
        fuzzcheck::ReadMediaRecord(*info, sum);
    }
    volatile uint32_t sum = 0;
};

int Listen(uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    port = ntohs(address.sin_port);
    return fd;
}

// One request head, or empty when the client has gone.
std::string ReadRequest(int fd) {
    std::string head;
    char c;
    while (head.size() < 65536 && ::recv(fd, &c, 1, 0) == 1) {
        head += c;
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) return head;
    }
    return {};
}

std::string Reply(const std::string& request) {
    size_t at = request.find("CSeq:");
    std::string cseq = at == std::string::npos ? "0" : std::to_string(std::atoi(request.c_str() + at + 5));
    std::string head = "RTSP/1.0 200 OK\r\nCSeq: " + cseq + "\r\n";
    if (request.compare(0, 8, "DESCRIBE") == 0)
        return head +
               "Content-Type: application/sdp\r\nContent-Length: " + std::to_string(sizeof kDescription - 1) +
               "\r\n\r\n" + kDescription;
    if (request.compare(0, 5, "SETUP") == 0) {
        const char* channels = request.find("track2") != std::string::npos ? "2-3" : "0-1";
        return head +
               "Session: 12345678;timeout=60\r\nTransport: RTP/AVP/TCP;unicast;interleaved=" + channels +
               ";ssrc=1234ABCD\r\n\r\n";
    }
    if (request.compare(0, 4, "PLAY") == 0)
        return head +
               "Session: 12345678\r\nRTP-Info: url=rtsp://127.0.0.1/stream/track1;seq=1;rtptime=0\r\n\r\n";
    return head + "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n";
}

void SendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Answers the set-up; after PLAY sends the stream bytes in pieces and ends
// its sending side. The connection is left for the caller to close once the
// session has read everything, so that no reset cuts the stream short.
void Serve(int listener, const uint8_t* data, size_t size, size_t piece, int& connection) {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    connection = fd;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (std::string request = ReadRequest(fd); !request.empty(); request = ReadRequest(fd)) {
        std::string reply = Reply(request);
        SendAll(fd, reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
        if (request.compare(0, 4, "PLAY") == 0) {
            for (size_t at = 0; at < size; at += piece)
                SendAll(fd, data + at, std::min(piece, size - at));
            break;
        }
    }
    ::shutdown(fd, SHUT_WR);
}

bool SlotEmpty(Live5::CIOService& service) {
    auto* slot = service.Slot(0);
    std::lock_guard<std::recursive_mutex> guard(slot->lock);
    return slot->client == nullptr;
}

}  // namespace rtsp_stream_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rtsp_stream_fuzz;
    static Live5::CIOService service;
    static uint16_t port = 0;
    static int listener = -1;
    if (listener < 0) {
        listener = Listen(port);
        service.Start(1, 2);
    }
    // Notifications may reach the receiver after the session has gone: it
    // lives as long as the service.
    static Reader reader;
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 251;
    int connection = -1;
    std::thread peer(Serve, listener, data + 1, size - 1, piece, std::ref(connection));
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/stream";
    Live5ConnectInfo info{};
    info.sessionIndex = 0;
    info.url = url.c_str();
    info.protocol = 101;  // interleaved in the RTSP connection
    info.receiver = &reader;
    if (service.OpenSession(info) == 1) {
        // The peer's close ends the session; a session that is still reading
        // after that is a hang the fuzzer's time-out reports.
        while (!SlotEmpty(service))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    service.Disconnect(0);
    peer.join();
    if (connection >= 0) ::close(connection);
    return 0;
}
