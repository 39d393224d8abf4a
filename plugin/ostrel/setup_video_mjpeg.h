#pragma once
// The MJPEG stream of channel 1 ("Stream2"): on or off, resolution, quality,
// frame rate and the text overlay. It asks the device at every load.

#include "plugin/framework/setup_interface.h"

namespace ostrel {

class CSetupVideoMJPEG : public setup::CSetupInterface {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2036;
    static constexpr int kIdResolution = 2004;
    static constexpr int kIdFrameRate = 2007;
    static constexpr int kIdQuality = 2009;
    static constexpr int kIdFrame = 2050;
    static constexpr int kIdLocation = 2201;
    static constexpr int kIdEnableStream = 2202;
    static constexpr int kIdContent = 2203;
    static constexpr int kIdEnableOverlay = 2204;
    static constexpr int kIdDisplay = 2205;
    static constexpr int kIdOverlayFrame = 2206;

    CSetupVideoMJPEG(int pageId, setup::CMainDialog* owner);
    // Before the window exists.
    void SetChannelStream(int channel, int stream);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    QString Key(const char* suffix) const;
    void OnEnableStream();
    void OnEnableTextOverlay();

    int channel_ = 1;
    int stream_ = 1;
};

}  // namespace ostrel
