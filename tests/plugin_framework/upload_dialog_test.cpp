// The upload window against the simulated device: what reaches the device for
// each file size, skipped files and the progress of each file, error pages,
// the proxy, failures, and a run that Escape, Enter and the close box cannot end.

#include "plugin/framework/upload_dialog.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <QKeyEvent>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace upload_dialog_test {

using setuptest::DeviceSpec;
using setuptest::SimulatedDevice;
using setuptest::Upload;

// Keeps every progress position the dialog was sent.
class RecordingUploadDialog : public setup::CUploadDialog {
public:
    // Positions in order of arrival. They are collected while DoModal() runs, so the tests read
    // them after it has returned.
    std::vector<int> progress;

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg == protocol::CHTTPRequest::kUploadProgressMessage)
            progress.push_back(static_cast<int>(wParam));
        // Recorded messages go on to the base class as well: the dialog still has to move its own
        // bar, which the size test checks apart from this list.
        return CUploadDialog::OnMessage(msg, wParam, lParam);
    }
};

// A test starts the device, aims a dialog at it, adds files and runs DoModal(). It then compares
// the dialog's result with what the device recorded.
class UploadDialogTest : public ::testing::Test {
protected:
    // Qt allows no widget before its application object, so this comes before any dialog is built.
    void SetUp() override { guitest::App(); }

    // Pages and replies are put into spec before this call. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE because a fatal assertion inside a helper ends only that helper, not
    // the test.
    SimulatedDevice& StartDevice(const DeviceSpec& spec = {}) {
        device_ = std::make_unique<SimulatedDevice>(dir_, spec);
        return *device_;
    }
    // A dialog aimed at the device's firmware path with its credentials.
    void Aim(setup::CUploadDialog& dialog, const DeviceSpec& spec = {}) {
        // StartDevice() must have run, since the port is read from device_. A test that starts the
        // device with a spec of its own passes the same one here, so that the credentials match.
        dialog.host = QStringLiteral("127.0.0.1");
        dialog.port = device_->Port();
        dialog.cgiPath = QStringLiteral("/system/update.php?app=set");
        dialog.user = QString::fromStdString(spec.user);
        dialog.password = QString::fromStdString(spec.password);
    }
    // The last part of the path matters: the device is expected to see name alone as the part's
    // filename, without the folder.
    QString MakeFile(const std::string& name, const std::string& bytes) {
        const std::string path = dir_.File(name);
        testsupport::WriteFile(path, bytes);
        return QString::fromStdString(path);
    }

    // Declared before device_, which is constructed with it: members are destroyed in reverse
    // order, so the folder outlives the device.
    testsupport::TempDir dir_;
    std::unique_ptr<SimulatedDevice> device_;
};

TEST_F(UploadDialogTest, SendsEachFileSizeWholeUnderItsBaseName) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    // An empty file, a single byte, two sizes one byte apart, and a large file of 9437184 bytes.
    const size_t sizes[] = {0, 1, 10239, 10240, 9 * 1024 * 1024};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(sizes[i]);
        const std::string bytes = protocol_test::Pattern(sizes[i], static_cast<unsigned>(i));
        RecordingUploadDialog dialog;
        Aim(dialog);
        dialog.AddFile(QStringLiteral("fimage"), MakeFile("image-" + std::to_string(i) + ".img", bytes));
        EXPECT_EQ(dialog.DoModal(), ui::kIdOk) << device_->Log();
        EXPECT_FALSE(dialog.WorkerRunning());
        EXPECT_EQ(dialog.replyText, "res=200");
        EXPECT_EQ(dialog.status, 200);
        ASSERT_FALSE(dialog.progress.empty());
        // This holds for the empty file too, where there are no bytes to take a percentage of. The
        // search after it looks for neighbours a >= b, so 40, 40 or 50, 40 would be found;
        // reaching end() means the positions rise strictly.
        EXPECT_EQ(dialog.progress.back(), 100);
        // No position reaches the window twice, though the large file is sent in far more than 100 pieces.
        EXPECT_EQ(
            std::adjacent_find(dialog.progress.begin(), dialog.progress.end(), std::greater_equal<int>()),
            dialog.progress.end());
        EXPECT_EQ(dialog.Item<QProgressBar>(setup::CUploadDialog::kIdProgress)->value(), 100);

        const std::vector<Upload> uploads = device_->Uploads();
        // One device serves the whole loop and keeps its record, so the third size (i = 2) finds
        // three uploads and back() is the newest.
        ASSERT_EQ(uploads.size(), i + 1);
        const Upload& upload = uploads.back();
        EXPECT_TRUE(upload.ok) << upload.error;
        EXPECT_EQ(upload.path, "/system/update.php");
        ASSERT_EQ(upload.parts.size(), 1u);
        EXPECT_EQ(upload.parts[0].name, "fimage");
        EXPECT_EQ(upload.parts[0].filename, "image-" + std::to_string(i) + ".img");
        EXPECT_EQ(upload.parts[0].size, sizes[i]);
        EXPECT_EQ(upload.parts[0].sha256, protocol_test::Sha256(bytes));
    }
    // Upload::path carries no query, so the full target is checked on the request itself.
    EXPECT_EQ(device_->Requests().back().target, "/system/update.php?app=set");
}

