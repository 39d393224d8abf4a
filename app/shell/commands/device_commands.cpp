/*
 * Carries out maintenance, address assignment, model-list update and spreadsheet export, and works
 * out which commands a tree node offers. A maintenance command builds a question, passes it
 * through Confirm to get an account, and sends through SendMaintenanceLive, which waits for the
 * outcome. Address assignment and export fill a job instead and give it to a worker, so their
 * result tells only whether that worker started. StopCommandWorkers ends both groups of workers.
 */
#include "app/shell/commands/device_commands.h"

#include <QApplication>
#include <QPointer>

#include <memory>

#include "app/devices/assign_ip_worker.h"
#include "app/devices/spreadsheet_export.h"
#include "app/language/lang_ini.h"
#include "app/shell/dialogs/assign_ip_dlg.h"
#include "app/shell/dialogs/dialog_texts.h"
#include "app/shell/dialogs/login_dlg.h"
#include "app/shell/dialogs/model_list_update_dlg.h"
#include "app/shell/dialogs/task_message_box.h"
#include "common/text.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/prompts.h"

namespace corvexa {

namespace {

// Language keys for one command's question: countKey takes the number of devices, oneKey the
// address of a single device.
struct MaintenanceTexts {
    const char16_t* section;
    const char16_t* countKey;
    const char16_t* oneKey;
};

// Factory default is returned after the switch, here and in MaintenanceCodeOf. A new kind needs
// its own case in both, or it would be asked about and sent as a factory default.
MaintenanceTexts TextsOf(MaintenanceKind kind) {
    switch (kind) {
        case MaintenanceKind::kRestart:
            return {u"Restart", u"RestartMSG1", u"RestartMSG2"};
        case MaintenanceKind::kReset:
            return {u"Reset", u"ResetMSG1", u"ResetMSG2"};
        case MaintenanceKind::kFactoryDefault:
            break;
    }
    return {u"FactoryDefault", u"FactoryMSG1", u"FactoryMSG2"};
}

// Gives an empty string when no language table is found, so the callers need no null test of their
// own.
QString LangText(const DeviceCommandContext& context, std::u16string_view section, std::u16string_view key) {
    const CLangIni* lang = DialogLanguage(context.lang);
    return lang ? DialogText(*lang, section, key) : QString();
}

// SubstituteArgs works on UTF-16 standard strings, so the text and its one value are converted and
// the result is converted back.
QString Substituted(const QString& text, const QString& arg) {
    const std::u16string value = arg.toStdU16String();
    const std::u16string out = SubstituteArgs(text.toStdU16String(), {value});
    return QString::fromStdU16String(out);
}

// Confirmation and log-in; false when the user declines either.
bool Confirm(const DeviceCommandContext& context, const QString& question, const QString& content,
             std::string& user, std::string& password) {
    const QString title = LangText(context, u"DeviceMenu", u"Maintenance");
    // Any answer but Yes ends the command here, before the log-in is shown.
    if (ShowTaskMessageBox(ui::kMbYesNo | ui::kMbIconInformation, context.parent, title, question, content) !=
        ui::kIdYes)
        return false;
    LoginDialog login(QString(), QString(), context.parent, context.lang);
    // Without an account the maker's devices would refuse anyway; cancelling ends the command.
    if (login.DoModal() != ui::kIdOk) return false;
    // The account is handed out only on this path; after a false result user and password are as
    // the caller left them.
    user = common::WideToAnsi(login.UserName().toStdWString());
    password = common::WideToAnsi(login.Password().toStdWString());
    return true;
}

// The devices are asked on a worker behind a wait window with a Cancel, while
// the main window stays usable; a Cancel sends nothing more.
devices::MaintenanceOutcome SendMaintenanceLive(const DeviceCommandContext& context,
                                                const devices::DeviceList& targets, int code,
                                                const std::string& user, const std::string& password,
                                                devices::MaintenanceRoute route) {
    devices::MaintenanceOutcome outcome;
    // The callable captures by reference and fills outcome, so it must have finished before
    // WaitLive returns and outcome is read.
    ui::WaitLive(nullptr, [&] {
        outcome = devices::SendMaintenance(context.discovery, context.ctrler, targets, code, user, password,
                                           route, context.loginTimeoutMs);
    });
    return outcome;
}

}  // namespace

int MaintenanceCodeOf(MaintenanceKind kind) {
    switch (kind) {
        case MaintenanceKind::kRestart:
            return devices::kRestartCode;
        case MaintenanceKind::kReset:
            return devices::kResetCode;
        case MaintenanceKind::kFactoryDefault:
            break;
    }
    return devices::kFactoryDefaultCode;
}

devices::MaintenanceOutcome RunMaintenanceCommand(MaintenanceKind kind, const devices::DeviceList& selected,
                                                  const DeviceCommandContext& context) {
    // Yields a default outcome, the same value as after a declined question, so the result alone
    // does not tell the two cases apart.
    if (selected.empty()) return {};
    const MaintenanceTexts texts = TextsOf(kind);
    QString question;
    // Three devices fill the countKey text with 3, while a single device fills the oneKey text
    // with its request address, letting the user see which one is meant.
    if (selected.size() > 1)
        question =
            Substituted(LangText(context, texts.section, texts.countKey), QString::number(selected.size()));
    else
        question = Substituted(LangText(context, texts.section, texts.oneKey),
                               QString::fromStdWString(selected.front().GetRequestAddress()));
    std::string user, password;
    if (!Confirm(context, question, LangText(context, texts.section, u"MainMSG"), user, password)) return {};
    return SendMaintenanceLive(context, selected, MaintenanceCodeOf(kind), user, password,
                               devices::MaintenanceRoute::kByDeviceKind);
}

devices::MaintenanceOutcome RunNodeMaintenanceCommand(MaintenanceKind kind, TreeNodeKind node,
                                                      const devices::DeviceList& children,
                                                      const DeviceCommandContext& context) {
    if (children.empty() || node == TreeNodeKind::kOther) return {};
    const MaintenanceTexts texts = TextsOf(kind);
    const QString question =
        Substituted(LangText(context, texts.section, texts.countKey), QString::number(children.size()));
    std::string user, password;
    if (!Confirm(context, question, LangText(context, texts.section, u"MainMSG"), user, password)) return {};
    // kOther has already returned above, so the second branch can only mean the ONVIF node. A new
    // node kind would also land there unless it is handled first.
    const auto route =
        node == TreeNodeKind::kModel ? devices::MaintenanceRoute::kByMac : devices::MaintenanceRoute::kOnvif;
    return SendMaintenanceLive(context, children, MaintenanceCodeOf(kind), user, password, route);
}

bool RunAssignIpCommand(const devices::DeviceList& selected, const DeviceCommandContext& context,
                        uint32_t pauseMs) {
    if (selected.empty()) return false;
    // The job holds the device list itself, because the worker goes on after this function has
    // returned. The controller and discovery handle are bare pointers that the job does not own,
    // so both must outlive the worker.
    auto job = std::make_unique<devices::AssignIpJob>();
    job->devices = selected;
    job->controller = context.ctrler;
    job->discovery = context.discovery;
    job->pauseMs = pauseMs;

    // The dialog describes the first device even when several are selected; singleDevice tells it
    // which case it has.
    const devices::DeviceCommonInfo& first = selected.front();
    CAssignIPAddressDlg dlg(context.parent, context.lang);
    // The display name is preferred, and the plain model name fills in when it is empty.
    const std::wstring shown = first.GetDisplayModelName();
    dlg.model = QString::fromStdWString(shown.empty() ? first.GetModelName() : shown);
    dlg.name = QString::fromStdWString(first.GetName());
    dlg.macAddress = QString::fromStdWString(first.GetMacAddress());
    dlg.currentAddress = QString::fromStdWString(first.GetAddress(0));
    dlg.checkState = first.checkState;
    dlg.vendorDevice = first.IsVendorDevice() ? 1 : 0;
    dlg.singleDevice = selected.size() == 1 ? 1 : 0;
    if (dlg.DoModal() != ui::kIdOk) return false;

    // A notice, not a refusal: with five devices and a count of 3 the message appears, and the job
    // still starts with all five. With DHCP the count does not matter, so nothing is said.
    if (dlg.count < static_cast<int>(selected.size()) && !dlg.dhcp)
        ui::MessageBox(context.parent, LangText(context, u"AssignIPDialog", u"LessIP"),
                       QStringLiteral("Corvexa"), ui::kMbOk);

    // network has three parts, while the mask and gateway below have four; the host numbers travel
    // separately as nextHost, lastHost and step.
    for (int i = 0; i < 3; ++i)
        job->network[i] = dlg.network[i];
    job->nextHost = dlg.firstHost;
    job->lastHost = dlg.lastHost;
    job->step = dlg.step;
    job->dhcp = dlg.dhcp;
    job->subnetMaskSet = dlg.subnetMaskSet;
    job->gatewaySet = dlg.gatewaySet;
    for (int i = 0; i < 4; ++i) {
        job->subnetMask[i] = dlg.subnetMask[i];
        job->gateway[i] = dlg.gateway[i];
    }
    // Ownership of the job moves away here, so it must not be touched after this call.
    return devices::StartAssignIp(std::move(job), devices::AssignIpWorkers());
}

void RunModelListUpdateCommand(QWidget* parent, const CLangIni* lang) {
    CModelListUpdateDlg dlg(parent, lang);
    dlg.DoModal();
}

QString ExportDoneText() {
    return QStringLiteral("Excel file is successfully created.");
}

QString ExportFailedText() {
    return QStringLiteral("The Excel file could not be created.");
}

QString ExportNothingText() {
    return QStringLiteral("There are no devices to export.");
}

bool RunExportCommand(const devices::DeviceList& nodeDevices, QWidget* parent) {
    // A workbook of the header alone would be confirmed as if it held the devices.
    if (nodeDevices.empty()) {
        ui::MessageBox(parent, ExportNothingText(), QStringLiteral("Corvexa"), ui::kMbOk);
        return false;
    }
    ui::FileDialogRequest request;
    request.owner = parent;
    request.save = true;
    request.flags = ui::kOfnOverwritePrompt;
    // The workbook is written in the .xlsx format.
    request.filter = QStringLiteral("XLSX File(*.xlsx)|*.xlsx|");
    QString path;
    // An accepted dialog without a path is treated like a cancel.
    if (ui::FileDialog(request, &path) != ui::kIdOk || path.isEmpty()) return false;
    auto job = std::make_unique<devices::ExportJob>();
    job->records = nodeDevices;
    job->path = path.toStdString();
    // Becomes null if the window is destroyed while the export runs; the message then appears
    // without an owner instead of using a dead pointer.
    QPointer<QWidget> owner(parent);
    return devices::StartSpreadsheetExport(
        std::move(job),
        [owner](bool saved) {
            // Without an application object there is no event loop to post to, so the message is
            // dropped.
            if (!qApp) return;
            // Shown by the GUI thread; the worker never touches a window.
            QMetaObject::invokeMethod(
                qApp,
                [owner, saved] {
                    ui::MessageBox(owner.data(), saved ? ExportDoneText() : ExportFailedText(),
                                   QStringLiteral("Corvexa"), ui::kMbOk);
                },
                Qt::QueuedConnection);
        },
        devices::ExportWorkers());
}

// Starts from the first child's model type and lets the other children only narrow the result. Two
// children of one type, one of them with checkState 1, lose the three maintenance entries but keep
// firmware upgrade and status check.
std::vector<int> ModelNodeMenuCommands(const devices::DeviceList& children) {
    if (children.empty()) return {};
    std::wstring key = children.front().GetModelType();
    bool allConnected = true;
    for (const devices::DeviceCommonInfo& child : children) {
        // An empty key marks a mix and cannot recover: a later child either differs from the empty
        // key and clears it again, or has an empty type itself.
        if (child.GetModelType() != key) key.clear();
        if (child.checkState != 0) allConnected = false;
    }
    if (key.empty()) return {};
    const devices::DeviceCommonInfo& last = children.back();
    std::vector<int> ids;
    // The comparison is exact, so Quorrin loses quick setup but keeps restore, while Quorrin2
    // keeps quick setup and loses restore further down.
    if (key != L"Quorrin") ids.push_back(kIdTreeQuickSetup);
    if (allConnected) ids.insert(ids.end(), {kIdTreeRestart, kIdTreeReset, kIdTreeFactoryDefault});
    ids.push_back(kIdTreeUpgradeFirmware);
    if (last.analyticsUpgrade) ids.push_back(kIdTreeVcaUpgradeFirmware);
    if (last.cameraModuleUpgrade) ids.push_back(kIdTreeUpgradeCameraModule);
    if (last.ptzModuleUpgrade) ids.push_back(kIdTreeUpgradePtzModule);
    if (key != L"Quorrin2") ids.push_back(kIdTreeRestore);
    ids.push_back(kIdTreeCheckStatus);
    return ids;
}

std::vector<int> OnvifNodeMenuCommands(const devices::DeviceList& children) {
    if (children.empty()) return {};
    for (const devices::DeviceCommonInfo& child : children)
        if (child.checkState != 0) return {};
    return {kIdTreeRestart, kIdTreeReset, kIdTreeFactoryDefault};
}

void StopCommandWorkers() {
    devices::AssignIpWorkers().StopAll();
    // Exports are joined without a stop request, so a workbook under way is still finished and
    // this call can last as long as the writing does.
    devices::ExportWorkers().JoinAll();
}

}  // namespace corvexa
