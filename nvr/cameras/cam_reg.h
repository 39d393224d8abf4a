#pragma once
// CCamReg (template 1061): the camera search. The recorder searches its
// networks in one of four modes; the cameras found pile up in a list (a
// camera already held by address and port text is not added again). The
// selected ones are registered into the page's free channels one at a time:
// a worker thread does each camera's requests to the recorder, while the
// log-in question, the row marks and the channel update run on the GUI
// thread. While a run goes on, the window cannot be closed.

#include <QPointer>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "nvr/cameras/camera_search.h"
#include "platform/ui/dialog.h"

namespace nvr {

class CBaseMainDlg;
class CBasicCamManReg;
class CDlgTitleBar;
class CTextLV;

class CCamReg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1061;
    static constexpr int kModeListId = 1052;
    static constexpr int kLocationId = 1014;
    static constexpr int kAddressId = 1053;
    static constexpr int kDomainId = 1012;
    static constexpr int kPortId = 1013;
    static constexpr int kUnusedAddressId = 1054;
    static constexpr int kResultListId = 1024;
    static constexpr int kSearchId = 30000;
    static constexpr int kClearId = 30001;
    static constexpr int kRegisterId = 30002;
    static constexpr int kStopId = 30003;
    static constexpr int kProgressTimerId = 8000;

    CCamReg(CBaseMainDlg& main, CBasicCamManReg& page, QWidget* parent = nullptr);
    // Stops a run still going and waits for its worker.
    ~CCamReg() override;

    const std::vector<CDiscCamera>& Results() const { return results_; }
    bool Running() const { return worker_.joinable(); }

protected:
    bool OnInitDialog() override;
    bool PreTranslateKey(QKeyEvent* event) override;
    void OnOK() override {}
    void OnCancel() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnTimer(int id) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeControls();
    void MakeButtons();
    void OnModeChange();
    void Search();
    // How many of found, in order, the list holds now (it stops at kMaxSearchCameras).
    size_t MergeResults(const std::vector<CDiscCamera>& found);
    void RefillResults();
    void ClearResults();
    void Register();
    void Stop();
    void EndRun();
    void EnableRunControls(bool enable);
    // The row that shows result index, or -1 (the list may be sorted).
    int RowOfResult(int index) const;
    void MarkResult(int index, const char* mark);
    void DeselectAll();
    void TellCamReg(int stringId);

    // The worker's body and its blocking hand-overs to the GUI thread.
    void RunRegistration(std::vector<int> chosen);
    void OnGuiThread(const std::function<void()>& work);
    // On the GUI thread: whether the run goes on (false: log-in cancelled).
    bool AskCameraAccount(const CDiscCamera& camera, bool oneSelected, std::string& user,
                          std::string& password);

    CBaseMainDlg& main_;
    CBasicCamManReg& page_;
    std::vector<CDiscCamera> results_;
    CDlgTitleBar* strip_ = nullptr;
    CTextLV* list_ = nullptr;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{true};
    int registeringRow_ = -1;  // the result index being registered
    int ticks_ = 0;
};

}  // namespace nvr