TEST_F(UploadDialogTest, SkipsAFileThatDoesNotOpenAndRestartsTheBarForEachFile) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    const std::string one = protocol_test::Pattern(300000, 1), two = protocol_test::Pattern(200000, 2);
    RecordingUploadDialog dialog;
    Aim(dialog);
    // Added first, so that the run has to carry on past the failure to reach the two readable
    // files.
    dialog.AddFile(QStringLiteral("missing"), QString::fromStdString(dir_.File("missing.bin")));
    dialog.AddFile(QStringLiteral("one"), MakeFile("one.bin", one));
    dialog.AddFile(QStringLiteral("two"), MakeFile("two.bin", two));
    ASSERT_EQ(dialog.DoModal(), ui::kIdOk) << device_->Log();

    const std::vector<Upload> uploads = device_->Uploads();
    // Both files travel as parts of a single request. The missing one leaves no empty part behind,
    // which would make three.
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0].parts.size(), 2u);
    EXPECT_EQ(uploads[0].parts[0].name, "one");
    EXPECT_EQ(uploads[0].parts[0].sha256, protocol_test::Sha256(one));
    EXPECT_EQ(uploads[0].parts[1].name, "two");
    EXPECT_EQ(uploads[0].parts[1].sha256, protocol_test::Sha256(two));

    // Two runs up to 100, one per file sent: the first from the bar's 0 (a quick
    // file may tell only its 100), the second starting low again.
    const std::vector<int>& p = dialog.progress;
    // The first 100 closes the first file's run: 30, 100, 5, 60, 100 splits into 30, 100 and 5,
    // 60, 100.
    const auto firstFull = std::find(p.begin(), p.end(), 100);
    ASSERT_NE(firstFull, p.end());
    const std::vector<int> first(p.begin(), firstFull + 1), second(firstFull + 1, p.end());
    // Two entries at least, because a lone 100 would not show the bar starting again. Had the
    // first file's 100 been sent twice, the second run would begin with 100 and fail the next
    // check.
    ASSERT_GE(second.size(), 2u);
    EXPECT_LT(second.front(), 100);
    for (const std::vector<int>* run : {&first, &second}) {
        EXPECT_EQ(run->back(), 100);
        // Equal neighbours pass here; the strict rise is checked in the size test.
        EXPECT_TRUE(std::is_sorted(run->begin(), run->end()));
    }
}

TEST_F(UploadDialogTest, NothingReadableOrNoDeviceEndsAsCancelled) {
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    {
        setup::CUploadDialog dialog;
        Aim(dialog);
        dialog.AddFile(QStringLiteral("fimage"), QString::fromStdString(dir_.File("absent.img")));
        dialog.AddFile(QStringLiteral("fimage"), QString::fromStdString(dir_.Path()));  // a folder
        EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
        EXPECT_FALSE(dialog.WorkerRunning());
    }
    {
        setup::CUploadDialog dialog;  // no file at all
        Aim(dialog);
        EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
    }
    // The device was up and correctly addressed in both runs, so they ended for want of a readable
    // file, before any request was made.
    EXPECT_TRUE(device_->Requests().empty());

    setup::CUploadDialog refused;
    Aim(refused);
    refused.port = testsupport::FreeTcpPort();  // nobody listens
    // This file is readable, which leaves the refused connection as the reason for the cancel.
    refused.AddFile(QStringLiteral("fimage"), MakeFile("a.img", "abc"));
    EXPECT_EQ(refused.DoModal(), ui::kIdCancel);
    EXPECT_TRUE(refused.replyText.isEmpty());
}

