// HTTPS devices: the system store with the host name first, else the
// certificate pinned for host and port on first use; a changed one is refused.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "onvif/onvif_manage.h"
#include "onvif/ws_security.h"
#include "platform/tls/client_engine.h"
#include "tests/onvif/onvif_lab.h"
#include "tests/support/tls_test_peer.h"

namespace onvif_tls_test {

using onvifla::FakeDevice;
using testsupport::tls::TestCertificate;

class OnvifTls : public ::testing::Test {
protected:
    void SetUp() override {
        onvif::ForgetClockOffsets();
        platform::tls::SetPinFile(dir_.File("pins"));
        unsetenv("SSL_CERT_FILE");
    }
    void TearDown() override {
        platform::tls::SetPinFile("");
        unsetenv("SSL_CERT_FILE");
    }

    std::unique_ptr<FakeDevice> Serve(const TestCertificate& cert, const std::string& name) {
        cert.Write(dir_.File(name + ".pem"), dir_.File(name + ".key"));
        auto device = std::make_unique<FakeDevice>(std::vector<std::string>{
            "--tls-cert", dir_.File(name + ".pem"), "--tls-key", dir_.File(name + ".key")});
        EXPECT_TRUE(device->Ok()) << device->Error();
        return device;
    }
    static int Ask(const FakeDevice& device, std::string* error = nullptr) {
        COnvifManage onvif(60);  // seconds: far above a reply's time, which a busy machine stretches
        EXPECT_EQ(onvif.Open(device.Url("https").c_str(), "admin", "secret", nullptr, 0, nullptr, nullptr),
                  0);
        _tds__GetDeviceInformationResponse* info = nullptr;
        int result = onvif.GetDeviceInformation(info);
        if (error) *error = onvif.GetLastErrorText();
        if (result == 0) {
            EXPECT_EQ(info->Model, "FC-2000");
        }
        return result;
    }
    std::string Pins() { return testsupport::ReadFile(dir_.File("pins")); }

    testsupport::TempDir dir_;
};

TEST_F(OnvifTls, ASelfSignedCertificateIsPinnedOnFirstUseAndHeldToIt) {
    TestCertificate cert = TestCertificate::Make("fakecam", {"IP:127.0.0.1"});
    auto device = Serve(cert, "self");
    std::string error;
    ASSERT_EQ(Ask(*device, &error), 0) << error;
    std::string pin = "127.0.0.1 " + std::to_string(device->Port()) + " " + cert.Sha256Hex();
    EXPECT_NE(Pins().find(pin), std::string::npos) << Pins();
    EXPECT_EQ(Ask(*device, &error), 0) << error;

    // Another certificate is now behind the same host and port.
    testsupport::WriteFile(dir_.File("pins"), "127.0.0.1 " + std::to_string(device->Port()) + " " +
                                                  TestCertificate::Make("other", {}).Sha256Hex() + "\n");
    size_t before = device->Requests().size();
    EXPECT_EQ(Ask(*device, &error), kOnvifTlsRefused);
    EXPECT_NE(
        error.find("127.0.0.1:" + std::to_string(device->Port()) + " has changed since it was first trusted"),
        std::string::npos)
        << error;
    EXPECT_EQ(device->Requests().size(), before);  // nothing was sent to it
}

TEST_F(OnvifTls, ARepeatedCallResumesTheDevicesSession) {
    TestCertificate cert = TestCertificate::Make("fakecam", {"IP:127.0.0.1"});
    auto device = Serve(cert, "self");
    auto other = Serve(cert, "other");
    std::string error;
    ASSERT_EQ(Ask(*device, &error), 0) << error;
    ASSERT_EQ(Ask(*other, &error), 0) << error;
    ASSERT_EQ(Ask(*device, &error), 0) << error;
    // Each call is a new connection: the first made the session, the second resumed it.
    const std::string log = device->Log();
    const size_t first = log.find("tls ");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.compare(first, 7, "tls new"), 0) << log;
    EXPECT_NE(log.find("tls reused", first), std::string::npos) << log;
    EXPECT_EQ(other->Log().find("tls reused"), std::string::npos) << other->Log();
}

TEST_F(OnvifTls, TheSystemStoreDecidesFirstAndChecksTheName) {
    TestCertificate ca = TestCertificate::Make("Test CA", {}, nullptr, true);
    testsupport::WriteFile(dir_.File("ca.pem"), ca.CertPem());
    setenv("SSL_CERT_FILE", dir_.File("ca.pem").c_str(), 1);

    auto named = Serve(TestCertificate::Make("fakecam", {"IP:127.0.0.1"}, &ca), "named");
    std::string error;
    ASSERT_EQ(Ask(*named, &error), 0) << error;
    EXPECT_EQ(Pins(), "");  // trusted by the store: nothing to pin

    // Signed by the same CA for another name: not vouched for, so held to its first use.
    TestCertificate elsewhere = TestCertificate::Make("camera", {"DNS:camera.example"}, &ca);
    auto misnamed = Serve(elsewhere, "misnamed");
    ASSERT_EQ(Ask(*misnamed, &error), 0) << error;
    EXPECT_NE(Pins().find("127.0.0.1 " + std::to_string(misnamed->Port()) + " " + elsewhere.Sha256Hex()),
              std::string::npos)
        << Pins();
}

}  // namespace onvif_tls_test
