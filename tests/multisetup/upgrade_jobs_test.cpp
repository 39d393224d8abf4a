// Firmware upgrades and restores through the entry points: the prompt hook
// chooses the file, the result window shows every device, and the simulated
// devices take the uploads, answer them by script and restart on request.

#include "multisetup/multi_setup_dlg.h"
#include "multisetup/operations.h"
#include "multisetup/upgrade_feeders.h"
#include "tests/multisetup/multisetup_fixture.h"
#include "tests/support/kept_variants.h"

#include <QCryptographicHash>

#include <set>

namespace upgrade_jobs_test {

using multisetup::MultiSetupDlg;
using multisetup::MultiSetupJob;
using namespace multisetuptest;

constexpr int kRestore = -1;

class UpgradeJobs : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        firmware_ = fake_.File("camera-fw.bin");
        testsupport::WriteFile(firmware_, std::string(20000, 'f'));
        prompts_.path = QString::fromStdString(firmware_);
    }

    // Runs a firmware upgrade of the type (or a restore) with short reboot
    // timings; the result window is closed once every device is counted.
    std::vector<QString> Run(const std::vector<SetupDeviceInfo>& devices, int type) {
        std::vector<QString> rows;
        ModalScript script;
        script.Add(ReadRowsAndClose(rows));
        RunOperation(devices, type);
        return rows;
    }
    void RunOperation(const std::vector<SetupDeviceInfo>& devices, int type) {
        const multisetup::RebootTimings timings = timings_;
        if (type == kRestore) {
            multisetup::RunRestore(devices, multisetup::RestoreFeeder);
            return;
        }
        multisetup::RunFirmwareUpdate(devices, static_cast<UpgradeTYPE>(type), [timings](MultiSetupJob& job) {
            job.reboot = timings;
            multisetup::FirmwareFeeder(job);
        });
    }
    static std::vector<SetupDeviceInfo> OnPorts(const wchar_t* family, const std::vector<int>& ports) {
        std::vector<SetupDeviceInfo> devices;
        for (int port : ports)
            devices.push_back(Device(family, L"CAM-1", port));
        return devices;
    }
    // The requests to one device, in order, as "METHOD path".
    static std::vector<std::string> RequestsTo(const std::vector<Request>& requests, int port) {
        std::vector<std::string> out;
        for (const Request& r : requests)
            if (r.address == "127.0.0.1:" + std::to_string(port))
                out.push_back(r.method + " " + r.path + (r.body.empty() ? "" : " " + r.body));
        return out;
    }

    AnsweringPrompts prompts_;
    FakeDevices fake_;
    std::string firmware_;
    // A device missed going down fails in a minute instead of ten, and a busy
    // machine's fake still answers the host-name read in time.
    multisetup::RebootTimings timings_{std::chrono::milliseconds(60000), std::chrono::milliseconds(100),
                                       testsupport::kWorkEnds};
};

