#pragma once
// CIButton: a push button drawn from the plug-in's images, one per state
// (normal, hover, pressed, disabled and two spare states), either separate
// images or frames of one strip. It posts its commands to the parent window:
// high word 2 on a release that ends a press on it, high word 1 on a press
// when asked for.

#include <QCursor>

#include <array>
#include <optional>

#include "platform/ui/window.h"

class QPainter;

namespace nvr {

// One state at a time.
enum ButtonState : int {
    kStateNormal = 1,
    kStateHover = 2,
    kStatePressed = 4,
    kStateDisabled = 8,
    kState16 = 16,  // spare states no caller uses
    kState32 = 32,
};

// The position of a state in per-state tables (1, 2, 4, 8, 16, 32 -> 0..5); -1 for anything else.
int ButtonStateIndex(int state);

inline constexpr int kNoImage = -1;
inline constexpr int kPressCode = 1;
inline constexpr int kReleaseCode = 2;

class CIButton : public ui::Wnd {
    Q_OBJECT
public:
    explicit CIButton(QWidget* parent = nullptr);

    // Before Create: the strip (0 = none) and its frame count.
    void SetStrip(int imageId, int frames);
    // One image per state in the order 1, 2, 4, 8, 16, 32: a frame index with
    // a strip, else an image id; kNoImage draws nothing in that state.
    void SetStateImages(const std::array<int, 6>& images) { images_ = images; }
    void SetHandCursor();
    void SetPressNotify(bool on) { pressNotify_ = on; }
    // Makes the button a visible child of parent at the point, zero sized,
    // with the control id; FitToBitmap then gives it its size.
    void Create(QWidget* parent, int id, QPoint at);
    // One strip frame (strip width / frames x strip height) or the normal
    // image; the top-left corner stays.
    void FitToBitmap();

    // The owner's switch: enabled flag, state 1 or 8, repaint, and the
    // window's enabled state to match.
    void EnableButton(bool enable);
    bool IsButtonEnabled() const { return enabled_; }
    int State() const { return state_; }
    void SetState(int state);
    // The image or frame of a state (kNoImage for none).
    int ImageOf(int state) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    virtual void DrawBackground(QPainter&) {}
    virtual void DrawImage(QPainter& painter);
    virtual void DrawOverlay(QPainter&) {}

    // The mouse rules; each runs only for an enabled button except OnMouseLeave,
    // which follows a move over the button once the pointer has left.
    virtual void OnButtonDown();
    virtual void OnButtonUp();
    virtual void OnHover();
    virtual void OnMouseLeave();

    // Posts kWmCommand with the control id and code to the parent.
    void Notify(int code) const;
    void Repaint() { update(); }

private:
    void Leave();

    int stripId_ = 0;
    int frames_ = 1;
    std::array<int, 6> images_{kNoImage, kNoImage, kNoImage, kNoImage, kNoImage, kNoImage};
    int state_ = kStateNormal;
    bool enabled_ = true;
    bool tracking_ = false;
    bool pressNotify_ = false;
};

}  // namespace nvr
