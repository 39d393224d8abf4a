// The plug-ins' TLS channel on sockets the test connects itself, against a
// TLS server that writes records exactly as each case needs.

#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/tls/client_engine.h"
#include "plugin/protocol/byte_buffer.h"
#include "plugin/protocol/security.h"
#include "tests/support/process.h"
#include "tests/support/tls_test_peer.h"

using protocol::ByteBuffer;
using protocol::CSecurity;
using testsupport::TempDir;
using testsupport::tls::ConnectLoopback;
using testsupport::tls::TestCertificate;
using testsupport::tls::TlsTestServer;
using namespace std::chrono_literals;

namespace security_test {

// The length comes from the buffer, not from a terminator, so a zero byte in the decrypted data
// would not cut the text short.
std::string Text(const ByteBuffer& b) {
    return std::string(b.GetText(), b.GetLength());
}

// Reads raw bytes in reads of at most step bytes and decrypts after each, until
// want plain bytes arrived or the channel says something else than "more".
struct Reader {
    // Borrowed: the reader receives from it but does not close it, so each test closes it at its
    // end.
    int fd;
    CSecurity& channel;
    // Encrypted bytes the channel has not used up yet. The start of a record whose rest is still
    // on its way waits here between two reads, so this buffer must not be emptied inside the loop.
    ByteBuffer raw{8192};
    // Gathers the plain bytes of all calls, so want in ReadUntil counts from the reader's creation
    // and not from the latest call.
    ByteBuffer plain{512};
    int moreResults = 0;

    // Returns 0 once enough plain bytes are there, -1 when the socket ends or fails, and otherwise
    // the channel's own status.
    int ReadUntil(size_t want, size_t step) {
        char buffer[16384];
        while (plain.GetLength() < want) {
            // The smaller of step and the array size goes to recv, so a large step cannot write
            // past the buffer.
            const ssize_t n = recv(fd, buffer, step < sizeof buffer ? step : sizeof buffer, 0);
            // A return of 0 is the peer's close and a negative one an error. Going on would loop
            // without end or turn -1 into a huge unsigned length for Append.
            if (n <= 0) return -1;
            raw.Append(buffer, static_cast<uint32_t>(n));
            const int status = channel.ReceiveDecrypted(raw, plain);
            // Not an error: the bytes so far end inside a record. The next read adds to the same
            // raw buffer, and the count lets a test prove that this path was taken.
            if (status == CSecurity::kMoreData) {
                ++moreResults;
                continue;
            }
            if (status != 0) return status;
        }
        return 0;
    }
};

class PluginSecurityTest : public ::testing::Test {
protected:
    // Must run before the first Connect, because the channel writes its pinned certificates below
    // this folder. The last argument, 1, replaces a value already set, which keeps the pins out of
    // the user's own data folder.
    void SetUp() override {
        setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
        // The program's folder, as corvexa names it.
        platform::tls::SetProgramFolderName("corvexa");
    }
    TempDir data_;
    TestCertificate device_ = TestCertificate::Make("some-other-name", {"DNS:elsewhere.example"});
};

TEST_F(PluginSecurityTest, SelfSignedDeviceForAnotherNameConnectsAndRecordsFlowBothWays) {
    // Echoes one message. The length check matters because SSL_read returns 0 or less on failure,
    // which is no length to write back.
    TlsTestServer server({device_}, [](SSL* ssl) {
        char buffer[64];
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n > 0) SSL_write(ssl, buffer, n);
    });
    const int fd = ConnectLoopback(server.Port());
    CSecurity channel;
    // The socket is already connected; Connect runs the TLS handshake over it and returns 1 on
    // success. Host and port are passed as well because the pin is stored under them.
    ASSERT_EQ(channel.Connect(fd, "127.0.0.1", server.Port()), 1) << channel.GetLastError();
    EXPECT_TRUE(channel.IsConnected());

