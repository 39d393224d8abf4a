/*
 * Tests the TLS client engine and the store of pinned certificates behind it. The engine does no
 * socket work of its own: the caller pushes received bytes in and sends whatever output it leaves,
 * which Shake and Flush do here against a test server on loopback. A certificate is judged by the
 * system store first; if that does not vouch for it, the pin file decides by host and port,
 * recording it on first use and refusing a different one later. The pin file path and client
 * certificate are settings shared by the program, so the fixture sets and resets them around each
 * test.
 */
#include "platform/tls/client_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/tls/peer.h"
#include "platform/tls/pin_store.h"
#include "tests/support/process.h"
#include "tests/support/tls_test_peer.h"

namespace tls_engine_test {

using platform::tls::ClientEngine;
using platform::tls::PinStore;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::tls::ConnectLoopback;
using testsupport::tls::TestCertificate;
using testsupport::tls::TlsTestServer;
using Status = ClientEngine::Status;
using Trust = ClientEngine::Trust;

// A private certificate authority that this program's "system store" holds.
// The trust store is read once per process, so it is set before any test.
class TrustedAuthority : public ::testing::Environment {
public:
    // Valid only once SetUp has run; before that the pointer is null, so it must not be used while
    // static objects are being initialised.
    static const TestCertificate& Ca() { return *ca_; }
    void SetUp() override {
        dir_ = std::make_unique<TempDir>();
        ca_ =
            std::make_unique<TestCertificate>(TestCertificate::Make("Corvexa Test Root", {}, nullptr, true));
        TestCertificate::WriteText(dir_->File("ca.pem"), ca_->CertPem());
        // Must be set before the first handshake loads the trust store. The directory variable
        // points at the private folder too, so the certificates installed on the machine have no
        // say in the results.
        setenv("SSL_CERT_FILE", dir_->File("ca.pem").c_str(), 1);
        setenv("SSL_CERT_DIR", dir_->Path().c_str(), 1);
    }
    void TearDown() override { dir_.reset(); }

private:
    // Static so that Ca() can reach it without the environment object, which gtest owns.
    static inline std::unique_ptr<TestCertificate> ca_;
    std::unique_ptr<TempDir> dir_;
};
// Registered during static initialisation, hence before gtest runs any test. gtest takes ownership
// of the object, so nothing here deletes it.
const auto* const kAuthority = ::testing::AddGlobalTestEnvironment(new TrustedAuthority);

// send may take only part of the data, so the loop advances by what was accepted. MSG_NOSIGNAL
// turns a closed peer into a false result instead of a signal that ends the program.
bool SendAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        ssize_t k = send(fd, data, n, MSG_NOSIGNAL);
        if (k <= 0) return false;
        data += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// The output is dropped even when sending failed, so a later flush cannot repeat bytes that were
// already partly sent.
bool Flush(ClientEngine& engine, int fd) {
    bool ok = SendAll(fd, engine.OutputData(), engine.OutputSize());
    engine.ClearOutput();
    return ok;
}

// The owner's side of a handshake, as the channel runs it.
Status Shake(ClientEngine& engine, int fd) {
    uint8_t buf[16384];
    for (;;) {
        Status status = engine.Handshake();
        // Flushing comes before the status is looked at: the step that completes the handshake can
        // also leave bytes the server needs, and a failing one may leave an alert.
        if (!Flush(engine, fd)) return Status::kFailed;
        if (status != Status::kWantInput) return status;
        // A peer that closes or errors in mid-handshake counts as failure, since the engine still
        // wanted input.
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return Status::kFailed;
        engine.Push(buf, static_cast<size_t>(n));
    }
}

// Repeats every 23 characters, a period that does not divide the power-of-two buffer sizes, so a
// lost or doubled chunk shifts the text. Seed 'a' gives "abc..." up to 'w' and then 'a' again.
std::string Pattern(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(seed + i % 23);
    return s;
}

// Each test gets its own empty folder for pins and starts with no client certificate, so the order
// of tests does not matter.
class TlsEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::tls::SetPinFile(pins_.File("pinned-certificates"));
        platform::tls::SetClientCertificate("", "");
    }
    void TearDown() override {
        // These settings outlive the test object; left in place, the path would point into a
        // folder that is removed with the fixture.
        platform::tls::SetPinFile("");
        platform::tls::SetClientCertificate("", "");
    }
    std::string PinFile() const { return pins_.File("pinned-certificates"); }

    // Holds copies of everything the checks need, because the server and engine are gone when Run
    // returns.
    struct Outcome {
        Status status;
        Trust trust;
        std::string error;
        bool serverHandshake;
        bool sniSent;
        std::string sni;
        std::string clientSubject;
        bool offered;
        uint16_t port;
    };
    // Performs one complete connection: start a server, shake hands, collect both sides' views.
    // The host is only the name given to the engine for checking and pinning; the socket goes to
    // loopback regardless, so tests can pose as any host.
    Outcome Run(TlsTestServer::Options options, const std::string& host) {
        // Read before the options are moved into the server, after which they may no longer be
        // used.
        bool ipv6 = options.ipv6;
        TlsTestServer server(std::move(options), nullptr);
        ClientEngine engine;
        Outcome out{};
        int fd = ConnectLoopback(server.Port(), testsupport::kWorkEndsMs, ipv6);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(engine.Start(host, server.Port())) << engine.Error();
        out.status = Shake(engine, fd);
        out.trust = engine.TrustedBy();
        out.error = engine.Error();
        out.offered = engine.OfferedClientCertificate();
        // Closing first lets a server that is still reading see the end of the connection, so that
        // Join can return.
        close(fd);
        server.Join();
        // The server's findings are read only after Join, when its thread no longer writes them.
        out.serverHandshake = server.HandshakeDone();
        out.sniSent = server.ServerNameSent();
        out.sni = server.ServerNameSeen();
        out.clientSubject = server.ClientSubject();
        out.port = server.Port();
        return out;
    }

    TempDir pins_;
};

