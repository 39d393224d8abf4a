// "Maintenance": the four device commands with their questions, reports and
// the window's close, the firmware upload and the backup restore checked byte
// for byte as the device parsed them, and the backup download: the name the
// device proposes, the bytes written, a target that cannot be written.

#include "plugin/framework/upload_dialog.h"
#include "plugin/wistra/setup_sys_maintenance.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace maintenance_test {

using setuptest::DeviceReply;
using setuptest::WistraSpec;
using Page = wistra::CSetupSysMaintenance;

// Shown below the success line of each of the four commands. It names 60 seconds, while the
// restart question names 30, so the two texts cannot stand in for each other.
const QString kWait = QStringLiteral("Restarting server will take about 60 seconds.");
const QString kFirmwareDone = QStringLiteral(
    "Do not turn the power off during flash upgrade.\nThe unit restarts automatically after the upgrade has "
    "finished(3-4 minutes).");
// The restore closes the window on a reply that holds this phrase. "Firmware revision of backup is
// not correct" does not contain it, because "not" breaks the run of words.
constexpr const char* kPhrase = "Firmware revision of backup is correct";

class WistraMaintenance : public setuptest::WistraPageTest {
protected:
    // Tests call this once per round of their loops. It empties the recorded prompts and file
    // dialogs first, so a round compares only its own. It returns null when the window does not
    // open, which is why callers assert on the result before they touch a control. `filePaths` and
    // `answer` are not reset here: a test that sets them must put them back.
    Page* OpenPage(const WistraSpec& spec = {},
                   const std::function<void(setup::CMainDialog&)>& prepare = {}) {
        prompts.clear();
        fileDialogs.clear();
        if (!Open(spec, prepare)) return nullptr;
        Click("Maintenance");
        return Shown<Page>();
    }
    // The window closed the way every close does: the live session and the workers ended.
    void ExpectClosed(bool closed) {
        // All three signs have to agree. With `closed` false this also proves that a failed or
        // declined action left the live session and the worker pool running, not merely the window
        // on screen.
        EXPECT_EQ(Dialog().isVisible(), !closed);
        EXPECT_EQ(Dialog().LiveSession() == nullptr, closed);
        EXPECT_EQ(Dialog().WorkerPool().IsStarted(), !closed);
    }
    // Puts the file in the test's temporary directory and returns its full path, in the form the
    // path boxes take.
    QString MakeFile(const std::string& name, const std::string& bytes) {
        testsupport::WriteFile(Dir().File(name), bytes);
        return QString::fromStdString(Dir().File(name));
    }
    std::vector<setuptest::Upload> Uploads() { return Device().Uploads(); }
};

