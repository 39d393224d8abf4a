#pragma once
// The "Boost" tab of the event-output group: one stream of channel 1 gets a
// higher frame rate and bit rate (or quality) while an event lasts. Each
// stream's row holds its normal and its boost settings; only the boosted
// stream's row is sent.

#include "plugin/pages/setup_ein_page.h"

namespace setup {

class CSetupEOutBoost : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 3527;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdStream = 2201;
    static constexpr int kIdFps1 = 3083;
    static constexpr int kIdBoostFps1 = 3084;
    static constexpr int kIdRateControl1 = 3085;
    static constexpr int kIdBitrate1 = 3086;
    static constexpr int kIdBoostBitrate1 = 3087;
    static constexpr int kIdFps2 = 3088;
    static constexpr int kIdBoostFps2 = 3089;
    static constexpr int kIdQuality2 = 3090;
    static constexpr int kIdBoostQuality2 = 3091;
    static constexpr int kIdFps3 = 3092;
    static constexpr int kIdBoostFps3 = 3093;
    static constexpr int kIdRateControl3 = 3094;
    static constexpr int kIdBitrate3 = 3095;
    static constexpr int kIdBoostBitrate3 = 3096;

    CSetupEOutBoost(int pageId, CMainDialog* owner);

    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
    void Fill(const SetupReply& reply) override;

private:
    // Enables the stream list and the boosted stream's controls.
    void ApplyEnableRule();
    void ApplyStreamRule(int stream);
    // A stream's two bit-rate lists follow its rate control: off for VBR.
    void ApplyRateControlRule(int rateControl, int bitrate, int boostBitrate);

    // The boost values as the device sent them, sent back while no stream is chosen.
    QString deviceBoostFps_;
    QString deviceBoostBitrate_;
};

}  // namespace setup