// Each family and type reaches its CGI with its field, and its reply gives the row.
TEST_F(UpgradeJobs, EveryTargetAndReply) {
    const struct {
        const char* what;
        const wchar_t* family;
        int type;
        const char* status;  // the upload CGI's scripted answer, or empty
        const char* path;    // where the file went; empty: nowhere
        const char* field;
        QString row;
    } cases[] = {
        {"Wistra", L"Wistra", 0, "200:Update is not completed.", "/admin/update.html", "fimage", "Fail"},
        {"Ostrel", L"Ostrel", 0, "200:Update is not completed.", "/system/update.php?app=set", "fimage",
         "Fail"},
        {"Pardeen", L"Pardeen", 0, "200:res=400", "/system/update.php?app=set", "fimage",
         "Wrong firmware for this camera"},
        {"Pardeen2", L"Pardeen2", 0, "200:res=400", "/system/update.php?app=set", "fimage",
         "Wrong firmware for this camera"},
        {"Pardeen3", L"Pardeen3", 0, "200:res=400", "/system/update.php?app=set", "fimage",
         "Wrong firmware for this camera"},
        {"Quorrin", L"Quorrin", 0, "200:res=400", "/update.php?app=set", "fimage",
         "Wrong firmware for this camera"},
        {"camera module", L"Pardeen", 1, "200:res=400", "/ptz/camera_update.php?app=set",
         "file_camera_upgrade", "Wrong firmware for this camera"},
        {"dome module", L"Quorrin", 2, "200:res=400", "/ptz/dome_update.php?app=set", "file_dome_upgrade",
         "Wrong firmware for this camera"},
        {"analytics on an encoder", L"Wistra", 3, "200:Update is not completed.",
         "/system/vca_update.php?app=set", "vcafimage", "Fail"},
        {"analytics taken: no reboot", L"Pardeen", 3, "", "/system/vca_update.php?app=set", "vcafimage",
         "Success"},
        {"restore, Wistra", L"Wistra", kRestore, "", "/admin/update.html", "backupsaveformfile", "Success"},
        {"restore, Ostrel", L"Ostrel", kRestore, "200:Update is not completed.",
         "/system/restore.cgi?app=set", "backupsaveformfile", "Fail"},
        {"restore, Pardeen2", L"Pardeen2", kRestore, "", "/system/restore.cgi?app=set", "backupsaveformfile",
         "Success"},
        {"restore, wrong file", L"Pardeen3", kRestore, "200:res=400", "/system/restore.cgi?app=set",
         "backupsaveformfile", "Wrong backup file for this camera"},
        {"restore, Quorrin", L"Quorrin", kRestore, "", "/update.php?app=set", "backupsaveformfile",
         "Success"},
        // Refused accounts are told at once, whatever the family.
        {"Ostrel refuses the account", L"Ostrel", 0, "401", "/system/update.php?app=set", "fimage",
         "Wrong User/Password"},
        {"Wistra refuses the account", L"Wistra", kRestore, "401", "/admin/update.html", "backupsaveformfile",
         "Wrong User/Password"},
        {"Pardeen refuses the account", L"Pardeen", 0, "401", "/system/update.php?app=set", "fimage",
         "Wrong User/Password"},
        // Replies that say nothing known fail instead of leaving the row uploading.
        {"neither res", L"Pardeen", 0, "200:ok", "/system/update.php?app=set", "fimage", "Fail"},
        {"restore, neither res", L"Quorrin", kRestore, "200:ok", "/update.php?app=set", "backupsaveformfile",
         "Fail"},
        {"server error", L"Pardeen", 0, "500", "/system/update.php?app=set", "fimage", "Fail"},
        // An error status fails at once whatever the body says: no reboot is awaited.
        {"Pardeen, error status with res=200", L"Pardeen", 0, "500:res=200", "/system/update.php?app=set",
         "fimage", "Fail"},
        {"Wistra, error status", L"Wistra", 0, "500", "/admin/update.html", "fimage", "Fail"},
        {"Ostrel, error status", L"Ostrel", 0, "503:ok", "/system/update.php?app=set", "fimage", "Fail"},
        {"restore, Ostrel error status", L"Ostrel", kRestore, "500", "/system/restore.cgi?app=set",
         "backupsaveformfile", "Fail"},
        {"restore, Wistra not found", L"Wistra", kRestore, "404:", "/admin/update.html", "backupsaveformfile",
         "Fail"},
        {"restore, Wistra redirected", L"Wistra", kRestore, "302", "/admin/update.html", "backupsaveformfile",
         "Success"},
        {"module of an unknown family", L"Zelvo", 1, "", "/ptz/camera_update.php?app=set",
         "file_camera_upgrade", "Fail"},
        // No target: nothing is sent.
        {"unknown family", L"Zelvo", 0, "", "", "", "Fail"},
        {"restore, unknown family", L"Zelvo", kRestore, "", "", "", "Fail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevices fake;
        std::string device = R"({"port": 0, "hostname": "cam-a")";
        if (*c.status) {
            const std::string cgi = std::string(c.path).substr(0, std::string(c.path).find('?'));
            device += R"(, "status": {")" + cgi + R"(": ")" + c.status + R"("})";
        }
        const auto ports = fake.Start("[" + device + "}]");
        EXPECT_EQ(Run(OnPorts(c.family, ports), c.type), std::vector<QString>{c.row});
        const auto uploads = fake.Uploads();
        if (!*c.path) {
            EXPECT_TRUE(fake.Requests().empty());
            continue;
        }
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0]["target"].toString().toStdString(), c.path);
        EXPECT_TRUE(uploads[0]["ok"].toBool()) << uploads[0]["error"].toString().toStdString();
        const QJsonObject part = uploads[0]["parts"].toArray()[0].toObject();
        EXPECT_EQ(part["name"].toString().toStdString(), c.field);
        EXPECT_EQ(part["filename"].toString(), "camera-fw.bin");
        EXPECT_EQ(part["size"].toInt(), 20000);
        EXPECT_TRUE(uploads[0]["head"].toString().contains("Authorization: Basic "));
        // Firmware asks for the host name first; restores never do, and no
        // device is given a host name without a reboot.
        const auto sent = RequestsTo(fake.Requests(), ports[0]);
        if (c.type == kRestore)
            EXPECT_EQ(sent, std::vector<std::string>{"POST " + std::string(c.path)});
        else
            EXPECT_EQ(sent, (std::vector<std::string>{"POST /system/network.php app=get",
                                                      "POST " + std::string(c.path)}));
    }
}

