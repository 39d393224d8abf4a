#pragma once
// The small tabs of the event-output group, one action each: the alarm output
// port, the PTZ preset to go to, event push, the light level and event
// notification. Each loads and saves one path; its "Enable" box greys the
// fields, which keep their values and are still sent.

#include "plugin/pages/setup_ein_page.h"

namespace setup {

class CSetupEOutAlarmOut : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 2015;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdTypeLabel = 2336;
    static constexpr int kOstrelIdTypeLabel = 2337;
    static constexpr int kIdType = 2040;

    CSetupEOutAlarmOut(int pageId, CMainDialog* owner);
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
    void Fill(const SetupReply& reply) override;

private:
    int typeLabel_;  // the build's id of the type's label
};

class CSetupEOutPTZ : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 2017;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdPreset = 2201;

    CSetupEOutPTZ(int pageId, CMainDialog* owner);
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
    void Fill(const SetupReply& reply) override;
};

class CSetupEOutEventPush : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 3523;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdPreTime = 2301;
    static constexpr int kIdPostTime = 2302;
    static constexpr int kIdServer = 2029;
    static constexpr int kIdPort = 2030;
    static constexpr int kIdUser = 2032;
    static constexpr int kIdPassword = 2033;

    CSetupEOutEventPush(int pageId, CMainDialog* owner);
    bool MakeSetupQuery(QString& query) override;

protected:
    void Fill(const SetupReply& reply) override;
};

class CSetupEOutLight : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 3517;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdLevel = 3046;

    CSetupEOutLight(int pageId, CMainDialog* owner);
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
    void Fill(const SetupReply& reply) override;
};

class CSetupEOutEventNotification : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 3526;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdUrl = 2030;
    static constexpr int kIdPort = 3082;

    CSetupEOutEventNotification(int pageId, CMainDialog* owner);
    // The URL is trimmed and percent-encoded (UTF-8), the port only trimmed.
    bool MakeSetupQuery(QString& query) override;

protected:
    void Fill(const SetupReply& reply) override;
};

}  // namespace setup
