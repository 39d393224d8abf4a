#pragma once
// "Audio": the device's audio channel: on or off, compression, bit rate,
// input source and volume with mute (or automatic gain on devices with
// built-in audio), full duplex, and output volume with mute.

#include "plugin/framework/setup_interface.h"

namespace setup {

class CSetupAudio : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2005;
    static constexpr int kIdCodec = 2006;
    static constexpr int kIdSampleRate = 2007;
    static constexpr int kIdInput = 2009;
    static constexpr int kIdInputVolume = 2010;
    static constexpr int kIdOutputVolume = 2011;
    static constexpr int kIdEnable = 2012;
    static constexpr int kIdFullDuplex = 2013;
    static constexpr int kIdOutputMute = 2014;
    static constexpr int kIdInputMute = 2015;
    static constexpr int kIdAuto = 2016;
    static constexpr int kIdBitrate = 2219;
    static constexpr int kIdInputLabel = 3078;

    CSetupAudio(int pageId, CMainDialog* owner);
    // The page as the page factory makes it: G.711 lists when "/config.txt" names a G.711 codec.
    static CSetupInterface* Make(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

    // The G.711 codecs, 8 kHz and 64 kbps, whatever the model family.
    void FillG711Lists();

protected:
    bool OnInitDialog() override;

private:
    void UseBuiltInAudioLayout();
    void OnEnableClicked();
    void OnInputMuteClicked();
    void OnOutputMuteClicked();
    void OnFullDuplexClicked();
    void OnAutoClicked();
    bool Checked(int id) const { return IsDlgButtonChecked(id) == 1; }
    void ShowOstrelReply(const SetupReply& reply);
    QString OstrelQuery() const;

    bool ostrel_;  // the Ostrel build's controls, lists and keys
};

}  // namespace setup
