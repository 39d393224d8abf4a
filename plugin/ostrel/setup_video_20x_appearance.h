#pragma once
// The 20x camera-block "Basic" pages ("/video/image.php") under the live
// picture: brightness, sharpness, gamma, chroma, flip and noise reduction; the
// 20x page adds the gain limit, preset freeze, moving noise level, the
// day-and-night threshold and digital zoom, the 20x box page colour gain, high
// resolution and sensitivity, mirror, the lens's focus and the zoom. Each
// showing reads the device once: later loads while shown (the window's
// Cancel) keep what the controls show.

#include "plugin/ostrel/camera_block_page.h"

#include <span>
#include <vector>

namespace ostrel {

class CSetupVideo20xAppearance : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3028;
    static constexpr int kIdBrightness = 2052;
    static constexpr int kIdSharpness = 2055;
    static constexpr int kIdGainLimit = 2326;
    static constexpr int kIdGamma = 2057;
    static constexpr int kIdChroma = 2061;
    static constexpr int kIdFlip = 2309;
    static constexpr int kIdPresetFreeze = 2108;
    static constexpr int kIdNoiseLevel = 2202;
    static constexpr int kIdMovingNoiseLevel = 2203;
    static constexpr int kIdThreshold = 2328;
    static constexpr int kIdDZoom = 2204;

    CSetupVideo20xAppearance(int pageId, setup::CMainDialog* owner);
};

// The box modules' "Basic" pages: their focus mode enables what it uses
// (Smart Focus, where the page has it, only for "Manual").
class CCameraBoxAppearancePage : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kIdBrightness = 2052;
    static constexpr int kIdSharpness = 2055;
    static constexpr int kIdColorGain = 2056;
    static constexpr int kIdHighResolution = 2059;
    static constexpr int kIdHighSensitivity = 2060;
    static constexpr int kIdGamma = 2057;
    static constexpr int kIdChroma = 2061;
    static constexpr int kIdFlip = 2309;
    static constexpr int kIdMirror = 2191;
    static constexpr int kIdNoiseLevel = 2202;
    static constexpr int kIdFocusMode = 2311;
    static constexpr int kIdActive = 2323;
    static constexpr int kIdInterval = 2203;
    static constexpr int kIdFocusSensitivity = 2324;
    static constexpr int kIdFocusSpeed = 2205;
    static constexpr int kIdFocusLimit = 2312;
    static constexpr int kIdDZoom = 2204;
    static constexpr int kIdZoomSpeed = 2206;

    // The 20x box page's lists and keys, which others change.
    static const std::vector<setup::KeyedList>& Box20xLists();
    static std::span<const ImageKey> Box20xKeys();

protected:
    // lists and keys (query order) are kept for the page's life; smartFocusId 0: none.
    CCameraBoxAppearancePage(int pageId, int templateId, setup::CMainDialog* owner,
                             std::span<const setup::KeyedList> lists, std::span<const ImageKey> keys,
                             int smartFocusId = 0);

    void ShowReply(const setup::SetupReply& reply) override;

private:
    // The focus lists the mode uses; nothing without a mode.
    void OnSelchangeFocusMode();

    int smartFocusId_;
};

class CSetupVideo20xAppearanceBox : public CCameraBoxAppearancePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3020;

    CSetupVideo20xAppearanceBox(int pageId, setup::CMainDialog* owner);
};

}  // namespace ostrel