    ByteBuffer out(512);
    ASSERT_EQ(channel.SendEncrypted("ping", 4, out), 0);
    // A TLS record adds its header and authentication data, so four plain bytes must come out
    // longer.
    EXPECT_GT(out.GetLength(), 4u);
    // SendEncrypted only fills the buffer; putting the bytes on the socket is the caller's job.
    ASSERT_EQ(send(fd, out.GetData(), out.GetLength(), 0), static_cast<ssize_t>(out.GetLength()));
    Reader reader{fd, channel};
    ASSERT_EQ(reader.ReadUntil(4, 16384), 0);
    EXPECT_EQ(Text(reader.plain), "ping");

    // One byte more than the 16384 plain bytes a TLS record may hold. The channel refuses the call
    // and does not split the data into two records.
    const std::string big(16385, 'x');
    EXPECT_EQ(channel.SendEncrypted(big.data(), 16385, out), CSecurity::kInvalidParameter);
    channel.Disconnect();
    EXPECT_FALSE(channel.IsConnected());
    // Without a session the same call reports another error than for a bad length. The socket
    // itself is still open here and is closed below.
    EXPECT_EQ(channel.SendEncrypted("x", 1, out), CSecurity::kInternalError);
    server.Join();
    close(fd);
    // Connecting has left a line with host, port and the certificate's SHA-256 in hex, separated
    // by spaces. A later Connect to the same host and port is held against it.
    EXPECT_THAT(
        testsupport::ReadFile(data_.Path() + "/corvexa/pinned-certificates"),
        ::testing::HasSubstr("127.0.0.1 " + std::to_string(server.Port()) + " " + device_.Sha256Hex()));
}

TEST_F(PluginSecurityTest, RecordsCutIntoPiecesAreHeldUntilComplete) {
    const std::string first(3000, 'a');
    const std::string second(5000, 'b');
    // Each write fits into one record, so two records of different size go out. The pause keeps
    // the connection open while the client is still reading in tiny steps. The strings are
    // captured by reference and must outlive the server's work, hence the Join before the test
    // ends.
    TlsTestServer server({device_}, [&](SSL* ssl) {
        SSL_write(ssl, first.data(), static_cast<int>(first.size()));
        SSL_write(ssl, second.data(), static_cast<int>(second.size()));
        std::this_thread::sleep_for(300ms);
    });
    const int fd = ConnectLoopback(server.Port());
    CSecurity channel;
    ASSERT_EQ(channel.Connect(fd, "127.0.0.1", server.Port()), 1) << channel.GetLastError();
    Reader reader{fd, channel};
    ASSERT_EQ(reader.ReadUntil(8000, 7), 0);  // 7-byte reads: every record arrives in pieces
    EXPECT_EQ(Text(reader.plain), first + second);
    // 8000 plain bytes in steps of 7 take at least 1143 reads, and just a few of them can complete
    // a record, so well over 1000 must have answered "more".
    EXPECT_GT(reader.moreResults, 1000);
    // Nothing may be left over: the channel has to remove each record from the raw buffer once it
    // is decrypted, or the next call would meet it again.
    EXPECT_EQ(reader.raw.GetLength(), 0u);
    server.Join();
    close(fd);
}

TEST_F(PluginSecurityTest, TwoRecordsInOneReadThenTheCloseNotification) {
    TlsTestServer server({device_}, [](SSL* ssl) {
        SSL_write(ssl, "one,", 4);
        SSL_write(ssl, "two", 3);
        // Sends the TLS close notification directly behind the two data records.
        SSL_shutdown(ssl);
        std::this_thread::sleep_for(300ms);
    });
    const int fd = ConnectLoopback(server.Port());
    CSecurity channel;
    ASSERT_EQ(channel.Connect(fd, "127.0.0.1", server.Port()), 1) << channel.GetLastError();
    std::this_thread::sleep_for(150ms);  // everything is waiting in the socket
    char buffer[16384];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    ByteBuffer raw(8192), plain(512);
    raw.Append(buffer, static_cast<uint32_t>(n));
    // One call has to work through all the records in the buffer. The closing status does not mean
    // there is no data: both texts were added to plain before it, so a caller must use plain even
    // when the result is not 0.
    EXPECT_EQ(channel.ReceiveDecrypted(raw, plain), CSecurity::kContextExpired);
    EXPECT_EQ(Text(plain), "one,two");
    server.Join();
    close(fd);
}

