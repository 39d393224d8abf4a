/*
 * Edits the PTZ protocol, the device address and the serial line settings of one channel. A single
 * table of list ids and device keys drives the constructor, the first selection, the load and the
 * save, so the lists are treated alike throughout. The model decides what can be changed: a video
 * server opens everything, a dome only protocol and address, and other models nothing. Greyed
 * controls still take part in loading and saving, except that the enable box follows the device
 * only on a video server.
 */
#include "plugin/wistra/setup_ptz.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/wistra/labelled_numbers.h"

#include <QComboBox>

namespace wistra {

namespace {

using ui::Ctl;

// In these tables the text is what the list shows and the number is what the device is sent, so
// rows can be reordered but not renumbered.
constexpr LabelledNumber kPtzProtocols[] = {{"Ventora II", 1}, {"Ventora IIE", 2}, {"PELCO - D", 3},
                                            {"PELCO - P", 4},  {"PHILIPS", 5},     {"SENSORMATIC", 6},
                                            {"SAMSUNG", 7},    {"TARVO", 8}};
// Must keep 2400 as its first row, because OnInitDialog leaves out that row by position for the
// domes.
constexpr LabelledNumber kPtzBaudRates[] = {{"2400 bps", 2400},   {"4800 bps", 4800},   {"9600 bps", 9600},
                                            {"19200 bps", 19200}, {"38400 bps", 38400}, {"57600 bps", 57600}};
constexpr LabelledNumber kPtzDataBits[] = {{"8 bits", 8}, {"7 bits", 7}};
constexpr LabelledNumber kPtzParities[] = {{"None", 0}, {"Odd", 1}, {"Even", 2}};
constexpr LabelledNumber kPtzStopBits[] = {{"1 bit", 1}, {"2 bits", 2}};

// The lists in the order of the save's pairs, with their keys.
struct PtzList {
    int id;
    const char* key;
};
// A list added here is kept, loaded and saved without further code, but it still needs a control
// in the template and its rows filled in OnInitDialog.
constexpr PtzList kPtzLists[] = {
    {CSetupPTZ::kIdProtocol, "ptz_protocol"}, {CSetupPTZ::kIdDevice, "ptz_device"},
    {CSetupPTZ::kIdBaudRate, "ptz_rate"},     {CSetupPTZ::kIdDataBits, "ptz_data"},
    {CSetupPTZ::kIdParity, "ptz_parity"},     {CSetupPTZ::kIdStopBits, "ptz_stop"},
};

ui::DialogTemplate PtzTemplate() {
    return ui::DialogTemplate{
        CSetupPTZ::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("PTZ Setting")},
            {CSetupPTZ::kIdEnable, Ctl::Check, QStringLiteral("Enable")},
            {-1, Ctl::Static, QStringLiteral("Protocol")},
            {CSetupPTZ::kIdProtocol, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Device ID")},
            {CSetupPTZ::kIdDevice, Ctl::Combo},
            {-1, Ctl::Group, QStringLiteral("Com Port Setting")},
            {-1, Ctl::Static, QStringLiteral("Baud rate")},
            {CSetupPTZ::kIdBaudRate, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Data bits")},
            {CSetupPTZ::kIdDataBits, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Parity bits")},
            {CSetupPTZ::kIdParity, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Stop bits")},
            {CSetupPTZ::kIdStopBits, Ctl::Combo},
        },
    };
}

}  // namespace

CSetupPTZ::CSetupPTZ(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, PtzTemplate(), owner, "ptz") {
    // The page starts on channel 1, and the save sends the current channel as "ch".
    SetChannel(1);
    // The protocol, address and line settings only work together: one unit.
    UnitRow line{{}, QStringLiteral("PTZ Setting"), {}};
    // Gathers all six keys and controls into one unit, in the table's order. The enable switch is
    // left out and gets a unit of its own.
    for (const PtzList& list : kPtzLists) {
        line.keys << QString::fromLatin1(list.key);
        line.controls.push_back(list.id);
    }
    KeepGroups({{{QStringLiteral("ptz_enable")}, QStringLiteral("Enable"), {kIdEnable}}, line});
}

// Compares the configured model by its exact name. A model in neither this list nor the one in
// IsDome falls into the most restricted case.
bool CSetupPTZ::IsVideoServer() const {
    const QString& model = Owner()->Config().model;
    return model == u"eSorn" || model == u"eSorn4CH";
}

bool CSetupPTZ::IsDome() const {
    const QString& model = Owner()->Config().model;
    return model == u"eVENTORA" || model == u"eVENTORAII" || model == u"zEZAVAZIDAZ";
}

bool CSetupPTZ::OnInitDialog() {
    // The base class goes first; the lists are filled afterwards and selected last, since a
    // selection needs rows to choose from.
    CWistraPage::OnInitDialog();
    AppendLabelledNumbers(Item<QComboBox>(kIdProtocol), kPtzProtocols);
    auto* device = Item<QComboBox>(kIdDevice);
    // Offers the addresses 1 to 30 in steps of 1.
    setup::AppendNumberRange(device, 1, 30, 1);
    // The domes' port cannot run at 2400 bps.
    const std::span<const LabelledNumber> rates = kPtzBaudRates;
    // For a dome the view starts at row 1, so its list runs from 4800 to 57600 bps with five rows;
    // other models get all six. The span only points into the constant table and copies nothing.
    AppendLabelledNumbers(Item<QComboBox>(kIdBaudRate), rates.subspan(IsDome() ? 1 : 0));
    AppendLabelledNumbers(Item<QComboBox>(kIdDataBits), kPtzDataBits);
    AppendLabelledNumbers(Item<QComboBox>(kIdParity), kPtzParities);
    AppendLabelledNumbers(Item<QComboBox>(kIdStopBits), kPtzStopBits);
    // Gives each list a defined selection before the first load, namely its first row: 4800 bps on
    // a dome and 2400 bps elsewhere.
    for (const PtzList& list : kPtzLists)
        ui::SetCurSel(Item<QComboBox>(list.id), 0);
    // On models other than a video server the box is checked and locked, and the line settings are
    // locked with it. Protocol and address are then locked as well unless the model is a dome.
    if (!IsVideoServer()) {
        CheckDlgButton(kIdEnable, 1);
        for (int id : {kIdEnable, kIdBaudRate, kIdDataBits, kIdParity, kIdStopBits})
            EnableDlgItem(id, false);
        if (!IsDome()) {
            EnableDlgItem(kIdProtocol, false);
            EnableDlgItem(kIdDevice, false);
        }
    }
    return true;
}

int CSetupPTZ::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    // Elsewhere the head is built in and PTZ always on.
    if (IsVideoServer()) ShowCheck(kIdEnable, reply.Text("ptz_enable"));
    // The lists are filled from the reply on every model, so greyed ones show the device's values
    // too. The number goes over as text, along with which the list can show a value it has no row
    // for.
    for (const PtzList& list : kPtzLists)
        setup::ShowDeviceNumber(Item<QComboBox>(list.id), NumberText(reply, list.key));
    return 1;
}

bool CSetupPTZ::MakeSetupQuery(QString& query) {
    // Sent for every model. Where the box is locked it still holds the check set in OnInitDialog,
    // as LoadSetup leaves it alone there.
    setup::QueryPairs pairs = {{QStringLiteral("ptz_enable"), CheckText(kIdEnable)}};
    for (const PtzList& list : kPtzLists)
        pairs.emplace_back(QString::fromLatin1(list.key), setup::DeviceNumberValue(Item<QComboBox>(list.id)));
    // The channel is added after the table's pairs and tells the device which channel the settings
    // belong to.
    pairs.emplace_back(QStringLiteral("ch"), QString::number(Channel()));
    query = AccountSetQuery(pairs);
    return true;
}

}  // namespace wistra
