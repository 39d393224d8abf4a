#include "multisetup/multi_setup_dlg.h"

#include "platform/ui/controls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace multisetup {

namespace {

constexpr unsigned kWmStartWorker = 0x7F01;

ui::DialogTemplate ResultTemplate() {
    using ui::Ctl;
    return {2000,
            QStringLiteral("Setup Result"),
            249,
            186,
            {
                {ui::kIdOk, Ctl::Button, QStringLiteral("Close"), {134, 168, 50, 14}, ui::kDefault},
                {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {191, 168, 50, 14}},
                {MultiSetupDlg::kIdProgress, Ctl::Progress, QString(), {7, 37, 235, 13}},
                {MultiSetupDlg::kIdList, Ctl::Report, QString(), {7, 56, 235, 106}},
                {MultiSetupDlg::kIdMessage, Ctl::Static, QString(), {7, 6, 232, 21}, ui::kCenter},
            }};
}

struct StateLook {
    const char* text;
    QRgb color;  // 0: the list's own
};

const StateLook kStates[] = {
    {"Wait", 0},
    {"Success", qRgb(0, 255, 0)},
    {"File Uploading", qRgb(90, 174, 255)},
    {"Device Rebooting", qRgb(90, 174, 255)},
    {"Wrong User/Password", qRgb(255, 0, 0)},
    {"File Uploading Fail", qRgb(255, 0, 0)},
    {"Unknown Fail", qRgb(255, 0, 0)},
    {"Wrong firmware for this camera", qRgb(255, 0, 0)},
    {"Wrong backup file for this camera", qRgb(255, 0, 0)},
    {"Invalid version", qRgb(255, 0, 0)},
    {"Do not support upgrade", qRgb(255, 0, 0)},
    {"Not enough space", qRgb(255, 0, 0)},
    {"Fail", qRgb(255, 0, 0)},
    {"Not Confirmed", qRgb(255, 0, 0)},
};

bool KnownState(int state) {
    return state >= 0 && state < static_cast<int>(std::size(kStates));
}

// The states a result message counts as final.
bool FinalResult(int state) {
    switch (state) {
        case kSuccess:
        case kWrongAccount:
        case kUploadFail:
        case kUnknownFail:
        case kWrongFirmware:
        case kWrongBackup:
        case kFail:
        case kNotConfirmed:
            return true;
        default:
            return false;
    }
}

int ProgressState(int kind) {
    switch (kind) {
        case 0:
            return kFileUploading;
        case 1:
            return kNotSupported;
        case 2:
            return kInvalidVersion;
        case 3:
            return kNoSpace;
        default:
            return kWait;
    }
}

QString Message(const MultiSetupJob& job) {
    if (!job.firmwareFile.empty())
        return QStringLiteral(
            "DO NOT turn off devices!\n It takes a few minutes to complete firmware upgrade!");
    if (!job.restoreFile.empty())
        return QStringLiteral("DO NOT turn off devices!\n It takes a few seconds to complete restoration!");
    return QStringLiteral("Device Setup");
}

}  // namespace

MultiSetupDlg::MultiSetupDlg(const std::vector<SetupDeviceInfo>& devices, std::shared_ptr<MultiSetupJob> job,
                             JobWorker worker, QWidget* parent)
    : ui::Dialog(ResultTemplate(), parent),
      devices_(devices),
      job_(std::move(job)),
      worker_(std::move(worker)) {
    // No system menu: the window ends through Close only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

MultiSetupDlg::~MultiSetupDlg() {
    closed_ = true;
    job_->GiveUp();
    WaitForWorker();
}

QString MultiSetupDlg::StateText(int state) {
    return KnownState(state) ? QString::fromLatin1(kStates[state].text) : QString();
}

QColor MultiSetupDlg::StateColor(int state) {
    return KnownState(state) && kStates[state].color ? QColor(kStates[state].color) : QColor();
}

bool MultiSetupDlg::OnInitDialog() {
    Item<QProgressBar>(kIdProgress)->setRange(0, static_cast<int>(devices_.size()));
    Item<QProgressBar>(kIdProgress)->setValue(0);
    EnableDlgItem(ui::kIdOk, false);
    auto* list = Item<ui::ReportList>(kIdList);
    // The list's own width: its viewport has no size of its own until the window first shows.
    const int width = list->width() - 2 * list->frameWidth();
    // The name tells apart devices whose addresses a user does not know by heart.
    list->InsertColumn(kColumnAddress, QStringLiteral("IP"), width / 3);
    list->InsertColumn(kColumnName, QStringLiteral("Name"), width / 3);
    list->InsertColumn(kColumnResult, QStringLiteral("Result"), width - 2 * (width / 3));
    list->header()->setSectionResizeMode(QHeaderView::Fixed);
    list->header()->setSectionsClickable(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setTextElideMode(Qt::ElideRight);
    // A scroll bar that comes or goes changes the room.
    list->viewport()->installEventFilter(this);
    for (size_t row = 0; row < devices_.size(); ++row) {
        list->InsertItem(static_cast<int>(row), QString::fromStdWString(devices_[row].address));
        list->topLevelItem(static_cast<int>(row))
            ->setToolTip(kColumnName, QString::fromStdWString(devices_[row].name));
        SetRow(row, kWait);
    }
    SetDlgItemText(kIdMessage, Message(*job_));
    job_->dialog = Handle();
    // Started from the loop, so the window is on the screen first.
    PostMessage(kWmStartWorker);
    return true;
}

void MultiSetupDlg::StartWorker() {
    if (!worker_ || thread_.joinable()) return;
    *running_ = true;
    // Everything the thread uses is its own or shared: it may outlive the window.
    thread_ = std::thread([job = job_, worker = worker_, running = running_] {
        {
            // Every socket the worker opens is shut when the job is given up.
            const platform::net::CancelScope scope(job->cancellation);
            worker(*job);
        }
        *running = false;
        // Wakes the wait for the worker's end.
        QMetaObject::invokeMethod(
            qApp, [] {}, Qt::QueuedConnection);
    });
}

void MultiSetupDlg::WaitForWorker() {
    // The window is closed; the worker's last messages are dropped as they come,
    // and the other windows paint and take input.
    bool past = false;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, [&past] { past = true; });
    bound.start(kWorkerEndBound);
    while (*running_ && !past)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!thread_.joinable()) return;
    // A worker stuck past the bound (a call its job's cancellation does not reach) ends alone; it holds
    // the job, and a given-up job reports nothing.
    if (*running_)
        thread_.detach();
    else
        thread_.join();
}

