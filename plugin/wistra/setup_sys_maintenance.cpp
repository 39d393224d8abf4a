/*
 * Runs the one-shot jobs of the maintenance page: four reset commands, a firmware upload, and
 * saving or restoring a configuration backup. The constructor ties each button to its handler; the
 * four resets share RunCommand and differ just in a DeviceCommand record. Both uploads go through
 * setup::UploadEditFile with an upload dialog that holds the outcome, while a backup is fetched
 * into the connection's client and written from there. Jobs that make the device restart end by
 * sending the owner its close message, always after the user has seen the result. A failed job
 * leaves the window open for another try.
 */
#include "plugin/wistra/setup_sys_maintenance.h"

#include "platform/ui/prompts.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/maintenance_files.h"
#include "plugin/framework/upload_dialog.h"
#include "plugin/protocol/codecs.h"
#include "plugin/protocol/http_request.h"

#include <QRegularExpression>

namespace wistra {

namespace {

using ui::Ctl;

// These combinations grade the message boxes: kAsk is the one with a choice, whose answer
// RunCommand compares with kIdYes; kUnreached marks a command that never went out, and kFailed one
// that was tried without success.
const QString kMessageTitle = QStringLiteral("Message");
constexpr unsigned kAsk = ui::kMbYesNo | ui::kMbIconInformation;  // 68
constexpr unsigned kTell = ui::kMbOk | ui::kMbIconInformation;    // 64
constexpr unsigned kFailed = ui::kMbOk | ui::kMbIconError;        // 16
constexpr unsigned kUnreached = ui::kMbOk | ui::kMbIconWarning;
const QString kTryAgain = QStringLiteral("Try again please.");

// Two buttons read "Restore" and do different things: kIdRestore resets the settings to factory
// values, kIdRestoreBackup uploads the chosen backup file. The notes carry id -1 because no code
// addresses them.
ui::DialogTemplate MaintenanceTemplate() {
    const auto note = [](const char* text) {
        return ui::ControlSpec{-1, Ctl::Static, QString::fromLatin1(text)};
    };
    return ui::DialogTemplate{
        CSetupSysMaintenance::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("Maintain Server")},
            {CSetupSysMaintenance::kIdRestart, Ctl::Button, QStringLiteral("Restart")},
            note("Restarts the MPEG4 Network Camera."),
            {CSetupSysMaintenance::kIdUserset, Ctl::Button, QStringLiteral("Userset")},
            note("Resets all user settings as audio/video, alarm and etc\nparameters to their factory "
                 "settings."),
            {CSetupSysMaintenance::kIdRestore, Ctl::Button, QStringLiteral("Restore")},
            note("Resets all parameters, except the IP parameters, to their factory settings."),
            {CSetupSysMaintenance::kIdDefault, Ctl::Button, QStringLiteral("Default")},
            note("Resets all parameters to their factory settings."),
            {-1, Ctl::Group, QStringLiteral("Update Server")},
            note("Upgrade the Network Camera with the new Firmware."),
            {CSetupSysMaintenance::kIdFirmwarePath, Ctl::Edit},
            {CSetupSysMaintenance::kIdFirmwareFind, Ctl::Button, QStringLiteral("Find...")},
            {CSetupSysMaintenance::kIdUpgrade, Ctl::Button, QStringLiteral("Upgrade")},
            {-1, Ctl::Group, QStringLiteral("Backup")},
            note("Save all parameters and user-defined script to a backup file."),
            {CSetupSysMaintenance::kIdBackup, Ctl::Button, QStringLiteral("Backup")},
            {-1, Ctl::Group, QStringLiteral("Restore")},
            note("Use a saved backup file to return the to a previous configuration"),
            {CSetupSysMaintenance::kIdBackupPath, Ctl::Edit},
            {CSetupSysMaintenance::kIdBackupFind, Ctl::Button, QStringLiteral("Find...")},
            {CSetupSysMaintenance::kIdRestoreBackup, Ctl::Button, QStringLiteral("Restore")},
        },
    };
}

