/*
 * Drives CSecurity against peers on the loopback: openssl s_server processes, an in-process
 * OpenSSL server and a bare socket that never speaks TLS. Connect runs the handshake on a given
 * descriptor, but afterwards the caller moves the reply's bytes: SendEncrypted fills a buffer that
 * SendAll writes, and what recv returns is appended to a raw buffer that ReceiveDecrypted consumes
 * into a plain one. The fixture gives each test its own pin file and no client certificate, both
 * process-wide settings, and closes the client sockets at the end. RecordFeedTest captures a whole
 * encrypted reply first and replays it in chosen pieces, so that record boundaries and not network
 * timing decide what each call sees.
 */
#include "common/security.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/tls/client_engine.h"
#include "tests/support/process.h"
#include "tests/support/tls_test_peer.h"

namespace security_test {

using common::ByteBuffer;
using common::CSecurity;
using testsupport::ChildProcess;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::tls::ConnectLoopback;
using testsupport::tls::TestCertificate;
using testsupport::tls::TlsTestServer;

// Pointer and length are passed together, so a zero byte in the data does not cut the text short.
std::string Text(const ByteBuffer& b) {
    return std::string(b.Text(), b.Length());
}

// Loops because send may accept only part of the buffer. An empty buffer returns true without a
// call to send.
bool SendAll(int fd, const ByteBuffer& b) {
    const uint8_t* p = b.Begin();
    size_t n = b.Length();
    while (n > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error; without it SIGPIPE would
        // end the whole test process.
        ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

struct SecurityReply {
    // The plain text of the whole exchange, including what came before a failure.
    std::string text;
    int status;  // last ReceiveDecrypted result, or -1 when the socket ended first
};

// Sends one request and reads as the HTTP client does: raw bytes appended
// after whatever incomplete record ReceiveDecrypted left.
SecurityReply Exchange(CSecurity& tls, int fd, const std::string& request) {
    ByteBuffer out(512);
    EXPECT_EQ(tls.SendEncrypted(request.data(), static_cast<uint32_t>(request.size()), out), 0);
    EXPECT_TRUE(SendAll(fd, out));
    ByteBuffer raw(8192), plain(8192);
    char chunk[4096];
    for (;;) {
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        // An end of stream and a receive error such as a time-out are treated alike: -1, with the
        // text decrypted so far.
        if (n <= 0) return {Text(plain), -1};
        raw.Append(chunk, static_cast<uint32_t>(n));
        int rc = tls.ReceiveDecrypted(raw, plain);
        // 0 and kMoreData both mean that the reply may go on. Anything else ends the loop, be it
        // kContextExpired for an orderly close or a failure code.
        if (rc != 0 && rc != CSecurity::kMoreData) return {Text(plain), rc};
    }
}

class SecurityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path lies in this fixture object's own directory, and GoogleTest builds a new object
        // for each test, so no pin carries over from one test to the next.
        platform::tls::SetPinFile(PinFile());
        platform::tls::SetClientCertificate("", "");
    }
    void TearDown() override {
        // Both settings outlive the fixture, so they are reset here; otherwise later tests would
        // keep using a path inside this test's directory.
        platform::tls::SetPinFile("");
        platform::tls::SetClientCertificate("", "");
        for (int fd : fds_)
            close(fd);
    }
    std::string PinFile() const { return dir_.File("pins/pinned-certificates"); }

    // The fixture owns the descriptor and closes it in TearDown, so tests must not close it
    // themselves. EXPECT_GE does not stop the test: after a failed connect the negative value is
    // still recorded and returned.
    int Connected(uint16_t port, int timeoutMs = testsupport::kWorkEndsMs) {
        int fd = ConnectLoopback(port, timeoutMs);
        EXPECT_GE(fd, 0);
        fds_.push_back(fd);
        return fd;
    }

    // openssl s_server on 127.0.0.1:port with the certificate, ready to accept.
    ChildProcess SServer(uint16_t port, const TestCertificate& cert, std::vector<std::string> extra) {
        // The serial number gives each server its own files, server0.pem and server0.key, then
        // server1.pem and server1.key, so a second certificate does not overwrite the first.
        std::string stem = dir_.File("server" + std::to_string(serial_++));
        cert.Write(stem + ".pem", stem + ".key");
        std::vector<std::string> argv = {
            "openssl", "s_server",    "-accept", "127.0.0.1:" + std::to_string(port),
            "-cert",   stem + ".pem", "-key",    stem + ".key"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ChildProcess server(argv);
        // s_server prints ACCEPT once it listens. Connecting before that could be refused.
        EXPECT_TRUE(testsupport::WaitForLog(server, "ACCEPT")) << server.Log();
        return server;
    }

    TempDir dir_;
    std::vector<int> fds_;
    int serial_ = 0;
};

TEST_F(SecurityTest, SelfSignedDeviceIsPinnedOnFirstUseAndHeldToIt) {
    auto device = TestCertificate::Make("other-name.example", {"DNS:other-name.example"});
    auto impostor = TestCertificate::Make("other-name.example", {"DNS:other-name.example"});
    // All three servers take this one port, because a pin line names host and port and the
    // impostor has to meet the pin that the device left.
    uint16_t port = testsupport::FreeTcpPort();
    const std::string request = "GET / HTTP/1.0\r\n\r\n";
    {
        ChildProcess server = SServer(port, device, {"-www"});
        CSecurity tls;
        int fd = Connected(port);
        ASSERT_EQ(tls.Connect(fd, "127.0.0.1", port), 1) << tls.LastError();
        EXPECT_TRUE(tls.Connected());
        SecurityReply reply = Exchange(tls, fd, request);
        // rfind with position 0 tries only the start of the text, so a result of 0 means that the
        // reply begins with this status line.
        EXPECT_EQ(reply.text.rfind("HTTP/1.0 200 ok\r\n", 0), 0u) << reply.text;
        EXPECT_NE(reply.text.find("</HTML>"), std::string::npos);
        tls.Disconnect();
        // The whole file is compared, which fixes its format: host, port and SHA-256 in hex,
        // separated by blanks, one line for each pin.
        EXPECT_EQ(ReadFile(PinFile()), "127.0.0.1 " + std::to_string(port) + " " + device.Sha256Hex() + "\n");
    }
    {
        ChildProcess server = SServer(port, impostor, {"-www"});
        CSecurity tls;
        EXPECT_EQ(tls.Connect(Connected(port), "127.0.0.1", port), 0);
        EXPECT_FALSE(tls.Connected());
        EXPECT_EQ(tls.LastError(), "The certificate of 127.0.0.1:" + std::to_string(port) +
                                       " has changed since it was first trusted");
        // The refusal must leave the old pin in place. If the impostor's digest replaced it, the
        // impostor would be accepted next time and the real device below would be turned away.
        EXPECT_EQ(ReadFile(PinFile()), "127.0.0.1 " + std::to_string(port) + " " + device.Sha256Hex() + "\n");
    }
    {
        ChildProcess server = SServer(port, device, {"-www"});
        CSecurity tls;
        int fd = Connected(port);
        ASSERT_EQ(tls.Connect(fd, "127.0.0.1", port), 1) << tls.LastError();
        EXPECT_TRUE(tls.LastError().empty());
        EXPECT_EQ(Exchange(tls, fd, request).text.rfind("HTTP/1.0 200 ok\r\n", 0), 0u);
    }
}

TEST_F(SecurityTest, ServerThatRefusesTheClientFailsCleanly) {
    auto device = TestCertificate::Make("device", {});
    // TLS 1.2 refuses inside the handshake. TLS 1.3 lets the client finish first,
    // so the refusal arrives as the first record: a failure, not an orderly close.
    struct Case {
        const char* version;
        bool connects;
    } cases[] = {{"-tls1_2", false}, {"-tls1_3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Each case starts without a pin file, so the existence check below speaks of this
        // handshake alone.
        std::filesystem::remove(PinFile());
        uint16_t port = testsupport::FreeTcpPort();
        // -Verify makes a client certificate mandatory, and SetUp configured none, so the server
        // has to refuse.
        ChildProcess server = SServer(port, device, {"-Verify", "1", c.version, "-www"});
        CSecurity tls;
        int fd = Connected(port);
        int connected = tls.Connect(fd, "127.0.0.1", port);
        if (!c.connects) {
            EXPECT_EQ(connected, 0);
            EXPECT_EQ(
                tls.LastError().rfind("TLS handshake with 127.0.0.1:" + std::to_string(port) + " failed", 0),
                0u)
                << tls.LastError();
            EXPECT_FALSE(std::filesystem::exists(PinFile())) << "pinned by a handshake that failed";
            ByteBuffer raw(64), out(64);
            // After a failed Connect both directions must report an error and not work on a
            // half-finished session.
            EXPECT_NE(tls.ReceiveDecrypted(raw, out), 0);
            EXPECT_NE(tls.SendEncrypted("x", 1, out), 0);
        } else {
            ASSERT_EQ(connected, 1) << tls.LastError();
            SecurityReply reply = Exchange(tls, fd, "GET / HTTP/1.0\r\n\r\n");
            EXPECT_NE(reply.status, 0);
            // kContextExpired is the result that would mislead: the HTTP client would take the
            // refusal for a complete but empty reply.
            EXPECT_NE(reply.status, CSecurity::kContextExpired);
            EXPECT_NE(reply.status, CSecurity::kMoreData);
            EXPECT_EQ(reply.text, "");
        }
    }
}

TEST_F(SecurityTest, ClientCertificateIsOfferedOnlyWhenConfigured) {
    auto ca = TestCertificate::Make("Device Users CA", {}, nullptr, true);
    // Signed by the CA above, whose certificate the server gets through -CAfile to check this one.
    auto client = TestCertificate::Make("client-one", {}, &ca);
    client.Write(dir_.File("client.pem"), dir_.File("client.key"));
    TestCertificate::WriteText(dir_.File("ca.pem"), ca.CertPem());
    auto device = TestCertificate::Make("device", {});
    for (bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "configured" : "not configured");
        platform::tls::SetClientCertificate(configured ? dir_.File("client.pem") : "",
                                            configured ? dir_.File("client.key") : "");
        uint16_t port = testsupport::FreeTcpPort();
        // Lower-case -verify asks for a client certificate without insisting on it, so the
        // connection succeeds in both rounds and only the status page shows whether one was
        // offered.
        ChildProcess server = SServer(port, device, {"-verify", "1", "-CAfile", dir_.File("ca.pem"), "-www"});
        CSecurity tls;
        int fd = Connected(port);
        ASSERT_EQ(tls.Connect(fd, "127.0.0.1", port), 1) << tls.LastError();
        std::string page = Exchange(tls, fd, "GET / HTTP/1.0\r\n\r\n").text;
        // Comparing the search result with the flag checks both directions: the phrase must be
        // there without a certificate and must be absent with one.
        EXPECT_EQ(page.find("no client certificate available") != std::string::npos, !configured) << page;
        EXPECT_EQ(page.find("CN=client-one") != std::string::npos, configured) << page;
    }
}

// The device's reply as records on the wire, cut in the places that matter.
class RecordFeedTest : public SecurityTest {
protected:
    // Each entry goes out in its own SSL_write and becomes one record. The third has 16384 bytes,
    // the most plain text a TLS record may hold, so it still fits into one.
    const std::vector<std::string> records_ = {"HTTP/1.0 200 OK\r\n", "Content-Type: text/plain\r\n\r\n",
                                               std::string(16384, 'b'), "tail"};

    std::string Expected() const {
        std::string all;
        for (const auto& r : records_)
            all += r;
        return all;
    }

    // Connects, asks, and returns every raw byte the server sent until it hung up:
    // the records above and its close_notify.
    std::string Session(CSecurity& tls, std::unique_ptr<TlsTestServer>& server) {
        auto cert = TestCertificate::Make("device.test", {"DNS:device.test"});
        TlsTestServer::Options options{cert};
        options.sessionTickets = false;  // so the records on the wire are exactly the reply's
        server = std::make_unique<TlsTestServer>(options, [this](SSL* ssl) {
            char request[64];
            // The reply waits for the request, so none of its records can arrive while Connect is
            // still reading the handshake.
            if (SSL_read(ssl, request, sizeof request) <= 0) return;
            for (const auto& r : records_)
                SSL_write(ssl, r.data(), static_cast<int>(r.size()));
            // Sends close_notify, which adds a fifth record behind the four of the reply.
            SSL_shutdown(ssl);
        });
        int fd = Connected(server->Port());
        EXPECT_EQ(tls.Connect(fd, "device.test", server->Port()), 1) << tls.LastError();
        ByteBuffer out(64);
        EXPECT_EQ(tls.SendEncrypted("GET /", 5, out), 0);
        EXPECT_TRUE(SendAll(fd, out));
        // The bytes are collected without being given to tls, whose receiving state stays just
        // behind the handshake. The caller can then feed them in pieces of its choice, but only
        // once and in order.
        std::string raw = testsupport::tls::ReadUntilClosed(fd);
        // Joined after the socket is drained, since the server could otherwise block in SSL_write
        // on the large record with nobody reading.
        server->Join();
        return raw;
    }

    // Walks the record headers: five bytes, of which the last two hold the body length, high byte
    // first. Length bytes 01 02 mean 258, so the next record starts 263 bytes on. Each end is
    // therefore also the start of the next record.
    static std::vector<size_t> RecordEnds(const std::string& raw) {
        std::vector<size_t> ends;
        // A rest too short for a header is ignored. A body that is cut off gives an end beyond
        // raw.size(), so a caller that needs whole records compares the last end with the size.
        for (size_t pos = 0; pos + 5 <= raw.size();) {
            // The casts matter where char is signed: a length byte of 0x80 or more would become
            // negative and spoil the sum.
            pos += 5 + ((static_cast<uint8_t>(raw[pos + 3]) << 8) | static_cast<uint8_t>(raw[pos + 4]));
            ends.push_back(pos);
        }
        return ends;
    }
};

TEST_F(RecordFeedTest, ByteByByteEveryPlainByteOnceAndInOrder) {
    CSecurity tls;
    std::unique_ptr<TlsTestServer> server;
    std::string wire = Session(tls, server);
    ASSERT_FALSE(wire.empty());
    // Sixteen bytes is far less than the large record, so both buffers have to grow while the
    // reply is fed.
    ByteBuffer raw(16), plain(16);
    int rc = 0;
    size_t at = 0;
    for (; at < wire.size(); ++at) {
        raw.Append(&wire[at], 1);
        uint32_t before = plain.Length();
        rc = tls.ReceiveDecrypted(raw, plain);
        // Leaving by break keeps at on the byte that completed the closing record. The loop's
        // increment would otherwise move it one past the end.
        if (rc == CSecurity::kContextExpired) break;
        if (rc == CSecurity::kMoreData) {
            // Nothing appears before a record is whole, and the part stays with the caller.
            ASSERT_EQ(plain.Length(), before);
            ASSERT_FALSE(raw.Empty());
        } else {
            ASSERT_EQ(rc, 0) << tls.LastError();
            ASSERT_TRUE(raw.Empty());
        }
    }
    EXPECT_EQ(rc, CSecurity::kContextExpired);
    EXPECT_EQ(at, wire.size() - 1);  // the close_notify is the last record
    // EXPECT_TRUE on a comparison keeps more than 16 KB of text out of the failure message.
    EXPECT_TRUE(Text(plain) == Expected());
}

TEST_F(RecordFeedTest, SeveralRecordsAndPartOfTheNextInOneRead) {
    CSecurity tls;
    std::unique_ptr<TlsTestServer> server;
    std::string wire = Session(tls, server);
    std::vector<size_t> ends = RecordEnds(wire);
    ASSERT_EQ(ends.size(), records_.size() + 1);  // no tickets: the records and close_notify
    ASSERT_EQ(ends.back(), wire.size());

    ByteBuffer raw(16), plain(16);
    // Two records, then three bytes of the third (inside its header).
    raw.Append(wire.data(), static_cast<uint32_t>(ends[1] + 3));
    // kMoreData describes only the unfinished rest; the two whole records have been delivered by
    // the same call.
    EXPECT_EQ(tls.ReceiveDecrypted(raw, plain), CSecurity::kMoreData);
    EXPECT_EQ(Text(plain), records_[0] + records_[1]);
    // Decrypted records are taken off the front of raw, so exactly the three header bytes remain
    // for the next append to continue.
    EXPECT_EQ(Text(raw), wire.substr(ends[1], 3));
    // The rest of the third record and half of the fourth.
    size_t half = ends[2] + (ends[3] - ends[2]) / 2;
    // Resumes behind the three bytes already fed. With ends[1] at 100 and half at 16519, say,
    // bytes 103 to 16518 go in, 16416 in all.
    raw.Append(wire.data() + ends[1] + 3, static_cast<uint32_t>(half - ends[1] - 3));
    EXPECT_EQ(tls.ReceiveDecrypted(raw, plain), CSecurity::kMoreData);
    EXPECT_TRUE(Text(plain) == records_[0] + records_[1] + records_[2]);
    EXPECT_EQ(raw.Length(), half - ends[2]);
    // The rest, close_notify included: the reply ends with everything before it.
    raw.Append(wire.data() + half, static_cast<uint32_t>(wire.size() - half));
    // One call finishes the fourth record and meets the close. The caller must therefore take the
    // plain text even when the result is not 0.
    EXPECT_EQ(tls.ReceiveDecrypted(raw, plain), CSecurity::kContextExpired);
    EXPECT_TRUE(Text(plain) == Expected());
    EXPECT_TRUE(raw.Empty());
}

TEST_F(RecordFeedTest, GarbledRecordIsAFailure) {
    CSecurity tls;
    std::unique_ptr<TlsTestServer> server;
    std::string wire = Session(tls, server);
    std::vector<size_t> ends = RecordEnds(wire);
    // Offset 10 lies behind the five-byte header, so the record length stays right and the record
    // is still cut out correctly. The single flipped bit then has to be caught by the record's
    // integrity check.
    wire[ends[0] + 10] ^= 0x40;  // inside the second record's ciphertext
    ByteBuffer raw(16), plain(16);
    raw.Append(wire.data(), static_cast<uint32_t>(wire.size()));
    int rc = tls.ReceiveDecrypted(raw, plain);
    EXPECT_EQ(rc, CSecurity::kDecryptFailure);
    EXPECT_EQ(Text(plain), records_[0]);  // what came before stays delivered
    EXPECT_FALSE(tls.LastError().empty());
}

TEST_F(SecurityTest, RecordsThatCameWithTheLastHandshakeMessageAreKept) {
    auto cert = TestCertificate::Make("device.test", {"DNS:device.test"});
    TlsTestServer::Options options{cert};
    // In a full TLS 1.2 handshake the server sends the last message, so its first records can
    // follow directly behind it. In TLS 1.3 the client finishes last.
    options.maxVersion = TLS1_2_VERSION;
    options.sendWithFinished = {"early", "late record"};
    options.splitLast = true;
    TlsTestServer server(options, nullptr);
    CSecurity tls;
    int fd = Connected(server.Port());
    ASSERT_EQ(tls.Connect(fd, "device.test", server.Port()), 1) << tls.LastError();

    ByteBuffer raw(64), plain(64);
    // raw is empty here, so "early" can only come from bytes that Connect read along with the
    // handshake. Dropping that surplus would lose this text and the start of the next record,
    // leaving the rest undecryptable.
    EXPECT_EQ(tls.ReceiveDecrypted(raw, plain), CSecurity::kMoreData);  // the rest is still on its way
    EXPECT_EQ(Text(plain), "early");
    server.SendRest();
    std::string rest = testsupport::tls::ReadUntilClosed(fd);
    raw.Append(rest.data(), static_cast<uint32_t>(rest.size()));
    EXPECT_EQ(tls.ReceiveDecrypted(raw, plain), 0);
    // New text is appended to plain, so what the first call delivered stays in front.
    EXPECT_EQ(Text(plain), "earlylate record");
    EXPECT_TRUE(raw.Empty());
}

// A TLS 1.2 server may renegotiate in the middle of a reply; the answers go out
// from ReceiveDecrypted and the reply carries on, unless the server swaps its
// certificate on the way.
TEST_F(SecurityTest, RenegotiationDuringAReplyIsAnswered) {
    auto cert = TestCertificate::Make("device.test", {"DNS:device.test"});
    // Same name but another certificate, so in the swap round only the certificate itself differs.
    auto other = TestCertificate::Make("device.test", {"DNS:device.test"});
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "other certificate" : "same certificate");
        TlsTestServer::Options options{cert};
        options.maxVersion = TLS1_2_VERSION;
        options.sessionTickets = false;  // a full handshake, certificate included
        // The server callback writes heard and renegotiations through references, so both are
        // declared before the server and read only after Join.
        std::string heard;
        int renegotiations = -1;
        TlsTestServer server(options, [&](SSL* ssl) {
            char buf[64];
            if (SSL_read(ssl, buf, sizeof buf) <= 0) return;
            SSL_write(ssl, "before|", 7);
            if (swap) {
                SSL_use_certificate(ssl, other.Cert());
                SSL_use_PrivateKey(ssl, other.Key());
            }
            // SSL_renegotiate only schedules the handshake; SSL_do_handshake then sends the
            // request for it. The client's answer is processed in the SSL_read that follows.
            if (SSL_renegotiate(ssl) != 1 || SSL_do_handshake(ssl) != 1) return;
            int n = SSL_read(ssl, buf, sizeof buf);  // runs the new handshake first
            if (n > 0) heard.assign(buf, static_cast<size_t>(n));
            renegotiations = static_cast<int>(SSL_num_renegotiations(ssl));
            SSL_write(ssl, "after", 5);
            SSL_shutdown(ssl);
        });
        CSecurity tls;
        // The first read loop ends only when recv times out, so this limit is also how long that
        // loop waits in silence.
        int fd = Connected(server.Port(), 1000);
        ASSERT_EQ(tls.Connect(fd, "device.test", server.Port()), 1) << tls.LastError();
        ByteBuffer out(64), raw(64), plain(64);
        ASSERT_EQ(tls.SendEncrypted("go", 2, out), 0);
        ASSERT_TRUE(SendAll(fd, out));
        // Read until the server falls silent: the new handshake is then complete.
        char chunk[4096];
        ssize_t n;
        int rc = 0;
        // rc is tested before recv, so a failure ends the loop at once instead of waiting for the
        // time-out.
        while ((rc == 0 || rc == CSecurity::kMoreData) && (n = recv(fd, chunk, sizeof chunk, 0)) > 0) {
            raw.Append(chunk, static_cast<uint32_t>(n));
            rc = tls.ReceiveDecrypted(raw, plain);
        }
        EXPECT_EQ(Text(plain), "before|");
        if (swap) {
            EXPECT_EQ(rc, CSecurity::kDecryptFailure);
            EXPECT_NE(tls.LastError().find("changed during the connection"), std::string::npos)
                << tls.LastError();
            // The refused server never gets to "later", so the checks below apply only to the
            // round with the same certificate.
            continue;
        }
        ASSERT_TRUE(rc == 0 || rc == CSecurity::kMoreData) << rc << " " << tls.LastError();
        ASSERT_EQ(tls.SendEncrypted("later", 5, out), 0) << tls.LastError();
        ASSERT_TRUE(SendAll(fd, out));
        // Continues with the same raw buffer, because the first loop may have left part of a
        // record in it.
        while (rc != CSecurity::kContextExpired && (n = recv(fd, chunk, sizeof chunk, 0)) > 0) {
            raw.Append(chunk, static_cast<uint32_t>(n));
            rc = tls.ReceiveDecrypted(raw, plain);
        }
        EXPECT_EQ(rc, CSecurity::kContextExpired);
        EXPECT_EQ(Text(plain), "before|after");
        server.Join();
        EXPECT_EQ(heard, "later");
        EXPECT_EQ(renegotiations, 1);
    }
}