TEST(PinStoreTest, KeepsOneCertificatePerHostAndPort) {
    TempDir dir;
    PinStore store(dir.File("sub/pins"));
    // A digest is 64 hex digits, the length of a SHA-256 in text; the repeated letter keeps the
    // expected files readable.
    const std::string a(64, 'a'), b(64, 'b');
    // The steps run in order against one store, and each expectation builds on the pins recorded
    // before it. A host is compared without regard to case, and the port is part of the key, so
    // port 8443 starts out unknown although 443 is pinned.
    struct Step {
        enum { kCheck, kRemember } op;
        const char* host;
        uint16_t port;
        std::string digest;
        PinStore::Result expected;
    } steps[] = {
        {Step::kCheck, "cam.local", 443, a, PinStore::Result::kUnknown},
        {Step::kRemember, "cam.local", 443, a, PinStore::Result::kRecorded},
        {Step::kCheck, "cam.local", 443, a, PinStore::Result::kSame},
        {Step::kCheck, "CAM.Local", 443, a, PinStore::Result::kSame},
        {Step::kCheck, "cam.local", 443, b, PinStore::Result::kChanged},
        {Step::kRemember, "cam.local", 443, b, PinStore::Result::kChanged},  // the first pin stays
        {Step::kCheck, "cam.local", 8443, b, PinStore::Result::kUnknown},
        {Step::kRemember, "cam.local", 8443, b, PinStore::Result::kRecorded},
        {Step::kRemember, "fe80::1", 443, std::string(64, 'C'), PinStore::Result::kRecorded},
        {Step::kCheck, "fe80::1", 443, std::string(64, 'c'), PinStore::Result::kSame},
        {Step::kCheck, "cam.local", 443, a, PinStore::Result::kSame},
    };
    for (const auto& s : steps) {
        auto got = s.op == Step::kCheck ? store.Check(s.host, s.port, s.digest)
                                        : store.Remember(s.host, s.port, s.digest);
        EXPECT_EQ(got, s.expected) << s.host << ":" << s.port << " " << s.digest.substr(0, 4);
    }
    // Host names and digests are stored in lower case, one line per pin in the order recorded. The
    // refused certificate for port 443 left no trace.
    EXPECT_EQ(ReadFile(dir.File("sub/pins")), "cam.local 443 " + a + "\ncam.local 8443 " + b +
                                                  "\nfe80::1 443 " + std::string(64, 'c') + "\n");
}

