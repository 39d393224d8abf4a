#pragma once
// What both tabs of the PTZ remote share: the image buttons of the pad and the
// lens, moves that run while a button is held down, and Escape kept from
// closing the tab.

#include "platform/ui/dialog.h"

#include <vector>

namespace setup {

class CSetupPTZRemocon;

// The image buttons' artwork, ids 3800 to 3814 in this order.
enum class RemoteImage {
    Up,
    Left,
    Right,
    Down,
    LeftUp,
    LeftDown,
    RightUp,
    RightDown,
    Enter,
    ZoomIn,
    ZoomOut,
    IrisOpen,
    IrisClose,
    FocusFar,
    FocusNear
};

struct RemoteImageButton {
    int id;
    RemoteImage image;
    int holdAction;  // started on press and stopped on release; -1: a plain click button
};

class CPtzRemoteTab : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kImageSize = 26;
    static constexpr int kClickSpeed = 4;  // pan and tilt speed of clicks

    static int BitmapId(RemoteImage image);
    static QPoint ImagePlace(RemoteImage image);  // pixels
    // The action that pressing the image button id starts; -1 when it is no hold button.
    int HoldAction(int id) const;
    bool IsHeld() const { return held_; }

protected:
    CPtzRemoteTab(int templateId, std::vector<ui::ControlSpec> controls,
                  std::vector<RemoteImageButton> images, CSetupPTZRemocon* remote, QWidget* parent);

    bool OnInitDialog() override;
    // A tab is never ended: Enter on a list would otherwise hide it for good.
    void OnOK() override {}
    void OnCancel() override {}
    bool PreTranslateKey(QKeyEvent* event) override;
    bool PreTranslateMouse(QWidget* target, QMouseEvent* event) override;
    // Speeds of held moves.
    virtual int PanSpeed() const { return 0; }
    virtual int TiltSpeed() const { return 0; }
    // A click's action, with speeds 4 and 4.
    int Click(int action, int value = 0);
    CSetupPTZRemocon* Remote() const { return remote_; }

private:
    CSetupPTZRemocon* remote_;
    std::vector<RemoteImageButton> images_;
    int heldAction_ = 0;
    bool held_ = false;
};

}  // namespace setup