TEST_F(UpgradeJobs, AnUnreachableDeviceFailsItsUpload) {
    const auto ports = fake_.Start(R"([{"port": 0, "mode": "refuse"}])");
    EXPECT_EQ(Run(OnPorts(L"Pardeen", ports), 0), std::vector<QString>{"File Uploading Fail"});
}

// The device is polled until it was seen unreachable and answers again, even
// refusing the account; then it gets its host name back.
TEST_F(UpgradeJobs, TheRebootWaitEndsWhenTheDeviceComesBack) {
    const struct {
        const char* what;
        const wchar_t* family;
        const char* back;  // extra reboot settings
        std::string poll;
    } cases[] = {
        {"Ostrel answers", L"Ostrel", "", "POST /system/network.php app=get"},
        {"Pardeen2 refuses the account", L"Pardeen2", R"(, "password": "changed")",
         "POST /system/network.php app=get"},
        {"Wistra refuses the account", L"Wistra", R"(, "password": "changed")",
         "GET /admin/network.html?app=get&user=admin&pwd=q%26w%3Dilt"},
        {"Quorrin answers", L"Quorrin", "", "GET /setup.php?setup_code=1040100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevices fake;
        const auto ports =
            fake.Start(std::string(R"([{"port": 0, "hostname": "cam-a", "password": "q&w=ilt",)") +
                       R"("reboot": {"up": 0.3, "down": 3)" + c.back + "}}]");
        auto devices = OnPorts(c.family, ports);
        devices[0].password = L"q&w=ilt";
        EXPECT_EQ(Run(devices, 0), std::vector<QString>{"Success"});
        const auto sent = RequestsTo(fake.Requests(), ports[0]);
        ASSERT_GE(sent.size(), 4u);
        EXPECT_EQ(sent[0], "POST /system/network.php app=get");
        EXPECT_EQ(sent.back(), "POST /system/network.php app=set&net_hostname=cam-a");
        for (size_t i = 2; i + 1 < sent.size(); ++i)
            EXPECT_EQ(sent[i], c.poll);
    }
}

// A name that was not read goes back as nothing, not as a blank that would
// erase the device's: the read failed, was never answered within its bound
// (a busy device), or the reply named no host.
TEST_F(UpgradeJobs, AHostNameNotReadIsNotSentAfterTheReboot) {
    const struct {
        const char* what;
        const wchar_t* family;  // one that polls elsewhere, where the read path is scripted
        const char* device;     // extra device settings
        std::chrono::milliseconds read;
    } cases[] = {
        {"the read answers 500", L"Quorrin",
         R"(, "hostname": "cam-a", "status": {"/system/network.php": "500"})", testsupport::kWorkEnds},
        {"the read is never answered", L"Wistra",
         R"(, "hostname": "cam-a", "status": {"/system/network.php": "silent"})",
         std::chrono::milliseconds(1000)},
        {"the reply names no host", L"Ostrel", "", testsupport::kWorkEnds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevices fake;
        const auto ports =
            fake.Start(std::string(R"([{"port": 0, "reboot": {"up": 0.3, "down": 3})") + c.device + "}]");
        timings_.hostNameRead = c.read;
        EXPECT_EQ(Run(OnPorts(c.family, ports), 0), std::vector<QString>{"Success"});
        const auto sent = RequestsTo(fake.Requests(), ports[0]);
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(sent[0], "POST /system/network.php app=get");
        for (const std::string& request : sent)
            EXPECT_EQ(request.rfind("POST /system/network.php app=set", 0), std::string::npos) << request;
    }
}

// Every device text of the sweeps' catalogue, one device each: after the
// reboot the host name goes back byte for byte as the device wrote it, or not
// at all when its reply left the name out.
TEST_F(UpgradeJobs, TheHostNameGoesBackAsTheDeviceWroteIt) {
    const std::vector<testsupport::KeptVariant>& variants = testsupport::KeptVariants();
    QJsonArray devices;
    for (const testsupport::KeptVariant& variant : variants) {
        QJsonObject device{{"port", 0}, {"reboot", QJsonObject{{"up", 0.3}, {"down", 3}}}};
        if (variant.text) device["hostname"] = QString::fromStdString(*variant.text);
        devices.append(device);
    }
    const auto ports = fake_.Start(QJsonDocument(devices).toJson(QJsonDocument::Compact).toStdString());
    ASSERT_EQ(ports.size(), variants.size());
    EXPECT_EQ(Run(OnPorts(L"Ostrel", ports), 0), std::vector<QString>(variants.size(), "Success"));
    const std::vector<Request> requests = fake_.Requests();
    for (size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(variants[i].name);
        std::vector<std::string> writes;
        for (const std::string& request : RequestsTo(requests, ports[i]))
            if (request.rfind("POST /system/network.php app=set", 0) == 0) writes.push_back(request);
        if (variants[i].text)
            EXPECT_EQ(writes, std::vector<std::string>{"POST /system/network.php app=set&net_hostname=" +
                                                       *variants[i].text});
        else
            EXPECT_EQ(writes, std::vector<std::string>());
    }
}

TEST_F(UpgradeJobs, ADeviceNeverSeenDownEndsUnknownAtTheLimit) {
    timings_.limit = std::chrono::milliseconds(1500);
    const auto ports = fake_.Start(R"([{"port": 0, "hostname": "cam-a"}])");
    EXPECT_EQ(Run(OnPorts(L"Pardeen", ports), 0), std::vector<QString>{"Unknown Fail"});
    const auto sent = RequestsTo(fake_.Requests(), ports[0]);
    EXPECT_GE(sent.size(), 3u) << "polled";
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "POST /system/network.php app=set&net_hostname=cam-a"), 0);
}

