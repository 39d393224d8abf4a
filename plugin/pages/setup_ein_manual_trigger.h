#pragma once
// The "Manual Trigger" tab of the event-input group: four triggers that the
// user fires by hand, each with its dwell time (sent as a whole number).

#include "plugin/pages/setup_ein_page.h"

namespace setup {

class CSetupEINManualTrigger : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 2010;
    static constexpr int kTriggers = 4;
    // Trigger n (1-4): group 2063 + n, box 2022 + 2n, dwell time 2023 + 2n.
    static constexpr int GroupId(int n) { return 2063 + n; }
    static constexpr int EnableId(int n) { return 2022 + 2 * n; }
    static constexpr int TimeId(int n) { return 2023 + 2 * n; }

    CSetupEINManualTrigger(int pageId, CMainDialog* owner);

    bool MakeSetupQuery(QString& query) override;

protected:
    void Fill(const SetupReply& reply) override;
};

}  // namespace setup
