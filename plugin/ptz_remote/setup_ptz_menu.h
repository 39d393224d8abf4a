#pragma once
// The remote's "Menu" tab: the dome's on-screen menu driven with a four-way
// pad held down, the lens buttons, and buttons that open the dome's menus,
// send it home and switch its control mode.

#include "plugin/ptz_remote/ptz_remote_tab.h"

namespace setup {

class CSetupPTZMenu : public CPtzRemoteTab {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2063;
    static constexpr int kIdUp = 3001, kIdLeft = 3002, kIdRight = 3003, kIdDown = 3004;
    static constexpr int kIdZoomIn = 3005, kIdZoomOut = 3006, kIdIrisOpen = 3015, kIdIrisClose = 3016;
    static constexpr int kIdFocusFar = 3017, kIdFocusNear = 3018;
    static constexpr int kIdMenu = 3007, kIdEsc = 3008, kIdHome = 3009, kIdCtrlOn = 3034, kIdCtrlOff = 3010;
    static constexpr int kIdPreset = 3011, kIdScan = 3012, kIdTour = 3013, kIdPattern = 3014, kIdAlarm = 3033;

    CSetupPTZMenu(CSetupPTZRemocon* remote, QWidget* parent);
};

}  // namespace setup
