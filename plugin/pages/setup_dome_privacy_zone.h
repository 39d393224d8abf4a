#pragma once
// "Privacy Zone" of the dome group: eight zones, each a title, on/off and a
// masking method. The user aims a zone with the remote ("Set" ... "Done");
// every change of a row goes to the device at once, so the page has no save
// of its own. A row is written through a read of it just before (DialogWrite).

#include "plugin/framework/dialog_write.h"
#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"

#include <array>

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

    // Sends row's title, zone and method merged onto the row as the device holds it now; a field
    // another client changed too, a zone it deleted or a failed read writes nothing and is told; a
    // refused row is told with the popup.
    void SendZone(int row);
    // Shows the remote to aim row's zone, or hides it again ("Done").
    void OnSetButton(int row);
    // Deletes row's zone as the page showed it (another client's change of it is told and deletes
    // nothing); the row is disabled once the device did, or when it was deleted already.
    void OnDeleteButton(int row);

    CSetupPTZRemocon* Remote() const { return remote_; }
    const LivePreview& Preview() const { return preview_; }

protected:
    bool OnInitDialog() override;
    bool PreTranslateKey(QKeyEvent* event) override;

private:
    void EnableZoneRow(int row, bool enable);
    void EnableZoneButtons(int row, bool enable);
    // Row's fields as the page shows them, keyed as set_data sends them.
    QString RowFields(int row);
    DialogReadAgain RowRead(int row);
    void TellOutcome(int row, const DialogWrite::Result& result, bool deleting);
    // Row's fields show the values of pairs (set_data's keys), but for those kept.
    void ShowFields(int row, const QueryPairs& pairs, const QStringList& kept);

    LivePreview preview_;
    CSetupPTZRemocon* remote_ = nullptr;
    std::array<DialogWrite, kZones> writes_;
};

}  // namespace setup