// An extension the filter can carry: a dot, then letters, digits, "-" or "_".
bool IsPlainExtension(const QString& extension) {
    // OnBackup puts the extension between the "|" separators of the file filter, where a "|" or
    // "*" of its own would change the filter's meaning. ".tar" passes; a lone ".", an empty text
    // and ".t r" do not.
    static const QRegularExpression kPlain(QStringLiteral("^\\.[A-Za-z0-9_-]+$"));
    return kPlain.match(extension).hasMatch();
}

}  // namespace

// Splits at the last dot: "cam1.tar" gives "cam1" and ".tar", "a.tar.gz" gives "a.tar" and ".gz".
// A result is missing only when the headers proposed no name at all; an unusable name still yields
// something to offer.
std::optional<WistraBackupName> WistraBackupNameFromHeaders(const QString& headers) {
    const std::optional<setup::BackupName> proposed = setup::BackupNameFromHeaders(headers);
    if (!proposed) return std::nullopt;
    const QString name = proposed->name.trimmed();
    const qsizetype dot = name.lastIndexOf(u'.');
    WistraBackupName split{dot < 0 ? name : name.left(dot), dot < 0 ? QString() : name.mid(dot)};
    // For "cam.v1 old" the part after the dot contains a space, so the whole name becomes the base
    // and the extension is dropped. A name without a dot comes through here too and simply keeps
    // its base.
    if (!IsPlainExtension(split.extension)) {
        split.baseName = name;
        split.extension.clear();
    }
    // Reached with an empty base by a blank name and by one such as ".tar", which becomes "backup"
    // with the extension ".tar".
    if (split.baseName.isEmpty()) split.baseName = QStringLiteral("backup");
    return split;
}

// Everything in which the reset commands differ, so that RunCommand needs no case of its own for
// any of them. The flag is a bare pointer and has to refer to text that lives as long as the
// record, as a string literal does.
struct CSetupSysMaintenance::DeviceCommand {
    QString question;  // main instruction of the question
    QString content;
    const char* flag;  // the reset CGI's switch
    QString done;      // main instruction of the report
    QString failed;    // main instruction when the device refused the command
};

// The records are static because the click handlers use them long after the constructor has
// returned; the lambdas capture nothing but this. kContinue must stand first, as the later records
// are built from it.
CSetupSysMaintenance::CSetupSysMaintenance(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, MaintenanceTemplate(), owner, "maintenance") {
    static const QString kContinue = QStringLiteral("\nAre you sure that you want to continue?");
    static const DeviceCommand kRestart{
        QStringLiteral("Restart"),
        QStringLiteral(
            "Restarting server will take about 30 seconds.\nAre you sure that you want to restart?"),
        "rst", QStringLiteral("Restart is successful."), QStringLiteral("Restart failed.")};
    static const DeviceCommand kUserset{
        QStringLiteral("Restart"),
        QStringLiteral("This will restore all settings to the orignal factory settings") + kContinue, "usr",
        QStringLiteral("Userset is successful."), QStringLiteral("Userset failed.")};
    static const DeviceCommand kRestore{
        QStringLiteral("Reset"),
        QStringLiteral(
            "This will restore all server settings, except the IP address, to their default value.") +
            kContinue,
        "def", QStringLiteral("Restore is successful."), QStringLiteral("Restore failed.")};
    static const DeviceCommand kDefault{
        QStringLiteral("Default"),
        QStringLiteral("This will restore all server settings to their default value.") + kContinue, "all",
        QStringLiteral("Default is successful."), QStringLiteral("Default failed.")};
    Bind(kIdRestart, ui::kClicked, [this] { RunCommand(kRestart); });
    Bind(kIdUserset, ui::kClicked, [this] { RunCommand(kUserset); });
    Bind(kIdRestore, ui::kClicked, [this] { RunCommand(kRestore); });
    Bind(kIdDefault, ui::kClicked, [this] { RunCommand(kDefault); });
    // The filter is made of pairs, a label and then its pattern, each closed by "|". The second
    // pair lets the user pick a file whose name does not end in the usual extension.
    Bind(kIdFirmwareFind, ui::kClicked, [this] {
        setup::FindFileInto(*this, kIdFirmwarePath,
                            QStringLiteral("Firmware files (*.bin)|*.bin|All files (*.*)|*.*|"));
    });
    Bind(kIdBackupFind, ui::kClicked, [this] {
        setup::FindFileInto(*this, kIdBackupPath,
                            QStringLiteral("Backup files (*.tar)|*.tar|All files (*.*)|*.*|"));
    });
    Bind(kIdUpgrade, ui::kClicked, [this] { OnUpgrade(); });
    Bind(kIdBackup, ui::kClicked, [this] { OnBackup(); });
    Bind(kIdRestoreBackup, ui::kClicked, [this] { OnRestore(); });
}

