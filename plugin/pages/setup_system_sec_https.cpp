/*
 * Handles two separate things on one page: the connection mode, which goes out with the ordinary
 * page save, and the private certificate, which is uploaded or removed as soon as its button is
 * used. Each load records the certificate it showed in shownCertificate_, and a delete compares
 * the device's current one against that record. After an upload the device answered, or a removal
 * request, the code waits and loads again, so the page shows the device's state and not an assumed
 * one. The certificate pinned for the connection is changed in the same handlers, before that
 * reload.
 */
#include "plugin/pages/setup_system_sec_https.h"

#include "platform/ui/controls.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/certificate_pins.h"
#include "plugin/framework/dialog_write.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/framework/upload_dialog.h"

namespace setup {

namespace {

const QString kHttpsPath = QStringLiteral("/system/https.php");
// The command travels in the path itself; the file is added to the upload as a separate field.
const QString kUploadPath = QStringLiteral("/system/crtupload.php?app=set&method=update");
// The device needs a moment to take a new certificate.
constexpr unsigned long kSettleMs = 3000;

ui::DialogTemplate HttpsTemplate() {
    using ui::Ctl;
    ui::DialogTemplate tpl{CSetupSystemSecHTTPS::kTemplateId, QString(), 0, 0, {}};
    auto& c = tpl.controls;
    c.push_back({2091, Ctl::Group, QStringLiteral("HTTPS Connection Policy"), {7, 7, 412, 36}});
    c.push_back({-1, Ctl::Static, QStringLiteral("Connection"), {15, 22, 60, 8}});
    c.push_back({CSetupSystemSecHTTPS::kIdMode, Ctl::Combo, {}, {80, 20, 120, 60}});
    // The frame is placed in pixels by the load; these sit inside it.
    c.push_back({CSetupSystemSecHTTPS::kIdCertificateFrame,
                 Ctl::Group,
                 QStringLiteral("Private Certificate"),
                 {7, 50, 412, 40}});
    c.push_back({CSetupSystemSecHTTPS::kIdPath, Ctl::Edit, {}, {15, 64, 250, 12}});
    c.push_back({CSetupSystemSecHTTPS::kIdFind, Ctl::Button, QStringLiteral("Find..."), {270, 63, 50, 14}});
    c.push_back(
        {CSetupSystemSecHTTPS::kIdUpgrade, Ctl::Button, QStringLiteral("Upgrade"), {325, 63, 50, 14}});
    // This line and the Delete button start hidden; ShowCertificate reveals them once a reply
    // names a certificate.
    c.push_back({CSetupSystemSecHTTPS::kIdCertificate,
                 Ctl::Static,
                 QStringLiteral("File name: Upload time: "),
                 {15, 82, 300, 8},
                 ui::kHidden});
    c.push_back({CSetupSystemSecHTTPS::kIdDelete,
                 Ctl::Button,
                 QStringLiteral("Delete"),
                 {325, 80, 50, 14},
                 ui::kHidden});
    return tpl;
}

}  // namespace

CSetupSystemSecHTTPS::CSetupSystemSecHTTPS(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, HttpsTemplate(), owner) {
    Bind(kIdFind, ui::kClicked, [this] { OnFind(); });
    Bind(kIdUpgrade, ui::kClicked, [this] { OnUpgrade(); });
    Bind(kIdDelete, ui::kClicked, [this] { OnDelete(); });
    // Only the mode is kept here, because the certificate is no part of the page's save query.
    KeepGroups({{{QStringLiteral("https_mode")}, QStringLiteral("Connection"), {kIdMode}}});
}

bool CSetupSystemSecHTTPS::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    auto* mode = Item<QComboBox>(kIdMode);
    // The mode is shown and read back by position, so the row order is the device's numbering: 0
    // is HTTP, 1 is HTTPS and 2 is both. Reordering the rows would change what is saved.
    ui::InsertString(mode, 0, QStringLiteral("HTTP"));
    ui::InsertString(mode, 1, QStringLiteral("HTTPS"));
    ui::InsertString(mode, 2, QStringLiteral("HTTP & HTTPS"));
    return true;
}

int CSetupSystemSecHTTPS::LoadSetup() {
    SetCgiPath(kHttpsPath);
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    MarkLoaded();
    ShowCertificate(reply.Text("private_cert_name"), reply.Text("private_cert_time"));
    // Stored in the same text form that OnDelete makes from its fresh read, so the two can be
    // compared directly.
    shownCertificate_ = CertificateFields(reply).value_or(QString());
    ShowDevicePosition(Item<QComboBox>(kIdMode), reply.Text("https_mode"));
    KeepLoadedPairs(reply, QueryValues());
    return 1;
}

// The name alone decides whether there is a certificate; a reply with a name but no time still
// yields a text.
std::optional<QString> CSetupSystemSecHTTPS::CertificateFields(const SetupReply& reply) {
    if (reply.Text("private_cert_name").isEmpty()) return std::nullopt;
    return QStringLiteral("private_cert_name=") + reply.Text("private_cert_name") +
           QStringLiteral("&private_cert_time=") + reply.Text("private_cert_time");
}

