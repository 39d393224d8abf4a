// The secure flag: https under the platform's trust rule, the recorder's
// self-signed certificate pinned on first use and held to it.

#include "nvr/core/http.h"
#include "nvr/core/url_codec.h"
#include "platform/tls/client_engine.h"
#include "tests/nvr/nvr_fixture.h"
#include "tests/support/deadlines.h"
#include "tests/support/tls_test_peer.h"

namespace nvrtest {
namespace secure_test {

using testsupport::tls::TestCertificate;

class SecureTest : public NvrTest {
protected:
    void SetUp() override {
        NvrTest::SetUp();
        // No exchange here waits out a limit, while a busy machine can keep the
        // recorder's handshake and reply quiet past the fixture's short idle bound.
        nvr::SetTransferLimits({testsupport::kWorkEnds, testsupport::kWorkEnds});
        platform::tls::SetPinFile(dir_.File("pins"));
        unsetenv("SSL_CERT_FILE");
    }
    void TearDown() override {
        platform::tls::SetPinFile("");
        NvrTest::TearDown();
    }
    int Read(std::string* reply) {
        nvr::CHttp http;
        if (!http.Connect("127.0.0.1", recorder.Port())) return -2;
        std::string raw;
        return http.Request(1, "/setup.php?setup_code=1050100",
                            nvr::FormatRequestHeaders(nvr::Base64EncodeText("admin:1234")).c_str(), nullptr,
                            &raw, reply, 1);
    }
    std::string Pins() const { return testsupport::ReadFile(dir_.File("pins")); }

    testsupport::TempDir dir_;
};

TEST_F(SecureTest, ARecordersCertificateIsPinnedOnFirstUseAndAChangedOneRefused) {
    const TestCertificate cert = TestCertificate::Make("recorder", {"IP:127.0.0.1"});
    cert.Write(dir_.File("cert.pem"), dir_.File("key.pem"));
    recorder.SetAccount("admin", "1234");
    recorder.SetTable(1050100, {{"model", "QV-7101"}});
    ASSERT_NO_FATAL_FAILURE(
        recorder.Start({"--tls-cert", dir_.File("cert.pem"), "--tls-key", dir_.File("key.pem")}));

    std::string reply;
    ASSERT_EQ(Read(&reply), 1);
    EXPECT_EQ(reply, "res=200&model=QV-7101");
    const std::string pin = "127.0.0.1 " + std::to_string(recorder.Port()) + " " + cert.Sha256Hex();
    EXPECT_NE(Pins().find(pin), std::string::npos) << Pins();
    ASSERT_EQ(Read(&reply), 1);

    // Another certificate is pinned for this host and port now.
    testsupport::WriteFile(dir_.File("pins"), "127.0.0.1 " + std::to_string(recorder.Port()) + " " +
                                                  TestCertificate::Make("other", {}).Sha256Hex() + "\n");
    reply = "kept";
    EXPECT_EQ(Read(&reply), 0);
    EXPECT_EQ(reply, "kept");
    EXPECT_EQ(recorder.Requests().size(), 2u);  // nothing reached it
}

}  // namespace secure_test
}  // namespace nvrtest