// Has four outcomes. A command that never left reports a failed connection, and a whole answer
// that refuses it reports failure; both keep the window open. An accepted answer, and a missing or
// broken one after sending, count as done and close the window. Anything but "Yes" to the question
// ends it before a request is made.
void CSetupSysMaintenance::RunCommand(const DeviceCommand& command) {
    if (MessageBox(kMessageTitle, command.question, command.content, kAsk) != ui::kIdYes) return;
    const setup::DeviceConnection& c = Owner()->Connection();
    // Encoded so that no character of the account can add a switch of its own.
    const auto encoded = [](const QString& text) {
        return QString::fromStdWString(protocol::PercentEncodeW(text.toStdWString().c_str()));
    };
    // All three values go into a single arg call on purpose. Percent-encoded text contains
    // sequences such as "%20", which a chain of separate arg calls could take for placeholders and
    // replace.
    const QString path = QStringLiteral("/admin/reset.html?app=get&%1=yes&user=%2&pwd=%3")
                             .arg(QLatin1String(command.flag), encoded(c.user), encoded(c.password));
    // The device may restart before it answers: a command that went out counts as given, unless
    // the device answered whole and refused it.
    const bool answered = Owner()->SendRequest(path, std::nullopt, kCommandTimeoutMs);
    // No answer alone proves nothing, since the device may already be going down; RequestSent
    // tells a command that got out from one that did not.
    if (!answered && !Owner()->Client().RequestSent()) {
        MessageBox(kMessageTitle, QStringLiteral("[%1] Connection failed.").arg(c.host), QString(),
                   kUnreached);
        return;
    }
    // A reply cut short is not searched for a refusal: the device may have begun restarting in the
    // middle of it, so it falls through to the success report.
    if (answered && Owner()->LastReplyWhole() &&
        !Owner()->CommandAccepted(setup::SetupReply(Owner()->ReplyText()))) {
        MessageBox(kMessageTitle, command.failed, kTryAgain, kFailed);
        return;
    }
    AnnounceAndClose(kMessageTitle, command.done,
                     QStringLiteral("Restarting server will take about 60 seconds."));
}

// The box comes first and waits for the user; the other way round the window could be gone before
// the message is read. Callers use this as their last step and touch nothing of the page
// afterwards.
void CSetupSysMaintenance::AnnounceAndClose(const QString& title, const QString& mainInstruction,
                                            const QString& content) {
    MessageBox(title, mainInstruction, content, kTell);
    Owner()->SendMessage(setup::CMainDialog::kCloseMessage);
}