// The line, the Delete button and the frame's size change together. The frame covers pixel rows 80
// to 171 (92 rows) with a certificate and 80 to 144 (65 rows) without, which leaves 27 more for
// the line.
void CSetupSystemSecHTTPS::ShowCertificate(const QString& name, const QString& time) {
    const bool installed = !name.isEmpty();
    // Both values go into one arg call, which replaces the markers in a single pass, so a file
    // name that itself contains "%2" is shown as it is. Without a certificate the old text stays
    // in the control, but hidden.
    if (installed)
        SetDlgItemText(kIdCertificate, QStringLiteral("File name: %1     Uploaded time: %2").arg(name, time));
    ShowDlgItem(kIdCertificate, installed);
    ShowDlgItem(kIdDelete, installed);
    GetDlgItem(kIdCertificateFrame)
        ->setGeometry(installed ? kFrameWithCertificate : kFrameWithoutCertificate);
}

QueryPairs CSetupSystemSecHTTPS::QueryValues() const {
    return {{QStringLiteral("https_mode"), DevicePositionValue(Item<QComboBox>(kIdMode))}};
}

bool CSetupSystemSecHTTPS::MakeSetupQuery(QString& query) {
    if (RefusedBeforeLoad()) return false;
    query = SetQuery(SentPairs(QueryValues()));
    return true;
}

// Only fills in the path field; nothing is sent until Upgrade is clicked. Cancelling leaves the
// field as it was.
void CSetupSystemSecHTTPS::OnFind() {
    ui::FileDialogRequest request;
    request.owner = this;
    request.filter = QStringLiteral("All files (*.*)|*.*|");
    request.flags = ui::kOfnFileMustExist | ui::kOfnPathMustExist | ui::kOfnHideReadOnly;
    QString path;
    if (ui::FileDialog(request, &path) == ui::kIdOk) SetDlgItemText(kIdPath, path);
}

// Runs in a fixed order: check the path, upload, pin the new certificate if it was accepted, wait
// and reload if the device answered, then report a failure and clear the field.
void CSetupSystemSecHTTPS::OnUpgrade() {
    // Trimmed first, so a path of spaces alone counts as none given.
    const QString typed = GetDlgItemText(kIdPath).trimmed();
    if (typed.isEmpty()) {
        MessageBox(QStringLiteral("Warning"), QStringLiteral("No private certificate file specified."),
                   QString(), ui::kMbIconWarning);
        return;
    }
    const QString path = ReadableUploadPath(typed);
    // Leaves the typed text in place, since the clearing at the end is not reached.
    if (path.isEmpty()) return;
    CUploadDialog upload(this, Owner()->Build());
    // The connection, path and file must all be set before DoModal, which runs the upload.
    upload.SetConnection(Owner()->Connection());
    upload.cgiPath = kUploadPath;
    upload.AddFile(QStringLiteral("private_cert_file"), path);
    const bool taken = upload.DoModal() == ui::kIdOk;
    // The upload dialog judged the reply (whole, 2xx, no refusing "res"); a certificate needs res 200.
    const bool accepted = taken && SetupReply(upload.replyText.toStdWString().c_str()).Int("res") == 200;
    // The device serves the new certificate from now on: the next connection must trust it.
    if (accepted) PinInstalledCertificate(Owner()->Connection(), path);
    // A device that answered shows what it holds now, whatever it said.
    if (upload.status != 0) {
        // The wait comes before the load so that the page does not read the device while it is
        // still taking the file.
        ui::SleepLive(this, std::chrono::milliseconds(kSettleMs));
        Load();
    }
    // Also reached when the dialog ended other than with OK. Any reload has already run, so the
    // page behind the message is up to date.
    if (!accepted)
        MessageBox(QStringLiteral("Error"), QStringLiteral("To upload private certificate is failed."),
                   QString(), ui::kMbIconError);
    // Cleared after success and failure alike, so another try starts from choosing a file.
    SetDlgItemText(kIdPath, QString());
}

void CSetupSystemSecHTTPS::OnDelete() {
    if (MessageBox(QStringLiteral("Message"),
                   QStringLiteral("Do you want to delete private certificate file?"), QString(),
                   ui::kMbYesNo | ui::kMbIconQuestion) != ui::kIdYes)
        return;
    // Only the certificate the page shows goes: read just before, one another client put in is told.
    DialogWrite write;
    // The last argument reads the device again with "app=get" and reduces the reply to the text
    // form of shownCertificate_, or to nothing when no certificate is named.
    write.Open(shownCertificate_, QString(),
               OwnerRowRead(*Owner(), kHttpsPath, QStringLiteral("app=get"), [](const QString& reply) {
                   return CertificateFields(SetupReply(reply.toStdWString().c_str()));
               }));
    const DialogWrite::Result result = write.Delete();
    // Any outcome but Write ends here, without a removal request or a change to the pin.
    if (result.outcome != DialogWrite::Outcome::Write) {
        const std::vector<DialogField> fields = {
            {QStringLiteral("private_cert_name"), QStringLiteral("File name"), {}, {}},
            {QStringLiteral("private_cert_time"), QStringLiteral("Uploaded time"), {}, {}},
        };
        TellDialogOutcome(this, *Owner(), QStringLiteral("the private certificate"), QString(), fields,
                          result, true);
        // After a failed read there is nothing newer to show, so the page is left alone; the other
        // outcomes reload it.
        if (result.outcome != DialogWrite::Outcome::ReadFailed) Load();
        return;
    }
    Owner()->SendRequest(kHttpsPath, QStringLiteral("app=set&method=remove"), CMainDialog::kRequestTimeoutMs);
    // The device goes back to a certificate of its own, which the next connection pins anew.
    ForgetDeviceCertificate(Owner()->Connection());
    // The same pause as after an upload, so the load shows the device after the removal.
    ui::SleepLive(this, std::chrono::milliseconds(kSettleMs));
    Load();
}

}  // namespace setup
