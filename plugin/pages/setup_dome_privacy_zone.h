#pragma once
// "Privacy Zone" of the dome group: eight zones, each a title, on/off and a
// masking method. The user aims a zone with the remote ("Set" ... "Done");
// every change of a row goes to the device at once, so the page has no save
// of its own.

#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"

namespace setup {

class CSetupPTZRemocon;

class CSetupDomePrivacyZone : public CSetupInterface {
public:
    static constexpr int kTemplateId = 3513;
    static constexpr int kIdHeaderStrip = 2581;
    static constexpr int kIdFocusPark = 2627;
    // Row r's controls are these ids + r.
    static constexpr int kIdTitle = 2650;
    static constexpr int kIdZone = 2660;
    static constexpr int kIdMethod = 2670;
    static constexpr int kIdSet = 2700;
    static constexpr int kIdDelete = 2730;
    static constexpr int kZones = 8;
    static constexpr int kTitleLimit = 12;

    CSetupDomePrivacyZone(int pageId, CMainDialog* owner);
    ~CSetupDomePrivacyZone() override;

    int LoadSetup() override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    // Sends row's title, zone and method; a failed or refused row is told with the popup.
    void SendZone(int row);
    // Shows the remote to aim row's zone, or hides it again ("Done").
    void OnSetButton(int row);
    // Deletes row's zone; the row is disabled once the device did.
    void OnDeleteButton(int row);

    CSetupPTZRemocon* Remote() const { return remote_; }
    const LivePreview& Preview() const { return preview_; }

protected:
    bool OnInitDialog() override;
    bool PreTranslateKey(QKeyEvent* event) override;

private:
    void EnableZoneRow(int row, bool enable);
    void EnableZoneButtons(int row, bool enable);

    LivePreview preview_;
    CSetupPTZRemocon* remote_ = nullptr;
};

}  // namespace setup
