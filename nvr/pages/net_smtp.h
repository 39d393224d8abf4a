#pragma once
// SMTP page (template 1051): the recorder's e-mail sender, its rate limits,
// the mail server with its security and account, and eight receivers in a
// 4 x 4 table (receiver n in row (n - 1) / 2, column 1 or 3). Switched-off
// fields are disabled but still sent as loaded.

#include "nvr/core/sub_setup.h"

namespace nvr {

class CTable;

class CNetSmtp : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1051;
    static constexpr int kReadCode = 1040500;
    static constexpr int kEnableId = 1074;
    static constexpr int kSenderId = 1092;
    static constexpr int kIntervalId = 1076;
    static constexpr int kLimitId = 1077;
    static constexpr int kUseServerId = 1075;
    static constexpr int kServerId = 1079;
    static constexpr int kPortId = 1013;
    static constexpr int kSecurityId = 1107;
    static constexpr int kUserId = 1081;
    static constexpr int kPasswordId = 1082;
    static constexpr int kAuthId = 1093;
    static constexpr int kTableId = 1;
    static constexpr int kReceivers = 8;

    CNetSmtp();

    int LoadSetup() override;
    // In order: each receiver (string 112; the ones before a refused one are
    // already in the current values), the sender (113), the interval 1..86400
    // (114) and the limit 1..100 (115); also while SMTP is off.
    int ApplyControls() override;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeReceiverTable();
    // SMTP on: sender, rates, the server switch and the receivers, then the server rule.
    void EnableBySmtp();
    // The server's fields follow "Use mail server".
    void EnableByServer();

    CTable* table_ = nullptr;
};

}  // namespace nvr
