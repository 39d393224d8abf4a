#pragma once
// The "Alarm In" tab of the event-input group: the device's two alarm input
// ports, each with its contact type ("NO" or "NC") and dwell time. A device
// with one port shows port 1 only; port 2's values are still sent.

#include "plugin/pages/setup_ein_page.h"

namespace setup {

class CSetupEINAlarmIN : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 2008;
    static constexpr int kIdGroup1 = 2061;
    static constexpr int kIdGroup2 = 2062;
    static constexpr int kIdEnable1 = 2016;
    static constexpr int kIdEnable2 = 2017;
    static constexpr int kIdType1 = 2019;
    static constexpr int kIdType2 = 2020;
    static constexpr int kIdTime1 = 2021;
    static constexpr int kIdTime2 = 2022;
    static constexpr int kIdTypeLabel2 = 2277;
    static constexpr int kIdTimeLabel2 = 2278;
    static constexpr int kIdTimeHint2 = 2280;

    CSetupEINAlarmIN(int pageId, CMainDialog* owner);

    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
    void Fill(const SetupReply& reply) override;
};

}  // namespace setup
