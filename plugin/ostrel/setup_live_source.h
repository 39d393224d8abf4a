#pragma once
// "Live View": the analog TV output: its standard, the stream it shows or a
// sequence through the streams with a dwell time each, and the easy-focus
// aid. Camera modules have a fixed standard and no easy focus.

#include "plugin/framework/setup_interface.h"

namespace ostrel {

class CSetupLiveSource : public setup::CSetupInterface {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2034;
    static constexpr int kIdDwellTime = 2017;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdSource = 2171;
    static constexpr int kIdEasyFocus = 2172;
    static constexpr int kIdFrame = 2174;
    // Stream N's box is kIdStream1 + 2 (N - 1), its dwell time the id after it.
    static constexpr int kIdStream1 = 2175;
    static constexpr int kIdQuad = 2183;
    static constexpr int kIdQuadTime = 2184;
    static constexpr int kIdDwellRange = 2297;
    static constexpr int kIdDwellLabel = 2322;
    static constexpr int kSequence = 6;  // the source value of the sequence

    CSetupLiveSource(int pageId, setup::CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    bool IsCameraModule() const;

    int loadedSequence_ = 0;
    void ApplySequenceRule();
};

}  // namespace ostrel
