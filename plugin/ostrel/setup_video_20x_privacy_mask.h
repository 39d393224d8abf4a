#pragma once
// The 20x camera-block "Privacy Mask" page ("/video/masking.php"): the twelve
// numbered masks of the camera, each created or deleted, on or off, black or
// gray. Every change goes to the device at once as its own request; Save posts
// an empty query. The live picture only shows the view (no menu, no masks
// drawn), and the PTZ remote stands beside the window to aim the camera.

#include "plugin/ostrel/camera_block_page.h"

#include <array>

namespace setup {
class CSetupPTZRemocon;
}

namespace ostrel {

class CSetupVideo20xPrivacyMask : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3030;
    static constexpr int kIdMask = 2333;
    static constexpr int kIdEnable = 2334;
    static constexpr int kIdColor = 2041;
    static constexpr int kIdSet = 2336;
    static constexpr int kIdSeparators[] = {3533, 3534, 3535};
    static constexpr int kMasks = 12;

    CSetupVideo20xPrivacyMask(int pageId, setup::CMainDialog* owner);
    ~CSetupVideo20xPrivacyMask() override;

    // The page's own requests carry the changes: the save's query stays empty.
    bool MakeSetupQuery(QString& query) override;
    // Each showing toggles the remote: made and shown when there is none or it
    // is hidden, hidden when it is up (the group showing the page again).
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    // Null while the page is hidden.
    setup::CSetupPTZRemocon* Remote() const { return remote_; }

protected:
    void ShowReply(const setup::SetupReply& reply) override;

private:
    struct Mask {
        int enable = 0;
        int color = 0;
        int created = 0;
    };

    // The chosen mask's index (number - 1), none before a mask is chosen.
    std::optional<int> ChosenMask() const;
    // Enable, colour and button of mask index as the device last confirmed them.
    void ShowMask(int index);
    // created: "Delete" with Enable and Color usable; else "Create" with both greyed.
    void UpdateSetButton(int created);
    // Sends a change of mask index; false when the device did not take it, which
    // puts the controls back to the stored values and says so for a second.
    bool SendChange(int index, const QString& method);

    void OnSelchangeMaskId();
    void OnSelchangeEnable();
    void OnSelchangeColor();
    void OnClickedSet();

    std::array<Mask, kMasks> masks_{};
    setup::CSetupPTZRemocon* remote_ = nullptr;
};

}  // namespace ostrel
