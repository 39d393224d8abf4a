#pragma once
// DDNS page (template 1052): the dynamic DNS service the recorder registers
// its public address with, the account, the update interval and whether the
// local address is registered. While DDNS is off, edits below it do not
// count as changes.

#include "nvr/core/sub_setup.h"

namespace nvr {

class CNetDdns : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    std::wstring SettingText(const std::string& key, const std::string& value) const override;
    static constexpr int kTemplateId = 1052;
    static constexpr int kReadCode = 1040700;
    static constexpr int kEnableId = 1074;
    static constexpr int kServerId = 1086;
    static constexpr int kHostId = 1087;
    static constexpr int kUserId = 1076;
    static constexpr int kPasswordId = 1013;
    static constexpr int kConfirmId = 1014;
    static constexpr int kIntervalId = 1052;
    static constexpr int kLocalId = 1088;
    static constexpr int kPublicIpId = 1073;

    CNetDdns();

    int LoadSetup() override;
    // A password and confirmation that differ (in letter case too) refuse with string 104.
    int ApplyControls() override;
    // The switch changed; else, with DDNS on, any value.
    int IsModified() override;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void EnableByDdns();
};

}  // namespace nvr
