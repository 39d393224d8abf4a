// The "HTTPS" tab of the security group: the mode list and the certificate
// line from "/system/https.php", the mode switch of the window end to end, the
// certificate upload and delete, and the window's pin of the device's
// certificate following what the user installs or deletes.

#include "platform/tls/client_engine.h"
#include "platform/tls/peer.h"
#include "plugin/pages/setup_system_sec_https.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace https_test {

using Page = setup::CSetupSystemSecHTTPS;
using setuptest::Certificate;
using setuptest::DeviceSpec;
using setuptest::PageState;
using setuptest::SimulatedDevice;

constexpr const char* kPath = "/system/https.php";
constexpr const char* kUpload = "/system/crtupload.php";

class HttpsPage : public setuptest::PardeenPageTest {
protected:
    Page* OpenOnSecurity(const DeviceSpec& spec,
                         const std::function<void(setup::CMainDialog&)>& prepare = {}) {
        if (!Open(spec, prepare)) return nullptr;
        Click("Security");
        SelectTab("HTTPS");
        return Shown<Page>();
    }
    QString PathText() { return Control<QLineEdit>(Page::kIdPath)->text(); }
    size_t Loads() { return Count(kPath, "app=get"); }
    std::string MakeFile(const std::string& name, const std::string& bytes) {
        const std::string path = Dir().File(name);
        testsupport::WriteFile(path, bytes);
        return path;
    }
    void Upgrade(const std::string& path) {
        Type(Page::kIdPath, QString::fromStdString(path));
        ClickControl(Page::kIdUpgrade);
    }
    // The prompts as title, main instruction, content and type.
    std::vector<std::tuple<QString, QString, QString, unsigned>> Boxes() {
        std::vector<std::tuple<QString, QString, QString, unsigned>> boxes;
        for (const setuptest::Prompt& p : prompts)
            boxes.emplace_back(p.title, p.mainInstruction, p.content, p.type);
        return boxes;
    }
};

TEST_F(HttpsPage, ShowsTheModeAndTheCertificateLine) {
    const struct {
        const char* mode;
        const char* name;  // private_cert_name; empty: none installed
        QString selected;  // empty: no selection
    } cases[] = {
        {"0", "", "HTTP"}, {"1", "device.pem", "HTTPS"}, {"2", "", "HTTP & HTTPS"}, {"3", "device.pem", ""},
        {"-1", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        DeviceSpec spec;
        spec.Page(kPath, {{"https_mode", c.mode},
                          {"private_cert_name", c.name},
                          {"private_cert_time", "2026-12-01 10:00"}});
        Page* page = OpenOnSecurity(spec);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PageId(), setup::pageid::kHttps);
        EXPECT_EQ(Rows(Page::kIdMode), (QStringList{"HTTP", "HTTPS", "HTTP & HTTPS"}));
        EXPECT_EQ(Selected(Page::kIdMode), c.selected);
        const bool installed = *c.name != 0;
        EXPECT_EQ(Control<QLabel>(Page::kIdCertificate)->isVisibleTo(page), installed);
        EXPECT_EQ(Control<QPushButton>(Page::kIdDelete)->isVisibleTo(page), installed);
        const QRect frame = Control(Page::kIdCertificateFrame)->geometry();
        EXPECT_EQ(frame, QRect(11, 80, 611, installed ? 92 : 65));
        if (installed) {
            EXPECT_EQ(Control<QLabel>(Page::kIdCertificate)->text(),
                      "File name: device.pem     Uploaded time: 2026-12-01 10:00");
        }
        // A mode outside the list goes back as the device sent it.
        Save();
        EXPECT_EQ(LastSet(kPath), std::string("app=set&https_mode=") + c.mode);
    }
    Pick(Page::kIdMode, "HTTP & HTTPS");
    Save();
    EXPECT_EQ(LastSet(kPath), "app=set&https_mode=2");
}

TEST_F(HttpsPage, SavingTheModeMovesTheWindowOnlyForHttpsAndNotBehindNat) {
    setuptest::Certificate certificate(Dir());
    DeviceSpec secure;
    secure.tls = &certificate;
    secure.Page(kPath, {{"https_mode", "1"}});
    SimulatedDevice tls(Dir(), secure);
    const struct {
        const char* pick;
        bool nat;
        bool movesToTls;
    } cases[] = {{"HTTPS", false, true}, {"HTTP & HTTPS", false, false}, {"HTTPS", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pick) + (c.nat ? " behind NAT" : ""));
        DeviceSpec spec;
        spec.Set("https_port", std::to_string(tls.Port()));
        if (c.nat) spec.Set("ipv4", "10.9.8.7");
        spec.Page(kPath, {{"https_mode", "0"}});
        const size_t tlsLoads = tls.Bodies(kPath, "app=get").size();
        ASSERT_NE(OpenOnSecurity(spec), nullptr);
        ASSERT_EQ(Dialog().Connection().nat, c.nat ? 1 : 0);
        Pick(Page::kIdMode, c.pick);
        Save();
        EXPECT_EQ(LastSet(kPath),
                  std::string("app=set&https_mode=") + (c.pick == std::string("HTTPS") ? "1" : "2"));
        const setup::DeviceConnection& connection = Dialog().Connection();
        EXPECT_EQ(connection.https, c.movesToTls ? 1 : 0);
        EXPECT_EQ(connection.activePort, c.movesToTls ? tls.Port() : Device().Port());
        // The next load goes where the window now points.
        Cancel();
        EXPECT_EQ(tls.Bodies(kPath, "app=get").size(), tlsLoads + (c.movesToTls ? 1 : 0));
        // The load and the read just before the save, then the Cancel's where the window points.
        EXPECT_EQ(Loads(), c.movesToTls ? 2u : 3u);
        EXPECT_TRUE(prompts.empty());
    }
}