TEST(PinStoreTest, FileIsPrivateAndReplacedWhole) {
    TempDir dir;
    // Neither folder exists yet, so the store has to create both, and each must be closed to other
    // users.
    std::string path = dir.File("data/corvexa/pinned-certificates");
    PinStore store(path);
    ASSERT_EQ(store.Remember("cam.local", 443, std::string(64, 'a')), PinStore::Result::kRecorded);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(dir.File("data/corvexa").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(dir.File("data").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Lines it cannot read are carried over untouched; a loose file mode is not.
    testsupport::WriteFile(path, "# kept\nbroken line\ncam.local 443 " + std::string(64, 'a'));
    chmod(path.c_str(), 0644);
    ASSERT_EQ(store.Remember("nvr.local", 80, std::string(64, 'd')), PinStore::Result::kRecorded);
    // The text written above lacks a final newline; the store must supply one before appending, or
    // the new pin would run into the old line and damage both.
    EXPECT_EQ(ReadFile(path), "# kept\nbroken line\ncam.local 443 " + std::string(64, 'a') +
                                  "\nnvr.local 80 " + std::string(64, 'd') + "\n");
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("data/corvexa")))
        names.push_back(entry.path().filename());
    // Directory iteration has no defined order. The exact list also shows that no temporary file
    // stays behind after a replacement, only the lock file.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"pinned-certificates", "pinned-certificates.lock"}));
}

// Eight threads record ten ports each, 80 pins in one file. If two writers could read the same old
// content and both replace the file, one pin would vanish, so reading and replacing have to happen
// as one step across separate store objects.
TEST(PinStoreTest, ConcurrentWritersLoseNoPin) {
    TempDir dir;
    std::string path = dir.File("pins");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            PinStore store(path);  // each thread its own store, as each channel has
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(store.Remember("host" + std::to_string(t), static_cast<uint16_t>(i + 1),
                                         std::string(64, 'e')),
                          PinStore::Result::kRecorded);
        });
    }
    for (auto& th : threads)
        th.join();
    // A fresh store, so the answers come from the file and not from anything a writer remembered.
    PinStore store(path);
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(
                store.Check("host" + std::to_string(t), static_cast<uint16_t>(i + 1), std::string(64, 'e')),
                PinStore::Result::kSame);
}

TEST(PinStoreTest, UnusableFileIsAFailureNotAnEmptyStore) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("pins"));  // a folder where the file should be
    PinStore store(dir.File("pins"));
    // The difference between kFailed and kUnknown matters: taken for an empty store, an unreadable
    // file would make every changed certificate look like a first use.
    EXPECT_EQ(store.Check("cam.local", 443, std::string(64, 'a')), PinStore::Result::kFailed);
    // The message has to name the path, so that the user can find what to repair.
    EXPECT_NE(store.Error().find(dir.File("pins")), std::string::npos) << store.Error();
    EXPECT_EQ(store.Remember("cam.local", 443, std::string(64, 'a')), PinStore::Result::kFailed);
}

