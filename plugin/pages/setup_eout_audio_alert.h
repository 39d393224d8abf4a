#pragma once
// "Audio Alert" of the Event Out group: the alert switch, three clip slots on
// the device (listed with name, size, play time and bit rate), a local file
// uploaded into each slot, and a slot played as a test or removed.

#include "plugin/framework/setup_interface.h"

namespace setup {

class CSetupEOutAudioAlert : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2016;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdFile1 = 2041;    // 2041..2043: the local file of slot 1..3
    static constexpr int kIdFind1 = 2220;    // 2220..2222
    static constexpr int kIdUpload1 = 2223;  // 2223..2225
    static constexpr int kIdNote = 2314;
    static constexpr int kIdList = 2226;
    static constexpr int kIdTest = 2070;
    static constexpr int kIdRemove = 2087;
    static constexpr int kSlots = 3;

    CSetupEOutAudioAlert(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    void OnFind(int slot);
    void OnUpload(int slot);
    // Sends "app=set&method=<method>&audio_alert_index=<selected row + 1>"; false without a selection
    // or when the request failed.
    bool SendForSelected(const char* method);
};

// A clip size as the list shows it: "%d Bytes" up to 1024, whole KB above.
QString AudioClipSizeText(int size);

}  // namespace setup