TEST_F(HttpsPage, UploadsTheCertificateAndSaysWhenTheDeviceRefusedIt) {
    DeviceSpec spec;
    spec.Page(kPath, {{"https_mode", "1"}, {"private_cert_name", ""}});
    PageState& upload = spec.Page(kUpload);
    upload.Reply("app=set&method=update", "res=500");
    ASSERT_NE(OpenOnSecurity(spec), nullptr);

    // Find... fills the path.
    filePaths = {"/tmp/device.pem"};
    ClickControl(Page::kIdFind);
    ASSERT_EQ(fileDialogs.size(), 1u);
    EXPECT_EQ(fileDialogs[0].filter, "All files (*.*)|*.*|");
    EXPECT_EQ(fileDialogs[0].flags, ui::kOfnFileMustExist | ui::kOfnPathMustExist | ui::kOfnHideReadOnly);
    EXPECT_EQ(PathText(), "/tmp/device.pem");

    // No path: a warning; a file that does not open: nothing at all.
    Upgrade("   ");
    EXPECT_EQ(Boxes(), (decltype(Boxes()){{"Warning", "No private certificate file specified.", "", 48}}));
    prompts.clear();
    const std::string missing = Dir().File("missing.pem");
    Upgrade(missing);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(PathText().toStdString(), missing);
    EXPECT_TRUE(Device().Uploads().empty());

    const std::string file = MakeFile("mine.pem", "-----BEGIN CERTIFICATE-----\nnot really\n");
    const struct {
        const char* what;
        size_t loadsAfter;
        bool box;
    } steps[] = {
        {"refused with res 500: reloaded, then the box", 2, true},
        {"accepted: reloaded, no box", 3, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        prompts.clear();
        Upgrade(" " + file + " ");
        EXPECT_EQ(Loads(), s.loadsAfter);
        if (s.box)
            EXPECT_EQ(Boxes(),
                      (decltype(Boxes()){{"Error", "To upload private certificate is failed.", "", 16}}));
        else
            EXPECT_TRUE(prompts.empty());
        EXPECT_EQ(PathText(), "");
    }
    const auto uploads = Device().Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    for (const auto& u : uploads) {
        EXPECT_TRUE(u.ok) << u.error;
        EXPECT_EQ(u.path, kUpload);
        ASSERT_EQ(u.parts.size(), 1u);
        EXPECT_EQ(u.parts[0].name, "private_cert_file");
        EXPECT_EQ(u.parts[0].filename, "mine.pem");
    }
    EXPECT_EQ(Device().Requests().back().target, "/system/https.php");
    // The accepted upload is the device's certificate now.
    EXPECT_TRUE(Control<QPushButton>(Page::kIdDelete)->isVisibleTo(Shown()));
    EXPECT_EQ(Control<QLabel>(Page::kIdCertificate)->text().left(21), "File name: mine.pem  ");

    // An upload that cannot reach the device: the box at once, nothing read again.
    Device().Stop();
    prompts.clear();
    Upgrade(file);
    EXPECT_EQ(Boxes(), (decltype(Boxes()){{"Error", "To upload private certificate is failed.", "", 16}}));
    EXPECT_EQ(PathText(), "");
}

TEST_F(HttpsPage, DeleteAsksAndThenReloads) {
    DeviceSpec spec;
    spec.Page(kPath, {{"https_mode", "0"}, {"private_cert_name", "old.pem"}, {"private_cert_time", "t"}});
    ASSERT_NE(OpenOnSecurity(spec), nullptr);
    answer = ui::kIdNo;
    ClickControl(Page::kIdDelete);
    EXPECT_EQ(Boxes(),
              (decltype(Boxes()){{"Message", "Do you want to delete private certificate file?", "", 36}}));
    EXPECT_TRUE(Device().Bodies(kPath, "app=set").empty());
    EXPECT_EQ(Loads(), 1u);

    answer = ui::kIdYes;
    ClickControl(Page::kIdDelete);
    EXPECT_EQ(Device().Bodies(kPath, "app=set"), std::vector<std::string>{"app=set&method=remove"});
    // Read just before the delete, and again after it.
    EXPECT_EQ(Loads(), 3u);
    EXPECT_FALSE(Control<QPushButton>(Page::kIdDelete)->isVisibleTo(Shown()));
    EXPECT_EQ(Control(Page::kIdCertificateFrame)->geometry().height(), 65);
}

// The window talks TLS to a device whose own certificate is pinned on first use.
class HttpsPins : public HttpsPage {
protected:
    void SetUp() override {
        HttpsPage::SetUp();
        builtIn_.emplace(Dir(), "built-in");
        spec_.tls = &*builtIn_;
        spec_.Set("https_port", "{port}").Set("https_mode", "1");
        spec_.Page(kPath, {{"https_mode", "1"}, {"private_cert_name", ""}});
    }
    Page* OpenSecure() { return OpenOnSecurity(spec_); }
    // A certificate and its key in one PEM file, as a user uploads it.
    std::string MakeCertificateFile(const std::string& name) {
        Certificate made(Dir(), name);
        return MakeFile(name + ".pem", testsupport::ReadFile(made.cert) + testsupport::ReadFile(made.key));
    }
    static std::string DigestOf(const std::string& pemFile) {
        return platform::tls::PemCertificateSha256Hex(testsupport::ReadFile(pemFile));
    }
    // The digest pinned for the window's host and https port; empty when none.
    std::string Pinned() {
        const std::string prefix = "127.0.0.1 " + std::to_string(Device().Port()) + " ";
        for (const std::string& line :
             protocol_test::SplitLines(testsupport::ReadFile(platform::tls::PinFilePath())))
            if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        return {};
    }

    std::optional<Certificate> builtIn_;
    DeviceSpec spec_;
};

TEST_F(HttpsPins, TheCertificateTheUserInstallsOrDeletesIsTrusted) {
    ASSERT_NE(OpenSecure(), nullptr);
    ASSERT_EQ(Dialog().Connection().https, 1);
    const std::string builtIn = DigestOf(builtIn_->cert);
    EXPECT_EQ(Pinned(), builtIn);

    // An uploaded certificate: the device presents it, the window trusts it.
    const std::string mine = MakeCertificateFile("mine");
    Upgrade(mine);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Loads(), 2u);
    EXPECT_EQ(Pinned(), DigestOf(mine));
    EXPECT_TRUE(Control<QPushButton>(Page::kIdDelete)->isVisibleTo(Shown()));

    // A file without a certificate: the device makes one, which is pinned on first use.
    Upgrade(MakeFile("key-only.pem", "no certificate here\n"));
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Loads(), 3u);
    const std::string made = Pinned();
    EXPECT_EQ(made.size(), 64u);
    EXPECT_NE(made, builtIn);
    EXPECT_NE(made, DigestOf(mine));

    // Deleted: the device's own certificate again, pinned anew.
    answer = ui::kIdYes;
    ClickControl(Page::kIdDelete);
    ASSERT_EQ(prompts.size(), 1u);
    // Read just before the delete, and again after it.
    EXPECT_EQ(Loads(), 5u);
    EXPECT_EQ(Pinned(), builtIn);
    EXPECT_FALSE(Control<QPushButton>(Page::kIdDelete)->isVisibleTo(Shown()));
}

