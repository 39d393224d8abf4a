#pragma once
// "View Angle" of the dome group: flip and tilt-over-angle, and a pan range
// whose two limits the user captures: he drives the dome with the remote to a
// limit and asks the device where it is; the page shows the angle and keeps the
// three raw positions of that side for the save. The Ostrel build has no flip,
// keeps one position text per side and swaps the shown limits with the swap list.

#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"

#include <array>

namespace setup {

class CSetupPTZRemocon;

class CSetupDomeViewAngle : public CSetupInterface {
public:
    static constexpr int kTemplateId = 3512;
    static constexpr int kIdFlip = 2608;
    static constexpr int kIdTiltOverAngle = 2609;
    static constexpr int kIdPanEnable = 2610;
    static constexpr int kIdAutoPan = 2611;
    static constexpr int kIdSwap = 2558;
    static constexpr int kIdRightLimit = 2615;
    static constexpr int kIdLeftLimit = 2616;
    static constexpr int kIdRangeSetup = 2612;
    static constexpr int kIdRightAngleSetup = 2613;
    static constexpr int kIdLeftAngleSetup = 2614;
    static constexpr int kOstrelTemplateId = 3014;

    CSetupDomeViewAngle(int pageId, CMainDialog* owner);
    ~CSetupDomeViewAngle() override;

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    void OnRangeSetupClicked();
    // Captures the dome's present position as the right (or left) limit.
    void OnRightAngleClicked();
    void OnLeftAngleClicked();
    // Exchanges the texts of the right and left limit boxes; the kept positions stay.
    void OnSelchangeSwap();

    CSetupPTZRemocon* Remote() const { return remote_; }
    const LivePreview& Preview() const { return preview_; }

protected:
    bool OnInitDialog() override;

private:
    // side 0: right, 1: left.
    void ShowLimit(int side, const SetupReply& reply);
    void Capture(int side);

    LivePreview preview_;
    CSetupPTZRemocon* remote_ = nullptr;
    // The right limit's positions, then the left's, as they are sent; "0" until
    // loaded or captured (the Ostrel build keeps one text per side).
    std::array<QString, 6> positions_;
    bool loaded_ = false;
    bool ostrel_;
};

}  // namespace setup
