#pragma once
// CTButton: an image button that every press turns on or off; it shows the
// pressed image while on and posts the new value as the command's high word.

#include <QPoint>

#include "nvr/controls/image_button.h"

namespace nvr {

class CTButton : public CIButton {
    Q_OBJECT
    // Readable by name for code that cannot link to this class.
    Q_PROPERTY(bool toggled READ IsToggled)
public:
    explicit CTButton(QWidget* parent = nullptr) : CIButton(parent) {}

    bool IsToggled() const { return toggled_; }
    // Sets the value without a command (a page showing a loaded value).
    void SetToggled(bool on);

protected:
    void OnButtonDown() override;
    void OnButtonUp() override {}
    void OnHover() override;
    void OnMouseLeave() override;

private:
    bool toggled_ = false;
};

// The check-box toggle of the pages and pickers (images 1101 off, 1102 on),
// made visible at the point and sized to its image.
CTButton* MakeToggleButton(QWidget* parent, int id, QPoint at);

}  // namespace nvr
