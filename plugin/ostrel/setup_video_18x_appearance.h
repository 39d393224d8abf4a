#pragma once
// The 18x camera-block "Basic" pages: sharpness, flip, noise reduction (FNR)
// and digital zoom of "/video/image.php" under the live picture; the 18x page
// adds the preset freeze, the 18x box page the mirror and the lens's focus.
// Both keep their picture open themselves (PreviewKeepAlive): a camera that
// drops the stream while it reboots comes back without the user's help.

#include "plugin/ostrel/camera_block_page.h"

namespace ostrel {

class C18xAppearancePage : public COstrelImagePage, public IAsynchConnect {
    Q_OBJECT
public:
    static constexpr int kIdSharpness = 2055;
    static constexpr int kIdFlip = 2309;
    static constexpr int kIdFnr = 2202;
    static constexpr int kIdFnrLevel = 2270;
    static constexpr int kIdDZoom = 2204;
    static constexpr int kFnrManual = 4;

    // The preview's connection (the record's option 1), as a reconnection makes it.
    void Connect() override;

protected:
    C18xAppearancePage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner,
                       std::span<const setup::KeyedList> lists, std::span<const ImageKey> keys);
    void ShowReply(const setup::SetupReply& reply) override;

private:
    // "Level" only for the manual FNR.
    void OnSelchangeFnr();
};

class CSetupVideo18xAppearance : public C18xAppearancePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3000;
    static constexpr int kIdPresetFreeze = 2108;

    CSetupVideo18xAppearance(int pageId, setup::CMainDialog* owner);
};

class CSetupVideo18xAppearanceBox : public C18xAppearancePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2055;
    static constexpr int kIdMirror = 2321;
    static constexpr int kIdFocusMode = 2310;
    static constexpr int kIdFocusLimit = 2311;

    CSetupVideo18xAppearanceBox(int pageId, setup::CMainDialog* owner);
};

}  // namespace ostrel
