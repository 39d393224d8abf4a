#pragma once
// The "Device" group: which PTZ camera hangs on the device's RS-485 port
// ("PTZ") and how the port is set ("RS485").

#include "plugin/pages/keyed_lists.h"

namespace setup {

class CSetupDevicePTZ : public CKeyedListPage {
public:
    static constexpr int kTemplateId = 2019;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdProtocol = 2043;
    static constexpr int kIdDevice = 2044;
    static constexpr int kIdGroup = 2081;

    CSetupDevicePTZ(int pageId, CMainDialog* owner);
    // The protocol and ID follow the switch.
    void OnEnableClicked();

protected:
    void ShowReply(const SetupReply& reply) override;
    QString KeyValue(const char* key) const override;
};

class CSetupDeviceRS485 : public CKeyedListPage {
public:
    static constexpr int kTemplateId = 2020;
    static constexpr int kIdUse = 2045;
    static constexpr int kIdRate = 2046;
    static constexpr int kIdData = 2047;
    static constexpr int kIdStop = 2048;
    static constexpr int kIdParity = 2049;
    static constexpr int kIdGroup = 2082;

    CSetupDeviceRS485(int pageId, CMainDialog* owner);

protected:
    bool OnInitDialog() override;
    void ShowReply(const SetupReply& reply) override;
    QString KeyValue(const char* key) const override;
};

}  // namespace setup
