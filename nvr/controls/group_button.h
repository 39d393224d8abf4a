#pragma once
// CGButton: image buttons of which one per group key is selected. A press
// selects the button, puts the group's other enabled buttons back and posts
// high word 1; a press on the selected one sends nothing. A button leaves its
// group when destroyed; the group goes with its last button.

#include <cstdint>

#include "nvr/controls/image_button.h"

namespace nvr {

class CGButton : public CIButton {
    Q_OBJECT
public:
    explicit CGButton(QWidget* parent = nullptr);
    ~CGButton() override;

    // Puts button into the group key (leaving the one it was in).
    static void AddToGroup(std::uint32_t key, CGButton* button);
    // A random key for a group of its own; the generator is seeded once, when
    // the first grouped button is made.
    static std::uint32_t RandomGroupKey();
    // The buttons of a group (empty when the group does not exist).
    static int GroupSize(std::uint32_t key);

    bool IsSelected() const { return selected_; }
    // Sets the selection without a command and without touching the group.
    void SetSelected(bool on);

protected:
    void OnButtonDown() override;
    // A selected button keeps its pressed look; a release sends nothing.
    void OnButtonUp() override;
    void OnHover() override;
    void OnMouseLeave() override;

private:
    void LeaveGroup();

    bool selected_ = false;
    bool grouped_ = false;
    std::uint32_t key_ = 0;
};

}  // namespace nvr
