#pragma once
// "Stream": the encoding of the three streams of one camera channel (stream 2
// a fixed MJPEG stream, stream 3 possibly off) and, where the device allows
// it, the sensor's capture mode.

#include "plugin/framework/setup_interface.h"

class QComboBox;

namespace setup {

class CSetupVideo : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2004;
    // Stream 1
    static constexpr int kIdCodec1 = 2003;
    static constexpr int kIdResolution1 = 2004;
    static constexpr int kIdRateControl1 = 2005;
    static constexpr int kIdBitrate1 = 2006;
    static constexpr int kIdFrameRate1 = 2007;
    static constexpr int kIdGop1 = 2008;
    static constexpr int kIdGopRange1 = 2011;
    // Stream 2
    static constexpr int kIdCodec2 = 2009;
    static constexpr int kIdResolution2 = 2201;
    static constexpr int kIdFrameRate2 = 2202;
    static constexpr int kIdQuality2 = 2012;
    // Stream 3
    static constexpr int kIdGroup3 = 2051;
    static constexpr int kIdEnable3 = 3042;
    static constexpr int kIdCodec3 = 2010;
    static constexpr int kIdResolution3 = 2014;
    static constexpr int kIdRateControl3 = 2015;
    static constexpr int kIdBitrate3 = 2016;
    static constexpr int kIdFrameRate3 = 2017;
    static constexpr int kIdGop3 = 2018;
    static constexpr int kIdGopRange3 = 2013;
    // Sensor
    static constexpr int kIdCapture = 2019;
    static constexpr int kIdCaptureLabel = 3080;
    static constexpr int kIdCaptureGroup = 3079;

    CSetupVideo(int pageId, CMainDialog* owner);
    // The page as the page factory makes it: channel 1, stream 1.
    static CSetupInterface* Make(int pageId, CMainDialog* owner);

    // The channel and its first stream; the page's streams are stream .. stream + 2.
    void SetChannelStream(int channel, int stream);

    // Reads the device once per showing: the tab group and "Cancel" keep
    // what the user entered. A refused save, a conflict and a save that kept
    // another client's values read it again, so the page shows what it holds.
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    int HideSetup() override;
    // A refused save reads the device again, so the page shows what it kept.
    void ReadAgainAtNextLoad() override { loaded_ = false; }

    QWidget* Cover() const;

protected:
    bool OnInitDialog() override;

private:
    class Keys;
    QComboBox* Combo(int id) const;
    void UseDeviceLists(const Keys& keys, QString& captureList);
    void ShowCaptureMode(const Keys& keys, const QString& captureList);
    void ShowStreams(const Keys& keys);
    void ShowStream3Switch(bool on);
    void ApplyRateControl(int rateControlId, int bitrateId);
    void ApplyGopRange(int frameRateId, int gopId, int labelId);
    void ApplyStream3();
    bool CaptureSent() const;

    int channel_ = 1;
    int stream_ = 1;
    bool loaded_ = false;                          // read since the page was shown
    QString stream3Enable_ = QStringLiteral("1");  // the device's "on" for stream 3
    CSetupHideCover* cover_ = nullptr;
};

}  // namespace setup
