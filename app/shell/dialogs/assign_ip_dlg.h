#pragma once
// Asks for the new address or address range of the selected devices, or for
// DHCP, with an optional subnet mask and gateway. Sends nothing itself: the
// caller reads the results after OK.

#include "platform/ui/dialog.h"

namespace corvexa {

class CLangIni;

class CAssignIPAddressDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kIdd = 129;
    static constexpr int kIdNewIp = 1019;
    static constexpr int kIdDhcp = 1027;
    static constexpr int kIdDhcpText = 1033;
    static constexpr int kIdStart = 1004;
    static constexpr int kIdEnd = 1017;
    static constexpr int kIdMaskCheck = 1034;
    static constexpr int kIdMask = 1035;
    static constexpr int kIdGatewayCheck = 1039;
    static constexpr int kIdGateway = 1036;
    static constexpr int kIdCameraInfo = 1020;
    static constexpr int kIdModelLabel = 1021;
    static constexpr int kIdNameLabel = 1022;
    static constexpr int kIdMacLabel = 1023;
    static constexpr int kIdIpLabel = 1024;
    static constexpr int kIdModel = 1006;
    static constexpr int kIdName = 1007;
    static constexpr int kIdMac = 1008;
    static constexpr int kIdIp = 1009;

    // lang: the table the texts come from; null takes the application's.
    explicit CAssignIPAddressDlg(QWidget* parent = nullptr, const CLangIni* lang = nullptr);

    // In.
    QString model;
    QString name;
    QString macAddress;
    QString currentAddress;
    int checkState = -1;   // DHCP is offered only to a connected (0) device
    int vendorDevice = 0;  // ... of the maker
    int singleDevice = 0;

    // Out.
    int dhcp = 0;
    int subnetMaskSet = 0;
    int gatewaySet = 0;
    QString startText;
    QString endText;
    int count = 0;
    int firstHost = 0;
    int lastHost = 0;
    int step = 0;
    int network[3] = {0, 0, 0};
    int subnetMask[4] = {0, 0, 0, 0};  // written only by an OK without DHCP and with the box checked
    int gateway[4] = {0, 0, 0, 0};

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnDhcp();
    void OnMaskCheck();
    void OnGatewayCheck();
    void OnFromFieldChanged();
    QString Text(const char16_t* key) const;

    const CLangIni* lang_;
    bool initialised_ = false;
};

}  // namespace corvexa
