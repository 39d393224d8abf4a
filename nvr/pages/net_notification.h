#pragma once
// Notification Server page (template 1115): the server that receives the
// recorder's event notifications, its protocol ("HTTP POST", "HTTP GET",
// "TCP", "UDP"), address, port and account.

#include "nvr/core/sub_setup.h"

namespace nvr {

class CNetNotificationServer : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1115;
    static constexpr int kReadCode = 1040600;
    static constexpr int kEnableId = 1074;
    static constexpr int kTypeId = 1091;
    static constexpr int kUrlId = 1098;
    static constexpr int kPortId = 1013;
    static constexpr int kUserId = 1076;
    static constexpr int kPasswordId = 1082;

    CNetNotificationServer();

    // The type row is the first that begins with "noti_server_type" (any case); none without one.
    int LoadSetup() override;
    // Never refuses. A type row the user chose is written as its text, the
    // form the load reads; otherwise the type goes back as loaded.
    int ApplyControls() override;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void EnableByServer();

    int loadedTypeRow_ = -1;
};

}  // namespace nvr
