// The result window with a device that takes the connection and never answers
// (tests/fakes/device_http.py): Cancel or Escape while the request is in flight
// stops the batch, ends that request (its connection closed) and keeps the
// window with its rows, each final: the quick setup's "Fail", an upload whose
// whole file went "Not Confirmed" (no device after it is asked, no row says a
// device was done); Close, or Escape again, then closes it at once.

#include "multisetup/multi_setup_dlg.h"
#include "multisetup/multipart_request.h"
#include "multisetup/operations.h"
#include "multisetup/quick_setup_worker.h"
#include "multisetup/upgrade_feeders.h"
#include "tests/multisetup/multisetup_fixture.h"

#include <QTest>

#include <algorithm>

namespace silent_device_test {

using multisetup::MultiSetupDlg;
using namespace multisetuptest;

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

enum class Operation { kQuickSetup, kFirmware, kRestore };

struct SilentCase {
    const char* name;
    Operation operation;
    const char* silentDevice;  // the first device's JSON; the second answers everything
    const char* request;       // the first device's request that is never answered
    bool cancelByEscape;
    QString rowAtCancel;
    QString rowAfterCancel;  // at once, not after the request's own bound
};

void PrintTo(const SilentCase& c, std::ostream* os) {
    *os << c.name;
}

const SilentCase kCases[] = {
    {"QuickSetupCancel", Operation::kQuickSetup, R"({"port": 0, "mode": "silent"})", "POST /video/video.php",
     false, "Wait", "Fail"},
    {"QuickSetupEscape", Operation::kQuickSetup, R"({"port": 0, "mode": "silent"})", "POST /video/video.php",
     true, "Wait", "Fail"},
    // The file arrived whole; the device never says what it made of it.
    {"FirmwareReplyCancel", Operation::kFirmware,
     R"({"port": 0, "status": {"/system/update.php": "silent"}})", "POST /system/update.php?app=set", false,
     "File Uploading", "Not Confirmed"},
    {"RestoreReplyEscape", Operation::kRestore, R"({"port": 0, "status": {"/system/restore.cgi": "silent"}})",
     "POST /system/restore.cgi?app=set", true, "File Uploading", "Not Confirmed"},
};

class SilentDevice : public ::testing::TestWithParam<SilentCase> {
protected:
    void SetUp() override {
        guitest::App();
        file_ = fake_.File("device-file.bin");
        testsupport::WriteFile(file_, std::string(20000, 'f'));
        prompts_.path = QString::fromStdString(file_);
    }
    AnsweringPrompts prompts_;
    FakeDevices fake_;
    std::string file_;
};

TEST_P(SilentDevice, CancelStopsTheBatchAndCloseGivesTheRequestInFlightUp) {
    const SilentCase& c = GetParam();
    const auto ports = fake_.Start(std::string("[") + c.silentDevice + R"(, {"port": 0}])");
    ASSERT_EQ(ports.size(), 2u);
    // One device at a time, so the second waits for the first.
    std::vector<SetupDeviceInfo> devices{Device(L"Pardeen", L"PD-1", ports[0])};
    if (c.operation == Operation::kQuickSetup) devices.push_back(Device(L"Pardeen", L"PD-1", ports[1]));
    const std::string silent = "127.0.0.1:" + std::to_string(ports[0]);
    std::vector<std::string> events;
    std::vector<QString> rows, rowsAtClose;
    bool closeOn = false;
    int phase = 0;
    using Clock = std::chrono::steady_clock;
    Clock::time_point closed, cancelled;
    ModalScript script;
    if (c.operation == Operation::kQuickSetup) script.Add([](QWidget* w) { return Click(w, ui::kIdOk); });
    auto stop = [&](QWidget* w, int button) {
        if (c.cancelByEscape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            Click(w, button);
    };
    script.Add([&](QWidget* w) {
        if (!qobject_cast<MultiSetupDlg*>(w)) return false;
        if (phase == 0) {
            std::vector<std::string> asked;
            for (const Request& r : fake_.Requests())
                if (r.address == silent) asked.push_back(r.method + " " + r.path);
            if (!Holds(asked, c.request)) return false;
            rows = ResultTexts(w);
            events.push_back("request in flight");
            cancelled = Clock::now();
            stop(w, ui::kIdCancel);
            events.push_back(w->isVisible() ? "cancelled, shown" : "cancel closed the window");
            closeOn = Control<QPushButton>(w, ui::kIdOk)->isEnabled();
            phase = 1;
            return false;
        }
        // The request in flight ended with the Cancel and is told (checked below; the wait is bounded).
        if (ResultTexts(w).front() != c.rowAfterCancel && Clock::now() - cancelled < testsupport::kWorkEnds)
            return false;
        rowsAtClose = ResultTexts(w);
        closed = Clock::now();
        stop(w, ui::kIdOk);
        return true;
    });
    switch (c.operation) {
        case Operation::kQuickSetup:
            multisetup::RunQuickSetup(devices, multisetup::QuickSetupWorker);
            break;
        case Operation::kFirmware:
            multisetup::RunFirmwareUpdate(devices, UpgradeSystem, multisetup::FirmwareFeeder);
            break;
        case Operation::kRestore:
            multisetup::RunRestore(devices, multisetup::RestoreFeeder);
            break;
    }
    const auto took = Clock::now() - closed;
    events.push_back("returned");
    EXPECT_EQ(events, (std::vector<std::string>{"request in flight", "cancelled, shown", "returned"}));
    EXPECT_TRUE(closeOn);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a window stayed";
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), c.rowAtCancel);
    for (const QString& row : rows)
        EXPECT_NE(row, "Success");
    if (c.operation == Operation::kQuickSetup) {
        EXPECT_EQ(rowsAtClose, (std::vector<QString>{"Fail", "Wait"})) << "a device started after Cancel";
    } else {
        EXPECT_EQ(rowsAtClose, std::vector<QString>{c.rowAfterCancel});
    }
    // Ended by the Cancel, not by the request's own bound (the upload's reply is waited 60 s), and closed at
    // once.
    EXPECT_LT(closed - cancelled, std::chrono::milliseconds(multisetup::MultipartRequest::kReplyTimeoutMs));
    EXPECT_LT(took, std::chrono::milliseconds(multisetup::MultipartRequest::kReplyTimeoutMs));
    EXPECT_TRUE(WaitUntil([&] { return Holds(fake_.GivenUp(), c.request); }))
        << "the silent device's connection was left open";
    for (const Request& r : fake_.Requests())
        EXPECT_NE(r.address, "127.0.0.1:" + std::to_string(ports[1])) << "asked after Cancel: " << r.path;
}

INSTANTIATE_TEST_SUITE_P(Operations, SilentDevice, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SilentCase>& info) { return info.param.name; });

}  // namespace silent_device_test
