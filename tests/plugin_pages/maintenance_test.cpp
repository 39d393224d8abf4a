// "Maintenance": the three device commands with their questions and verdicts,
// the firmware upload and the restore with what the device answered, and the
// backup download: the proposed name, the bytes written, a target that
// cannot be written.

#include "platform/ui/prompts.h"
#include "plugin/pages/setup_system_maintenance.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace maintenance_test {

using setuptest::DeviceSpec;
using setuptest::Prompt;
using Page = setup::CSetupSystemMaintenance;

// Presses the maintenance page's buttons and checks the requests the device received, the boxes
// the user saw and whether the setup window stayed open. OpenPage starts each run with empty
// records and a newly opened device. A test must set the fixture's inputs before the click that
// uses them: answer for the question box, filePaths for the file dialogs. Scripted replies are
// taken in the order they were queued, so tests that run several cases on one open page queue them
// all before opening it.
class MaintenancePage : public setuptest::PardeenPageTest {
protected:
    Page* OpenPage(const DeviceSpec& spec = {}) {
        // Emptied before Open, not after it, so a box raised while the device loads still shows up
        // in the test's comparison.
        prompts.clear();
        fileDialogs.clear();
        if (!Open(spec)) return nullptr;
        Click("Maintenance");
        return Shown<Page>();
    }
    std::string MakeFile(const std::string& name, const std::string& bytes) {
        testsupport::WriteFile(Dir().File(name), bytes);
        return Dir().File(name);
    }
    size_t UploadCount() { return Device().Uploads().size(); }
};

const QString kRestartQuestion =
    QStringLiteral("Restarting server will take about 30 seconds.\nAre you sure that you want to restart?");
const QString kResetQuestion = QStringLiteral(
    "This will restore all server settings, except the IP address, to their default value.\nAre you sure "
    "that "
    "you want to continue?");
const QString kDefaultQuestion = QStringLiteral(
    "This will restore all server settings to their default value.\nAre you sure that you want to continue?");
// Shared by the success boxes of all three commands; the 30 seconds in the restart question is a
// separate text.
const QString kWait = QStringLiteral("Restarting server will take about 60 seconds.");

