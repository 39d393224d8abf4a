#include "plugin/pages/setup_dome_rs485.h"

#include "plugin/framework/edit_controls.h"

namespace setup {

namespace {

const std::vector<KeyedList>& Rs485Lists() {
    static const std::vector<KeyedList> lists = {
        {"comm_protocol",
         CSetupDomeRS485::kIdProtocol,
         QStringLiteral("* Protocol"),
         {QStringLiteral("Auto"), QStringLiteral("V2/V2E"), QStringLiteral("SENSORMATIC"),
          QStringLiteral("PELCO-P/D"), QStringLiteral("BRASK"), QStringLiteral("ERNITEC"),
          QStringLiteral("V2"), QStringLiteral("PHILIPS"), QStringLiteral("PANASONIC"),
          QStringLiteral("DYNACOLOR")}},
        {"comm_baud",
         CSetupDomeRS485::kIdBaud,
         QStringLiteral("* Baudrate"),
         {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
          QStringLiteral("38400")}},
        {"comm_parity",
         CSetupDomeRS485::kIdParity,
         QStringLiteral("* Parity"),
         {QStringLiteral("None"), QStringLiteral("Even")}},
    };
    return lists;
}

constexpr const char* kRs485QueryKeys[] = {"comm_id", "comm_protocol", "comm_baud", "comm_parity"};

ui::DialogTemplate Rs485Template() {
    ui::DialogTemplate tpl{CSetupDomeRS485::kTemplateId};
    tpl.controls = {
        {-1, ui::Ctl::Group, QStringLiteral("RS485 Setting")},
        {-1, ui::Ctl::Static, QStringLiteral("* Dome ID")},
        // Digits only: the text goes into the query as it stands.
        NumEditSpec(CSetupDomeRS485::kIdDomeId, 1, 999, ui::kNumber),
        {-1, ui::Ctl::Static, QStringLiteral("[1... 999]")},
    };
    AppendListRows(tpl.controls, Rs485Lists());
    return tpl;
}

}  // namespace

CSetupDomeRS485::CSetupDomeRS485(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, Rs485Template(), owner, QStringLiteral("/ptz/comm.php"), Rs485Lists(),
                     kRs485QueryKeys) {}

void CSetupDomeRS485::ShowReply(const SetupReply& reply) {
    CKeyedListPage::ShowReply(reply);
    SetDlgItemText(kIdDomeId, QString::number(reply.Int("comm_id")));
}

QString CSetupDomeRS485::KeyValue(const char* key) const {
    if (qstrcmp(key, "comm_id") == 0) return GetDlgItemText(kIdDomeId);
    return CKeyedListPage::KeyValue(key);
}

}  // namespace setup
