/*
 * Runs quick setup, firmware update and restore along one path: check the common values of the
 * chosen devices, ask the user for settings or a file, build a job, and hand it with the worker to
 * a modal dialog. A failed check or a cancelled prompt ends the operation quietly by returning.
 * The job must be filled completely before RunDialog, because the dialog and the worker share it
 * from then on.
 */
#include "multisetup/operations.h"

#include "multisetup/multi_setup_dlg.h"
#include "multisetup/quick_setup_pages.h"
#include "multisetup/rivo_setup_api.h"
#include "multisetup/selection.h"
#include "platform/ui/prompts.h"

#include <QApplication>

#include <memory>

namespace multisetup {

namespace {

// Null when no window of the application is active; the dialogs then open without a parent.
QWidget* Owner() {
    return QApplication::activeWindow();
}

// Shared with the worker, which may outlive the window (MultiSetupDlg::WaitForWorker).
std::shared_ptr<MultiSetupJob> MakeJob(const std::vector<SetupDeviceInfo>& devices,
                                       const CommonValues& common) {
    auto job = std::make_shared<MultiSetupJob>();
    job->commonName = common.name;
    job->family = common.family;
    // A copy, so changes to the job's entries do not reach the caller's list.
    job->devices = devices;
    return job;
}

void RunDialog(const std::vector<SetupDeviceInfo>& devices, const std::shared_ptr<MultiSetupJob>& job,
               const JobWorker& worker) {
    MultiSetupDlg dialog(devices, job, worker, Owner());
    dialog.DoModal();
}

// The page of the family fills the job; false when the user did not confirm it.
bool AskSettings(MultiSetupJob& job) {
    const std::wstring& family = job.family;
    if (family == L"Ostrel") {
        CMultiQuickSetupOS page(Owner());
        if (page.DoModal() != ui::kIdOk) return false;
        // Read after DoModal has returned OK, because the page builds its query in OnOK.
        job.query = page.Query().toStdWString();
    } else if (family == L"Pardeen" || family == L"Pardeen2" || family == L"Pardeen3") {
        CMultiQuickSetupPD page(Owner());
        if (page.DoModal() != ui::kIdOk) return false;
        job.query = page.Query().toStdWString();
        // The time travels apart from the query, since the worker sends it in a request of its
        // own.
        job.setTime = page.SetTime();
        job.timeZone = page.TimeZone();
    } else if (family == L"Wistra") {
        CMultiQuickSetup page(Owner());
        // Must come before DoModal: OnInitDialog uses the name to decide whether the default
        // source list is enabled.
        page.SetModelName(QString::fromStdWString(job.commonName));
        if (page.DoModal() != ui::kIdOk) return false;
        job.query = page.Query().toStdWString();
        // Stays empty when the user chose no default source.
        if (job.commonName == L"eSorn4CH") job.liveSource = page.LiveSource().toStdWString();
    }
    // Any other family has no page: its devices all end "Fail".
    return true;
}

// The prompt, then the file; empty when the user gave none.
QString AskFile(const QString& title, const QString& text, const QString& filter) {
    // The box only informs; its result is not used and the file dialog follows in any case.
    ui::MessageBox(Owner(), text, title, ui::kMbOk);
    ui::FileDialogRequest request;
    request.owner = Owner();
    request.filter = filter;
    request.flags = ui::kOfnFileMustExist | ui::kOfnPathMustExist | ui::kOfnHideReadOnly;
    QString path;
    if (ui::FileDialog(request, &path) != ui::kIdOk) return QString();
    return path;
}

}  // namespace

void RunQuickSetup(const std::vector<SetupDeviceInfo>& devices, const JobWorker& worker) {
    const CommonValues common = FindCommonValues(devices, false);
    if (!common.Runnable()) return;
    // AskSettings has no page for these two and would return true, so without this line the dialog
    // would open with an empty query.
    if (common.family == L"Quorrin" || common.family == L"Quorrin2") return;
    auto job = MakeJob(devices, common);
    if (!AskSettings(*job)) return;
    RunDialog(devices, job, worker);
}

void RunFirmwareUpdate(const std::vector<SetupDeviceInfo>& devices, UpgradeTYPE type,
                       const JobWorker& feeder) {
    const CommonValues common = FindCommonValues(devices, true);
    if (!common.Runnable()) return;
    const QString file =
        AskFile(QStringLiteral("Firmware Update"),
                QStringLiteral("Select a firmware file and wait for updating of all devices."),
                QStringLiteral("Firmware files (*.bin;*.cab;*.img)|*.bin;*.cab;*.img|All files (*.*)|*.*|"));
    if (file.isEmpty()) return;
    auto job = MakeJob(devices, common);
    // Stored before RunDialog, as the feeder finds its file through the job.
    job->firmwareFile = file.toStdWString();
    job->upgradeType = type;
    // One command client per device, each with its thread, for as long as the job lasts.
    if (common.family == L"Quorrin2")
        for (SetupDeviceInfo& device : job->devices) {
            // Works on the job's own copy of the devices. One client is added per device in list
            // order, so commandClients[i] belongs to devices[i], and all of them are built on the
            // job's one cancellation object.
            device.runState = 0;
            job->commandClients.push_back(std::make_unique<CRivoSetupAPI>(job->cancellation));
        }
    RunDialog(devices, job, feeder);
}

void RunRestore(const std::vector<SetupDeviceInfo>& devices, const JobWorker& feeder) {
    // Decided by the first device alone, before the common values are worked out. The empty test
    // has to stand first, because front() on an empty vector is undefined.
    if (!devices.empty() && devices.front().modelType == L"Quorrin2") return;
    const CommonValues common = FindCommonValues(devices, true);
    if (!common.Runnable()) return;
    const QString file =
        AskFile(QStringLiteral("Restore"),
                QStringLiteral("Select a backup file and wait for restoration of all devices."),
                QStringLiteral("Restore files (*.tar)|*.tar|All files (*.*)|*.*|"));
    if (file.isEmpty()) return;
    auto job = MakeJob(devices, common);
    job->restoreFile = file.toStdWString();
    RunDialog(devices, job, feeder);
}

}  // namespace multisetup