TEST_F(SecurityTest, DisconnectSendsCloseNotify) {
    auto cert = TestCertificate::Make("device.test", {"DNS:device.test"});
    int closeSeen = -1;
    std::string received;
    TlsTestServer server({cert}, [&](SSL* ssl) {
        char buf[64];
        int n;
        while ((n = SSL_read(ssl, buf, sizeof buf)) > 0)
            received.append(buf, static_cast<size_t>(n));
        // SSL_ERROR_ZERO_RETURN is reported only for a close_notify; a connection that just ends
        // gives another error and 0 here. The initial -1 would mean that the callback never got
        // this far.
        closeSeen = SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN;
    });
    CSecurity tls;
    int fd = Connected(server.Port());
    ASSERT_EQ(tls.Connect(fd, "device.test", server.Port()), 1) << tls.LastError();
    ByteBuffer out(16);
    ASSERT_EQ(tls.SendEncrypted("bye", 3, out), 0);
    ASSERT_TRUE(SendAll(fd, out));
    // Disconnect hands back no bytes to send, so it has to write the alert itself. The test does
    // not close the socket before Join, which leaves the alert to end the server's read loop.
    tls.Disconnect();
    EXPECT_FALSE(tls.Connected());
    server.Join();
    EXPECT_EQ(received, "bye");
    EXPECT_EQ(closeSeen, 1);
    EXPECT_NE(tls.SendEncrypted("x", 1, out), 0);
    tls.Disconnect();  // twice is harmless
}

