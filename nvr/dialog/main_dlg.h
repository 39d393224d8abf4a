#pragma once
// CPCNVR: the NVR's main setup window. Before it opens it reads the
// recorder's "/config.txt" (logo, LAN ports, alarm and channel counts,
// options); the facts choose the tree's rows. Selecting a row shows its page
// under the page cycle (leave check, load); Apply saves the shown page and
// tells the host; a refused credential leads through the log-in popup.

#include <map>
#include <vector>

#include "nvr/core/base_main_dlg.h"
#include "nvr/core/recorder_facts.h"
#include "nvr/dialog/page_tree.h"

namespace nvr {

class CDlgTitleBar;
class CSubSetup;
class CTreeView;

class CPCNVR : public CBaseMainDlg {
    Q_OBJECT
public:
    static constexpr int kApplyId = 3;

    CPCNVR();
    ~CPCNVR() override;

    // Reads "/config.txt" (a failed read keeps the defaults, silently), then
    // opens as the base does.
    int Open(const std::string& host, int port, const std::string& user, const std::string& password,
             SetupHostCallback callback, int context) override;
    // 1 when the dialog may close: nothing chosen, a section, or a page that
    // passes its check and is unchanged (or the user agrees to leave it).
    int QueryLeave() override;

    const RecorderFacts& Facts() const { return facts_; }
    int AlarmOutCount() const { return facts_.alarmOutCount; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    bool PreTranslateKey(QKeyEvent* event) override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;
    int AskLogin(std::wstring& user, std::wstring& password) override;

private:
    void MakePages();
    void MakeTree();
    void MakeButtons();

    void OnPageSelected();
    // Shows row's page (it must have one) and makes it the current row.
    void ShowRow(int row);
    // Loads page, offering the log-in when the recorder refused the account;
    // a failed load is told.
    void LoadPage(CSubSetup* page);
    // Puts the tree's selection on the current row again.
    void SelectCurrentRow();
    CSubSetup* CurrentPage() const;
    void Apply();
    void OnTitleClose();
    // The user answered Yes to leaving a changed page (string 93).
    bool ConfirmLeave();
    // Stops the camera status refresh and the storage page's format polling
    // (freeing its lists).
    void StopPagePolling();
    // The camera status page stops reloading itself.
    void StopStatusRefresh();

    RecorderFacts facts_;
    std::vector<PageTreeRow> rows_;
    std::map<int, CSubSetup*> pages_;  // by kind; children of the dialog
    CDlgTitleBar* titleStrip_ = nullptr;
    CTreeView* tree_ = nullptr;
    int currentRow_ = -1;
    bool guard_ = false;
    bool running_ = false;
};

}  // namespace nvr
