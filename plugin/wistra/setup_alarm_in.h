#pragma once
// "Alarm IN" under "Alarm" ("/admin/alarm.html", no channel): the encoder's
// two contact inputs, each on or off with its contact type ("NC", "NO") and
// how long an alarm lasts.

#include "plugin/wistra/wistra_page.h"

namespace wistra {

class CSetupAlarmIN : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1009;
    // Port 1's "Enable", type and dwell time; port 2's are the three after them.
    static constexpr int kIdEnable1 = 1031;
    static constexpr int kIdType1 = 1032;
    static constexpr int kIdDwell1 = 1033;
    static constexpr int kIdEnable2 = 1034;
    static constexpr int kIdType2 = 1035;
    static constexpr int kIdDwell2 = 1036;

    CSetupAlarmIN(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    void ApplyEnableRule(int port);
};

}  // namespace wistra