TEST_F(SecurityTest, SendEncryptedMakesOneRecordOfAtMostTheLimit) {
    auto cert = TestCertificate::Make("device.test", {"DNS:device.test"});
    TlsTestServer server({cert}, nullptr);
    CSecurity tls;
    ByteBuffer out(16);
    EXPECT_NE(tls.SendEncrypted("x", 1, out), 0);  // not connected
    int fd = Connected(server.Port());
    ASSERT_EQ(tls.Connect(fd, "device.test", server.Port()), 1) << tls.LastError();
    std::string full(CSecurity::kMaxRecordPlain, 'z');
    ASSERT_EQ(tls.SendEncrypted(full.data(), CSecurity::kMaxRecordPlain, out), 0);
    // The output must hold at least a header and the plain text. This is an ASSERT because the
    // next line reads header bytes 3 and 4.
    ASSERT_GE(out.Length(), 5u + CSecurity::kMaxRecordPlain);
    // The first header's length plus its own five bytes must account for the whole output. With a
    // second record behind it, out would be longer than that.
    EXPECT_EQ(out.Length(), 5u + ((out.Begin()[3] << 8) | out.Begin()[4]));
    ByteBuffer before(16);
    before.Assign(out.Begin(), out.Length());
    EXPECT_EQ(tls.SendEncrypted(full.data(), CSecurity::kMaxRecordPlain + 1, out),
              CSecurity::kInvalidParameter);
    EXPECT_EQ(out.Length(), before.Length());  // left alone
    // An empty message succeeds without producing a record and clears the large one left in out,
    // so each successful call replaces the buffer's contents.
    ASSERT_EQ(tls.SendEncrypted("", 0, out), 0);
    EXPECT_EQ(out.Length(), 0u);
}

