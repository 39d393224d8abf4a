/*
 * Builds two settings pages on one keyed-list base, the PTZ camera and the RS-485 port it hangs
 * on. Static tables tie a device key to a control, its row texts and, for some lists, the stored
 * numbers, and the same table feeds both the dialog template and the base class. Controls outside
 * the tables are handled by the ShowReply and KeyValue overrides, which pass the rest on to the
 * base. The owner window decides which build's tables and captions a page gets.
 */
#include "plugin/pages/setup_device_ptz.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/option_tables.h"

namespace setup {

namespace {

// ---- PTZ ----

const std::vector<KeyedList>& PtzLists(bool ostrel) {
    // A protocol's position is the number the device stores.
    static const std::vector<KeyedList> pardeen = {
        {"ptz1_protocol",
         CSetupDevicePTZ::kIdProtocol,
         QStringLiteral("Protocol"),
         {QStringLiteral("CDC2400 (DYNACOLOR)"), QStringLiteral("D-PROTOCOL (PELCO)"),
          QStringLiteral("VENTORA-II"), QStringLiteral("HDC-655 (HONEYWELL)"),
          QStringLiteral("KTD-312 (KALATEL)"), QStringLiteral("TORUVEN"),
          QStringLiteral("MRX-1000 (SAMSUNG)"), QStringLiteral("P-PROTOCOL (PELCO)"),
          QStringLiteral("PIH-717 (LINLIN)"), QStringLiteral("SAMSUNG DOME (SAMSUNG)"),
          QStringLiteral("SPECTRA DOME (PELCO)"), QStringLiteral("TARVO-RS485 (KELDRUN)")}},
    };
    // The Ostrel build's protocols each carry the number the device stores.
    static const std::vector<KeyedList> ostrelLists = [] {
        // Row texts and numbers are pushed in pairs, so that row i of one belongs to entry i of
        // the other. Unlike the table above, the row's position carries no meaning here.
        KeyedList protocols{"ptz1_protocol", CSetupDevicePTZ::kIdProtocol, QStringLiteral("Protocol"), {}};
        for (const OptionRow& row : ostrel::PtzProtocolOptions()) {
            protocols.entries << row.label.toString();
            protocols.values.push_back(row.number);
        }
        return std::vector<KeyedList>{protocols};
    }();
    // Both tables are function statics, so the returned reference stays good for the life of the
    // program. The first call builds both, whichever one it asks for.
    return ostrel ? ostrelLists : pardeen;
}

// The switch and the ID have no row in PtzLists, so KeyValue has to answer for them itself. A key
// added here without a list needs a branch there too.
constexpr const char* kPtzQueryKeys[] = {"ptz1_enable", "ptz1_protocol", "ptz1_device"};

ui::DialogTemplate PtzTemplate(bool ostrel) {
    ui::DialogTemplate tpl{CSetupDevicePTZ::kTemplateId};
    tpl.controls = {
        {CSetupDevicePTZ::kIdGroup, ui::Ctl::Group,
         ostrel ? QStringLiteral("PTZ Setting") : QStringLiteral("PTZ 1 Setting")},
        {CSetupDevicePTZ::kIdEnable, ui::Ctl::Check,
         ostrel ? QStringLiteral("Enable PTZ") : QStringLiteral("Enable PTZ 1")},
    };
    // This has to be the table the constructor hands to the base, or the page would look for lists
    // the template never made.
    AppendListRows(tpl.controls, PtzLists(ostrel));
    tpl.controls.push_back({-1, ui::Ctl::Static, QStringLiteral("ID")});
    // Digits only: the text goes into the query as it stands.
    tpl.controls.push_back(NumEditSpec(CSetupDevicePTZ::kIdDevice, 1, 255, ui::kNumber));
    tpl.controls.push_back({-1, ui::Ctl::Static, QStringLiteral("[1 ...255]")});
    return tpl;
}

// ---- RS485 ----

std::vector<KeyedList> MakeRs485Lists(const QString& rateLabel) {
    // Rate, data bits and stop bits carry their own numbers, so the third rate row stands for 9600
    // and not for 2. Parity has none and goes by position: NONE is 0, ODD 1, EVEN 2. Reordering
    // the parity rows would therefore change what is stored.
    return {
        {"rs485_rate",
         CSetupDeviceRS485::kIdRate,
         rateLabel,
         {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
          QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")},
         {2400, 4800, 9600, 19200, 38400, 57600, 115200}},
        {"rs485_data",
         CSetupDeviceRS485::kIdData,
         QStringLiteral("Data bits"),
         {QStringLiteral("7"), QStringLiteral("8")},
         {7, 8}},
        {"rs485_stop",
         CSetupDeviceRS485::kIdStop,
         QStringLiteral("Stop bits"),
         {QStringLiteral("1"), QStringLiteral("2")},
         {1, 2}},
        {"rs485_parity",
         CSetupDeviceRS485::kIdParity,
         QStringLiteral("Parity"),
         {QStringLiteral("NONE"), QStringLiteral("ODD"), QStringLiteral("EVEN")}},
    };
}

// The two tables differ in the caption of the rate list alone; keys, rows and numbers come from
// the same function.
const std::vector<KeyedList>& Rs485Lists(bool ostrel) {
    static const std::vector<KeyedList> pardeen = MakeRs485Lists(QStringLiteral("Baudrate"));
    static const std::vector<KeyedList> ostrelLists = MakeRs485Lists(QStringLiteral("Baud rate"));
    return ostrel ? ostrelLists : pardeen;
}

// Kept apart from the table, in an order of its own: parity comes before stop here and after it
// there. A new list setting has to be entered in both.
constexpr const char* kRs485QueryKeys[] = {"rs485_use", "rs485_rate", "rs485_data", "rs485_parity",
                                           "rs485_stop"};

// The use list leaves the template empty and gets its row in OnInitDialog, since it is not one of
// the keyed lists.
ui::DialogTemplate Rs485Template(bool ostrel) {
    ui::DialogTemplate tpl{CSetupDeviceRS485::kTemplateId};
    tpl.controls = {
        {CSetupDeviceRS485::kIdGroup, ui::Ctl::Group, QStringLiteral("RS485 Setting")},
        {-1, ui::Ctl::Static, QStringLiteral("Use")},
        {CSetupDeviceRS485::kIdUse, ui::Ctl::Combo},
    };
    AppendListRows(tpl.controls, Rs485Lists(ostrel));
    return tpl;
}

}  // namespace

// The owner is asked for its build twice because the base arguments are worked out before this
// object has any member to keep the answer in.
CSetupDevicePTZ::CSetupDevicePTZ(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, PtzTemplate(OstrelWindow(owner)), owner, QStringLiteral("/device/ptz.php"),
                     PtzLists(OstrelWindow(owner)), kPtzQueryKeys) {
    Bind(kIdEnable, ui::kClicked, [this] { OnEnableClicked(); });
    // The protocol goes with the device address it reaches.
    KeepListsApart({
        {{QStringLiteral("ptz1_enable")}, QStringLiteral("Enable PTZ"), {kIdEnable}},
        {{QStringLiteral("ptz1_protocol"), QStringLiteral("ptz1_device")},
         QStringLiteral("Protocol"),
         {kIdProtocol, kIdDevice}},
    });
}

// The check box is set first because the closing OnEnableClicked reads it to enable or grey the
// protocol and ID. Without that call a freshly loaded page could show them in the wrong state.
void CSetupDevicePTZ::ShowReply(const SetupReply& reply) {
    ShowCheck(kIdEnable, reply.Text("ptz1_enable"));
    CKeyedListPage::ShowReply(reply);
    // As received: the edit brings it into range only when the user leaves it.
    SetDlgItemText(kIdDevice, reply.Text("ptz1_device"));
    OnEnableClicked();
}

// Greying changes no text, and KeyValue does not look at the enabled state: with the switch off,
// ptz1_device still yields what the box holds.
void CSetupDevicePTZ::OnEnableClicked() {
    const bool on = IsDlgButtonChecked(kIdEnable) == 1;
    EnableDlgItem(kIdProtocol, on);
    EnableDlgItem(kIdDevice, on);
}

// Keys are compared by content, since equal literals need not share an address. Whatever is not
// answered here is taken to be a list key of the base.
QString CSetupDevicePTZ::KeyValue(const char* key) const {
    if (qstrcmp(key, "ptz1_enable") == 0) return CheckText(kIdEnable);
    if (qstrcmp(key, "ptz1_device") == 0) return GetDlgItemText(kIdDevice);
    return CKeyedListPage::KeyValue(key);
}

CSetupDeviceRS485::CSetupDeviceRS485(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, Rs485Template(OstrelWindow(owner)), owner, QStringLiteral("/device/rs485.php"),
                     Rs485Lists(OstrelWindow(owner)), kRs485QueryKeys) {
    // The line's settings only work together: one unit.
    UnitRow line{{QStringLiteral("rs485_use")}, QStringLiteral("RS-485"), {kIdUse}};
    // The lists are read back from the base, already constructed at this point, so a list added to
    // the table joins the unit by itself. With the present table the unit ends up with five keys
    // and five controls.
    for (const KeyedList& list : KeyedLists()) {
        line.keys << QString::fromLatin1(list.key);
        line.controls.push_back(list.id);
    }
    KeepListsApart({line});
}

// The base runs first, then the use list gets its single row. ShowReply needs that row in place to
// select PTZ.
bool CSetupDeviceRS485::OnInitDialog() {
    CKeyedListPage::OnInitDialog();
    ui::InsertString(Item<QComboBox>(kIdUse), 0, QStringLiteral("PTZ"));
    return true;
}

void CSetupDeviceRS485::ShowReply(const SetupReply& reply) {
    // The list offers PTZ only: another use the device names shows none and goes back as it came.
    const QString use = reply.Has("rs485_use") ? reply.Text("rs485_use") : QStringLiteral("PTZ");
    // A reply without the key counts as PTZ. The text is given as both the value and the row to
    // look for, and KeyValue gets it back through DeviceTextRowValue.
    ShowDeviceTextRow(Item<QComboBox>(kIdUse), use, use);
    CKeyedListPage::ShowReply(reply);
}

QString CSetupDeviceRS485::KeyValue(const char* key) const {
    if (qstrcmp(key, "rs485_use") == 0) return DeviceTextRowValue(Item<QComboBox>(kIdUse));
    return CKeyedListPage::KeyValue(key);
}

}  // namespace setup
