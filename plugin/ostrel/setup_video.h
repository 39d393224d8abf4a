#pragma once
// An H.264 stream of channel 1 ("Stream1", "Stream3", "Stream4"): profile,
// resolution, rate control, bitrate or quality, frame rate and GOP; streams
// above 1 also switch the stream and its text overlay. The resolution caps the
// bitrate and, on stream 1, the frame rate; the frame rate bounds the GOP size.

#include "plugin/framework/setup_interface.h"

namespace ostrel {

class CSetupVideo : public setup::CSetupInterface {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2004;
    static constexpr int kIdProfile = 2003;
    static constexpr int kIdResolution = 2004;
    static constexpr int kIdRateControl = 2005;
    static constexpr int kIdBitrate = 2006;
    static constexpr int kIdFrameRate = 2007;
    static constexpr int kIdGopSize = 2008;
    static constexpr int kIdQuality = 2009;
    static constexpr int kIdGopStructure = 2010;
    static constexpr int kIdGopRange = 2011;
    static constexpr int kIdVideoFrame = 2050;
    static constexpr int kIdLocation = 2201;
    static constexpr int kIdEnableStream = 2202;
    static constexpr int kIdContent = 2203;
    static constexpr int kIdEnableOverlay = 2204;
    static constexpr int kIdDisplay = 2205;
    static constexpr int kIdOverlayFrame = 2206;
    static constexpr int kIdContentLabel = 2207;
    static constexpr int kIdLocationLabel = 2208;
    static constexpr int kIdDisplayLabel = 2209;

    CSetupVideo(int pageId, setup::CMainDialog* owner);
    // Before the window exists.
    void SetChannelStream(int channel, int stream);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    QString Key(const char* suffix) const;
    void FillBitrateList(int maximum);
    // The bitrate cap of the selected resolution: the list is refilled up to it.
    void ApplyResolutionCap();
    void UpdateGopRange();
    void OnSelchangeResolution();
    void OnSelchangeRateControl();
    void OnSelchangeFramerate();
    void OnSaveTaken() override;
    void OnEnableStream();
    void OnEnableTextOverlay();

    int channel_ = 1;
    int stream_ = 1;
    int loadedFrameRate_ = 0;
    QString loadedGop_;         // the device's GOP size, sent back as it came while the field still shows it
    int rangedFrameRate_ = -1;  // the frame rate the GOP size's range was last made for
    int shownFrameRate_ = -1;   // the frame rate the load showed
    bool loading_ = false;      // the rules run on the device's values: none is rewritten
};

}  // namespace ostrel
