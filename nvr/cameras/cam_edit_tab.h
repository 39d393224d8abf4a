#pragma once
// What the tabs of the camera edit window share: each is a page of the
// window (not of the main dialog) whose requests carry the window's camera
// and go through the main dialog. Every tab reads the camera again when it
// is selected; a write must be answered "res=200".

#include <string>
#include <vector>

#include "nvr/cameras/camera_protocol.h"
#include "nvr/core/sub_setup.h"

namespace nvr {

class CCamEdit;

class CCamEditTab : public CSubSetup {
    Q_OBJECT
public:
    // Template units of a tab.
    static constexpr int kUnitsWide = 362;
    static constexpr int kUnitsHigh = 305;

    CCamEditTab(int templateId, CCamEdit& owner);
    // A hidden child of the window, the main dialog its main dialog.
    void MakeIn(CCamEdit& owner);

protected:
    const CameraAccount& Camera() const;
    CCamEdit& Owner() const { return owner_; }
    // The tabs' background, and a group frame in their panel colour; the
    // frame's inner area.
    void PaintTabBackground(QPainter& painter) const;
    QRect PaintTabGroup(QPainter& painter, int captionId, int top, int bottom) const;
    // "<string> : " right-aligned in x 30 to 230, centred on y.
    void PaintTabLabel(QPainter& painter, int stringId, int y) const;
    // Drop-down list id holds items, the one equal to current (any case)
    // selected; none is when no item is equal.
    void ListTabItems(int id, const std::vector<std::string>& items, const std::string& current);
    // The chosen item's text of list id; false (text empty) without a choice.
    bool ChosenItem(int id, std::string& text) const;
    // The chosen item of list id into value, unless it is value in another
    // case (ListTabItems shows such a value by that item): the recorder's own
    // spelling stays until the user picks another item.
    void TakeChosenItem(int id, std::string& value) const;

private:
    CCamEdit& owner_;
};

}  // namespace nvr