TEST(PinStoreTest, ReplaceAndForgetAreTheUsersOwnChanges) {
    TempDir dir;
    const std::string path = dir.File("pins");
    PinStore store(path);
    const std::string a(64, 'a'), b(64, 'b');
    // Forgetting in a store that has no file yet makes none.
    EXPECT_TRUE(store.Forget("cam.local", 443));
    EXPECT_FALSE(std::filesystem::exists(path));

    // The pin to be replaced is written in capitals, and the last line has no newline, so the
    // rewrite has to cope with both.
    testsupport::WriteFile(path,
                           "# kept\nCAM.local 443 " + a + "\nnvr.local 443 " + a + "\ncam.local 8443 " + a);
    ASSERT_TRUE(store.Replace("cam.local", 443, std::string(64, 'B')));
    EXPECT_EQ(store.Check("cam.local", 443, b), PinStore::Result::kSame);
    // Replace drops the old line and appends the new one at the end, with the digest in lower
    // case. The comment line and the pins of another host and another port keep their place.
    EXPECT_EQ(ReadFile(path),
              "# kept\nnvr.local 443 " + a + "\ncam.local 8443 " + a + "\ncam.local 443 " + b + "\n");
    ASSERT_TRUE(store.Forget("Cam.Local", 443));
    EXPECT_EQ(ReadFile(path), "# kept\nnvr.local 443 " + a + "\ncam.local 8443 " + a + "\n");
    // After forgetting, the answer is kUnknown and not kChanged, which is what allows a new pin.
    EXPECT_EQ(store.Check("cam.local", 443, b), PinStore::Result::kUnknown);
    // Nothing to forget leaves the file as it is.
    ASSERT_TRUE(store.Forget("cam.local", 443));
    EXPECT_EQ(ReadFile(path), "# kept\nnvr.local 443 " + a + "\ncam.local 8443 " + a + "\n");
    // The next connection pins anew.
    EXPECT_EQ(store.Remember("cam.local", 443, b), PinStore::Result::kRecorded);

    std::filesystem::remove(path);
    std::filesystem::create_directories(path);  // a folder where the file should be
    // Here the user asked for a change that could not be stored, so both calls must report it
    // instead of claiming success.
    EXPECT_FALSE(store.Replace("cam.local", 443, a));
    EXPECT_NE(store.Error().find(path), std::string::npos) << store.Error();
    EXPECT_FALSE(store.Forget("cam.local", 443));
}

// A text may hold a key and several certificates. The key block ahead of the certificates must be
// skipped, and only the first certificate counts; with none at all the result is empty.
TEST(PemCertificateTest, TheDigestOfTheFirstCertificateOfAText) {
    auto first = TestCertificate::Make("first", {});
    auto second = TestCertificate::Make("second", {});
    const std::string key = first.KeyPem();
    EXPECT_EQ(platform::tls::PemCertificateSha256Hex(key + first.CertPem() + second.CertPem()),
              first.Sha256Hex());
    EXPECT_EQ(platform::tls::PemCertificateSha256Hex(second.CertPem()), second.Sha256Hex());
    EXPECT_EQ(platform::tls::PemCertificateSha256Hex(key), "");
    EXPECT_EQ(platform::tls::PemCertificateSha256Hex("not a certificate"), "");
    EXPECT_EQ(platform::tls::PemCertificateSha256Hex(""), "");
}

