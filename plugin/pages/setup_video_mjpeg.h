#pragma once
// One MJPEG stream of a channel: on or off, resolution, bit rate, frame rate
// and a text overlay. No tree item leads to it; a build that wants it makes it
// itself.

#include "plugin/framework/setup_interface.h"

namespace setup {

class CSetupVideoMJPEG : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2036;
    static constexpr int kIdGroup = 2050;
    static constexpr int kIdResolution = 2004;
    static constexpr int kIdBitrate = 2006;
    static constexpr int kIdFrameRate = 2007;
    static constexpr int kIdLocation = 2201;
    static constexpr int kIdEnable = 2202;
    static constexpr int kIdContent = 2203;
    static constexpr int kIdTextEnable = 2204;
    static constexpr int kIdDisplay = 2205;

    CSetupVideoMJPEG(int pageId, CMainDialog* owner);

    // Channel 1, stream 1 unless set before the first load.
    void SetChannelStream(int channel, int stream);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    QString Key(const char* suffix) const { return FormatStreamKey(channel_, stream_, suffix); }
    void FillResolutions(const SetupReply* capabilities);
    void FillFrameRates(int maximum);

    int channel_ = 1;
    int stream_ = 1;
};

}  // namespace setup
