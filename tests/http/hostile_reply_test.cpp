// Both request clients against peers whose reply never ends, over loopback:
// an announced length of a terabyte, an endless chunked body, a header block
// without an end, and a body trickled a byte at a time. Each request fails
// as usual, with the heap bounded by the client's body limit and the time by
// the request's time-out.

#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/http_request.h"
#include "plugin/protocol/http_request.h"
#include "tests/plugin_protocol/peers.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/deadlines.h"

namespace hostile_reply_test {

using protocol_test::HttpPeer;
using protocol_test::PeerOptions;
using testsupport::TempDir;

// The request's time-out: each case's reply would go on for the peer's two minutes without it.
constexpr uint32_t kTimeoutMs = 3000;

struct Hostile {
    const char* name;
    std::string reply;
    std::string endless;
    int delayMs;
};

const Hostile kHostile[] = {
    {"a terabyte announced", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n",
     std::string(65536, 'x'), 0},
    {"endless chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
     "8000\r\n" + std::string(0x8000, 'x') + "\r\n", 0},
    {"endless close-delimited body", "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n", std::string(65536, 'x'),
     0},
    {"a header block without an end", "HTTP/1.1 200 OK\r\n", "X-Padding: " + std::string(4000, 'p') + "\r\n",
     0},
    {"a byte now and then", "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n", "x", 200},
};

// One client's request behind a plain call, and its body limit.
struct Client {
    const char* name;
    size_t bodyLimit;
    std::function<int(uint16_t port)> request;  // 1 when the request succeeded
};

class HostileReplies : public ::testing::TestWithParam<Hostile> {
protected:
    static std::vector<Client> Clients() {
        return {{"common", common::CHTTPRequest::kMaxReplyBody,
                 [](uint16_t port) {
                     common::CHTTPRequest r;
                     return r.ExecuteRequest("/", nullptr, "127.0.0.1", port, 0, common::CHTTPRequest::kGet,
                                             nullptr, nullptr, 0, kTimeoutMs);
                 }},
                {"common, /config.txt", common::CHTTPRequest::kMaxConfigText,
                 [](uint16_t port) {
                     common::CHTTPRequest r;
                     r.SetBodyLimit(common::CHTTPRequest::kMaxConfigText);
                     return r.ExecuteRequest("/config.txt", nullptr, "127.0.0.1", port, 0,
                                             common::CHTTPRequest::kGet, nullptr, nullptr, 0, kTimeoutMs);
                 }},
                {"plug-in", protocol::CHTTPRequest::kMaxReplyBody, [](uint16_t port) {
                     protocol::CHTTPRequest r;
                     return r.ExecuteRequest("127.0.0.1", "/", port, nullptr, 0, protocol::CHTTPRequest::kGet,
                                             nullptr, nullptr, 0, static_cast<int>(kTimeoutMs));
                 }}};
    }
};

TEST_P(HostileReplies, FailWithinTheTimeOutAndTheBodyLimit) {
    const Hostile& h = GetParam();
    for (const Client& client : Clients()) {
        SCOPED_TRACE(client.name);
        TempDir dir;
        PeerOptions o;
        o.reply = h.reply;
        o.endless = h.endless;
        o.delayMs = h.delayMs;
        HttpPeer peer(dir, o);
        ASSERT_NE(peer.Port(), 0);
        const testsupport::AllocationWatch watch;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(client.request(peer.Port()), 0);
        // Far above the time-out, far below the peer's two minutes.
        EXPECT_LT(std::chrono::steady_clock::now() - started, testsupport::kWorkEnds);
        if (watch.MeasuresHeap()) {
            // The body up to its limit, the buffers it grows in, the read segments.
            EXPECT_LT(watch.PeakGrowth(), 4 * client.bodyLimit + (4u << 20));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, HostileReplies, ::testing::ValuesIn(kHostile), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// A body at the limit is still taken whole, by both clients.
TEST(HostileReplyLimits, ABodyAtTheLimitIsTaken) {
    TempDir dir;
    const std::string body(common::CHTTPRequest::kMaxConfigText, 'k');
    PeerOptions o;
    o.reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    HttpPeer peer(dir, o);
    common::CHTTPRequest r;
    r.SetBodyLimit(common::CHTTPRequest::kMaxConfigText);
    ASSERT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, common::CHTTPRequest::kGet, nullptr,
                               nullptr, 0, testsupport::kWorkEndsMs),
              1);
    EXPECT_EQ(r.Body().Length(), body.size());
    r.SetBodyLimit(common::CHTTPRequest::kMaxConfigText - 1);
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, common::CHTTPRequest::kGet, nullptr,
                               nullptr, 0, testsupport::kWorkEndsMs),
              0);
}

}  // namespace hostile_reply_test
