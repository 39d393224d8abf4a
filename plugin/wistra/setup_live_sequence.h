#pragma once
// "Sequence Mode" under "Live View" of the 4-channel server
// ("/admin/live_sequence.html"): where the server cycles through pictures
// (live view, BNC output or both), which pictures and how long each stays.
// The pictures are bits of "source": channels 1-4 bits 0-3, the quad picture
// bit 4; their dwell times are time1-time4 and time0.

#include "plugin/wistra/wistra_page.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace wistra {

class CSetup4CHLiveviewSequence : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1023;
    static constexpr int kIdEnable = 1015;
    static constexpr int kIdLiveView = 1148;  // type 1
    static constexpr int kIdBnc = 1149;       // type 2
    static constexpr int kIdBoth = 1150;      // type 3
    static constexpr int kIdChannel1 = 1151;  // check; its dwell box is the next id
    static constexpr int kIdQuad = 1159;
    static constexpr int kIdQuadDwell = 1160;

    // The check box of channel 1-4, or of the quad picture for 0.
    static int RowCheck(int channel) { return channel == 0 ? kIdQuad : kIdChannel1 + 2 * (channel - 1); }

    CSetup4CHLiveviewSequence(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

private:
    void ApplyEnableRule();

    // Source bits the page has no row for, sent back as loaded.
    uint64_t otherSources_ = 0;
    std::optional<std::pair<QString, uint64_t>> loadedSource_;  // source's text and the bits it gave
};

}  // namespace wistra
