#pragma once
// The remote's "Control" tab: the direction pad with ENTER, zoom, iris and
// focus held down to move, the pan and tilt speeds of those moves, and rows
// that start a preset, an auto scan, a tour or a pattern.

#include "plugin/ptz_remote/ptz_remote_tab.h"

namespace setup {

class CSetupPTZControl : public CPtzRemoteTab {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2062;
    static constexpr int kIdUp = 3001, kIdLeft = 3002, kIdRight = 3003, kIdDown = 3004;
    static constexpr int kIdLeftUp = 3022, kIdRightUp = 3023, kIdLeftDown = 3024, kIdRightDown = 3025;
    static constexpr int kIdEnter = 3026;
    static constexpr int kIdZoomIn = 3005, kIdZoomOut = 3006, kIdIrisOpen = 3007, kIdIrisClose = 3008;
    static constexpr int kIdFocusFar = 3009, kIdFocusNear = 3010;
    static constexpr int kIdPanSpeed = 3027, kIdTiltSpeed = 3028;
    static constexpr int kIdPreset = 3029, kIdAutoScan = 3030, kIdTour = 3031, kIdPattern = 3032;
    static constexpr int kIdPresetGo = 3011, kIdPresetSave = 3012;
    static constexpr int kIdAutoScanGo = 3013, kIdAutoScanPrevious = 3014, kIdAutoScanNext = 3015;
    static constexpr int kIdTourGo = 3016, kIdTourPrevious = 3017, kIdTourNext = 3018;
    static constexpr int kIdPatternGo = 3019, kIdPatternPrevious = 3020, kIdPatternNext = 3021;

    CSetupPTZControl(CSetupPTZRemocon* remote, QWidget* parent);

protected:
    bool OnInitDialog() override;
    int PanSpeed() const override;
    int TiltSpeed() const override;

private:
    // The item data of the list's selected entry.
    int Selected(int listId) const;
    // Selects the entry step places on (wrapping round), then starts it with action.
    void StepAndStart(int listId, int step, int action);
};

}  // namespace setup
