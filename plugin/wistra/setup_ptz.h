#pragma once
// "PTZ": the serial port and protocol a channel drives a pan-tilt head with
// ("/admin/ptz.html", one tab per channel). The video servers ("eSorn",
// "eSorn4CH") set everything; on the other models the head is built in, so
// PTZ stays on and the port is fixed, and only the domes choose a protocol.

#include "plugin/wistra/wistra_page.h"

namespace wistra {

class CSetupPTZ : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1019;
    static constexpr int kIdEnable = 1015;
    static constexpr int kIdProtocol = 1132;
    static constexpr int kIdDevice = 1133;
    static constexpr int kIdBaudRate = 1134;
    static constexpr int kIdDataBits = 1135;
    static constexpr int kIdParity = 1136;
    static constexpr int kIdStopBits = 1137;

    CSetupPTZ(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    bool IsVideoServer() const;
    bool IsDome() const;
};

}  // namespace wistra
