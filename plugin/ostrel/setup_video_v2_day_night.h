#pragma once
// Second-generation "Day && Night" image page: mode, transition level and
// dwell time under the live picture. A device whose gain control is off
// offers "Block" in place of "Auto"; one whose event map drives the switch
// shows a note and keeps the lists disabled. Each load sets both anew.

#include "plugin/ostrel/image_page.h"

namespace ostrel {

class CSetupVideoV2DayNight : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2051;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdLevel = 2270;
    static constexpr int kIdDwell = 2271;
    static constexpr int kIdEventMapNote = 2297;

    CSetupVideoV2DayNight(int pageId, setup::CMainDialog* owner);

protected:
    void ShowReply(const setup::SetupReply& reply) override;

private:
    // "Auto" or "Block" uses level and dwell time; "Day" and "Night" neither.
    void OnSelchangeMode();
};

}  // namespace ostrel