// Runs each of the four commands through three situations, twelve rounds in all, each with a newly
// opened page because a successful command closes the window.
TEST_F(WistraMaintenance, TheDeviceCommandsAskSendTellAndClose) {
    struct Command {
        int button;
        const char* flag;
        QString question, text, done;
    };
    // `flag` is the name of the query switch the device must receive; the other texts are the
    // prompts' main line, their detail and the success line. The misspelling and the line breaks
    // are part of the expected text, compared as they stand.
    const Command commands[] = {
        {Page::kIdRestart, "rst", "Restart",
         "Restarting server will take about 30 seconds.\nAre you sure that you want to restart?",
         "Restart is successful."},
        {Page::kIdUserset, "usr", "Restart",
         "This will restore all settings to the orignal factory settings\nAre you sure that you want to "
         "continue?",
         "Userset is successful."},
        {Page::kIdRestore, "def", "Reset",
         "This will restore all server settings, except the IP address, to their default value.\nAre you "
         "sure "
         "that you want to continue?",
         "Restore is successful."},
        {Page::kIdDefault, "all", "Default",
         "This will restore all server settings to their default value.\nAre you sure that you want to "
         "continue?",
         "Default is successful."},
    };
    // kGone means the device is stopped after the page has opened, so the command itself is the
    // first thing to meet a dead peer.
    enum class Peer { kAnswers, kGone };
    struct Case {
        int answer;
        Peer peer;
    };
    // There is no round for "no" with the device gone: a "no" sends nothing, so the peer's state
    // would make no difference.
    const Case cases[] = {
        {ui::kIdYes, Peer::kAnswers}, {ui::kIdNo, Peer::kAnswers}, {ui::kIdYes, Peer::kGone}};
    for (const Command& command : commands) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << command.flag << " answer " << c.answer << " peer " << static_cast<int>(c.peer));
            ASSERT_NE(OpenPage(), nullptr);
            ASSERT_NE(Dialog().LiveSession(), nullptr);
            // Taken after the page is open, so requests made by opening it do not count towards
            // the command.
            const size_t requests = Device().Requests().size();
            if (c.peer == Peer::kGone) Device().Stop();
            // Set to the tested answer for this click only, then put back to OK so that later
            // prompts do not inherit it.
            answer = c.answer;
            ClickControl(command.button);
            answer = ui::kIdOk;

            // The question comes first in every round. A "no" ends there; a "yes" adds one more
            // prompt, either the success text or the connection failure, never both.
            std::vector<setuptest::Prompt> want = {{"Message", command.question, command.text, 68}};
            if (c.answer == ui::kIdYes && c.peer == Peer::kAnswers)
                want.push_back({"Message", command.done, kWait, 64});
            if (c.answer == ui::kIdYes && c.peer == Peer::kGone)
                want.push_back(
                    {"Message", "[127.0.0.1] Connection failed.", "", ui::kMbOk | ui::kMbIconWarning});
            ExpectPrompts(want);
            // Only a confirmed command that the device answered closes the window. After a failed
            // connection the user keeps it and can try again.
            ExpectClosed(c.answer == ui::kIdYes && c.peer == Peer::kAnswers);
            if (c.peer == Peer::kGone) continue;
            const auto all = Device().Requests();
            // One request more than before for "yes", none for "no", so a command is neither sent
            // without consent nor sent twice.
            ASSERT_EQ(all.size(), requests + (c.answer == ui::kIdYes ? 1 : 0));
            if (c.answer != ui::kIdYes) continue;
            EXPECT_EQ(all.back().method, "GET");
            // For the restart this gives /admin/reset.html?app=get&rst=yes&user=admin&pwd=1234:
            // the switch comes before the account, and only the one switch is present.
            EXPECT_EQ(all.back().target,
                      std::string("/admin/reset.html?app=get&") + command.flag + "=yes&user=admin&pwd=1234");
        }
    }
}

// Differs from the stopped device above: there no connection could be made and the command failed,
// here the request was delivered and only the answer is lacking, so it is reported as done and the
// window closes.
TEST_F(WistraMaintenance, ACommandThatWentOutButDrewNoReplyStillCounts) {
    // The device restarts before it answers: the request is held past the time-out.
    const std::string release = Dir().File("release-reset");
    WistraSpec spec;
    spec.Page("/admin/reset.html").replies.push_back(DeviceReply("", 200, "res=s", {}, false, release));
    ASSERT_NE(OpenPage(spec), nullptr);
    answer = ui::kIdYes;
    ClickControl(Page::kIdRestart);
    answer = ui::kIdOk;
    // Written only after the click has returned, so the page must have reached its verdict without
    // the reply. Moved before the click, it would let the device answer at once and the test would
    // no longer cover the time-out.
    testsupport::WriteFile(release, "");
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].mainInstruction, "Restart is successful.");
    ExpectClosed(true);
    EXPECT_EQ(Device().Requests().back().target, "/admin/reset.html?app=get&rst=yes&user=admin&pwd=1234");
}

