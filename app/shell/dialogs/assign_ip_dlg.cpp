/*
 * Builds the address dialog, keeps its controls consistent while the user edits, and turns the
 * entries into results on OK. The caller fills the input fields before running it, because
 * OnInitDialog copies them into the controls. The click handlers enable and disable fields, and a
 * change of the start address pulls the end address into the same network. OnOK checks the range,
 * then stores the network, the host numbers and a direction to walk them in.
 */
#include "app/shell/dialogs/assign_ip_dlg.h"

#include "app/shell/dialogs/dialog_texts.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"

namespace corvexa {

namespace {

using AssignDlg = CAssignIPAddressDlg;

ui::DialogTemplate AssignIpTemplate() {
    using ui::Ctl;
    // The "Static" texts are placeholders that OnInitDialog replaces with the device's values. The
    // tilde has id -1 because no code here looks it up.
    return {
        AssignDlg::kIdd,
        QStringLiteral("Assign IP Address"),
        194,
        265,
        {
            {AssignDlg::kIdNewIp, Ctl::Static, QStringLiteral("Assign new IP address"), {7, 7, 180, 9}},
            {AssignDlg::kIdDhcp, Ctl::Check, QString(), {7, 22, 10, 10}},
            {AssignDlg::kIdDhcpText,
             Ctl::Static,
             QStringLiteral("Obtain IP address via DHCP"),
             {19, 23, 168, 9}},
            {AssignDlg::kIdStart, Ctl::IpAddress, QString(), {7, 40, 84, 14}},
            {-1, Ctl::Static, QStringLiteral("~"), {93, 42, 8, 9}, ui::kCenter},
            {AssignDlg::kIdEnd, Ctl::IpAddress, QString(), {103, 40, 84, 14}},
            {AssignDlg::kIdMaskCheck, Ctl::Check, QStringLiteral("SubnetMask"), {7, 62, 90, 10}},
            {AssignDlg::kIdMask, Ctl::IpAddress, QString(), {103, 60, 84, 14}},
            {AssignDlg::kIdGatewayCheck, Ctl::Check, QStringLiteral("Gateway"), {7, 80, 90, 10}},
            {AssignDlg::kIdGateway, Ctl::IpAddress, QString(), {103, 78, 84, 14}},
            {AssignDlg::kIdCameraInfo, Ctl::Static, QStringLiteral("Camera Information"), {7, 104, 180, 9}},
            {AssignDlg::kIdModelLabel, Ctl::Static, QStringLiteral("Model :"), {14, 120, 60, 9}},
            {AssignDlg::kIdModel, Ctl::Static, QStringLiteral("Static"), {76, 120, 111, 9}},
            {AssignDlg::kIdNameLabel, Ctl::Static, QStringLiteral("Name :"), {14, 136, 60, 9}},
            {AssignDlg::kIdName, Ctl::Static, QStringLiteral("Static"), {76, 136, 111, 9}},
            {AssignDlg::kIdMacLabel, Ctl::Static, QStringLiteral("MAC Address :"), {14, 152, 60, 9}},
            {AssignDlg::kIdMac, Ctl::Static, QStringLiteral("Static"), {76, 152, 111, 9}},
            {AssignDlg::kIdIpLabel, Ctl::Static, QStringLiteral("IP Address :"), {14, 168, 60, 9}},
            {AssignDlg::kIdIp, Ctl::Static, QStringLiteral("Static"), {76, 168, 111, 9}},
            {ui::kIdOk, Ctl::Button, QStringLiteral("OK"), {83, 244, 50, 14}, ui::kDefault},
            {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {137, 244, 50, 14}},
        }};
}

// The four fields of an address control; blank fields read as 0.
void Fields(const ui::IpAddressCtrl* control, int out[4]) {
    // Stays 0 for a null control, so all four fields then read 0.
    std::uint32_t value = 0;
    if (control) control->GetAddress(&value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<int>((value >> (24 - 8 * i)) & 0xFF);
}

}  // namespace

CAssignIPAddressDlg::CAssignIPAddressDlg(QWidget* parent, const CLangIni* lang)
    : ui::Dialog(AssignIpTemplate(), parent), lang_(lang) {
    Bind(kIdDhcp, ui::kClicked, [this] { OnDhcp(); });
    Bind(kIdMaskCheck, ui::kClicked, [this] { OnMaskCheck(); });
    Bind(kIdGatewayCheck, ui::kClicked, [this] { OnGatewayCheck(); });
    Bind(kIdStart, ui::kChange, [this] { OnFromFieldChanged(); });
}

// Looks the table up on each call, also for the message in OnOK, so a table passed to the
// constructor must live as long as the dialog is in use.
QString CAssignIPAddressDlg::Text(const char16_t* key) const {
    const CLangIni* lang = DialogLanguage(lang_);
    return lang ? DialogText(*lang, u"AssignIPDialog", key) : QString();
}

bool CAssignIPAddressDlg::OnInitDialog() {
    count = firstHost = lastHost = step = 0;
    network[0] = network[1] = network[2] = 0;
    // With no table at all, the template's English texts stay.
    if (DialogLanguage(lang_)) {
        setWindowTitle(Text(u"NewIP"));
        static const std::pair<int, const char16_t*> kTexts[] = {
            {kIdNewIp, u"NewIP"},         {kIdCameraInfo, u"CameraInfo"},
            {kIdModelLabel, u"Model"},    {kIdNameLabel, u"Name"},
            {kIdMacLabel, u"MAC"},        {kIdIpLabel, u"IP"},
            {ui::kIdOk, u"OK"},           {ui::kIdCancel, u"Cancel"},
            {kIdDhcpText, u"DHCP"},       {kIdMaskCheck, u"SubnetMask"},
            {kIdGatewayCheck, u"Gateway"}};
        for (const auto& [id, key] : kTexts)
            SetDlgItemText(id, Text(key));
    }
    SetDlgItemText(kIdModel, model);
    SetDlgItemText(kIdName, name);
    SetDlgItemText(kIdMac, macAddress);
    SetDlgItemText(kIdIp, currentAddress);

    // Both ends start at the device's current address. For a single device the end stays blank and
    // disabled, and OnOK does not read it.
    Item<ui::IpAddressCtrl>(kIdStart)->SetText(currentAddress);
    if (singleDevice)
        EnableDlgItem(kIdEnd, false);
    else
        Item<ui::IpAddressCtrl>(kIdEnd)->SetText(currentAddress);
    if (checkState != 0 || !vendorDevice) EnableDlgItem(kIdDhcp, false);
    // The mask and gateway fields open up only when their boxes are checked.
    EnableDlgItem(kIdMask, false);
    EnableDlgItem(kIdGateway, false);
    // Set last, so that filling the start field above does not make OnFromFieldChanged act on a
    // half-filled dialog.
    initialised_ = true;
    return true;
}

void CAssignIPAddressDlg::OnFromFieldChanged() {
    // Keeps the range inside the start's network.
    if (!initialised_ || singleDevice) return;
    auto* start = Item<ui::IpAddressCtrl>(kIdStart);
    auto* end = Item<ui::IpAddressCtrl>(kIdEnd);
    int s[4], e[4];
    Fields(start, s);
    Fields(end, e);
    end->SetAddress(static_cast<std::uint32_t>(s[0]) << 24 | static_cast<std::uint32_t>(s[1]) << 16 |
                    static_cast<std::uint32_t>(s[2]) << 8 | static_cast<std::uint32_t>(e[3]));
}

// DHCP makes manual entries pointless, so it disables them all. The two boxes keep their check
// marks, from which unchecking DHCP restores the state of the mask and gateway fields.
void CAssignIPAddressDlg::OnDhcp() {
    if (IsDlgButtonChecked(kIdDhcp)) {
        dhcp = 1;
        for (int id : {kIdStart, kIdEnd, kIdMaskCheck, kIdGatewayCheck, kIdMask, kIdGateway})
            EnableDlgItem(id, false);
    } else {
        dhcp = 0;
        EnableDlgItem(kIdStart, true);
        EnableDlgItem(kIdEnd, !singleDevice);
        EnableDlgItem(kIdMaskCheck, true);
        EnableDlgItem(kIdGatewayCheck, true);
        EnableDlgItem(kIdMask, IsDlgButtonChecked(kIdMaskCheck) != 0);
        EnableDlgItem(kIdGateway, IsDlgButtonChecked(kIdGatewayCheck) != 0);
    }
}

void CAssignIPAddressDlg::OnMaskCheck() {
    subnetMaskSet = IsDlgButtonChecked(kIdMaskCheck) ? 1 : 0;
    EnableDlgItem(kIdMask, subnetMaskSet != 0);
}

void CAssignIPAddressDlg::OnGatewayCheck() {
    gatewaySet = IsDlgButtonChecked(kIdGatewayCheck) ? 1 : 0;
    EnableDlgItem(kIdGateway, gatewaySet != 0);
}

void CAssignIPAddressDlg::OnOK() {
    auto* start = Item<ui::IpAddressCtrl>(kIdStart);
    int s[4], e[4];
    Fields(start, s);
    // A single device uses its start address as both ends, so the range check below passes and the
    // count is 1.
    Fields(singleDevice ? start : Item<ui::IpAddressCtrl>(kIdEnd), e);
    const bool dhcpChecked = IsDlgButtonChecked(kIdDhcp) != 0;
    // The end field can also be edited directly, so the network is checked again here. The first
    // two fields must match in every case, the third only without DHCP. A mismatch leaves the
    // dialog open and the range results untouched.
    if (s[0] != e[0] || s[1] != e[1] || (s[2] != e[2] && !dhcpChecked)) {
        ui::MessageBox(this, Text(u"WrongIPRange"), QStringLiteral("Corvexa"), ui::kMbOk);
        return;
    }
    network[0] = s[0];
    network[1] = s[1];
    network[2] = s[2];
    firstHost = s[3];
    lastHost = e[3];
    // The count includes both ends, and step tells which way to go from firstHost: 20 to 24 gives
    // count 5 and step 1, 24 to 20 gives count 5 and step -1. Equal ends take the second branch,
    // with count 1.
    if (s[3] < e[3]) {
        count = e[3] - s[3] + 1;
        step = 1;
    } else {
        count = s[3] - e[3] + 1;
        step = -1;
    }
    startText = GetDlgItemText(kIdStart);
    endText = GetDlgItemText(kIdEnd);
    // The boxes can still be checked while DHCP has them disabled, so their state alone does not
    // decide whether the fields are read.
    if (!dhcpChecked) {
        if (IsDlgButtonChecked(kIdMaskCheck)) Fields(Item<ui::IpAddressCtrl>(kIdMask), subnetMask);
        if (IsDlgButtonChecked(kIdGatewayCheck)) Fields(Item<ui::IpAddressCtrl>(kIdGateway), gateway);
    }
    // Comes after the results are stored, since the caller reads them once the dialog has ended.
    EndDialog(ui::kIdOk);
}

}  // namespace corvexa