// An error page is no upload the device took: the run ends as cancelled, its page and status kept.
TEST_F(UploadDialogTest, AnErrorPageFailsTheUploadAndKeepsThePageAndItsStatus) {
    DeviceSpec spec;
    // The reply is scripted before the device starts. Status 500 comes with a body that has no
    // "res" in it.
    spec.Page("/system/update.php").Reply("app=set", "<html><body>flash error</body></html>", 500);
    ASSERT_NO_FATAL_FAILURE(StartDevice(spec));
    setup::CUploadDialog dialog;
    Aim(dialog, spec);
    dialog.AddFile(QStringLiteral("fimage"), MakeFile("a.img", protocol_test::Pattern(5000, 3)));
    EXPECT_EQ(dialog.DoModal(), ui::kIdCancel);
    EXPECT_EQ(dialog.replyText, "<html><body>flash error</body></html>");
    EXPECT_EQ(dialog.status, 500);
    ASSERT_EQ(device_->Uploads().size(), 1u);  // parsed and recorded before the scripted answer
    EXPECT_TRUE(device_->Uploads()[0].ok);
}

TEST_F(UploadDialogTest, GoesThroughTheProxyWithItsAccount) {
    DeviceSpec spec;
    ASSERT_NO_FATAL_FAILURE(StartDevice(spec));
    protocol_test::Tinyproxy proxy(dir_, {device_->Port()}, "puser ppass");
    const std::string bytes = protocol_test::Pattern(70000, 4);
    // The wrong password goes first. Both rounds send the same bytes, so the single upload counted
    // afterwards shows that the refused round never reached the device.
    for (const char* password : {"wrong", "ppass"}) {
        SCOPED_TRACE(password);
        setup::CUploadDialog dialog;
        Aim(dialog, spec);
        dialog.proxyHost = QStringLiteral("127.0.0.1");
        dialog.proxyPort = proxy.Port();
        dialog.proxyUser = QStringLiteral("puser");
        dialog.proxyPassword = QString::fromLatin1(password);
        dialog.AddFile(QStringLiteral("fimage"), MakeFile("a.img", bytes));
        EXPECT_EQ(dialog.DoModal(), std::string(password) == "ppass" ? ui::kIdOk : ui::kIdCancel)
            << proxy.Log();
    }
    const std::vector<Upload> uploads = device_->Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].parts[0].sha256, protocol_test::Sha256(bytes));
    // The proxy is asked for a CONNECT tunnel to the device's port.
    EXPECT_NE(proxy.Log().find("CONNECT 127.0.0.1:" + std::to_string(device_->Port())), std::string::npos)
        << proxy.Log();
}