// The password carries the characters that would break up a query. Sent raw, "p&all=yes" would add
// the `all` switch of the Default command to a plain restart. Escaped, & becomes %26, = becomes
// %3d, the space %20 and # %23, and the comparison is exact down to the lower-case hex digits.
TEST_F(WistraMaintenance, TheAccountCannotAddASwitchToACommand) {
    WistraSpec spec;
    spec.password = "p&all=yes #1";
    ASSERT_NE(OpenPage(spec), nullptr);
    answer = ui::kIdYes;
    ClickControl(Page::kIdRestart);
    EXPECT_EQ(Device().Requests().back().target,
              "/admin/reset.html?app=get&rst=yes&user=admin&pwd=p%26all%3dyes%20%231");
    ExpectClosed(true);
}

TEST_F(WistraMaintenance, FindFillsThePathBoxesAndSaveSendsNothing) {
    ASSERT_NE(OpenPage(), nullptr);
    EXPECT_TRUE(Dialog().Item<QWidget>(setup::CMainDialog::kIdSave)->isVisible());
    // Two paths for three clicks: the first two dialogs take one each, and the third finds none
    // left, which counts as a cancel.
    filePaths = {"/tmp/fw.bin", "/tmp/conf.tar"};
    ClickControl(Page::kIdFirmwareFind);
    ClickControl(Page::kIdBackupFind);
    ClickControl(Page::kIdFirmwareFind);  // cancelled: the path stays
    // Expected twice below, since the cancelled third click opens the same dialog as the first.
    const QString firmware = QStringLiteral("Firmware files (*.bin)|*.bin|All files (*.*)|*.*|");
    ExpectOpenFileDialogs(
        {firmware, QStringLiteral("Backup files (*.tar)|*.tar|All files (*.*)|*.*|"), firmware});
    EXPECT_EQ(Control<QLineEdit>(Page::kIdFirmwarePath)->text(), "/tmp/fw.bin");
    EXPECT_EQ(Control<QLineEdit>(Page::kIdBackupPath)->text(), "/tmp/conf.tar");
    // The Save button is visible on this page, but with both path boxes filled it must still send
    // no request and show no prompt: uploads start only from their own buttons.
    const size_t requests = Device().Requests().size();
    Save();
    EXPECT_EQ(Device().Requests().size(), requests);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(WistraMaintenance, FirmwareOfEachSizeReachesTheDeviceWhole) {
    // An empty file is still sent, as one part of size 0. The largest is 3145728 bytes, to show
    // that a big body arrives complete.
    const size_t sizes[] = {0, 1, 3 * 1024 * 1024};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        ASSERT_NE(OpenPage(), nullptr);
        // The seed depends on the size, so the rounds do not share one pattern: size 1 uses seed
        // 6.
        const std::string bytes = protocol_test::Pattern(size, static_cast<unsigned>(size) + 5);
        const std::string name = "fw-" + std::to_string(size) + ".bin";
        // The path is typed with two spaces before it and one after, so the upload works only if
        // the page trims it.
        Type(Page::kIdFirmwarePath, QStringLiteral("  %1 ").arg(MakeFile(name, bytes)));
        ClickControl(Page::kIdUpgrade);
        const auto uploads = Uploads();
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_TRUE(uploads[0].ok) << uploads[0].error;
        EXPECT_EQ(uploads[0].path, "/admin/update.html");
        ASSERT_EQ(uploads[0].parts.size(), 1u);
        EXPECT_EQ(uploads[0].parts[0].name, "fimage");
        // The device gets the bare file name, without the local folder.
        EXPECT_EQ(uploads[0].parts[0].filename, name);
        EXPECT_EQ(uploads[0].parts[0].size, size);
        EXPECT_EQ(uploads[0].parts[0].sha256, protocol_test::Sha256(bytes));
        // The upload is the last request the device saw, and its target has no query, so the
        // account is not written into the address as it is for the reset commands.
        EXPECT_EQ(Device().Requests().back().target, "/admin/update.html");
        ExpectPrompts({{"Firmware Update", "To upload the firmware is successful.", kFirmwareDone, 64}});
        ExpectClosed(true);
    }
}

