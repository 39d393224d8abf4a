#include "plugin/framework/upload_dialog.h"

#include "platform/ui/controls.h"
#include "plugin/framework/reply_judgement.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/protocol/http_request.h"

#include <QProgressBar>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace setup {

namespace {

ui::DialogTemplate UploadTemplate(PluginBuild build) {
    return ui::DialogTemplate{
        build == PluginBuild::Wistra ? CUploadDialog::kWistraTemplateId : CUploadDialog::kTemplateId,
        QStringLiteral("Uploading..."),
        211,
        23,
        {{CUploadDialog::kIdProgress, ui::Ctl::Progress, {}, {7, 7, 197, 9}}},
    };
}

// The post's progress target. The client reports every 64 KiB sent; the
// positions are posted, so the upload never waits for the dialog's thread to
// be scheduled or to paint, and at most one each kStep: a bar moving by a
// percent needs no more, and each position costs a paint of the window. A new
// position goes when kStep has passed since the upload began or since the last
// one, and always a restart (the next file) and 100, which ends each file. The
// bar starts at 0, so a 0 that would show nothing new costs nothing.
class WindowTarget : public protocol::IMessageTarget {
public:
    explicit WindowTarget(ui::WndHandle window) : window_(std::move(window)) {}
    intptr_t SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override {
        if (message == protocol::CHTTPRequest::kUploadProgressMessage) {
            const auto now = std::chrono::steady_clock::now();
            const bool due = wParam != shown_ && (wParam == 100 || wParam < shown_ || now - sentAt_ >= kStep);
            if (!due) return 0;
            shown_ = wParam;
            sentAt_ = now;
        }
        window_.Post(message, wParam, lParam);
        return 0;
    }

private:
    static constexpr std::chrono::milliseconds kStep{50};
    ui::WndHandle window_;
    uintptr_t shown_ = 0;
    std::chrono::steady_clock::time_point sentAt_ = std::chrono::steady_clock::now();
};

}  // namespace

bool FileOpensForReading(const QString& path) {
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "rb");
    if (!file) return false;
    // A folder opens here too, but there is nothing in it to send.
    struct stat info {};
    const bool folder = fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
    std::fclose(file);
    return !folder;
}

QString ReadableUploadPath(const QString& typed) {
    const QString path = typed.trimmed();
    return !path.isEmpty() && FileOpensForReading(path) ? path : QString();
}

CUploadDialog::CUploadDialog(QWidget* parent, PluginBuild build)
    : ui::Dialog(UploadTemplate(build), parent), build_(build) {}

CUploadDialog::~CUploadDialog() {
    if (worker_.joinable()) worker_.join();
}

void CUploadDialog::AddFile(const QString& fieldName, const QString& path) {
    files.push_back({fieldName, path});
}

void CUploadDialog::SetConnection(const DeviceConnection& connection) {
    host = connection.host;
    port = connection.activePort;
    https = connection.https;
    user = connection.user;
    password = connection.password;
    proxyHost = connection.proxyHost;
    proxyPort = connection.proxyPort;
    proxyUser = connection.proxyUser;
    proxyPassword = connection.proxyPassword;
}

int CUploadDialog::DoModal() {
    const int result = ui::Dialog::DoModal();
    // The run ends on the worker's last message, which it posts as the last thing it does:
    // it never waits for this thread, so it can be joined at once.
    if (worker_.joinable()) worker_.join();
    return result;
}

bool CUploadDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    Item<QProgressBar>(kIdProgress)->setValue(0);
    worker_ = std::thread([this] { RunWorker(); });
    return true;
}

std::intptr_t CUploadDialog::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (msg) {
        case protocol::CHTTPRequest::kUploadProgressMessage: {
            // A bar paints itself at once on each new position; with its updates held it is
            // painted with the window's next paint instead, so that the upload's progress adds
            // no paints, and no CPU, of its own.
            auto* bar = Item<QProgressBar>(kIdProgress);
            bar->setUpdatesEnabled(false);
            bar->setValue(static_cast<int>(wParam));
            bar->setUpdatesEnabled(true);
            return 0;
        }
        case kCommandMessage:
            if (wParam == ui::kIdOk) EndDialog(ui::kIdOk);
            return 0;
        case kCloseMessage:
            EndDialog(ui::kIdCancel);
            return 0;
        default:
            return ui::Dialog::OnMessage(msg, wParam, lParam);
    }
}

void CUploadDialog::RunWorker() {
    if (UploadFiles() == 0 && ReplyAccepted())
        Handle().Post(kCommandMessage, ui::kIdOk);
    else
        Handle().Post(kCloseMessage);
}

bool CUploadDialog::ReplyAccepted() const {
    const SetupReply reply(replyText.toStdWString().c_str());
    // A "res" that is there must be a yes (200, or the encoders' "s"); "res=500" or "res=e" refuse.
    bool body = !reply.Has("res") || reply.Int("res") == 200 || reply.Text("res") == u"s";
    if (backupCheck)
        body = replyText.contains(QLatin1String(kBackupAccepted));
    else if (build_ == PluginBuild::Ostrel)
        body = reply.Int("res") == 200;
    return DeviceTookRequest(replyWhole, status, body);
}

int CUploadDialog::UploadFiles() {
    protocol::CHTTPRequest client;
    client.ClearFormParts();
    int added = 0;
    for (const UploadFileEntry& entry : files) {
        if (!FileOpensForReading(entry.path)) continue;
        const std::wstring name = entry.fieldName.toStdWString(), path = entry.path.toStdWString();
        if (client.AddFormPart(name.c_str(), path.c_str(), 0) == 1) ++added;
    }
    if (added == 0) return -1;
    client.SetProxyW(proxyHost.toStdWString().c_str(), static_cast<uint16_t>(proxyPort),
                     proxyUser.toStdWString().c_str(), proxyPassword.toStdWString().c_str());
    WindowTarget target(Handle());
    if (client.PostMultipart(&target, host.toStdWString().c_str(), cgiPath.toStdWString().c_str(),
                             static_cast<uint16_t>(port), user.toStdWString().c_str(),
                             password.toStdWString().c_str(), https) != 1)
        return -1;
    replyText = QString::fromWCharArray(client.GetReplyText());
    status = client.GetStatusCode();
    replyWhole = client.ReplyWhole();
    return 0;
}

}  // namespace setup