TEST(PinFilePathTest, UsesTheXdgDataFolder) {
    // The values are copied into strings because a later setenv may invalidate the pointers getenv
    // returned.
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    // An explicit path would win over the environment, so it has to be cleared before the default
    // can be seen.
    platform::tls::SetPinFile("");

    setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    // Without a name from the program, the running program's file name.
    EXPECT_EQ(platform::tls::PinFilePath(),
              std::string("/tmp/xdg-data/") + program_invocation_short_name + "/pinned-certificates");
    platform::tls::SetProgramFolderName("corvexa");
    EXPECT_EQ(platform::tls::PinFilePath(), "/tmp/xdg-data/corvexa/pinned-certificates");
    // The XDG rules accept absolute paths only, so a relative value is treated like a missing one
    // and the folder under HOME is used.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(platform::tls::PinFilePath(), "/home/someone/.local/share/corvexa/pinned-certificates");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::tls::PinFilePath(), "/home/someone/.local/share/corvexa/pinned-certificates");
    // Set last to show that an explicit path overrides both variables and the program folder name.
    platform::tls::SetPinFile("/tmp/elsewhere/pins");
    EXPECT_EQ(platform::tls::PinFilePath(), "/tmp/elsewhere/pins");
    platform::tls::SetPinFile("");
    platform::tls::SetProgramFolderName("");

    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(TlsEngineTest, SystemStoreAndNameDecideBeforeAnyPin) {
    const auto& ca = TrustedAuthority::Ca();
    auto named = TestCertificate::Make("device.test", {"DNS:device.test", "DNS:*.cams.test"}, &ca);
    auto byAddress = TestCertificate::Make("camera", {"IP:127.0.0.1", "IP:::1"}, &ca);
    auto selfSigned = TestCertificate::Make("device.test", {"DNS:device.test"});
    // Each row pairs a certificate and a host with the source of trust it should lead to. A valid
    // chain is not enough: the name must match too, and a wildcard covers one label, so
    // "a.cams.test" passes while "a.b.cams.test" falls back to first use. The certificates are
    // held by reference and must outlive the table.
    struct Case {
        const char* what;
        const TestCertificate& cert;
        std::string host;
        bool ipv6;
        Trust trust;
        const char* sni;  // null: no server name sent
    } cases[] = {
        {"trusted name", named, "device.test", false, Trust::kSystem, "device.test"},
        {"name in capitals", named, "DEVICE.Test", false, Trust::kSystem, "device.test"},
        {"wildcard", named, "a.cams.test", false, Trust::kSystem, "a.cams.test"},
        {"wildcard one label only", named, "a.b.cams.test", false, Trust::kFirstUse, "a.b.cams.test"},
        {"trusted chain, other name", named, "other.test", false, Trust::kFirstUse, "other.test"},
        {"IPv4 literal", byAddress, "127.0.0.1", false, Trust::kSystem, nullptr},
        {"IPv6 literal in brackets", byAddress, "[::1]", true, Trust::kSystem, nullptr},
        {"address not in the certificate", named, "127.0.0.1", false, Trust::kFirstUse, nullptr},
        {"self-signed", selfSigned, "device.test", false, Trust::kFirstUse, "device.test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a pin from an earlier row could change the outcome of a later one or
        // satisfy the file check below.
        std::filesystem::remove(PinFile());
        TlsTestServer::Options options{c.cert};
        options.ipv6 = c.ipv6;
        Outcome out = Run(options, c.host);
        ASSERT_EQ(out.status, Status::kOk) << out.error;
        EXPECT_TRUE(out.serverHandshake);
        EXPECT_EQ(out.trust, c.trust);
        // A server name is sent for host names only, as the extension does not allow address
        // literals.
        EXPECT_EQ(out.sniSent, c.sni != nullptr);
        if (c.sni) {
            EXPECT_EQ(out.sni, c.sni);
        }
        // Only certificates the store does not vouch for are pinned.
        EXPECT_EQ(std::filesystem::exists(PinFile()), c.trust == Trust::kFirstUse);
    }
}

TEST_F(TlsEngineTest, PinnedCertificateMustNotChange) {
    // Both carry the same name, so only the digest can tell them apart.
    auto first = TestCertificate::Make("camera", {"DNS:camera"});
    auto second = TestCertificate::Make("camera", {"DNS:camera"});

    // The pin follows the name the owner connected with, not the socket's address.
    Outcome out = Run({first}, "192.0.2.7");
    ASSERT_EQ(out.status, Status::kOk) << out.error;
    EXPECT_EQ(out.trust, Trust::kFirstUse);
    // Pins are kept per port, and a server normally gets a fresh one. Reusing this port is what
    // makes the later connections meet the first pin.
    const uint16_t port = out.port;
    auto on = [port](const TestCertificate& cert) {
        TlsTestServer::Options options{cert};
        options.port = port;
        return options;
    };

    out = Run(on(first), "192.0.2.7");
    ASSERT_EQ(out.status, Status::kOk) << out.error;
    EXPECT_EQ(out.trust, Trust::kPinned);

    // Taken before the refused connection, to prove that a changed certificate never overwrites
    // the pin it conflicts with.
    std::string pinsBefore = ReadFile(PinFile());
    out = Run(on(second), "192.0.2.7");
    EXPECT_EQ(out.status, Status::kFailed);
    EXPECT_EQ(out.trust, Trust::kNone);
    EXPECT_FALSE(out.serverHandshake);  // refused before the handshake ended
    EXPECT_EQ(out.error, "The certificate of 192.0.2.7:" + std::to_string(port) +
                             " has changed since it was first trusted");
    EXPECT_EQ(ReadFile(PinFile()), pinsBefore);

    // Another port of the same host is another pin; the first one still holds.
    out = Run({second}, "192.0.2.7");
    EXPECT_EQ(out.trust, Trust::kFirstUse) << out.error;
    out = Run(on(first), "192.0.2.7");
    EXPECT_EQ(out.trust, Trust::kPinned) << out.error;
}

TEST_F(TlsEngineTest, PinLineNamesHostPortAndDigest) {
    auto cert = TestCertificate::Make("camera", {});
    TlsTestServer server({cert}, nullptr);
    ClientEngine engine;
    int fd = ConnectLoopback(server.Port());
    ASSERT_TRUE(engine.Start("Camera.Local", server.Port()));
    ASSERT_EQ(Shake(engine, fd), Status::kOk) << engine.Error();
    close(fd);
    EXPECT_EQ(ReadFile(PinFile()),
              "camera.local " + std::to_string(server.Port()) + " " + cert.Sha256Hex() + "\n");
    // The name shown to the user is in the same lower-case form as the pin line.
    EXPECT_EQ(engine.PeerName(), "camera.local:" + std::to_string(server.Port()));
}

TEST_F(TlsEngineTest, ClientCertificateOnlyWhenConfiguredAndNamed) {
    const auto& ca = TrustedAuthority::Ca();
    auto otherCa = TestCertificate::Make("Other Root", {}, nullptr, true);
    auto client = TestCertificate::Make("client-one", {}, &ca);
    TempDir files;
    client.Write(files.File("client.pem"), files.File("client.key"));
    auto serverCert = TestCertificate::Make("device.test", {"DNS:device.test"}, &ca);

    // The certificate goes out only if one is configured, the server asks, and the server's list
    // of issuers is empty or contains the client's own. The test server still completes the
    // handshake when none comes, so every row ends in kOk and the difference shows in what was
    // offered.
    struct Case {
        const char* what;
        bool configured;
        bool ask;
        std::vector<TestCertificate> issuers;
        bool offered;
    } cases[] = {
        {"none configured", false, true, {ca}, false},
        {"configured, issuer named", true, true, {otherCa, ca}, true},
        {"configured, no issuers named", true, true, {}, true},
        {"configured, other issuer only", true, true, {otherCa}, false},
        {"configured, not asked", true, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::tls::SetClientCertificate(c.configured ? files.File("client.pem") : "",
                                            c.configured ? files.File("client.key") : "");
        TlsTestServer::Options options{serverCert};
        options.askClientCertificate = c.ask;
        options.acceptedIssuers = c.issuers;
        Outcome out = Run(options, "device.test");
        ASSERT_EQ(out.status, Status::kOk) << out.error;
        EXPECT_TRUE(out.serverHandshake);
        EXPECT_EQ(out.offered, c.offered);
        // The engine's own account is checked against what the server actually received.
        EXPECT_EQ(out.clientSubject, c.offered ? "/CN=client-one" : "");
    }

    // A configured certificate that cannot be loaded must stop the handshake with an error, not
    // quietly continue without one.
    platform::tls::SetClientCertificate(files.File("client.pem"), files.File("missing.key"));
    TlsTestServer::Options options{serverCert};
    options.askClientCertificate = true;
    Outcome out = Run(options, "device.test");
    EXPECT_EQ(out.status, Status::kFailed);
    EXPECT_NE(out.error.find("Cannot load the client certificate"), std::string::npos) << out.error;
}

// Records cut anywhere (also inside a header) give every plain byte exactly once.
TEST_F(TlsEngineTest, RecordsAreFramedHoweverTheBytesArrive) {
    // Short records next to one of 16384 bytes, the most a TLS record may carry, so chunks end
    // inside headers and bodies and also span several records.
    const std::vector<std::string> records = {"alpha", Pattern(16384, 'A'), "", "omega", Pattern(3000, 'a')};
    std::string expected;
    for (const auto& r : records)
        expected += r;
    auto cert = TestCertificate::Make("device.test", {"DNS:device.test"}, &TrustedAuthority::Ca());

    // In the first mode the engine buffers whatever arrives; in the second the caller keeps
    // incomplete records and the engine takes only whole ones.
    enum Mode { kPushAll, kPushWhole };
    struct Case {
        const char* what;
        Mode mode;
        size_t chunk;  // 0: random sizes
    } cases[] = {
        {"all at once", kPushAll, 1 << 20}, {"byte by byte", kPushAll, 1},
        {"three bytes", kPushAll, 3},       {"random", kPushAll, 0},
        {"whole, bytewise", kPushWhole, 1}, {"whole, random", kPushWhole, 0},
    };
    // The fixed seed makes a failing run repeatable with the same cuts.
    std::mt19937 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TlsTestServer server({cert}, [&](SSL* ssl) {
            char go[8];
            // Waiting for the client's word keeps the records out of the handshake, where Shake
            // would already have pushed them into the engine.
            if (SSL_read(ssl, go, sizeof go) <= 0) return;
            for (const auto& r : records)
                SSL_write(ssl, r.data(), static_cast<int>(r.size()));
            // Sends the closing alert that the client must report as kClosed.
            SSL_shutdown(ssl);
        });
        ClientEngine engine;
        int fd = ConnectLoopback(server.Port());
        ASSERT_TRUE(engine.Start("device.test", server.Port()));
        ASSERT_EQ(Shake(engine, fd), Status::kOk) << engine.Error();
        ASSERT_EQ(engine.Encrypt("go", 2), Status::kOk);
        ASSERT_TRUE(Flush(engine, fd));
        // The complete encrypted stream is collected first, so the loop below decides how it is
        // cut, independent of how the network delivered it.
        std::string raw = testsupport::tls::ReadUntilClosed(fd);
        close(fd);
        server.Join();

        std::string plain;
        std::string held;  // the caller's buffer in the whole-record mode
        Status last = Status::kWantInput;
        uint8_t out[4096];
        for (size_t pos = 0; pos < raw.size() && last != Status::kClosed;) {
            size_t n = c.chunk ? c.chunk : 1 + random() % 2000;
            n = std::min(n, raw.size() - pos);
            const auto* bytes = reinterpret_cast<const uint8_t*>(raw.data() + pos);
            if (c.mode == kPushAll) {
                engine.Push(bytes, n);
            } else {
                held.append(raw, pos, n);
                size_t used = engine.PushWhole(reinterpret_cast<const uint8_t*>(held.data()), held.size());
                // Only what the engine took is removed; the rest of a record waits here for more
                // bytes. Bytes removed too early would be lost, and bytes kept too long would be
                // decrypted twice.
                held.erase(0, used);
                EXPECT_FALSE(engine.HoldsPartialRecord());
            }
            pos += n;
            size_t got = 0;
            // One push can complete several records, and one record can exceed the output buffer:
            // 16384 bytes need at least four calls with 4096. So decrypting goes on until the
            // engine has nothing more to give.
            while ((last = engine.Decrypt(out, sizeof out, got)) == Status::kOk)
                plain.append(reinterpret_cast<char*>(out), got);
            ASSERT_NE(last, Status::kFailed) << engine.Error();
        }
        EXPECT_EQ(last, Status::kClosed);
        EXPECT_EQ(plain.size(), expected.size());
        // Compared as a plain truth value so that a failure does not print some 19 KB of text
        // twice.
        EXPECT_TRUE(plain == expected);
    }
}

// Bytes that arrive together with the end of the handshake are already inside the engine, which
// may leave the start of a record there. The first whole-record push must then finish that record
// instead of expecting a new header.
TEST_F(TlsEngineTest, PushWholeCompletesARecordLeftFromTheHandshake) {
    auto cert = TestCertificate::Make("device.test", {"DNS:device.test"}, &TrustedAuthority::Ca());
    TlsTestServer::Options options{cert};
    options.maxVersion = TLS1_2_VERSION;
    // Both records travel with the server's last handshake message, and the end of the second is
    // held back until SendRest.
    options.sendWithFinished = {"early", "late record"};
    options.splitLast = true;
    TlsTestServer server(options, nullptr);
    ClientEngine engine;
    int fd = ConnectLoopback(server.Port());
    ASSERT_TRUE(engine.Start("device.test", server.Port()));
    ASSERT_EQ(Shake(engine, fd), Status::kOk) << engine.Error();
    EXPECT_TRUE(engine.HoldsPartialRecord());

    uint8_t out[256];
    size_t got = 0;
    ASSERT_EQ(engine.Decrypt(out, sizeof out, got), Status::kOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), got), "early");
    // The second record is incomplete, so the engine must ask for more and not hand out part of
    // it.
    EXPECT_EQ(engine.Decrypt(out, sizeof out, got), Status::kWantInput);

    server.SendRest();
    std::string rest = testsupport::tls::ReadUntilClosed(fd);
    // Exactly the held-back tail. The two pushes below rely on this size: 6 bytes leave the record
    // unfinished, 7 complete it.
    ASSERT_EQ(rest.size(), 7u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(rest.data());
    EXPECT_EQ(engine.PushWhole(bytes, 6), 0u);  // one byte short: nothing taken
    EXPECT_EQ(engine.PushWhole(bytes, 7), 7u);
    EXPECT_FALSE(engine.HoldsPartialRecord());
    ASSERT_EQ(engine.Decrypt(out, sizeof out, got), Status::kOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), got), "late record");
    close(fd);
}

