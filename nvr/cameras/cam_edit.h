#pragma once
// CCamEdit (template 1078): the modal window in which the user changes one
// camera of the recorder, with the tabs Profile, Video, Audio and Network.
// Each tab reads the camera through the recorder whenever it is selected
// (the one shown too) and Apply writes back what changed. Leaving a changed
// tab, or closing, asks first. The opener reads back whether an Apply had
// changes and the camera's address, which a saved fixed address replaces.

#include <array>

#include "nvr/cameras/camera_protocol.h"
#include "platform/ui/dialog.h"

namespace nvr {

class CBaseMainDlg;
class CCamEditTab;
class CTextGButton;

class CCamEdit : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1078;
    static constexpr int kApplyId = 5;
    // The tab buttons' control ids, in display order: Profile, Video, Audio, Network.
    static constexpr std::array<int, 4> kTabButtonIds{3, 1, 2, 4};

    CCamEdit(CBaseMainDlg& main, CameraAccount camera, QWidget* parent = nullptr);
    ~CCamEdit() override;

    CBaseMainDlg& MainDialog() const { return main_; }
    const CameraAccount& Camera() const { return camera_; }
    void SetCameraAddress(const std::string& address) { camera_.address = address; }
    // Whether any Apply had changes (0 before any).
    int ChangedFlag() const { return changed_; }
    CCamEditTab* CurrentPage() const;

protected:
    bool OnInitDialog() override;
    bool PreTranslateKey(QKeyEvent* event) override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeTitleStrip();
    void MakeTabs();
    void MakeButtons();
    // The leave check, then tab (0..3) read and shown.
    void SelectTab(int tab);
    // A shown tab that passes its check and has changes: the user's answer
    // to leaving it (string 93); true when nothing is at stake.
    bool MayLeaveShownTab();
    void Apply();
    void OnTitleClose();

    CBaseMainDlg& main_;
    CameraAccount camera_;
    int changed_ = 0;
    int current_ = -1;
    std::array<CCamEditTab*, 4> tabs_{};
    std::array<CTextGButton*, 4> tabButtons_{};
};

}  // namespace nvr