// A user who started an upgrade is owed its outcome: an upload the device did not take is told.
TEST_F(WistraMaintenance, FirmwareTheDeviceDidNotTakeIsToldAndKeepsTheWindow) {
    // The second reply has the success body with a failing status, the third a good status with a
    // refusing body. Neither a good status nor a good body is enough alone.
    for (const DeviceReply& reply : {DeviceReply("", 500, "<html>flash failed</html>"),
                                     DeviceReply("", 500, "res=s"), DeviceReply("", 200, "res=e")}) {
        SCOPED_TRACE(reply.status);
        WistraSpec spec;
        spec.Page("/admin/update.html").replies.push_back(reply);
        ASSERT_NE(OpenPage(spec), nullptr);
        Type(Page::kIdFirmwarePath, MakeFile("fw.bin", protocol_test::Pattern(20000, 1)));
        ClickControl(Page::kIdUpgrade);
        // Exactly one upload arrived: a refused firmware is not sent again on its own.
        EXPECT_EQ(Uploads().size(), 1u);
        ExpectPrompts({{"Firmware Update", "Firmware upload failed.", "Try again please.", 16}});
        ExpectClosed(false);
    }
}

// A device that answers a command and refuses it has not restarted: that is told, and the window stays.
TEST_F(WistraMaintenance, ACommandTheDeviceRefusedIsTold) {
    // Any of these is an answer, unlike the silence of the held reply above, and so counts as a
    // refusal. The pair with status 500 shows that "res=s" in the body does not rescue a failing
    // status.
    for (const DeviceReply& reply : {DeviceReply("", 500, ""), DeviceReply("", 500, "res=s"),
                                     DeviceReply("", 200, "res=e"), DeviceReply("", 401, "")}) {
        SCOPED_TRACE(reply.status);
        WistraSpec spec;
        spec.Page("/admin/reset.html").replies.push_back(reply);
        ASSERT_NE(OpenPage(spec), nullptr);
        answer = ui::kIdYes;
        ClickControl(Page::kIdRestart);
        answer = ui::kIdOk;
        // The question and then the outcome; the index below relies on there being two.
        ASSERT_EQ(prompts.size(), 2u);
        EXPECT_EQ(prompts[1].mainInstruction, "Restart failed.");
        EXPECT_EQ(prompts[1].content, "Try again please.");
        EXPECT_EQ(prompts[1].type, 16u);
        ExpectClosed(false);
    }
}

// The reply body is shown as it came, whatever the status, under the same prompt type for good and
// bad news. Only the window's state tells the outcomes apart.
TEST_F(WistraMaintenance, ARestoreShowsTheDevicesWordsAndClosesOnlyWhenTheBackupFits) {
    struct Case {
        int status;
        std::string body;
        bool closes;
    };
    // The first body has a line before the phrase and a line break after it, so the phrase has to
    // be found inside the reply, not equal to it.
    const Case cases[] = {
        {200, std::string("Backup uploaded.\n") + kPhrase + "\n", true},
        {200, "Firmware revision of backup is not correct", false},
        {200, "", false},
        {500, "<html>error</html>", false},
    };
    const std::string bytes = protocol_test::Pattern(40000, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        WistraSpec spec;
        spec.Page("/admin/restore.cgi").Reply("", c.body, c.status);
        ASSERT_NE(OpenPage(spec), nullptr);
        Type(Page::kIdBackupPath, MakeFile("conf.tar", bytes));
        ClickControl(Page::kIdRestoreBackup);
        const auto uploads = Uploads();
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].path, "/admin/restore.cgi");
        ASSERT_EQ(uploads[0].parts.size(), 1u);
        EXPECT_EQ(uploads[0].parts[0].name, "backupsaveformfile");
        EXPECT_EQ(uploads[0].parts[0].sha256, protocol_test::Sha256(bytes));
        // The whole body is compared, including its final line break and, for status 500, the HTML
        // markup.
        ExpectPrompts({{"Backup Restore", "", QString::fromStdString(c.body), 64}});
        ExpectClosed(c.closes);
    }
}

