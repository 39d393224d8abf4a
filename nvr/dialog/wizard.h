#pragma once
// CWizard: the guided setup of a new recorder in the main dialog's frame.
// Four steps, each a page of its own (date and time, easy install, camera
// registration, record storage), walked through with Back and Next; Next
// saves a changed page and moves on whatever the save gave, Finish saves the
// last one and closes. A painted list of the step labels stands where the
// main dialog has its tree.

#include <QRect>

#include <array>
#include <string>

#include "nvr/core/base_main_dlg.h"

namespace nvr {

class CDlgTitleBar;
class CIButton;
class CSubSetup;

class CWizard : public CBaseMainDlg {
    Q_OBJECT
public:
    static constexpr int kBackId = 1;
    static constexpr int kNextId = 2;
    static constexpr int kFinishId = 3;
    static constexpr int kCancelId = 4;
    static constexpr int kSteps = 4;

    CWizard();
    ~CWizard() override;

    // The credential first, then "/config.txt" (only the logo, archive and
    // unmount-button flags and the channel count are taken), then opens as
    // the base does. No storage polling outlives the window.
    int Open(const std::string& host, int port, const std::string& user, const std::string& password,
             SetupHostCallback callback, int context) override;

    int Step() const { return step_; }

protected:
    bool OnInitDialog() override;
    bool PreTranslateKey(QKeyEvent* event) override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakePages();
    void MakeButtons();

    void OnBack();
    void OnNext();
    void OnFinish();
    // Applies the shown page and, when it changed, saves it; a save of 200
    // tells the host when tellHost is set.
    // False when the user gave its wait up: the step stays.
    bool SaveStep(bool tellHost);
    // Reads the step shown; a failed read is told.
    void LoadStep();
    void ShowStep(int newStep, int oldStep);
    void ShowNextOrFinish();
    void Close(int result);
    void ClearStoragePage();
    void DrawStepLabel(QPainter& painter, int step) const;

    int step_ = 0;
    CDlgTitleBar* titleStrip_ = nullptr;
    std::array<CSubSetup*, kSteps> pages_{};  // children of the dialog
    std::array<std::wstring, kSteps> labels_;
    CIButton* next_ = nullptr;
    CIButton* finish_ = nullptr;
    QRect treeRect_;
};

}  // namespace nvr
