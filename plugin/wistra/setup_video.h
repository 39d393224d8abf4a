#pragma once
// "Basic" under "Video": the MPEG-4 stream of an encoder ("/admin/mpeg4.html")
// with its image settings (CSetupVideo) or, on the eMIR2 cameras, a brightness
// list in their place (CSetupVideoEMIR2).

#include "plugin/framework/option_tables.h"
#include "plugin/wistra/wistra_page.h"

#include <vector>

namespace wistra {

// What both stream pages share: the stream lists and the frame-rate rule.
class CVideoStreamPage : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kIdResolution = 1000;
    static constexpr int kIdCompression = 1001;
    static constexpr int kIdFilter = 1002;
    static constexpr int kIdFrameRate = 1006;
    static constexpr int kIdProfile = 1007;
    static constexpr int kIdRateControl = 1008;
    static constexpr int kIdGov = 1009;
    static constexpr int kIdGovHint = 1010;

    CVideoStreamPage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner,
                     setup::OptionTable resolutions, int maxFrameRate);

protected:
    bool OnInitDialog() override;
    // Shows the stream keys of reply under the frame-rate rule's limit; the
    // device's GOV is shown as it came, even above that limit.
    void ShowStream(const setup::SetupReply& reply);
    // The stream's pairs up to mpeg4_rc, in the device's order; nothing when a
    // text list has nothing to send.
    std::optional<setup::QueryPairs> StreamPairs();
    // The GOV limit follows the frame rate picked: twice that rate.
    void ApplyFrameRateRule();
    // A bandwidth limit on the device (enable_limit_bw > 0) fixes the bit rate.
    void ApplyBandwidthLimit(const setup::SetupReply& reply);

private:
    setup::OptionTable resolutions_;
    int maxFrameRate_;
};

class CSetupVideo : public CVideoStreamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1001;
    static constexpr int kIdBrightness = 1003;
    static constexpr int kIdContrast = 1004;
    static constexpr int kIdSaturation = 1005;

    CSetupVideo(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
};

class CSetupVideoEMIR2 : public CVideoStreamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1005;
    static constexpr int kIdBrightness = 1011;

    CSetupVideoEMIR2(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
};

// The frame rates from max down by 5 while above 4, then 4, 3, 2.
std::vector<int> FrameRates(int max);
// The highest frame rate of the device's video input: 25 for "pal", else 30.
int MaxFrameRate(const setup::CMainDialog* owner);
// A stream page's template: its image controls, then the "Mpeg4 Stream"
// group (without "Image filter" when the image controls hold that list).
ui::DialogTemplate StreamPageTemplate(int templateId, std::vector<ui::ControlSpec> image,
                                      bool withFilter = true);

}  // namespace wistra
