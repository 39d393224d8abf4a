#pragma once
// CXButton: a push button drawn from a strip of small images, one per state
// (0 normal, 1 pressed, 2 hovered, 3 disabled), with its caption over the
// image. Without images it draws its caption inside a plain 3-D frame.

#include "platform/ui/dialog.h"

#include <QPushButton>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace setup {

class CXButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr std::uint32_t kDefaultFillColor = 0x808080;  // 0x00BBGGRR
    static constexpr std::uint32_t kDisabledTextColor = 0x999999;
    enum { kImageNormal = 0, kImagePressed = 1, kImageHover = 2, kImageDisabled = 3 };

    explicit CXButton(QWidget* parent = nullptr);

    // Makes the slot's image list once from the plug-in's artwork resourceId,
    // cut into images of width x height with maskColor (0x00BBGGRR)
    // transparent; a later call for a slot that has its list keeps it. Then
    // the slot is the current one and the button draws images. An image that
    // cannot be loaded, or a slot other than 0 and 1, changes nothing. The grow
    // count is accepted for the pages' calls; lists here grow as needed.
    void SetBitmap(int resourceId, int width, int height, int growCount, std::uint32_t maskColor, int slot);
    // Off: the images are drawn over the parent's own background instead of
    // the fill colour.
    void SetFillBackground(bool fill);

    int Mode() const { return mode_; }  // 0: caption only; 1: images
    int CurrentSlot() const { return slot_; }
    int ImageCount(int slot) const;
    bool IsHovering() const { return hover_; }
    // The image the button shows in its present state.
    int ShownImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void DrawItem(QPainter& painter) const;

    std::array<std::optional<std::vector<QPixmap>>, 2> images_;
    int slot_ = 0;
    int mode_ = 0;
    bool hover_ = false;
    std::uint32_t fillColor_ = kDefaultFillColor;
    bool fillBackground_ = true;
};

// The template entry that makes one.
ui::ControlSpec XButtonSpec(int id, const QString& caption, unsigned style = 0);

}  // namespace setup