// A lost connection looks the same to the user as a reply with an empty body. The device commands
// differ here: they name the address that failed.
TEST_F(WistraMaintenance, ARestoreThatCannotReachTheDeviceShowsAnEmptyReply) {
    ASSERT_NE(OpenPage(), nullptr);
    Type(Page::kIdBackupPath, MakeFile("conf.tar", "tar"));
    Device().Stop();
    ClickControl(Page::kIdRestoreBackup);
    ExpectPrompts({{"Backup Restore", "", "", 64}});
    ExpectClosed(false);
}

// Four unusable paths for each of the two buttons: empty, only spaces, a file that does not exist,
// and a folder.
TEST_F(WistraMaintenance, ABlankMissingOrFolderPathSendsNothing) {
    ASSERT_NE(OpenPage(), nullptr);
    const QString paths[] = {QString(), QStringLiteral("    "),
                             QString::fromStdString(Dir().File("gone.bin")),
                             QString::fromStdString(Dir().Path())};
    for (int button : {Page::kIdUpgrade, Page::kIdRestoreBackup}) {
        // Each button reads its own box, so the path must be typed into the matching one or the
        // check would pass for the wrong reason.
        const int edit = button == Page::kIdUpgrade ? Page::kIdFirmwarePath : Page::kIdBackupPath;
        for (const QString& typed : paths) {
            SCOPED_TRACE(typed.toStdString());
            const size_t requests = Device().Requests().size();
            Type(edit, typed);
            ClickControl(button);
            EXPECT_EQ(Device().Requests().size(), requests);
        }
    }
    // Checked once after all eight clicks, since nothing in the loop clears the prompts: every one
    // of them was silent.
    EXPECT_TRUE(prompts.empty());
    ExpectClosed(false);
}

TEST_F(WistraMaintenance, TheFirmwareGoesThroughTheWindowsProxy) {
    // The proxy learns the device's port once the device runs.
    ASSERT_NE(OpenPage(), nullptr);
    auto proxy = std::make_unique<protocol_test::Tinyproxy>(Dir(), std::vector<uint16_t>{Device().Port()});
    // Set after the page has opened, so the upload has to use the proxy that is current when the
    // button is clicked.
    Dialog().SetProxy("127.0.0.1", proxy->Port(), "", "");
    const std::string bytes = protocol_test::Pattern(200000, 3);
    Type(Page::kIdFirmwarePath, MakeFile("fw.bin", bytes));
    ClickControl(Page::kIdUpgrade);
    const auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].parts.at(0).sha256, protocol_test::Sha256(bytes));
    // The matching checksum alone would also hold for a direct upload. The CONNECT line in the
    // proxy's log is what proves the route.
    EXPECT_NE(proxy->Log().find("CONNECT 127.0.0.1:" + std::to_string(Device().Port())), std::string::npos)
        << proxy->Log();
    ExpectClosed(true);
}