// Ten devices at once: the eleventh starts only once one of them has ended.
TEST_F(UpgradeJobs, TenDevicesTakeTheirFilesAtOnce) {
    std::string json = "[";
    for (int i = 0; i < 11; ++i)
        json += (i ? "," : "") + std::string(R"({"port": 0, "status": {"/system/vca_update.php": "hold"},)") +
                R"("hold_file": ")" + fake_.File("go" + std::to_string(i)) + R"("})";
    const auto ports = fake_.Start(json + "]");
    ASSERT_EQ(ports.size(), 11u);
    std::vector<QString> rows;
    int phase = 0;
    ModalScript script;
    script.Add([&](QWidget* w) {
        const auto uploads = fake_.Uploads();
        if (phase == 0 && uploads.size() == 10) {
            // Ten uploads are held; the eleventh device has not been asked anything.
            EXPECT_TRUE(RequestsTo(fake_.Requests(), ports[10]).empty());
            EXPECT_EQ(ResultTexts(w)[10], "Wait");
            testsupport::WriteFile(fake_.File("go3"), "");
            phase = 1;
        } else if (phase == 1 && uploads.size() == 11) {
            EXPECT_EQ(uploads[10]["address"].toString().toStdString(),
                      "127.0.0.1:" + std::to_string(ports[10]));
            for (int i = 0; i < 11; ++i)
                testsupport::WriteFile(fake_.File("go" + std::to_string(i)), "");
            phase = 2;
        } else if (phase == 2 && Control<QPushButton>(w, ui::kIdOk)->isEnabled()) {
            rows = ResultTexts(w);
            return Click(w, ui::kIdOk);
        }
        return false;
    });
    const std::vector<SetupDeviceInfo> devices = OnPorts(L"Pardeen", ports);
    RunOperation(devices, UpgradeVca);
    EXPECT_EQ(rows, std::vector<QString>(11, "Success"));
}

// Cancel while devices wait for their reboot: the window stays with the rows
// as they were and the devices not started are never asked.
TEST_F(UpgradeJobs, CancelKeepsTheWindowAndAsksNoDeviceMore) {
    std::string json = "[";
    for (int i = 0; i < 12; ++i)
        json += std::string(i ? "," : "") + R"({"port": 0})";
    const auto ports = fake_.Start(json + "]");
    std::vector<QString> rows;
    bool cancelled = false, shown = false;
    ModalScript script;
    script.Add([&](QWidget* w) {
        if (!cancelled) {
            const auto now = ResultTexts(w);
            if (std::count(now.begin(), now.end(), "Device Rebooting") < 10) return false;
            rows = now;
            Click(w, ui::kIdCancel);
            cancelled = true;
            return false;
        }
        shown = w->isVisible();
        return Click(w, ui::kIdOk);
    });
    RunOperation(OnPorts(L"Pardeen", ports), UpgradeSystem);
    std::vector<QString> expected(10, "Device Rebooting");
    expected.insert(expected.end(), 2, "Wait");
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(shown) << "Cancel closed the window";
    EXPECT_TRUE(RequestsTo(fake_.Requests(), ports[10]).empty());
    EXPECT_TRUE(RequestsTo(fake_.Requests(), ports[11]).empty());
}

}  // namespace upgrade_jobs_test
