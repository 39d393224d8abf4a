#pragma once
// "RTP" of the "Network" group ("/admin/rtp.html"): where the device streams
// RTP after start-up (nowhere, a client, the DHCP server), a second stream to
// another address, and the RTSP session's multicast destination.

#include "plugin/wistra/wistra_page.h"

namespace wistra {

class CSetupSysNetRTP : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1018;
    static constexpr int kIdDoNotSend = 1118;
    static constexpr int kIdSendToClient = 1119;
    static constexpr int kIdSendToDhcp = 1120;
    static constexpr int kIdClientAddress = 1121;
    static constexpr int kIdClientPort = 1122;
    static constexpr int kIdMultiStream = 1123;
    static constexpr int kIdSecondAddress = 1124;
    static constexpr int kIdSecondPort = 1125;
    static constexpr int kIdFrameRate = 1126;
    static constexpr int kIdNoMulticast = 1127;
    static constexpr int kIdMulticast = 1128;
    static constexpr int kIdMulticastAddress = 1129;
    static constexpr int kIdMulticastPort = 1130;
    static constexpr int kIdMulticastTtl = 1131;

    CSetupSysNetRTP(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnCommand(int id, int code) override;

private:
    void ApplyDestinationRule();
    void ApplyMulticastRule();
    void ApplyMultiStreamRule(bool on);
    QString StartPart() const;
    QString MulticastPart() const;
};

}  // namespace wistra
