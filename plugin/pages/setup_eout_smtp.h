#pragma once
// The "SMTP" tab of the event-output group: the mail the device sends when an
// event rule asks for it (sender, interval, events per mail, the mail server
// with its login, eight receivers), and a test mail to one receiver.

#include "plugin/pages/setup_ein_page.h"

namespace setup {

class CSetupEOutSMTP : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 2012;
    static constexpr int kIdEnable = 2028;
    static constexpr int kIdSender = 2036;
    static constexpr int kIdInterval = 2198;
    static constexpr int kIdLimit = 2199;
    static constexpr int kIdUseServer = 2268;
    static constexpr int kIdServer = 2029;
    static constexpr int kIdPort = 2030;
    static constexpr int kIdAuth = 2031;
    static constexpr int kIdUser = 2032;
    static constexpr int kIdPassword = 2033;
    static constexpr int kIdAuthType = 2035;
    static constexpr int kIdTestReceiver = 2034;
    static constexpr int kIdTest = 2070;
    static constexpr int kIdReceivers[] = {2037, 2038, 2045, 2046, 2047, 2048, 2049, 2050};

    CSetupEOutSMTP(int pageId, CMainDialog* owner);

    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
    void Fill(const SetupReply& reply) override;

private:
    // "&smtp_server=...&smtp_pass=..." as the save and the test both send it.
    QString ServerPairs() const;
    void OnTest();
};

}  // namespace setup
