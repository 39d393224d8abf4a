#pragma once
// The small modal "Uploading..." window that sends files to the device as one
// multipart POST. The post runs on a worker thread owned by the dialog; the
// worker reports progress and its result through synchronous sends to the
// window, so the GUI thread keeps running and never waits on the worker
// while the upload is on. Close, Escape and Enter do nothing during the run.

#include "platform/ui/dialog.h"
#include "plugin/framework/setup_types.h"

#include <QString>

#include <cstdint>
#include <thread>
#include <vector>

namespace setup {

// Linux has no deny-write sharing: a file (not a folder) that opens for reading can be sent.
bool FileOpensForReading(const QString& path);
// The typed path without blanks around it when that file opens for reading; empty otherwise.
QString ReadableUploadPath(const QString& typed);

struct UploadFileEntry {
    QString fieldName;
    QString path;
};

class CUploadDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2039;        // the Pardeen and Ostrel windows
    static constexpr int kWistraTemplateId = 1026;  // the Wistra window
    static constexpr int kIdProgress = 2216;
    // What a restore's reply must say for the device to have taken the backup.
    static constexpr const char* kBackupAccepted = "Firmware revision of backup is correct";
    // What the worker sends: IDOK as a command after a completed post, a close otherwise.
    static constexpr unsigned kCommandMessage = 0x0111;
    static constexpr unsigned kCloseMessage = 0x0010;

    explicit CUploadDialog(QWidget* parent = nullptr, PluginBuild build = PluginBuild::Pardeen);
    ~CUploadDialog() override;

    void AddFile(const QString& fieldName, const QString& path);
    // Host, active port, TLS flag, credentials and proxy of the window's connection.
    void SetConnection(const DeviceConnection& connection);
    // Runs the upload: kIdOk when the post completed (whatever the device
    // answered, but see backupCheck), kIdCancel when nothing could be sent or
    // the post failed. The worker has been joined when it returns.
    int DoModal();
    bool WorkerRunning() const { return worker_.joinable(); }

    QString host;
    QString cgiPath;  // path followed by its query
    QString user;
    QString password;
    int port = 0;
    int https = 0;
    // Set for a backup restore: a completed post counts only when the reply
    // text holds kBackupAccepted; otherwise the run ends as cancelled with the
    // reply text and status kept. With it clear, an Ostrel window's post
    // counts only when the reply has "res" 200, every other build's when its
    // "res", if it has one, is a yes (200, or the encoders' "s"). In every
    // build the reply must also come whole with a 2xx status
    // (DeviceTookRequest).
    bool backupCheck = false;
    // Uploads go through the same proxy as the window's other requests.
    QString proxyHost;  // empty: none
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
    // After a completed post: the device's reply body and its HTTP status.
    QString replyText;
    int status = 0;
    bool replyWhole = false;
    std::vector<UploadFileEntry> files;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override {}
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    void RunWorker();
    // 0 after a completed post, -1 otherwise.
    int UploadFiles();
    // Whether the completed post's reply counts as the device's yes.
    bool ReplyAccepted() const;

    PluginBuild build_;

    std::thread worker_;
};

}  // namespace setup
