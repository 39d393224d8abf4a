#pragma once
// The tabs of the network group that send the device's video out to servers:
// "Live Push" (three destinations) and "Hole Punching" (one rendezvous
// server). Each destination is an enable box with a server, a port, a user
// and a password, saved under "<prefix>_enable", "_server", "_port", "_user"
// and "_pass". Texts refuse & = % + so they cannot split the query; the port
// takes digits only; the edits of a destination are greyed while its box is
// clear and sent anyway.

#include "plugin/framework/setup_interface.h"

#include <vector>

namespace setup {

struct PushDestination {
    QString prefix;  // e.g. "live_push2"
    int enable, server, port, user, password;
};

class CSetupSystemNetPushPage : public CSetupInterface {
public:
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    void OnEntryClicked(const PushDestination& entry);

protected:
    CSetupSystemNetPushPage(int pageId, ui::DialogTemplate dialog, QString path,
                            std::vector<PushDestination> entries, CMainDialog* owner);

private:
    QueryPairs QueryValues() const;

    QString path_;
    std::vector<PushDestination> entries_;
};

class CSetupSystemNetLivePush : public CSetupSystemNetPushPage {
public:
    static constexpr int kTemplateId = 3518;
    CSetupSystemNetLivePush(int pageId, CMainDialog* owner);
    static const std::vector<PushDestination>& Entries();
};

class CSetupSystemNetHolePunching : public CSetupSystemNetPushPage {
public:
    static constexpr int kTemplateId = 3519;
    static constexpr int kIdEnable = 3056;
    static constexpr int kIdServer = 3057;
    static constexpr int kIdPort = 3058;
    static constexpr int kIdUser = 3059;
    static constexpr int kIdPassword = 3060;
    CSetupSystemNetHolePunching(int pageId, CMainDialog* owner);
};

}  // namespace setup