// Three endings: no result leaves quietly, a result other than kIdOk reports failure and keeps the
// page open for another try, and kIdOk warns about the power supply before the window closes.
void CSetupSysMaintenance::OnUpgrade() {
    setup::CUploadDialog upload(this, Owner()->Build());
    const std::optional<int> result = setup::UploadEditFile(
        *this, upload, kIdFirmwarePath, QStringLiteral("/admin/update.html"), QStringLiteral("fimage"));
    if (!result) return;
    // The upload dialog judged the device's reply: a user who started an upgrade is owed its outcome.
    if (*result != ui::kIdOk) {
        MessageBox(QStringLiteral("Firmware Update"), QStringLiteral("Firmware upload failed."), kTryAgain,
                   kFailed);
        return;
    }
    AnnounceAndClose(QStringLiteral("Firmware Update"),
                     QStringLiteral("To upload the firmware is successful."),
                     QStringLiteral("Do not turn the power off during flash upgrade.\nThe unit restarts "
                                    "automatically after the upgrade has finished(3-4 minutes)."));
}

// backupCheck has to be set before the upload starts, as it is an input of the dialog. The dialog
// object must then outlive the call, because the device's reply text is read from it. The result
// does not alter the message, only whether the window closes.
void CSetupSysMaintenance::OnRestore() {
    setup::CUploadDialog upload(this, Owner()->Build());
    upload.backupCheck = true;
    const std::optional<int> result =
        setup::UploadEditFile(*this, upload, kIdBackupPath, QStringLiteral("/admin/restore.cgi"),
                              QStringLiteral("backupsaveformfile"));
    if (!result) return;
    // The device's own words, whether it took the backup or not.
    MessageBox(QStringLiteral("Backup Restore"), QString(), upload.replyText, kTell);
    if (*result == ui::kIdOk) Owner()->SendMessage(setup::CMainDialog::kCloseMessage);
}

// Works in the order fetch, judge, ask, write, so the user is not asked for a file name until
// there is something to save. The reply stays in the client meanwhile: its headers give the name
// and its data is read after the save dialog, so no other request may use the client in between.
void CSetupSysMaintenance::OnBackup() {
    // Only a whole reply of this request that the device gave as a file is a backup: anything else is
    // told, never saved (a failed one may leave an earlier reply behind).
    const bool answered = Owner()->SendRequest(QStringLiteral("/admin/backup.cgi"), std::nullopt,
                                               setup::CMainDialog::kRequestTimeoutMs);
    protocol::CHTTPRequest& client = Owner()->Client();
    std::optional<WistraBackupName> proposed;
    // An empty SetupReply is passed because the body here is the content of a file, not a list of
    // settings. The name is looked up after this test, so headers of a request that failed are
    // never used.
    if (answered && Owner()->CommandAccepted(setup::SetupReply()))
        proposed = WistraBackupNameFromHeaders(QString::fromWCharArray(client.GetReplyHeadersW()));
    // One test covers all three failures: no answer, an answer not accepted, and an answer whose
    // headers name no file.
    if (!proposed) {
        MessageBox(QStringLiteral("Backup"), QStringLiteral("Backup failed."), kTryAgain, kFailed);
        return;
    }
    // With ".tar" the filter becomes "backup files (*.tar)|*.tar|": a single arg call replaces
    // both places marked %1. Without an extension every file is listed.
    const QString filter = proposed->extension.isEmpty()
                               ? QStringLiteral("backup files (*.*)|*.*|")
                               : QStringLiteral("backup files (*%1)|*%1|").arg(proposed->extension);
    const std::optional<QString> path =
        setup::AskBackupTarget(*this, proposed->baseName, proposed->extension, filter);
    // Leaving the save dialog without a path drops the fetched backup without a message, since the
    // user chose that.
    if (!path) return;
    QString reason;
    // The length is passed along because a backup is binary and may contain zero bytes. Success is
    // silent and the window stays open, as fetching a backup does not restart the device.
    if (!setup::WriteWholeFile(*path, client.GetReplyData(), client.GetReplyLength(), &reason))
        MessageBox(QStringLiteral("Backup"), QStringLiteral("Can not save the backup file."),
                   QStringLiteral("%1\n%2").arg(*path, reason), kFailed);
}

}  // namespace wistra