TEST_F(HttpsPins, ARefusedUploadKeepsThePinAndAChangeByAnyoneElseIsRefused) {
    spec_.Page(kUpload).Reply("app=set&method=update", "res=500");
    ASSERT_NE(OpenSecure(), nullptr);
    const std::string builtIn = DigestOf(builtIn_->cert);
    Upgrade(MakeCertificateFile("refused"));
    EXPECT_EQ(Boxes(), (decltype(Boxes()){{"Error", "To upload private certificate is failed.", "", 16}}));
    EXPECT_EQ(Pinned(), builtIn);

    // Someone else installs a certificate: the window refuses it with the trust rule's error.
    const std::string other = MakeCertificateFile("other");
    const std::string command = "curl -sk -o /dev/null -u admin:1234 -F private_cert_file=@" + other +
                                " 'https://127.0.0.1:" + std::to_string(Device().Port()) +
                                "/system/crtupload.php?app=set&method=update'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const size_t loads = Loads();
    Cancel();  // reads the page again: the handshake is refused before any request
    EXPECT_EQ(Loads(), loads);
    EXPECT_NE(Dialog().Client().GetTlsError().find("127.0.0.1:" + std::to_string(Device().Port()) +
                                                   " has changed since it was first trusted"),
              std::string::npos)
        << Dialog().Client().GetTlsError();
    EXPECT_EQ(Pinned(), builtIn);
}

}  // namespace https_test