TEST_F(PluginSecurityTest, ClientCertificateRequestWithoutOneGoesOn) {
    TlsTestServer::Options options(device_);
    // The server asks for a certificate and names an issuer, and the client has none to offer. It
    // has to answer without one and finish the handshake.
    options.askClientCertificate = true;
    options.acceptedIssuers = {TestCertificate::Make("Some CA", {}, nullptr, true)};
    TlsTestServer server(options, [](SSL* ssl) { SSL_write(ssl, "welcome", 7); });
    const int fd = ConnectLoopback(server.Port());
    CSecurity channel;
    ASSERT_EQ(channel.Connect(fd, "127.0.0.1", server.Port()), 1) << channel.GetLastError();
    Reader reader{fd, channel};
    // The greeting is written by the server's callback, so its arrival shows that the server, too,
    // went on after the unanswered request.
    ASSERT_EQ(reader.ReadUntil(7, 16384), 0);
    EXPECT_EQ(Text(reader.plain), "welcome");
    server.Join();
    EXPECT_TRUE(server.HandshakeDone());
    EXPECT_EQ(server.ClientSubject(), "");
    close(fd);
}

TEST_F(PluginSecurityTest, ChangedCertificatePlainPeerAndNoSocketFail) {
    {
        TlsTestServer server({device_}, nullptr);
        const int fd = ConnectLoopback(server.Port());
        CSecurity channel;
        // This first contact stores the pin that the second server is compared with.
        ASSERT_EQ(channel.Connect(fd, "127.0.0.1", server.Port()), 1);
        server.Join();
        close(fd);
        // Another key on the same host and port, later.
        TlsTestServer::Options options(TestCertificate::Make("some-other-name", {}));
        // Pins are kept by host and port, so the second server must take over the same port; on
        // another one its certificate would count as a first contact. The first server is joined
        // before that.
        options.port = server.Port();
        TlsTestServer changed(options, nullptr);
        const int fd2 = ConnectLoopback(changed.Port());
        // The same channel object is used again with a new socket. The handshake partner is not
        // the pinned one, so the result is 0 and the error text gives the reason.
        EXPECT_EQ(channel.Connect(fd2, "127.0.0.1", changed.Port()), 0);
        EXPECT_THAT(channel.GetLastError(), ::testing::HasSubstr("has changed"));
        changed.Join();
        close(fd2);
    }
    {
        // A peer that answers the handshake with plain text.
        TempDir dir;
        const uint16_t port = testsupport::FreeTcpPort();
        // The peer accepts in a loop and answers only after it has received something. A
        // connection that merely probes the port is therefore closed without a reply and does not
        // use the peer up.
        testsupport::ChildProcess peer(
            {testsupport::Python(), "-c",
             "import socket,sys\ns=socket.socket();s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1)\n"
             "s.bind(('127.0.0.1'," +
                 std::to_string(port) +
                 "));s.listen(4)\nwhile True:\n c,_=s.accept()\n if c.recv(4096):\n"
                 "  c.sendall(b'HTTP/1.1 400 Bad Request\\r\\nContent-Length: 0\\r\\n\\r\\n')\n "
                 "c.close()\n"});
        // The child process needs time to start; a connection attempt before it listens would be
        // refused.
        ASSERT_TRUE(testsupport::WaitForTcpPort(port));
        const int fd = ConnectLoopback(port);
        CSecurity channel;
        EXPECT_EQ(channel.Connect(fd, "127.0.0.1", port), 0);
        EXPECT_FALSE(channel.GetLastError().empty());
        close(fd);
    }
    CSecurity channel;
    // An invalid descriptor must give the ordinary failure result, 0.
    EXPECT_EQ(channel.Connect(-1, "127.0.0.1", 443), 0);
}

}  // namespace security_test
