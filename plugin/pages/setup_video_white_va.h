#pragma once
// The VA models' white balance below the live picture ("/video/white_balance.php":
// the mode and, for "Manual Gain", the red and blue gains) and their digital
// image stabilisation ("/video/dis.php", no picture).

#include "plugin/pages/image_page.h"

namespace setup {

class CSetupVideoWhiteVA : public CImagePage {
public:
    static constexpr int kTemplateId = 2067;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdRedGain = 2620;
    static constexpr int kIdBlueGain = 2621;
    static constexpr int kManualGain = 5;

    CSetupVideoWhiteVA(int pageId, CMainDialog* owner);

protected:
    // Both gains show "0" and are greyed until a mode says otherwise.
    void PrepareControls() override;
    // The mode's rule, then the device's gains as it sent them.
    void ShowReply(const SetupReply& reply) override;
    // The gains go as their texts.
    QString KeyValue(const char* key) const override;

private:
    // A picked mode shows its gain pair ("Manual Gain" keeps the texts); only "Manual Gain" can edit them.
    void OnSelchangeMode();
};

class CSetupVideoDisVA : public CImagePage {
public:
    static constexpr int kTemplateId = 2068;
    static constexpr int kIdUse = 2045;
    static constexpr int kIdImageShow = 2622;

    CSetupVideoDisVA(int pageId, CMainDialog* owner);
};

}  // namespace setup
