#pragma once
// Camera firmware page (template 1025, as NVR Upgrade): a firmware image
// chosen here goes to the recorder's "/update.php" exactly as on the NVR
// Upgrade page; the grid of per-channel toggles beneath takes no part in it.
// No row of the page tree and no wizard step shows this page.

#include "nvr/pages/sys_transfer.h"

namespace nvr {

class CCameraUpgrade : public CSysUpgrade {
    Q_OBJECT
public:
    // Channel n's toggle has control id n + kFirstToggleId - 1.
    static constexpr int kFirstToggleId = 10;
    static constexpr int kMaxChannels = 32;

    CCameraUpgrade();

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeChannelToggles();
};

}  // namespace nvr