TEST_F(UploadDialogTest, TheBackupCheckWantsTheDevicesPhraseAndKeepsTheReply) {
    using setup::PluginBuild;
    struct Case {
        PluginBuild build;
        bool check;
        int status;
        const char* body;
        int result;
    };
    // With the check on, a reply passes only with the phrase that ends in "correct" and a good
    // status; "res=200" is not enough. With it off, Pardeen takes "done", which has no "res" at
    // all, while Ostrel refuses a reply without "res=200", even the phrase itself.
    const Case cases[] = {
        {PluginBuild::Wistra, true, 200, "OK. Firmware revision of backup is correct.", ui::kIdOk},
        {PluginBuild::Wistra, true, 200, "Firmware revision of backup is wrong", ui::kIdCancel},
        {PluginBuild::Wistra, true, 200, "res=200", ui::kIdCancel},
        {PluginBuild::Wistra, true, 500, "Firmware revision of backup is correct",
         ui::kIdCancel},  // the phrase on an error status
        {PluginBuild::Wistra, false, 200, "res=200", ui::kIdOk},
        {PluginBuild::Wistra, false, 500, "<html>error</html>", ui::kIdCancel},  // status kept
        {PluginBuild::Wistra, false, 200, "res=e", ui::kIdCancel},
        {PluginBuild::Pardeen, false, 200, "res=500", ui::kIdCancel},
        {PluginBuild::Pardeen, false, 200, "done", ui::kIdOk},
        // The Ostrel build: the phrase with the check, else "res" 200 alone.
        {PluginBuild::Ostrel, true, 200, "OK. Firmware revision of backup is correct.", ui::kIdOk},
        {PluginBuild::Ostrel, true, 200, "res=200", ui::kIdCancel},
        {PluginBuild::Ostrel, false, 200, "res=200", ui::kIdOk},
        {PluginBuild::Ostrel, false, 500, "a=1&res=200", ui::kIdCancel},
        {PluginBuild::Ostrel, false, 200, "res=500", ui::kIdCancel},
        {PluginBuild::Ostrel, false, 200, "Firmware revision of backup is correct", ui::kIdCancel},
        {PluginBuild::Ostrel, false, 500, "<html>error</html>", ui::kIdCancel},
    };
    DeviceSpec spec;
    setuptest::PageState& restore = spec.Page("/admin/restore.cgi");
    // Replies are queued in table order and the loop below uploads in the same order, so each case
    // meets its own answer. A case that sent no request would shift all later ones.
    for (const Case& c : cases)
        restore.Reply("", c.body, c.status);
    ASSERT_NO_FATAL_FAILURE(StartDevice(spec));
    const QString file = MakeFile("conf.tar", protocol_test::Pattern(5000, 9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        SCOPED_TRACE(static_cast<int>(c.build));
        setup::CUploadDialog dialog(nullptr, c.build);
        Aim(dialog, spec);
        // Must follow Aim(), which sets the firmware path.
        dialog.cgiPath = QStringLiteral("/admin/restore.cgi");
        dialog.backupCheck = c.check;
        dialog.AddFile(QStringLiteral("backupsaveformfile"), file);
        EXPECT_EQ(dialog.DoModal(), c.result) << device_->Log();
        // The body and status are kept for cancelled runs as well, so a caller can show what the
        // device said.
        EXPECT_EQ(dialog.replyText, QString::fromLatin1(c.body));
        EXPECT_EQ(dialog.status, c.status);
    }
    // Cancelled cases count too: the file was sent in full each time, and only the reply decided
    // the result.
    EXPECT_EQ(device_->Uploads().size(), std::size(cases));
}

TEST_F(UploadDialogTest, TheBuildChoosesTheTemplateAndTheCaptionStays) {
    const std::pair<setup::PluginBuild, int> builds[] = {{setup::PluginBuild::Pardeen, 2039},
                                                         {setup::PluginBuild::Ostrel, 2039},
                                                         {setup::PluginBuild::Wistra, 1026}};
    for (const auto& [build, id] : builds) {
        setup::CUploadDialog dialog(nullptr, build);
        EXPECT_EQ(dialog.Template().id, id);
        EXPECT_EQ(dialog.Template().caption, "Uploading...");
        // The check is off in each build until the caller switches it on.
        EXPECT_FALSE(dialog.backupCheck);
    }
}

TEST_F(UploadDialogTest, EscapeEnterAndTheCloseBoxDoNotEndARun) {
    // Only a path so far. The device holds its reply until a file appears there, which keeps the
    // run open for as long as the test needs.
    const std::string release = dir_.File("release");
    DeviceSpec spec;
    setuptest::DeviceReply held{"app=set", 200, "res=200", {}, false, release};
    spec.Page("/system/update.php").replies.push_back(held);
    ASSERT_NO_FATAL_FAILURE(StartDevice(spec));
    setup::CUploadDialog dialog;
    Aim(dialog, spec);
    dialog.AddFile(QStringLiteral("fimage"), MakeFile("a.img", protocol_test::Pattern(40000, 5)));

    // Starts false, so the test also fails if the callback never runs or stops at its first
    // assertion.
    bool stillOpen = false;
    // Registered before DoModal(), which does not return until the run has ended.
    guitest::WhenModal([&](QWidget* modal) {
        // The whole file is at the device, which holds its answer back.
        ASSERT_TRUE(ui::PumpWindowMessagesUntil([&] { return !device_->Uploads().empty(); },
                                                std::chrono::seconds(20)));
        // Qt has separate codes for the main Return key and the keypad's Enter, and a plain
        // QDialog reacts to both as well as to Escape.
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(modal, &press);
        }
        modal->close();
        QApplication::processEvents();
        // Read after pending events are handled, so a delayed close would show, and before the
        // release file is written, since the run then ends by itself.
        stillOpen = modal->isVisible();
        testsupport::WriteFile(release, "");
    });
    // An OK result shows that none of the key presses or the close left a cancel behind to take
    // effect later.
    EXPECT_EQ(dialog.DoModal(), ui::kIdOk);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(dialog.WorkerRunning());
    EXPECT_EQ(dialog.replyText, "res=200");
}

}  // namespace upload_dialog_test
