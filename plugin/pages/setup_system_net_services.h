#pragma once
// The small service tabs of the network group that switch one announcement of
// the device on or off: uPnP and Bonjour (with the friendly name announced)
// and Zeroconf (showing the link-local address the device took).

#include "plugin/framework/setup_interface.h"

namespace setup {

// A service with an enable box and a friendly name of at most 31 typed
// characters; the name is greyed while the service is off, and sent anyway.
class CSetupSystemNetNamedService : public CSetupInterface {
public:
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdName = 2126;
    static constexpr int kNameLimit = 31;

    struct Keys {
        const char* path;
        const char* enable;
        const char* name;
    };

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    void OnEnableClicked();

protected:
    CSetupSystemNetNamedService(int pageId, ui::DialogTemplate dialog, Keys keys, CMainDialog* owner);
    bool OnInitDialog() override;

private:
    QueryPairs QueryValues() const;

    Keys keys_;
};

class CSetupSystemNetUPNP : public CSetupSystemNetNamedService {
public:
    static constexpr int kTemplateId = 2028;
    CSetupSystemNetUPNP(int pageId, CMainDialog* owner);
};

class CSetupSystemNetBonjour : public CSetupSystemNetNamedService {
public:
    static constexpr int kTemplateId = 2059;
    CSetupSystemNetBonjour(int pageId, CMainDialog* owner);
};

// Saved pages of id 62 are reloaded by the page base, so the address shown is
// the one the device uses after the change.
class CSetupSystemNetZeroConf : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2060;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdAddress = 2316;

    CSetupSystemNetZeroConf(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

private:
    QueryPairs QueryValues() const;
};

}  // namespace setup