TEST_F(TlsEngineTest, OneRecordPerEncryptUpToTheLimit) {
    auto cert = TestCertificate::Make("device.test", {"DNS:device.test"}, &TrustedAuthority::Ca());
    // Declared before the server because its thread writes here; it is compared only after Join.
    std::string received;
    TlsTestServer server({cert}, [&](SSL* ssl) {
        char buf[20000];
        int n;
        while ((n = SSL_read(ssl, buf, sizeof buf)) > 0)
            received.append(buf, static_cast<size_t>(n));
    });
    ClientEngine engine;
    int fd = ConnectLoopback(server.Port());
    ASSERT_TRUE(engine.Start("device.test", server.Port()));
    ASSERT_EQ(Shake(engine, fd), Status::kOk) << engine.Error();

    std::string full = Pattern(16384, 'x');
    ASSERT_EQ(engine.Encrypt(full.data(), full.size()), Status::kOk);
    // Points into the engine's output, so it is read before Flush clears that output.
    const uint8_t* rec = engine.OutputData();
    ASSERT_GE(engine.OutputSize(), 5u);
    EXPECT_EQ(rec[0], 23);                                                  // application data
    // A record is a 5-byte header and a body whose length is stored in header bytes 3 and 4, high
    // byte first. A body of 16401 bytes, for example, is 0x40 0x11, or 64 * 256 + 17, and the
    // whole output would then be 16406 bytes.
    EXPECT_EQ(engine.OutputSize(), 5u + ((size_t{rec[3]} << 8) | rec[4]));  // exactly one record
    ASSERT_TRUE(Flush(engine, fd));
    // One byte over the limit is refused outright, not split into two records, and no partial
    // output may remain to be sent by mistake.
    EXPECT_EQ(engine.Encrypt(full.data(), full.size() + 1), Status::kFailed);
    EXPECT_EQ(engine.OutputSize(), 0u);
    // Close only places the closing message in the output, so a flush must follow. It ends the
    // server's read loop, without which Join would not return.
    engine.Close();
    ASSERT_TRUE(Flush(engine, fd));
    server.Join();
    close(fd);
    EXPECT_TRUE(received == full);
}

TEST_F(TlsEngineTest, NotTlsIsRefused) {
    ClientEngine engine;
    // No socket is involved: the engine works on memory alone, so the reply can simply be pushed
    // in.
    ASSERT_TRUE(engine.Start("device.test", 443));
    ASSERT_EQ(engine.Handshake(), Status::kWantInput);
    // The greeting has nowhere to go in this test and is thrown away.
    engine.ClearOutput();
    const std::string reply = "HTTP/1.1 400 Bad Request\r\n\r\n";
    engine.Push(reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
    EXPECT_EQ(engine.Handshake(), Status::kFailed);
    // Plain HTTP on a TLS port is a common mistake in settings, so the message must say what is
    // wrong.
    EXPECT_NE(engine.Error().find("does not speak TLS"), std::string::npos) << engine.Error();

    ClientEngine unnamed;
    // Without a host there is nothing to check a certificate against or pin it to, so the start
    // itself fails, and with a reason.
    EXPECT_FALSE(unnamed.Start("", 443));
    EXPECT_FALSE(unnamed.Error().empty());
}

}  // namespace tls_engine_test
