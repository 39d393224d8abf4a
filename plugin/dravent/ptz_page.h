#pragma once
// The "Basic" tab of "PTZ", read-only: the device's PTZ configurations; for
// the one picked, its name, node, the coordinate spaces offered with their
// ranges, its default space of each kind and its default speeds. A load
// selects the first configuration without showing it.

#include "plugin/dravent/onvif_page.h"

#include "onvif/onvif_types.h"

#include <array>

namespace dravent {

class OnvifPTZSetup : public COnvifPage {
    Q_OBJECT
public:
    static constexpr int kPageId = 18;
    static constexpr int kTemplateId = 1015;
    static constexpr int kIdConfiguration = 1115;
    static constexpr int kIdNode = 1116;
    static constexpr int kIdName = 1117;
    static constexpr int kIdAbsolutePanTilt = 1118;
    static constexpr int kIdAbsoluteZoom = 1119;
    static constexpr int kIdRelativePanTilt = 1120;
    static constexpr int kIdRelativeZoom = 1121;
    static constexpr int kIdContinuousPanTilt = 1122;
    static constexpr int kIdContinuousZoom = 1123;
    static constexpr int kIdPanTiltSpeed = 1124;
    static constexpr int kIdZoomSpeed = 1127;
    static constexpr int kIdPanSpeed = 1125;
    static constexpr int kIdTiltSpeed = 1126;
    static constexpr int kIdZoomSpeedValue = 1128;
    // The "PTZ Timeout" edits, always empty.
    static constexpr std::array<int, 6> kIdTimeout = {1130, 1131, 1132, 1133, 1134, 1135};

    OnvifPTZSetup(int pageId, setup::CMainDialog* owner);

    int LoadSetup() override;
    // Writes nothing: 1 when a configuration, node and absolute pan/tilt
    // space are chosen and the configuration can still be read.
    int SaveSetup() override;
    int HideSetup() override { return 1; }
    // A read that fails, or gives no spaces, takes the list back to the configuration shown.
    void OnConfigurationChanged();

protected:
    bool OnInitDialog() override;

private:
    // The eight space lists from the options, each with the configuration's default chosen.
    void ShowSpaces(const tt__PTZSpaces& spaces, const tt__PTZConfiguration& configuration);
};

}  // namespace dravent
