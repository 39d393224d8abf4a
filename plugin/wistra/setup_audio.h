#pragma once
// "Audio": the encoder's sound input and output ("/admin/sound.html"): the
// encoding, the microphone and the two volumes, all greyed while audio is off.

#include "plugin/wistra/wistra_page.h"

namespace wistra {

class CSetupAudio : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1007;
    static constexpr int kIdEnable = 1015;
    static constexpr int kIdCompression = 1020;
    static constexpr int kIdSampleRate = 1021;
    static constexpr int kIdSource = 1023;
    static constexpr int kIdInputVolume = 1024;
    static constexpr int kIdOutputVolume = 1025;

    CSetupAudio(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    void ApplyEnableRule();
};

}  // namespace wistra
