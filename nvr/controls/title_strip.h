#pragma once
// What the two caption strips share: the painting (background stretched over
// the width, logo, title), the close button in the top-right corner, and
// dragging the window by the strip.

#include <QColor>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <string>

#include "nvr/controls/surfaces.h"
#include "nvr/core/recorder_facts.h"

class QPainter;

namespace nvr {

class CIButton;

inline constexpr int kTitleBackgroundId = 1003;
inline constexpr int kCloseButtonId = 4;
inline constexpr int kCloseNormalImage = 1009;
inline constexpr int kCloseHoverImage = 1074;
inline constexpr int kClosePressedImage = 1010;
// The colour the owners give the title.
inline const QColor kTitleColor{210, 210, 210};

// The strip's look over a client area of width x height.
void PaintTitleStrip(QPainter& painter, int width, int height, int backgroundId, int logoId,
                     const std::wstring& title, const QColor& colour);

// The width a strip needs to show title whole between its logo and its close
// button.
int TitleStripWidth(int logoId, const std::wstring& title);
// Widens strip's window to width when it is narrower (a fixed width stays
// fixed), and the strip with it when it spans the window: a translated title
// is never cut.
void WidenWindowForTitle(QWidget& strip, int width);

// The close button, child 4 of strip, with its normal, hover and pressed
// images (disabledImage for state 8, kNoImage for none), sized to its image.
CIButton* MakeCloseButton(QWidget* strip, int normal, int hover, int pressed, int disabledImage);
// At (client width - 22, 3), 19 x 17.
void PlaceCloseButton(CIButton* button, int clientWidth);

// Moves the strip's window while the left button drags it: the platform's
// own move where it offers one, else following the pointer.
class TitleDrag {
public:
    void Press(QWidget* strip, QMouseEvent* event);
    void Move(QMouseEvent* event);
    void Release() { window_ = nullptr; }

private:
    QPointer<QWidget> window_;
    QPoint pressedAt_;
    QPoint windowAt_;
};

// A caption strip on a window class of ours (a child dialog or a plain
// window): its title, logo and background, its painting and its drag.
template <class Window>
class TitleStrip : public Window {
public:
    using Window::Window;

    void SetTitle(const std::wstring& title) {
        title_ = title;
        WidenWindowForTitle(*this, TitleWidth());
        this->update();
    }
    const std::wstring& Title() const { return title_; }
    // The strip's width that shows the title whole.
    int TitleWidth() const { return TitleStripWidth(logoId_, title_); }
    void SetTitleColor(const QColor& colour) {
        titleColor_ = colour;
        this->update();
    }
    int LogoId() const { return logoId_; }

protected:
    void paintEvent(QPaintEvent*) override {
        CTempDC dc(this);
        PaintTitleStrip(dc.Painter(), dc.Width(), dc.Height(), backgroundId_, logoId_, title_, titleColor_);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) drag_.Press(this, event);
    }
    // The second press of a double click does nothing.
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent* event) override { drag_.Move(event); }
    void mouseReleaseEvent(QMouseEvent*) override { drag_.Release(); }

    int backgroundId_ = kTitleBackgroundId;
    int logoId_ = kDefaultLogoId;
    std::wstring title_;
    QColor titleColor_{Qt::black};

private:
    TitleDrag drag_;
};

}  // namespace nvr
