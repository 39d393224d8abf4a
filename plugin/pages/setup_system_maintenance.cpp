#include "plugin/pages/setup_system_maintenance.h"

#include "platform/ui/prompts.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/upload_dialog.h"
#include "plugin/protocol/http_request.h"

namespace setup {

namespace {

const QString kMessage = QStringLiteral("Message");
const QString kRestartWait = QStringLiteral("Restarting server will take about 60 seconds.");
const QString kTryAgain = QStringLiteral("Try again please.");
constexpr unsigned kQuestion = ui::kMbYesNo | ui::kMbIconInformation;  // 68
constexpr unsigned kInformation = ui::kMbOk | ui::kMbIconInformation;  // 64
constexpr unsigned kError = ui::kMbOk | ui::kMbIconError;              // 16

ui::DialogTemplate MaintenanceTemplate() {
    using ui::Ctl;
    const auto label = [](const char* text, int x, int y, int cx) {
        return ui::ControlSpec{-1, Ctl::Static, QString::fromLatin1(text), {x, y, cx, 8}};
    };
    return ui::DialogTemplate{
        CSetupSystemMaintenance::kTemplateId,
        QString(),
        0,
        0,
        {
            {2156, Ctl::Group, QStringLiteral("Maintenance Server"), {7, 7, 412, 80}},
            {CSetupSystemMaintenance::kIdRestart, Ctl::Button, QStringLiteral("Restart"), {15, 20, 60, 14}},
            label("Restart the network camera.", 85, 23, 300),
            {CSetupSystemMaintenance::kIdReset, Ctl::Button, QStringLiteral("Reset"), {15, 42, 60, 14}},
            label("Reset all parameters, except the IP parameters.", 85, 45, 300),
            {CSetupSystemMaintenance::kIdDefault, Ctl::Button, QStringLiteral("Default"), {15, 64, 60, 14}},
            label("Reset all parameters to the factory settings.", 85, 67, 300),
            {2157, Ctl::Group, QStringLiteral("Update Server"), {7, 93, 412, 52}},
            label("Upgrade the Network Camera with the new Firmware.", 15, 106, 300),
            {CSetupSystemMaintenance::kIdFirmwarePath, Ctl::Edit, {}, {15, 123, 270, 12}},
            {CSetupSystemMaintenance::kIdFirmwareFind,
             Ctl::Button,
             QStringLiteral("Find..."),
             {292, 122, 55, 14}},
            {CSetupSystemMaintenance::kIdUpgrade, Ctl::Button, QStringLiteral("Upgrade"), {354, 122, 55, 14}},
            {2158, Ctl::Group, QStringLiteral("Backup"), {7, 151, 412, 40}},
            label("Save all parameters and user-defined script to a backup file.", 15, 168, 270),
            {CSetupSystemMaintenance::kIdBackup, Ctl::Button, QStringLiteral("Backup"), {354, 165, 55, 14}},
            {2159, Ctl::Group, QStringLiteral("Restore"), {7, 197, 412, 52}},
            label("Use a saved backup file to return the to a previous configuration", 15, 210, 300),
            {CSetupSystemMaintenance::kIdBackupPath, Ctl::Edit, {}, {15, 227, 270, 12}},
            {CSetupSystemMaintenance::kIdBackupFind,
             Ctl::Button,
             QStringLiteral("Find..."),
             {292, 226, 55, 14}},
            {CSetupSystemMaintenance::kIdRestore, Ctl::Button, QStringLiteral("Restore"), {354, 226, 55, 14}},
        },
    };
}

}  // namespace

struct CSetupSystemMaintenance::DeviceCommand {
    QString question;  // main instruction of the question
    QString content;
    QString path;
    QString done;    // main instruction after the device accepted
    QString failed;  // main instruction when it did not
};

CSetupSystemMaintenance::CSetupSystemMaintenance(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, MaintenanceTemplate(), owner) {
    static const DeviceCommand kRestart{
        QStringLiteral("Restart"),
        QStringLiteral(
            "Restarting server will take about 30 seconds.\nAre you sure that you want to restart?"),
        QStringLiteral("/system/restart.php"), QStringLiteral("Restart is successful."),
        QStringLiteral("Restart failed.")};
    // An Ostrel device takes longer to come back.
    static const DeviceCommand kOstrelRestart{
        kRestart.question,
        QStringLiteral(
            "Restarting server will take about 60 seconds.\nAre you sure that you want to restart?"),
        kRestart.path, kRestart.done, kRestart.failed};
    static const DeviceCommand kReset{
        QStringLiteral("Reset"),
        QStringLiteral("This will restore all server settings, except the IP "
                       "address, to their default value.\nAre you sure that you "
                       "want to continue?"),
        QStringLiteral("/system/reset.php"), QStringLiteral("Restore is successful."),
        QStringLiteral("Reset failed.")};
    static const DeviceCommand kDefault{
        QStringLiteral("Default"),
        QStringLiteral("This will restore all server settings to their default value.\nAre you sure that you "
                       "want to continue?"),
        QStringLiteral("/system/default.php"), QStringLiteral("Default is successful."),
        QStringLiteral("Default failed.")};
    const DeviceCommand& restart = Owner()->Build() == PluginBuild::Ostrel ? kOstrelRestart : kRestart;
    Bind(kIdRestart, ui::kClicked, [this, &restart] { RunCommand(restart); });
    Bind(kIdReset, ui::kClicked, [this] { RunCommand(kReset); });
    Bind(kIdDefault, ui::kClicked, [this] { RunCommand(kDefault); });
    Bind(kIdFirmwareFind, ui::kClicked, [this] {
        FindFileInto(*this, kIdFirmwarePath,
                     QStringLiteral("Firmware files (*.cab;*.img)|*.cab;*.img|All files (*.*)|*.*|"));
    });
    Bind(kIdBackupFind, ui::kClicked, [this] {
        FindFileInto(*this, kIdBackupPath, QStringLiteral("Backup files (*.tar)|*.tar|All files (*.*)|*.*|"));
    });
    Bind(kIdUpgrade, ui::kClicked, [this] { OnUpgrade(); });
    Bind(kIdBackup, ui::kClicked, [this] { OnBackup(); });
    Bind(kIdRestore, ui::kClicked, [this] { OnRestore(); });
}

void CSetupSystemMaintenance::RunCommand(const DeviceCommand& command) {
    if (MessageBox(kMessage, command.question, command.content, kQuestion) != ui::kIdYes) return;
    // The device answers before it restarts; a command it did not take is told, as the user waits for it.
    const bool answered =
        Owner()->SendRequest(command.path, QStringLiteral("app=set"), CMainDialog::kRequestTimeoutMs);
    if (!answered || !Owner()->CommandAccepted(SetupReply(Owner()->ReplyText()))) {
        MessageBox(kMessage, command.failed, kTryAgain, kError);
        return;
    }
    AnnounceRestart(kMessage, command.done, kRestartWait);
}

void CSetupSystemMaintenance::AnnounceRestart(const QString& title, const QString& mainInstruction,
                                              const QString& content) {
    MessageBox(title, mainInstruction, content, kInformation);
    Owner()->SendMessage(CMainDialog::kCloseMessage);
}

void CSetupSystemMaintenance::OnUpgrade() {
    CUploadDialog upload(this, Owner()->Build());
    const std::optional<int> result =
        UploadEditFile(*this, upload, kIdFirmwarePath, QStringLiteral("/system/update.php?app=set"),
                       QStringLiteral("fimage"));
    if (!result) return;
    // The upload dialog judged the device's reply: a user who started an upgrade is owed its outcome.
    if (*result != ui::kIdOk) {
        MessageBox(QStringLiteral("Firmware Update"), QStringLiteral("Firmware upload failed."), kTryAgain,
                   kError);
        return;
    }
    AnnounceRestart(QStringLiteral("Firmware Update"),
                    QStringLiteral("To upload the firmware is successful."),
                    QStringLiteral("Do not turn the power off during flash upgrade.\nThe unit restarts "
                                   "automatically after the upgrade has finished(3-4 minutes)."));
}

void CSetupSystemMaintenance::OnRestore() {
    CUploadDialog upload(this, Owner()->Build());
    // The Ostrel device says whether it took the backup in words, and the user reads them.
    const bool ostrel = Owner()->Build() == PluginBuild::Ostrel;
    upload.backupCheck = ostrel;
    const std::optional<int> result =
        UploadEditFile(*this, upload, kIdBackupPath, QStringLiteral("/system/restore.cgi?app=set"),
                       QStringLiteral("backupsaveformfile"));
    if (!result) return;
    if (ostrel) {
        MessageBox(QStringLiteral("Backup Restore"), QString(), upload.replyText, kInformation);
        if (result == ui::kIdOk) Owner()->SendMessage(CMainDialog::kCloseMessage);
        return;
    }
    // The upload dialog judged the device's reply (status, "res", a whole reply).
    const QString title = QStringLiteral("Backup Restore");
    if (result == ui::kIdOk)
        MessageBox(title, QStringLiteral("Backup restore is successful."), QString(), kInformation);
    else
        MessageBox(title, QStringLiteral("Backup restore is failed."), QString(), kError);
}

void CSetupSystemMaintenance::OnBackup() {
    const bool answered = Owner()->SendRequest(QStringLiteral("/system/backup.cgi"), std::nullopt,
                                               CMainDialog::kRequestTimeoutMs);
    protocol::CHTTPRequest& client = Owner()->Client();
    // Only a whole reply the device gave as a file is a backup: anything else is told, never saved.
    std::optional<BackupName> proposed;
    if (answered && Owner()->CommandAccepted(SetupReply()))
        proposed = BackupNameFromHeaders(QString::fromWCharArray(client.GetReplyHeadersW()));
    if (!proposed) {
        MessageBox(QStringLiteral("Backup"), QStringLiteral("Backup failed."), kTryAgain, kError);
        return;
    }
    const std::optional<QString> path =
        AskBackupTarget(*this, proposed->name, proposed->extension,
                        QStringLiteral("backup files (*%1)|*%1|").arg(proposed->extension));
    if (!path) return;
    if (!WriteWholeFile(*path, client.GetReplyData(), client.GetReplyLength(), nullptr))
        MessageBox(QStringLiteral("Backup"), QStringLiteral("Can not save the backup file."), QString(),
                   kError);
}

}  // namespace setup
