#pragma once
// A one-page web server on loopback for the tests of the web window, which
// loads its page while Qt's events are served.

#include <QTest>

#include <chrono>
#include <string>

#include "tests/plugin_protocol/peers.h"
#include "tests/support/deadlines.h"

namespace apptest {

class PageServer {
public:
    explicit PageServer(const testsupport::TempDir& dir) : peer_(dir, SmallPage()) {}
    uint16_t Port() const { return peer_.Port(); }
    std::string Log() const { return peer_.Log(); }
    // The first request's bytes, once it came; Qt's events are served meanwhile.
    std::string FirstRequest() const {
        (void)QTest::qWaitFor([&] { return !peer_.Request(1, std::chrono::milliseconds(0)).empty(); },
                              testsupport::kWorkEndsMs);
        return peer_.Request(1, std::chrono::milliseconds(0));
    }

private:
    static protocol_test::PeerOptions SmallPage() {
        protocol_test::PeerOptions page;
        page.reply =
            "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
            "27\r\n\r\n<html><body>ok</body></html>";
        return page;
    }

    protocol_test::HttpPeer peer_;
};

}  // namespace apptest
