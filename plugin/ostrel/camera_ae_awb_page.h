#pragma once
// What the 20x box and 3x camera modules' "AE && AWB" pages ("/video/ae_awb.php")
// share: exposure mode, spot exposure on a 16 x 16 grid over the live picture,
// slow auto exposure, gain limit, shutter (the NTSC list or the other),
// exposure, gain, bright, slow shutter, WDR/BLC, day and night with its
// threshold and IR mode, and white balance, in one 18-key query. The modules
// differ in their exposure, bright and IR-mode entries, in what the IR mode
// and day and night enable, and in when the IR mode is shown and sent.

#include "plugin/ostrel/camera_block_page.h"

#include <vector>

namespace ostrel {

class CCameraAeAwbPage : public COstrelImagePage {
public:
    static constexpr int kIdExposureMode = 2170;
    static constexpr int kIdSpot = 2172;
    static constexpr int kIdSlowAe = 2325;
    static constexpr int kIdGainLimit = 2326;
    static constexpr int kIdShutter = 3547;
    static constexpr int kIdExposure = 3542;
    static constexpr int kIdGain = 2286;
    static constexpr int kIdBright = 2287;
    static constexpr int kIdSlowShutter = 2288;
    static constexpr int kIdWdrBlc = 3544;
    static constexpr int kIdDayNight = 2171;
    static constexpr int kIdThreshold = 2328;
    static constexpr int kIdIrMode = 2327;
    static constexpr int kIdWhiteBalance = 2313;
    static constexpr int kIdRedGain = 2315;
    static constexpr int kIdBlueGain = 2316;
    static constexpr int kPreviewWidth = 448;
    static constexpr int kPreviewHeight = 304;

    // The module's own entries.
    struct Entries {
        QStringList exposures;
        std::vector<int> exposureValues;
        QStringList brights;
        QStringList irModes;
    };
    // The ids of the labels a module hides or shows (-1: none).
    struct LabelIds {
        int gainLimit = -1;
        int gainLimitUnit = -1;
        int threshold = -1;
        int irMode = -1;
    };

    int ShowSetup(const QRect& rect) override;

    // The page's lists in template order.
    static std::vector<setup::KeyedList> AeAwbLists(const Entries& entries);

protected:
    // lists: from AeAwbLists, kept for the page's life.
    CCameraAeAwbPage(int pageId, int templateId, setup::CMainDialog* owner,
                     const std::vector<setup::KeyedList>& lists, const LabelIds& labels);

    bool OnInitDialog() override;
    void ShowReply(const setup::SetupReply& reply) override;
    QString KeyValue(const ImageKey& key) const override;

    // After the shared keys were shown: what the module shows of the IR mode.
    virtual void ShowIrReply(const setup::SetupReply& reply) = 0;
    // What the save sends for ae_dnn_irmode.
    virtual QString IrModeValue() const = 0;
    virtual void OnSelchangeDayNight() = 0;

    // Selects the device's position ae key in list id (none when it has no such row).
    void ShowPosition(int id, const setup::SetupReply& reply, const char* key);
    void OnSelchangeIrMode();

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
    void OnSelchangeWbMode();

    int spotColumn_ = -1;
    int spotRow_ = -1;
    bool gridBuilt_ = false;
};

}  // namespace ostrel