void MultiSetupDlg::CloseNow(int result) {
    closed_ = true;
    job_->GiveUp();
    EndDialog(result);
}

void MultiSetupDlg::OnOK() {
    // Every device is counted, or the batch was cancelled: what still runs is given up.
    CloseNow(ui::kIdOk);
}

void MultiSetupDlg::OnCancel() {
    // With nothing left to stop, Escape closes the window.
    if (cancelled_ || !GetDlgItem(ui::kIdCancel)->isEnabled()) {
        CloseNow(ui::kIdCancel);
        return;
    }
    // The rows stay to tell what each device reached: the requests in flight end now, each told.
    cancelled_ = true;
    job_->Cancel();
    EnableDlgItem(ui::kIdOk, true);
    EnableDlgItem(ui::kIdCancel, false);
}

void MultiSetupDlg::OnClose() {
    CloseNow(ui::kIdCancel);
}

void MultiSetupDlg::SetRow(size_t row, int state) {
    auto* list = Item<ui::ReportList>(kIdList);
    const int r = static_cast<int>(row);
    list->SetItemText(r, kColumnAddress, QString::fromStdWString(devices_[row].address));
    list->SetItemText(r, kColumnName, QString::fromStdWString(devices_[row].name));
    if (KnownState(state)) {
        list->SetItemText(r, kColumnResult, StateText(state));
        const QColor color = StateColor(state);
        if (color.isValid()) list->topLevelItem(r)->setForeground(kColumnResult, color);
    }
    FitColumns();
}

bool MultiSetupDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && GetDlgItem(kIdList) &&
        watched == Item<ui::ReportList>(kIdList)->viewport())
        FitColumns();
    return ui::Dialog::eventFilter(watched, event);
}

void MultiSetupDlg::FitColumns() {
    auto* list = Item<ui::ReportList>(kIdList);
    const int room =
        list->viewport()->width() > 0 ? list->viewport()->width() : list->width() - 2 * list->frameWidth();
    auto needed = [list](int column) {
        const int title = list->header()->sectionSizeHint(column);
        return std::max(title, static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column));
    };
    // The result, then the address, keep their width; the name fills the rest and never pushes
    // the result out of view. Only when even the least name leaves no room does the list scroll.
    const int result = needed(kColumnResult);
    const int address = needed(kColumnAddress);
    const int name = std::max(kLeastNameWidth, std::min(needed(kColumnName), room - address - result));
    list->setColumnWidth(kColumnAddress, address);
    list->setColumnWidth(kColumnName, name);
    list->setColumnWidth(kColumnResult, std::max(result, room - address - name));
}

void MultiSetupDlg::CountFinished() {
    ++done_;
    Item<QProgressBar>(kIdProgress)->setValue(done_);
}

void MultiSetupDlg::EnableCloseWhenAllCounted() {
    if (done_ != static_cast<int>(devices_.size())) return;
    EnableDlgItem(ui::kIdOk, true);
    EnableDlgItem(ui::kIdCancel, false);
}

std::intptr_t MultiSetupDlg::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // A closed window shows and counts nothing more: a request given up is never reported.
    if (closed_ && (msg == kWmStartWorker || msg == kWmDeviceResult || msg == kWmDeviceProgress)) return 0;
    switch (msg) {
        case kWmStartWorker:
            StartWorker();
            return 1;
        case kWmDeviceResult:
            return OnDeviceResult(wParam, static_cast<int>(lParam));
        case kWmDeviceProgress:
            return OnDeviceProgress(*reinterpret_cast<const UpgradeProgress*>(wParam));
        default:
            return ui::Dialog::OnMessage(msg, wParam, lParam);
    }
}

std::intptr_t MultiSetupDlg::OnDeviceResult(size_t row, int state) {
    if (row >= devices_.size()) return 0;
    SetRow(row, state);
    if (FinalResult(state)) CountFinished();
    EnableCloseWhenAllCounted();
    return 1;
}

std::intptr_t MultiSetupDlg::OnDeviceProgress(const UpgradeProgress& progress) {
    if (progress.deviceIndex < 0 || static_cast<size_t>(progress.deviceIndex) >= devices_.size()) return 0;
    const auto row = static_cast<size_t>(progress.deviceIndex);
    int state = ProgressState(progress.kind);
    SetRow(row, state);
    const bool stillUploading = state == kFileUploading && progress.percent != 100;
    if (!stillUploading) {
        if (state == kFileUploading) state = kSuccess;
        if (row < job_->devices.size()) job_->SetRunState(row, 2);
        CountFinished();
        SetRow(row, state);
    }
    EnableCloseWhenAllCounted();
    return 1;
}

}  // namespace multisetup
