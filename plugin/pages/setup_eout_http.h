#pragma once
// The "HTTP Server" tab of the event-output group: the HTTP server the device
// notifies when an event rule asks for it, and a test notification with a
// message.

#include "plugin/pages/setup_ein_page.h"

namespace setup {

class CSetupEOutHTTP : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 2014;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdUrl = 2029;
    static constexpr int kIdPort = 2030;
    static constexpr int kIdUser = 2032;
    static constexpr int kIdPassword = 2033;
    static constexpr int kIdMessage = 2034;  // sent by the test only
    static constexpr int kIdTest = 2070;

    CSetupEOutHTTP(int pageId, CMainDialog* owner);

    bool MakeSetupQuery(QString& query) override;

protected:
    void Fill(const SetupReply& reply) override;

private:
    void OnTest();
};

}  // namespace setup
