#pragma once
// The 20x box camera's "AE && AWB" page ("/video/ae_awb.php"): exposure mode,
// spot exposure on a 16 x 16 grid over the live picture, slow auto exposure,
// gain limit, shutter (the NTSC list or the other), exposure, gain, bright,
// slow shutter, WDR/BLC, day and night with its threshold, and white balance.
// The "QC-3102" models (any case) have an IR mode in place of the gain limit
// and the threshold, and a bright list of "0" to "25".

#include "plugin/ostrel/camera_block_page.h"

namespace ostrel {

class CSetupVideo20xAEAWBBox : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3021;
    static constexpr int kIdExposureMode = 2170;
    static constexpr int kIdSpot = 2172;
    static constexpr int kIdSlowAe = 2325;
    static constexpr int kIdGainLimitLabel = 2341;
    static constexpr int kIdGainLimitUnit = 3538;
    static constexpr int kIdGainLimit = 2326;
    static constexpr int kIdShutter = 3547;
    static constexpr int kIdExposure = 3542;
    static constexpr int kIdGain = 2286;
    static constexpr int kIdBright = 2287;
    static constexpr int kIdSlowShutter = 2288;
    static constexpr int kIdWdrBlc = 3544;
    static constexpr int kIdDayNight = 2171;
    static constexpr int kIdThresholdLabel = 2342;
    static constexpr int kIdThreshold = 2328;
    static constexpr int kIdIrModeLabel = 2343;
    static constexpr int kIdIrMode = 2327;
    static constexpr int kIdWhiteBalance = 2313;
    static constexpr int kIdRedGain = 2315;
    static constexpr int kIdBlueGain = 2316;
    static constexpr int kPreviewWidth = 448;
    static constexpr int kPreviewHeight = 304;

    CSetupVideo20xAEAWBBox(int pageId, setup::CMainDialog* owner);

    int ShowSetup(const QRect& rect) override;
    bool IrModel() const { return irModel_; }

protected:
    bool OnInitDialog() override;
    void ShowReply(const setup::SetupReply& reply) override;
    QString KeyValue(const ImageKey& key) const override;

private:
    struct Spot {
        int on, column, row;
    };
    // What the save sends for the spot: in "Auto" over a built grid, "On" the
    // selected cell (0, -1, -1 without one) and "Off" 0 with the kept cell (the
    // chosen one, else the loaded one); otherwise the list's position and the
    // loaded cell.
    Spot SpotToSend() const;

    void OnSelchangeExposureMode();
    void OnSelchangeSpot();
    void OnSelchangeDayNight();
    void OnSelchangeIrMode();
    void OnSelchangeGainLimit();
    void OnSelchangeWbMode();

    int spotColumn_ = -1;
    int spotRow_ = -1;
    bool gridBuilt_ = false;
    bool irModel_ = false;
};

}  // namespace ostrel