// A command the device did not take is told: the user waits for a restart that will not come.
TEST_F(MaintenancePage, CommandsAskThenJudgeTheDevicesReply) {
    struct Case {
        int button;
        const char* path;
        QString question, questionText;
        int answer;
        std::optional<setuptest::DeviceReply> reply;  // a scripted answer; none: the device's own "res=200"
        const char* done;                             // the success box, or null
        const char* failed;                           // the failure box, or null
    };
    // Has the same status and empty body as the accepted restart row below; only the close flag
    // differs. Together the two rows show that an empty answer passes but a dropped connection
    // does not.
    setuptest::DeviceReply closed("app=set", 200, "");
    closed.close = true;
    // Success needs status 200 and no contrary res in the body: 401 with "res=200" fails, 200 with
    // "res=500" fails, and 200 with an empty body passes.
    const Case cases[] = {
        {Page::kIdRestart,
         "/system/restart.php",
         "Restart",
         kRestartQuestion,
         ui::kIdYes,
         {},
         "Restart is successful.",
         nullptr},
        {Page::kIdRestart, "/system/restart.php", "Restart", kRestartQuestion, ui::kIdYes,
         setuptest::DeviceReply("app=set", 401, "res=200"), nullptr, "Restart failed."},
        {Page::kIdRestart, "/system/restart.php", "Restart", kRestartQuestion, ui::kIdYes,
         setuptest::DeviceReply("app=set", 500, ""), nullptr, "Restart failed."},
        {Page::kIdRestart, "/system/restart.php", "Restart", kRestartQuestion, ui::kIdYes,
         setuptest::DeviceReply("app=set", 200, ""), "Restart is successful.", nullptr},
        {Page::kIdRestart, "/system/restart.php", "Restart", kRestartQuestion, ui::kIdYes, closed, nullptr,
         "Restart failed."},
        {Page::kIdRestart,
         "/system/restart.php",
         "Restart",
         kRestartQuestion,
         ui::kIdNo,
         {},
         nullptr,
         nullptr},
        {Page::kIdReset,
         "/system/reset.php",
         "Reset",
         kResetQuestion,
         ui::kIdYes,
         {},
         "Restore is successful.",
         nullptr},
        {Page::kIdReset, "/system/reset.php", "Reset", kResetQuestion, ui::kIdYes,
         setuptest::DeviceReply("app=set", 200, "res=500"), nullptr, "Reset failed."},
        {Page::kIdReset, "/system/reset.php", "Reset", kResetQuestion, ui::kIdNo, {}, nullptr, nullptr},
        {Page::kIdDefault,
         "/system/default.php",
         "Default",
         kDefaultQuestion,
         ui::kIdYes,
         {},
         "Default is successful.",
         nullptr},
        {Page::kIdDefault, "/system/default.php", "Default", kDefaultQuestion, ui::kIdYes,
         setuptest::DeviceReply("app=set", 500, "res=200"), nullptr, "Default failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.path << " answer " << c.answer << " status " << (c.reply ? c.reply->status : 0)
                     << (c.reply && c.reply->close ? " closed" : ""));
        // A new device for each case keeps the count of sent commands at 0 or 1, and reopens the
        // window that a successful case before it closed.
        DeviceSpec spec;
        if (c.reply) spec.Page(c.path).replies.push_back(*c.reply);
        ASSERT_NE(OpenPage(spec), nullptr);
        // Checked while the window is open: a closed window hides its children too, and the check
        // would then prove nothing.
        EXPECT_FALSE(Dialog().Item<QWidget>(setup::CMainDialog::kIdSave)->isVisible());
        // Set beforehand because the question is asked and answered within the click. It goes back
        // to OK afterwards, so this case's Yes or No does not answer boxes of the next opening.
        answer = c.answer;
        ClickControl(c.button);
        answer = ui::kIdOk;

        // The last number is the box type in Win32 flags: 68 is 64 for the information icon plus 4
        // for Yes and No, and 16 is the error icon.
        std::vector<Prompt> want = {{"Message", c.question, c.questionText, 68}};
        if (c.done) want.push_back({"Message", c.done, kWait, 64});
        if (c.failed) want.push_back({"Message", c.failed, "Try again please.", 16});
        ExpectPrompts(want);
        const size_t sent = Device().Bodies(c.path, "").size();
        // Failing rows also expect exactly one request, so a command is not repeated after an
        // error or a closed connection. Answering No sends nothing.
        EXPECT_EQ(sent, c.answer == ui::kIdYes ? 1u : 0u);
        if (sent) {
            EXPECT_EQ(Device().Bodies(c.path, "").front(), "app=set");
        }
        // Only a successful command closes the window; after a failure or a No the user can try
        // again.
        EXPECT_EQ(Dialog().isVisible(), c.done == nullptr);
    }
}

TEST_F(MaintenancePage, FindFillsThePathEditsWithTheirFilters) {
    ASSERT_NE(OpenPage(), nullptr);
    // Two paths for three clicks: each dialog takes the next one, and the third finds none left,
    // which counts as a cancel.
    filePaths = {"/tmp/fw.img", "/tmp/conf.tar"};
    ClickControl(Page::kIdFirmwareFind);
    ClickControl(Page::kIdBackupFind);
    ClickControl(Page::kIdFirmwareFind);  // cancelled: the path stays
    const QString firmware = QStringLiteral("Firmware files (*.cab;*.img)|*.cab;*.img|All files (*.*)|*.*|");
    ExpectOpenFileDialogs(
        {firmware, QStringLiteral("Backup files (*.tar)|*.tar|All files (*.*)|*.*|"), firmware});
    EXPECT_EQ(Control<QLineEdit>(Page::kIdFirmwarePath)->text(), "/tmp/fw.img");
    EXPECT_EQ(Control<QLineEdit>(Page::kIdBackupPath)->text(), "/tmp/conf.tar");
}

