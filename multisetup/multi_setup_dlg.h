#pragma once
// The progress and result window of every multiple-device operation: one row
// per device with its state in colour, a bar of the devices that reached a
// final state, Close once every device is counted. Cancel (or Escape) stops
// the batch and keeps the window open: no device starts after it, the waits
// end, and what still runs ends its current request and shows its result;
// Close is on at once. Close, Escape after Cancel and the window manager's
// close end the window at once: what still runs is given up (its sockets
// shut) and reports nothing. The worker starts once the window is shown and
// only ever sends the job's two messages, which a closed window drops.
// The window's object waits for its worker when it is destroyed, while every
// other window paints and takes input, for at most kWorkerEndBound: a worker
// still running then goes on alone, holding the job, and reports nothing.

#include "multisetup/setup_job.h"
#include "platform/ui/dialog.h"

#include <QColor>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace multisetup {

// How long the window's object waits, once the window is closed, for its
// given-up worker to end before the call that showed it returns.
inline constexpr std::chrono::milliseconds kWorkerEndBound{1000};

class MultiSetupDlg : public ui::Dialog {
    Q_OBJECT
public:
    enum ControlId { kIdProgress = 2020, kIdList = 2022, kIdMessage = 2023 };
    enum Column { kColumnAddress, kColumnName, kColumnResult };
    // The narrowest the name column gets while it gives way to the address and the result.
    static constexpr int kLeastNameWidth = 48;

    // The worker holds the job as well, so a worker that outlives the window still has it.
    MultiSetupDlg(const std::vector<SetupDeviceInfo>& devices, std::shared_ptr<MultiSetupJob> job,
                  JobWorker worker, QWidget* parent = nullptr);
    ~MultiSetupDlg() override;

    static QString StateText(int state);
    // Invalid for "Wait", which keeps the list's own colour.
    static QColor StateColor(int state);
    int Done() const { return done_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    void StartWorker();
    // Gives the job up and ends the window without waiting for the worker.
    void CloseNow(int result);
    // Up to kWorkerEndBound; then the worker is left to end alone.
    void WaitForWorker();
    void SetRow(size_t row, int state);
    // Address and result whole and in view; the name takes the room left, cut with "..." when it
    // must be (its tooltip holds it whole).
    void FitColumns();
    void CountFinished();
    // Every device counted: Close on, Cancel off.
    void EnableCloseWhenAllCounted();
    std::intptr_t OnDeviceResult(size_t row, int state);
    std::intptr_t OnDeviceProgress(const UpgradeProgress& progress);

    std::vector<SetupDeviceInfo> devices_;
    std::shared_ptr<MultiSetupJob> job_;
    JobWorker worker_;
    std::thread thread_;
    // Shared with the worker's thread, which may outlive the window.
    std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
    bool closed_ = false;     // the user closed the window: the worker's messages are dropped
    bool cancelled_ = false;  // the batch was stopped; the window stays
    int done_ = 0;
};

}  // namespace multisetup