TEST_F(WistraMaintenance, BackupProposesTheDevicesNameSafelyAndWritesItsBytes) {
    struct Case {
        int status;
        const char* header;     // null: no file name given
        const char* name;       // null: no save dialog
        const char* extension;  // with its dot
        bool close = false;     // the device closes without a reply
    };
    // Folders are cut off, so "../../etc/cron.d/job.tar" proposes "job". An ending with odd
    // characters is not split off: "cfg.t|ar" stays whole with no extension. A missing base
    // becomes "backup", while ".tar" still keeps its extension. No file name at all, or a status
    // of 404, means no backup.
    const Case cases[] = {
        {200, "Content-Disposition: attachment; filename=cfg_0101.tar", "cfg_0101", ".tar"},
        {200, nullptr, nullptr, nullptr, true},  // no reply of its own: the last one is not a backup
        {200, "Content-Disposition: attachment; filename=\"cam 1.tar\"", "cam 1", ".tar"},
        {200, "Content-Disposition: attachment; filename=../../etc/cron.d/job.tar", "job", ".tar"},
        {200, "Content-Disposition: attachment; filename=cfg.t|ar", "cfg.t|ar", ""},
        {200, "Content-Disposition: attachment; filename=cfg.tar;x", "cfg.tar;x", ""},
        {200, "Content-Disposition: attachment; filename=", "backup", ""},
        {200, "Content-Disposition: attachment; filename=.tar", "backup", ".tar"},
        {200, "Content-Disposition: attachment", nullptr, nullptr},
        {404, "Content-Disposition: attachment; filename=cfg.tar", nullptr, nullptr},
    };
    // Ends in a zero byte, a line break pair and 0xff, which a text conversion or a C string would
    // damage. The explicit length 4 keeps the zero byte from ending the literal.
    const std::string body = protocol_test::Pattern(100000, 11) + std::string("\0\r\n\xff", 4);
    WistraSpec spec;
    setuptest::PageState& backup = spec.Page("/admin/backup.cgi");
    for (const Case& c : cases) {
        // Replies are queued in the order of the cases and used up one per click, so both loops
        // must walk the same table. They are added before the page opens with this spec.
        backup.replies.emplace_back("", c.status, body, std::vector<std::string>{}, c.close);
        // The extra header follows directly, so the name must stop at the line break and not run
        // on into "X-After".
        if (c.header) backup.replies.back().headers.push_back(std::string(c.header) + "\r\nX-After: 1");
    }
    ASSERT_NE(OpenPage(spec), nullptr);
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header ? c.header : "none");
        fileDialogs.clear();
        const std::string target = Dir().File("saved-" + std::to_string(saved) + ".tar");
        // Serves both outcomes: a good backup must replace this text completely, a failed one must
        // leave it untouched.
        testsupport::WriteFile(target, "an older file, replaced");
        filePaths = {QString::fromStdString(target)};
        const size_t requests = Device().Requests().size();
        prompts.clear();
        ClickControl(Page::kIdBackup);
        // Exactly one request per click, also when the device closes without replying: the
        // download is not repeated.
        ASSERT_EQ(Device().Requests().size(), requests + 1);
        EXPECT_EQ(Device().Requests().back().method, "GET");
        EXPECT_EQ(Device().Requests().back().target, "/admin/backup.cgi");
        if (!c.name) {
            // No backup came: the user is told, nothing is saved.
            EXPECT_TRUE(fileDialogs.empty());
            EXPECT_EQ(testsupport::ReadFile(target), "an older file, replaced");
            ExpectPrompts({{"Backup", "Backup failed.", "Try again please.", 16}});
            // The path was not used, as no dialog opened. The last case ends here, so this also
            // leaves the list empty for the cancelled dialog further down.
            filePaths.clear();
            continue;
        }
        EXPECT_TRUE(prompts.empty());
        ASSERT_EQ(fileDialogs.size(), 1u);
        const ui::FileDialogRequest& r = fileDialogs[0];
        const QString extension = QString::fromLatin1(c.extension);
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.fileName, QString::fromLatin1(c.name));
        // The dialog takes the extension without its dot: ".tar" becomes "tar", and an empty one
        // stays empty.
        EXPECT_EQ(r.defaultExt, extension.mid(1));
        // For ".tar" the filter is "backup files (*.tar)|*.tar|"; without an extension it falls
        // back to all files.
        EXPECT_EQ(r.filter, extension.isEmpty() ? QStringLiteral("backup files (*.*)|*.*|")
                                                : QStringLiteral("backup files (*%1)|*%1|").arg(extension));
        EXPECT_EQ(r.flags, ui::kOfnHideReadOnly | ui::kOfnOverwritePrompt);
        EXPECT_EQ(testsupport::ReadFile(target), body);
        ++saved;
    }
    ExpectClosed(false);

    // Cancel writes nothing.
    WistraSpec again;
    again.Page("/admin/backup.cgi")
        .replies.emplace_back("", 200, body, std::vector<std::string>{"Content-Disposition: filename=b.tar"});
    ASSERT_NE(OpenPage(again), nullptr);
    // `filePaths` is empty by now, so the save dialog opens and is cancelled.
    ClickControl(Page::kIdBackup);
    EXPECT_EQ(fileDialogs.size(), 1u);
    EXPECT_FALSE(QDir(QString::fromStdString(Dir().Path())).exists(QStringLiteral("b.tar")));
}