TEST_F(MaintenancePage, FirmwareOfEachSizeIsSentAndAcceptedWithStatus200) {
    // Runs from an empty file to 3 MiB, with 10239 and 10240 on either side of a boundary. An
    // existing file of 0 bytes is still uploaded, unlike a missing one.
    const size_t sizes[] = {0, 1, 10239, 10240, 3 * 1024 * 1024};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        ASSERT_NE(OpenPage(), nullptr);
        const std::string bytes = protocol_test::Pattern(size, static_cast<unsigned>(size));
        const std::string file = MakeFile("fw-" + std::to_string(size) + ".img", bytes);
        // The blanks around the path are deliberate: the page has to trim them to find the file.
        Type(Page::kIdFirmwarePath, QStringLiteral(" %1 ").arg(QString::fromStdString(file)));
        ClickControl(Page::kIdUpgrade);
        const auto uploads = Device().Uploads();
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_TRUE(uploads[0].ok) << uploads[0].error;
        EXPECT_EQ(uploads[0].path, "/system/update.php");
        ASSERT_EQ(uploads[0].parts.size(), 1u);
        EXPECT_EQ(uploads[0].parts[0].name, "fimage");
        EXPECT_EQ(uploads[0].parts[0].sha256, protocol_test::Sha256(bytes));
        // The file fills the request body, so "app=set" travels in the query; the upload's own
        // path is recorded without it.
        EXPECT_EQ(Device().Requests().back().target, "/system/update.php?app=set");
        ExpectPrompts({{"Firmware Update", "To upload the firmware is successful.",
                        "Do not turn the power off during flash upgrade.\nThe unit restarts automatically "
                        "after the upgrade has finished(3-4 minutes).",
                        64}});
        EXPECT_FALSE(Dialog().isVisible());
    }
}

// A user who started an upgrade is owed its outcome: an upload the device did not take is told.
TEST_F(MaintenancePage, FirmwareTheDeviceDidNotTakeIsToldAndKeepsTheWindow) {
    setuptest::DeviceReply closed("", 200, "");
    closed.close = true;
    setuptest::DeviceReply cut("", 200, "res=200&image=accepted");
    // 7 is the length of "res=200", the start of this 22-character body. The text speaks of
    // success, but a reply that breaks off must still count as a failure.
    cut.cut = 7;
    const std::pair<const char*, setuptest::DeviceReply> cases[] = {
        {"an error page", {"", 500, "<html>flash failed</html>"}},
        {"500 with a success body", {"", 500, "res=200"}},
        {"res=500", {"", 200, "res=500"}},
        {"closed", closed},
        {"cut", cut},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        DeviceSpec spec;
        spec.Page("/system/update.php").replies.push_back(reply);
        ASSERT_NE(OpenPage(spec), nullptr);
        Type(Page::kIdFirmwarePath,
             QString::fromStdString(MakeFile("fw.img", protocol_test::Pattern(20000, 1))));
        ClickControl(Page::kIdUpgrade);
        // The file did go out, and only once, so the failure box comes from judging the reply.
        EXPECT_EQ(UploadCount(), 1u);
        ExpectPrompts({{"Firmware Update", "Firmware upload failed.", "Try again please.", 16}});
        EXPECT_TRUE(Dialog().isVisible());
    }
}

