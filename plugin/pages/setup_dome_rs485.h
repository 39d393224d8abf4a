#pragma once
// "RS485" of the dome group: the dome's own serial port (address, protocol,
// baud rate, parity). The lists send their entry's index. The Ostrel build
// has its own template, address edit and protocol and parity lists.

#include "plugin/pages/keyed_lists.h"

#include <QString>

#include <utility>

namespace setup {

class CSetupDomeRS485 : public CKeyedListPage {
public:
    static constexpr int kTemplateId = 3510;
    static constexpr int kIdDomeId = 2593;
    static constexpr int kIdProtocol = 2043;
    static constexpr int kIdBaud = 2046;
    static constexpr int kIdParity = 2049;
    static constexpr int kOstrelTemplateId = 3026;
    static constexpr int kOstrelIdDomeId = 3589;

    CSetupDomeRS485(int pageId, CMainDialog* owner);

protected:
    void ShowReply(const SetupReply& reply) override;
    QString KeyValue(const char* key) const override;

private:
    int domeIdControl_;
    std::pair<QString, QString> loadedId_;  // comm_id as the device wrote it, and as shown
};

}  // namespace setup