TEST_F(WistraMaintenance, ABackupTargetThatCannotBeWrittenIsReportedAndLeavesNoFile) {
    const std::string body = protocol_test::Pattern(50000, 2);
    WistraSpec spec;
    setuptest::PageState& backup = spec.Page("/admin/backup.cgi");
    // One reply for each of the two targets below.
    for (int i = 0; i < 2; ++i)
        backup.replies.emplace_back(
            "", 200, body, std::vector<std::string>{"Content-Disposition: attachment; filename=b.tar"});
    ASSERT_NE(OpenPage(spec), nullptr);
    const std::string folder = Dir().File("out");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/taken.tar")));  // a folder in the way
    // A file inside the folder that blocks the target, to show that the folder is neither replaced
    // nor emptied.
    testsupport::WriteFile(folder + "/taken.tar/keep", "kept");
    // The first target fails because its parent folder does not exist, the second because a folder
    // already has that name.
    const std::string targets[] = {folder + "/no-such-folder/b.tar", folder + "/taken.tar"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        prompts.clear();
        filePaths = {QString::fromStdString(target)};
        ClickControl(Page::kIdBackup);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, "Backup");
        EXPECT_EQ(prompts[0].mainInstruction, "Can not save the backup file.");
        EXPECT_EQ(prompts[0].type, ui::kMbOk | ui::kMbIconError);
        EXPECT_TRUE(prompts[0].content.startsWith(QString::fromStdString(target) + "\n"))
            << prompts[0].content.toStdString();
        // Longer than the path and its line break, so at least one character of explanation
        // follows. The wording itself is left open because it comes from the system.
        EXPECT_GT(prompts[0].content.size(),
                  static_cast<qsizetype>(target.size() + 1));  // the system's reason
    }
    // Hidden entries are listed too, so a temporary file left behind by the failed save would show
    // up here, as would a newly created "no-such-folder".
    EXPECT_EQ(QDir(QString::fromStdString(folder))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"taken.tar"});
    EXPECT_EQ(testsupport::ReadFile(folder + "/taken.tar/keep"), "kept");
    ExpectClosed(false);
}

// Calls the parsing function directly, without a window or a device, so header texts can be tried
// that need no HTTP exchange.
TEST(WistraBackupName, SplitsAndCleansTheProposedName) {
    struct Case {
        const char* headers;
        const char* base;  // null: none
        const char* extension;
    };
    // The name is found in the middle of a header block or alone, with or without quotes. Only the
    // last dot splits, so "a.b.tgz" gives "a.b" and ".tgz", and both kinds of slash end a folder.
    // A space in the ending keeps "cfg.ta r" whole.
    const Case cases[] = {
        {"X: 1\r\nContent-Disposition: attachment; filename=cfg_0101.tar\r\nY: 2\r\n", "cfg_0101", ".tar"},
        {"filename=cfg_0101.tar", "cfg_0101", ".tar"},
        {"filename=\"a.b.tgz\"\n", "a.b", ".tgz"},
        {"filename=\"/var/lobby_backup.tar\"", "lobby_backup", ".tar"},
        {"filename=C:\\dir\\cfg.tar", "cfg", ".tar"},
        {"filename=cfg.ta r", "cfg.ta r", ""},
        {"filename=cfg", "cfg", ""},
        {"filename=\"\"", "backup", ""},
        {"no name here", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        const auto name = wistra::WistraBackupNameFromHeaders(QString::fromLatin1(c.headers));
        // An empty quoted name still yields a result, "backup", while text without "filename="
        // yields none. Callers can therefore tell a nameless backup from no backup.
        ASSERT_EQ(name.has_value(), c.base != nullptr);
        if (!name) continue;
        EXPECT_EQ(name->baseName, c.base);
        EXPECT_EQ(name->extension, c.extension);
    }
}

}  // namespace maintenance_test