// Peers that never complete a handshake: Connect gives 0 with a reason, on time.
TEST_F(SecurityTest, HandshakeWithoutATlsPeerFails) {
    struct Case {
        const char* what;
        std::string answer;  // what the peer writes after reading the client's hello
        int holdMs;          // how long it keeps the connection open after that
        const char* reason;
    } cases[] = {
        {"hangs up", "", 0, "the connection was closed"},
        {"answers in plain HTTP", "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n", 0,
         "does not speak TLS"},
        // Outlasts the 400 ms receive time-out, so the time-out must end the wait.
        {"stays silent", "", 1500, "no answer in time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the system picks a free one; getsockname below reads it back for
        // the client.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        // Listening starts before the thread does, so the client can connect even if accept has
        // not been reached yet.
        listen(listener, 1);
        std::thread peer([&] {
            int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) return;
            // The hello is read before the socket is closed, since closing with unread data would
            // send a reset instead of an orderly end.
            char hello[4096];
            (void)recv(fd, hello, sizeof hello, 0);
            if (!c.answer.empty()) send(fd, c.answer.data(), c.answer.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
            close(fd);
        });
        CSecurity tls;
        int fd = Connected(ntohs(a.sin_port), 400);
        EXPECT_EQ(tls.Connect(fd, "device.test", ntohs(a.sin_port)), 0);
        EXPECT_NE(tls.LastError().find(c.reason), std::string::npos) << tls.LastError();
        EXPECT_FALSE(tls.Connected());
        // The thread uses c and listener by reference, so it must end before the listener is
        // closed and the next round begins.
        peer.join();
        close(listener);
    }
    CSecurity tls;
    // An invalid descriptor must fail like a bad peer does: result 0 and a reason in LastError.
    EXPECT_EQ(tls.Connect(-1, "device.test", 443), 0);
    EXPECT_FALSE(tls.LastError().empty());
}

}  // namespace security_test
