#pragma once
// "Motion" under "Alarm": motion detection of the picture's 8 x 8 cells
// ("/admin/alarm.html"; on the 4-channel server "/admin/motion.html" with one
// tab per channel and "Motion Quad" on channel 0). The live picture with the
// grid runs while the page is shown: it connects live channel 0 to the
// device's bare host on its second port (RTSP over the HTTP tunnel) and
// disconnects it when hidden, so only one motion picture runs at a time.

#include "plugin/wistra/wistra_page.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace wistra {

class CLiveView;

class CSetupMotion : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1008;
    static constexpr int kIdEnable = 1015;
    static constexpr int kIdSensitivity = 1027;
    static constexpr int kIdDwellTime = 1028;
    static constexpr int kIdDownFps = 1029;
    static constexpr int kIdPicture = 1030;
    static constexpr int kLiveChannel = 0;
    static constexpr int kStreamType = 3;  // RTSP over the HTTP tunnel

    CSetupMotion(int pageId, setup::CMainDialog* owner);
    ~CSetupMotion() override;

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    CLiveView* LiveView() const { return view_; }

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    void ApplyEnableRule();
    void ConnectLive();
    void DisconnectLive();

    CLiveView* view_ = nullptr;  // a child of the picture placeholder
    bool connected_ = false;
    std::optional<std::pair<QString, QString>> loadedPeriod_;  // md_period as sent, and the box's text
    std::optional<std::pair<QString, uint64_t>> loadedMask_;   // md_mask's text and the grid it gave
};

// md_mask as the device sends it: "0x" hexadecimal, a leading 0 octal, else
// decimal; a text that is no such number reads 0.
uint64_t MotionMaskFromText(const QString& text);

}  // namespace wistra
