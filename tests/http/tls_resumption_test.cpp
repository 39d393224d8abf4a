// Repeated HTTPS requests to one device resume its TLS session instead of a
// full handshake, and a session is offered only to the host and port that
// made it. The peer is openssl s_server, whose status page says "Reused" or
// "New" for the connection it answers.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/http_request.h"
#include "platform/tls/client_engine.h"
#include "plugin/protocol/http_request.h"
#include "tests/support/process.h"

namespace tls_resumption_test {

using testsupport::ChildProcess;
using testsupport::TempDir;

// One GET on a fresh connection; the reply body, or "" when the request failed.
class ResumingClient {
public:
    virtual ~ResumingClient() = default;
    virtual std::string Get(const char* host, uint16_t port) = 0;
};

class CommonResumingClient : public ResumingClient {
public:
    std::string Get(const char* host, uint16_t port) override {
        common::CHTTPRequest r;
        if (r.ExecuteRequest("/", nullptr, host, port, 0, common::CHTTPRequest::kGet, nullptr, nullptr, 1,
                             5000) != 1)
            return "";
        return std::string(r.Body().Text(), r.Body().Length());
    }
};

class PluginResumingClient : public ResumingClient {
public:
    std::string Get(const char* host, uint16_t port) override {
        protocol::CHTTPRequest r;
        if (r.ExecuteRequest(host, "/", port, nullptr, 0, protocol::CHTTPRequest::kGet, nullptr, nullptr, 1,
                             5000) != 1)
            return "";
        return std::string(r.GetReplyData(), r.GetReplyLength());
    }
};

// "Reused", "New", or what the body was when it said neither.
std::string Handshake(const std::string& body) {
    if (body.find("\nReused, ") != std::string::npos) return "Reused";
    if (body.find("\nNew, ") != std::string::npos) return "New";
    return "no status page: " + body.substr(0, 200);
}

// Waits until host:port takes connections.
bool Listening(const char* host, uint16_t port) {
    for (int i = 0; i < 500; ++i) {
        common::CHTTPRequest probe;
        if (probe.Connect(host, port, 0) == 1) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// openssl s_server answering every GET with its status page.
class StatusServer {
public:
    StatusServer(const TempDir& dir, const char* version) : port_(testsupport::FreeTcpPort()) {
        // A short cipher list keeps the page in one record.
        child_ = ChildProcess({"openssl", "s_server", "-quiet", "-www", version, "-accept",
                               "127.0.0.1:" + std::to_string(port_), "-cert", dir.File("cert.pem"), "-key",
                               dir.File("key.pem"), "-cipher", "ECDHE-ECDSA-AES128-GCM-SHA256",
                               "-ciphersuites", "TLS_AES_128_GCM_SHA256"});
        EXPECT_TRUE(Listening("127.0.0.1", port_)) << child_.Log();
    }
    uint16_t Port() const { return port_; }

private:
    uint16_t port_;
    ChildProcess child_;
};

// The same server reached at another address or port: it would resume any
// session it gave, so only the client keeps a session from going there.
class Relay {
public:
    Relay(const std::string& bind, uint16_t port, uint16_t to)
        : port_(port != 0 ? port : testsupport::FreeTcpPort()),
          child_({testsupport::Python(), testsupport::SourcePath("tests/fakes/tcp_relay.py"), "--bind", bind,
                  "--port", std::to_string(port_), "--to", "127.0.0.1:" + std::to_string(to)}) {
        EXPECT_TRUE(Listening(bind.c_str(), port_)) << child_.Log();
    }
    uint16_t Port() const { return port_; }

private:
    uint16_t port_;
    ChildProcess child_;
};

class TlsResumption : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=device "
            "-days 2 -keyout " +
            dir_.File("key.pem") + " -out " + dir_.File("cert.pem") + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        platform::tls::SetPinFile(dir_.File("pins"));
    }
    void TearDown() override { platform::tls::SetPinFile(""); }
    std::unique_ptr<ResumingClient> Make() const {
        if (std::string(GetParam()) == "common") return std::make_unique<CommonResumingClient>();
        return std::make_unique<PluginResumingClient>();
    }

    TempDir dir_;
};

INSTANTIATE_TEST_SUITE_P(BothClients, TlsResumption, ::testing::Values("common", "plugin"));

TEST_P(TlsResumption, ASecondRequestResumesOnlyWithTheSameHostAndPort) {
    for (const char* version : {"-tls1_3", "-tls1_2"}) {
        SCOPED_TRACE(version);
        StatusServer server(dir_, version);
        Relay otherPort("127.0.0.1", 0, server.Port());
        Relay otherHost("127.0.0.2", server.Port(), server.Port());
        auto client = Make();
        EXPECT_EQ(Handshake(client->Get("127.0.0.1", server.Port())), "New");
        EXPECT_EQ(Handshake(client->Get("127.0.0.1", server.Port())), "Reused");
        // The same host on another port, and another host on the same port, are other peers.
        EXPECT_EQ(Handshake(client->Get("127.0.0.1", otherPort.Port())), "New");
        EXPECT_EQ(Handshake(client->Get("127.0.0.2", server.Port())), "New");
        EXPECT_EQ(Handshake(client->Get("127.0.0.1", otherPort.Port())), "Reused");
        EXPECT_EQ(Handshake(client->Get("127.0.0.2", server.Port())), "Reused");
        EXPECT_EQ(Handshake(client->Get("127.0.0.1", server.Port())), "Reused");
    }
}

TEST_P(TlsResumption, ASessionThatRestsOnAPinEndsWithThePin) {
    StatusServer server(dir_, "-tls1_3");
    auto client = Make();
    EXPECT_EQ(Handshake(client->Get("127.0.0.1", server.Port())), "New");
    EXPECT_EQ(Handshake(client->Get("127.0.0.1", server.Port())), "Reused");
    // Another certificate is pinned for the peer now: no session bypasses it.
    testsupport::WriteFile(dir_.File("pins"),
                           "127.0.0.1 " + std::to_string(server.Port()) + " " + std::string(64, 'a') + "\n");
    EXPECT_EQ(client->Get("127.0.0.1", server.Port()), "");
}

}  // namespace tls_resumption_test