TEST_F(MaintenancePage, RestoreIsSuccessfulOnlyWithStatusAndRes200) {
    struct Case {
        int status;
        const char* body;
        bool successful;
    };
    const Case cases[] = {
        {200, "res=200", true},  {200, "restored", true},  // no res: the status decides
        {200, "res=500", false}, {500, "<html>error</html>", false},
        {401, "res=401", false},
    };
    DeviceSpec spec;
    // Refers to the page state inside spec, so all five replies must be added before OpenPage
    // receives spec.
    setuptest::PageState& restore = spec.Page("/system/restore.cgi");
    for (const Case& c : cases)
        restore.Reply("", c.body, c.status);
    ASSERT_NE(OpenPage(spec), nullptr);
    const std::string bytes = protocol_test::Pattern(10240, 7);
    Type(Page::kIdBackupPath, QString::fromStdString(MakeFile("conf.tar", bytes)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The page is opened once for all cases, so boxes of the previous pass would otherwise be
        // compared again. Uploads pile up in the same way, which is why the checks below read the
        // last one.
        prompts.clear();
        ClickControl(Page::kIdRestore);
        const auto uploads = Device().Uploads();
        ASSERT_FALSE(uploads.empty());
        EXPECT_EQ(uploads.back().parts.at(0).name, "backupsaveformfile");
        EXPECT_EQ(uploads.back().parts.at(0).sha256, protocol_test::Sha256(bytes));
        if (c.successful)
            ExpectPrompts({{"Backup Restore", "Backup restore is successful.", "", 64}});
        else
            ExpectPrompts({{"Backup Restore", "Backup restore is failed.", "", 16}});
        // Unlike a firmware upload, a successful restore leaves the window open, which lets the
        // next case run on the same page.
        EXPECT_TRUE(Dialog().isVisible());
    }
    EXPECT_EQ(Device().Requests().back().target, "/system/restore.cgi?app=set");
}

TEST_F(MaintenancePage, RestoreSendsEachSizeWhole) {
    ASSERT_NE(OpenPage(), nullptr);
    const size_t sizes[] = {0, 1, 10239, 10240, 3 * 1024 * 1024};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(sizes[i]);
        const std::string bytes = protocol_test::Pattern(sizes[i], 3);
        Type(Page::kIdBackupPath, QString::fromStdString(MakeFile("b" + std::to_string(i) + ".tar", bytes)));
        ClickControl(Page::kIdRestore);
        const auto uploads = Device().Uploads();
        // One page serves all sizes, so the device's list grows by one upload per pass.
        ASSERT_EQ(uploads.size(), i + 1);
        EXPECT_TRUE(uploads.back().ok) << uploads.back().error;
        EXPECT_EQ(uploads.back().path, "/system/restore.cgi");
        EXPECT_EQ(uploads.back().parts.at(0).size, sizes[i]);
        EXPECT_EQ(uploads.back().parts.at(0).sha256, protocol_test::Sha256(bytes));
    }
}

TEST_F(MaintenancePage, AnEmptyBlankOrMissingFileSendsNothing) {
    ASSERT_NE(OpenPage(), nullptr);
    const QString cases[] = {QString(), QStringLiteral("   "),
                             QString::fromStdString(Dir().File("gone.img"))};
    for (int button : {Page::kIdUpgrade, Page::kIdRestore}) {
        const int edit = button == Page::kIdUpgrade ? Page::kIdFirmwarePath : Page::kIdBackupPath;
        for (const QString& typed : cases) {
            // Counts requests of every kind, not just uploads, so any other traffic caused by the
            // click would be noticed too.
            const size_t requests = Device().Requests().size();
            Type(edit, typed);
            ClickControl(button);
            EXPECT_EQ(Device().Requests().size(), requests) << typed.toStdString();
        }
    }
    // The click is ignored silently: no box explains that there was no file to send.
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(Dialog().isVisible());
}

