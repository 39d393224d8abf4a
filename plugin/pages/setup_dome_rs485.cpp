/*
 * Describes the dome's serial settings to CKeyedListPage, which works the lists, and looks after
 * the address edit itself. The constructor picks template and lists for the build and joins the
 * four settings into one unit. On load ShowReply fills the lists through the base class and then
 * the address; for a query KeyValue supplies the address and leaves the other keys to the base
 * class. The two share loadedId_, which holds the address in both spellings.
 */
#include "plugin/pages/setup_dome_rs485.h"

#include "plugin/framework/edit_controls.h"

namespace setup {

namespace {

using DomeRs485Page = CSetupDomeRS485;

std::vector<KeyedList> MakeDomeRs485Lists(const QStringList& protocols, const QStringList& parities) {
    // A list sends the position of its entry, so the order is part of what the device understands:
    // 9600 goes out as 2. An entry put in between would shift the values after it.
    return {
        {"comm_protocol", DomeRs485Page::kIdProtocol, QStringLiteral("* Protocol"), protocols},
        {"comm_baud",
         DomeRs485Page::kIdBaud,
         QStringLiteral("* Baudrate"),
         {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
          QStringLiteral("38400")}},
        {"comm_parity", DomeRs485Page::kIdParity, QStringLiteral("* Parity"), parities},
    };
}

// Both tables are built at the first call and live until the program ends, so the returned
// reference stays valid.
const std::vector<KeyedList>& DomeRs485Lists(bool ostrel) {
    static const std::vector<KeyedList> pardeen =
        MakeDomeRs485Lists({QStringLiteral("Auto"), QStringLiteral("V2/V2E"), QStringLiteral("SENSORMATIC"),
                            QStringLiteral("PELCO-P/D"), QStringLiteral("BRASK"), QStringLiteral("ERNITEC"),
                            QStringLiteral("V2"), QStringLiteral("PHILIPS"), QStringLiteral("PANASONIC"),
                            QStringLiteral("DYNACOLOR")},
                           {QStringLiteral("None"), QStringLiteral("Even")});
    static const std::vector<KeyedList> ostrelLists = MakeDomeRs485Lists(
        {QStringLiteral("Auto"), QStringLiteral("V2, V2E"), QStringLiteral("PELCO-D, PELCO-P")},
        {QStringLiteral("None"), QStringLiteral("Even"), QStringLiteral("Odd")});
    return ostrel ? ostrelLists : pardeen;
}

constexpr const char* kDomeRs485QueryKeys[] = {"comm_id", "comm_protocol", "comm_baud", "comm_parity"};

ui::DialogTemplate DomeRs485Template(bool ostrel) {
    ui::DialogTemplate tpl{ostrel ? DomeRs485Page::kOstrelTemplateId : DomeRs485Page::kTemplateId};
    tpl.controls = {
        {-1, ui::Ctl::Group, QStringLiteral("RS485 Setting")},
        {-1, ui::Ctl::Static, QStringLiteral("* Dome ID")},
        // Digits only: the text goes into the query as it stands. The Ostrel
        // label names a wider range than the edit takes.
        NumEditSpec(ostrel ? DomeRs485Page::kOstrelIdDomeId : DomeRs485Page::kIdDomeId, 1, 999, ui::kNumber),
        {-1, ui::Ctl::Static, ostrel ? QStringLiteral("[1... 3999]") : QStringLiteral("[1... 999]")},
    };
    AppendListRows(tpl.controls, DomeRs485Lists(ostrel));
    return tpl;
}

}  // namespace

// The base class is built before the members, so its arguments ask owner for the build directly.
CSetupDomeRS485::CSetupDomeRS485(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, DomeRs485Template(OstrelWindow(owner)), owner, QStringLiteral("/ptz/comm.php"),
                     DomeRs485Lists(OstrelWindow(owner)), kDomeRs485QueryKeys),
      domeIdControl_(OstrelWindow(owner) ? kOstrelIdDomeId : kIdDomeId) {
    // The dome's address, protocol, rate and parity only work together: one unit.
    UnitRow line{{QStringLiteral("comm_id")}, QStringLiteral("RS-485"), {domeIdControl_}};
    // Keys and controls come from the table, so a list added there joins the unit by itself.
    for (const KeyedList& list : KeyedLists()) {
        line.keys << QString::fromLatin1(list.key);
        line.controls.push_back(list.id);
    }
    KeepListsApart({line});
}

void CSetupDomeRS485::ShowReply(const SetupReply& reply) {
    CKeyedListPage::ShowReply(reply);
    // Shown as a number ("0042" as 42); left so, it goes back as the device wrote it.
    SetDlgItemText(domeIdControl_, QString::number(reply.Int("comm_id")));
    // Read back after the edit is filled, so the second half is exactly what KeyValue finds there
    // when nobody has typed.
    loadedId_ = {DeviceText(reply, "comm_id"), GetDlgItemText(domeIdControl_)};
}

QString CSetupDomeRS485::KeyValue(const char* key) const {
    if (qstrcmp(key, "comm_id") == 0) {
        // With "0042" loaded and 42 shown, an untouched edit sends 0042 and a typed 43 sends 43.
        const QString shown = GetDlgItemText(domeIdControl_);
        return shown == loadedId_.second ? loadedId_.first : shown;
    }
    return CKeyedListPage::KeyValue(key);
}

}  // namespace setup
