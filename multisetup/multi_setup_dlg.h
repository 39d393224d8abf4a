#pragma once
// The progress and result window of every multiple-device operation: one row
// per device with its state in colour, a bar of the devices that reached a
// final state, Close once every device is counted. Cancel (or Escape, or the
// window manager's close) gives the job up and closes the window at once: no
// device is started after it, and the requests in flight are ended (their
// sockets shut) and report nothing. The worker starts once the window is shown
// and only ever sends the job's two messages, which a closed window drops.
// The window's object waits for its worker when it is destroyed, while every
// other window paints and takes input.

#include "multisetup/setup_job.h"
#include "platform/ui/dialog.h"

#include <QColor>

#include <atomic>
#include <thread>

namespace multisetup {

class MultiSetupDlg : public ui::Dialog {
    Q_OBJECT
public:
    enum ControlId { kIdProgress = 2020, kIdList = 2022, kIdMessage = 2023 };
    enum Column { kColumnAddress, kColumnName, kColumnResult };

    MultiSetupDlg(const std::vector<SetupDeviceInfo>& devices, MultiSetupJob& job, JobWorker worker,
                  QWidget* parent = nullptr);
    ~MultiSetupDlg() override;

    static QString StateText(int state);
    // Invalid for "Wait", which keeps the list's own colour.
    static QColor StateColor(int state);
    int Done() const { return done_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    void StartWorker();
    // Gives the job up and ends the window without waiting for the worker.
    void CloseNow(int result);
    void WaitForWorker();
    void SetRow(size_t row, int state);
    void CountFinished();
    // Every device counted: Close on, Cancel off.
    void EnableCloseWhenAllCounted();
    std::intptr_t OnDeviceResult(size_t row, int state);
    std::intptr_t OnDeviceProgress(const UpgradeProgress& progress);

    std::vector<SetupDeviceInfo> devices_;
    MultiSetupJob& job_;
    JobWorker worker_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    bool closed_ = false;  // the user closed the window: the worker's messages are dropped
    int done_ = 0;
};

}  // namespace multisetup