TEST_F(MaintenancePage, BackupProposesTheDevicesNameAndWritesItsBytes) {
    struct Case {
        int status;
        const char* header;  // null: no Content-Disposition
        const char* name;    // null: no save dialog
        const char* extension;
    };
    // The proposed name drops quotes, folders and control characters: "../../.profile" becomes
    // ".profile", and the name with a tab and a 0x01 byte becomes "config.tar". The extension
    // starts at the last dot, so "backup" has none. Status 200 without the header and 404 with it
    // both count as no backup.
    const Case cases[] = {
        {200, "Content-Disposition: attachment; filename=cam-2024.tar", "cam-2024.tar", ".tar"},
        {200, "Content-Disposition: attachment; filename=\"cam.tar\"", "cam.tar", ".tar"},
        {200, "Content-Disposition: attachment; filename=\"/var/lobby_backup.tar\"", "lobby_backup.tar",
         ".tar"},
        {200, "Content-Disposition: attachment; filename=../../.profile", ".profile", ".profile"},
        {200, "Content-Disposition: attachment; filename=/etc/cron.d/job.tar", "job.tar", ".tar"},
        {200, "Content-Disposition: attachment; filename=co\tnf\x01ig.tar", "config.tar", ".tar"},
        {200, "Content-Disposition: attachment; filename=backup", "backup", ""},
        {200, nullptr, nullptr, nullptr},
        {404, "Content-Disposition: attachment; filename=cam.tar", nullptr, nullptr},
    };
    // The length 4 is needed because the tail begins with a zero byte, where a plain C string
    // would end. Zero, CR, LF and 0xFF would also expose a write that treats the 100004 bytes as
    // text.
    const std::string body = protocol_test::Pattern(100000, 11) + std::string("\0\r\n\xff", 4);
    DeviceSpec spec;
    setuptest::PageState& backup = spec.Page("/system/backup.cgi");
    for (const Case& c : cases) {
        backup.replies.emplace_back("", c.status, body);
        if (c.header) backup.replies.back().headers.push_back(c.header);
    }
    ASSERT_NE(OpenPage(spec), nullptr);
    // Counts only completed saves: the seven named cases use saved-0 to saved-6, and the two
    // failing ones share saved-7.
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header ? c.header : "no header");
        fileDialogs.clear();
        const std::string target = Dir().File("saved-" + std::to_string(saved) + ".bin");
        // The target already exists, so the comparison at the end also shows that old content is
        // replaced, not added to.
        testsupport::WriteFile(target, "an older file, replaced");
        filePaths = {QString::fromStdString(target)};
        prompts.clear();
        ClickControl(Page::kIdBackup);
        EXPECT_EQ(Device().Requests().back().method, "GET");
        EXPECT_EQ(Device().Requests().back().target, "/system/backup.cgi");
        if (!c.name) {
            // No backup came: the user is told, nothing is saved.
            EXPECT_TRUE(fileDialogs.empty());
            ExpectPrompts({{"Backup", "Backup failed.", "Try again please.", 16}});
            // No dialog opened to take this path, so it is dropped and cannot answer a later one.
            filePaths.clear();
            continue;
        }
        EXPECT_TRUE(prompts.empty());
        ASSERT_EQ(fileDialogs.size(), 1u);
        const ui::FileDialogRequest& r = fileDialogs[0];
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.fileName, QString::fromLatin1(c.name));
        // With ".tar" this gives "backup files (*.tar)|*.tar|"; with no extension it gives "backup
        // files (*)|*|". The default extension is the same text without its dot.
        EXPECT_EQ(r.filter, QStringLiteral("backup files (*%1)|*%1|").arg(QString::fromLatin1(c.extension)));
        EXPECT_EQ(r.defaultExt, QString::fromLatin1(c.extension).mid(1));
        EXPECT_EQ(r.flags, ui::kOfnHideReadOnly | ui::kOfnOverwritePrompt);
        EXPECT_EQ(testsupport::ReadFile(target), body);
        ++saved;
    }
}

TEST_F(MaintenancePage, ATargetThatCannotBeWrittenIsReportedAndLeavesNoFile) {
    const std::string body = protocol_test::Pattern(50000, 2);
    DeviceSpec spec;
    setuptest::PageState& backup = spec.Page("/system/backup.cgi");
    // One good reply per target, so the failure can only come from writing the file.
    for (int i = 0; i < 2; ++i)
        backup.replies.emplace_back(
            "", 200, body, std::vector<std::string>{"Content-Disposition: attachment; filename=b.tar"});
    ASSERT_NE(OpenPage(spec), nullptr);
    const std::string folder = Dir().File("out");
    // Creates "out" as well, so the first target fails only for its missing subfolder and the
    // second because a folder holds its name.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/taken.tar")));  // a folder in the way
    const std::string targets[] = {folder + "/no-such-folder/b.tar", folder + "/taken.tar"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        prompts.clear();
        filePaths = {QString::fromStdString(target)};
        ClickControl(Page::kIdBackup);
        ExpectPrompts({{"Backup", "Can not save the backup file.", "", 16}});
    }
    // Hidden entries are listed too, so a partial or temporary file left beside the target would
    // be found.
    EXPECT_EQ(QDir(QString::fromStdString(folder))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"taken.tar"});
    EXPECT_TRUE(QDir(QString::fromStdString(folder + "/taken.tar")).isEmpty());
}

}  // namespace maintenance_test
