#pragma once
// The 20x camera-block "Privacy Mask" page ("/video/masking.php"): the twelve
// numbered masks of the camera, each created or deleted, on or off, black or
// gray. Every change goes to the device at once as its own request, through a
// read of the mask just before (dialog_write.h): a value only the device changed
// is kept, one both changed, a change of a mask the device unmade and a create
// of a mask it made meanwhile are told and send nothing. Save posts an empty
// query. The live picture only shows the view (no menu, no masks
// drawn), and the PTZ remote stands beside the window to aim the camera.

#include "plugin/framework/dialog_write.h"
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
    // Sends a change of mask index through a read of it. A change that did not go, or that the device
    // did not take, shows the mask as last read or confirmed (a refusal said for a second, the rest told).
    void SendChange(int index, const QString& method);
    // Sends method of mask index with its values; false when the device did not take it.
    bool SendMask(int index, const QString& method, const QString& enable, const QString& color);
    // Mask index's values as the controls render them ("masking_enable=..&masking_color=..").
    QString Rendered() const;
    // Reads mask index now: its values while it is made, Gone while it is not.
    setup::DialogReadAgain MaskRead(int index);
    // Mask index is as the device holds it in pairs (Gone: not made); its write is judged against that.
    void TakeMask(int index, const setup::DialogRead& held);
    // Shows mask index as the device holds it after method's change the page did not send, and tells why.
    void TellMask(int index, const QString& method, const setup::DialogWrite::Result& result);

    void OnSelchangeMaskId();
    void OnSelchangeEnable();
    void OnSelchangeColor();
    void OnClickedSet();

    std::array<Mask, kMasks> masks_{};
    std::array<setup::DialogWrite, kMasks> writes_;
    setup::CSetupPTZRemocon* remote_ = nullptr;
};

}  // namespace ostrel
