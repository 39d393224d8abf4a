/*
 * Lets the user choose where the device sends RTP: a start-up destination, a secondary stream and
 * a multicast destination. Loading fills the addresses and ports first, then sets the radio
 * buttons, and finally applies the rules that enable or disable the fields according to those
 * buttons. Clicks run the same rules again, so the page keeps one source of truth, the state of
 * the buttons. Saving joins a part for each destination, and what the start-up and multicast parts
 * contain depends on the chosen mode.
 */
#include "plugin/wistra/setup_sys_net_rtp.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/radio_pair.h"
#include "plugin/wistra/address_fields.h"

namespace wistra {

namespace {

using ui::Ctl;

// The radio buttons form two sets, each opened by a button with kGroup. Within a set the ids are
// consecutive, which the range checks and the id arithmetic in this page depend on, so a new
// button must keep the numbering unbroken.
ui::DialogTemplate RtpTemplate() {
    return ui::DialogTemplate{
        CSetupSysNetRTP::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("Stream RTP after camera start-up")},
            {CSetupSysNetRTP::kIdDoNotSend, Ctl::Radio, QStringLiteral("Do not send"), {}, ui::kGroup},
            {CSetupSysNetRTP::kIdSendToClient, Ctl::Radio, QStringLiteral("Send to IP(Client)")},
            {CSetupSysNetRTP::kIdSendToDhcp, Ctl::Radio, QStringLiteral("Send to DHCP server")},
            {CSetupSysNetRTP::kIdClientAddress, Ctl::IpAddress},
            {-1, Ctl::Static, QStringLiteral("RTP port")},
            DigitsSpec(CSetupSysNetRTP::kIdClientPort),
            {CSetupSysNetRTP::kIdMultiStream, Ctl::Check, QStringLiteral("Enable mulit stream")},
            {-1, Ctl::Static, QStringLiteral("Send to secondary")},
            {CSetupSysNetRTP::kIdSecondAddress, Ctl::IpAddress},
            {-1, Ctl::Static, QStringLiteral("RTP port")},
            DigitsSpec(CSetupSysNetRTP::kIdSecondPort),
            {-1, Ctl::Static, QStringLiteral("Frame rate")},
            {CSetupSysNetRTP::kIdFrameRate, Ctl::Static, QStringLiteral("- fps")},
            {-1, Ctl::Static,
             QStringLiteral(
                 "Note) If you check multi stream function, MPEG profile will be changed to Advanced "
                 "Simple Profile.")},
            {-1, Ctl::Group, QStringLiteral("RTSP/RTP setting")},
            {CSetupSysNetRTP::kIdNoMulticast,
             Ctl::Radio,
             QStringLiteral("Disable mulitcast"),
             {},
             ui::kGroup},
            {CSetupSysNetRTP::kIdMulticast, Ctl::Radio, QStringLiteral("Enable multicast")},
            {-1, Ctl::Static, QStringLiteral("Multicast destination IP")},
            {CSetupSysNetRTP::kIdMulticastAddress, Ctl::IpAddress},
            {-1, Ctl::Static, QStringLiteral("RTP port")},
            DigitsSpec(CSetupSysNetRTP::kIdMulticastPort),
            {-1, Ctl::Static, QStringLiteral("RTP TTL")},
            FreeTextSpec(CSetupSysNetRTP::kIdMulticastTtl),
        },
    };
}

}  // namespace

// The groups follow the three destinations, so a mode stays together with the fields that give it
// meaning. The frame rate belongs to none of them, as it is displayed but not sent.
CSetupSysNetRTP::CSetupSysNetRTP(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, RtpTemplate(), owner, "rtp") {
    // Each destination is its mode (or switch) with the address, port and TTL it governs.
    KeepGroups({
        {{QStringLiteral("rtp_start"), QStringLiteral("rtp_ip"), QStringLiteral("rtp_port")},
         QStringLiteral("Stream RTP after camera start-up"),
         {kIdDoNotSend, kIdSendToClient, kIdSendToDhcp, kIdClientAddress, kIdClientPort}},
        {{QStringLiteral("rtp2_start"), QStringLiteral("rtp2_ip"), QStringLiteral("rtp2_port")},
         QStringLiteral("Send to secondary"),
         {kIdMultiStream, kIdSecondAddress, kIdSecondPort}},
        {{QStringLiteral("rtsp_rtp_ip_mcast"), QStringLiteral("rtsp_rtp_dest_ip"),
          QStringLiteral("rtsp_rtp_port"), QStringLiteral("rtp_ttl")},
         QStringLiteral("RTSP/RTP setting"),
         {kIdNoMulticast, kIdMulticast, kIdMulticastAddress, kIdMulticastPort, kIdMulticastTtl}},
    });
}

// Updates the fields a clicked button governs, then hands every command on to the base class,
// including those handled here.
bool CSetupSysNetRTP::OnCommand(int id, int code) {
    if (code == ui::kClicked) {
        // Relies on the three mode buttons having consecutive ids, 1118 to 1120.
        if (id >= kIdDoNotSend && id <= kIdSendToDhcp) ApplyDestinationRule();
        if (id == kIdNoMulticast || id == kIdMulticast) ApplyMulticastRule();
        // The box has already changed when the click arrives, so its new state is passed on and
        // the rule's own CheckDlgButton merely confirms it.
        if (id == kIdMultiStream) ApplyMultiStreamRule(IsDlgButtonChecked(kIdMultiStream) == 1);
    }
    return CWistraPage::OnCommand(id, code);
}

// Returns 0 with the controls untouched if the page cannot be loaded. Otherwise it shows the reply
// and leaves the fields enabled to match the modes.
int CSetupSysNetRTP::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    ShowDottedAddress(*this, kIdClientAddress, reply.Text("rtp_ip"));
    SetDlgItemText(kIdClientPort, reply.Text("rtp_port"));
    ShowDottedAddress(*this, kIdSecondAddress, reply.Text("rtp2_ip"));
    SetDlgItemText(kIdSecondPort, reply.Text("rtp2_port"));
    // Display only: the text comes from rtp2_fps, and MakeSetupQuery does not send it back.
    SetDlgItemText(kIdFrameRate, QStringLiteral("%1 fps").arg(reply.Text("rtp2_fps")));
    ShowDottedAddress(*this, kIdMulticastAddress, reply.Text("rtsp_rtp_dest_ip"));
    SetDlgItemText(kIdMulticastPort, reply.Text("rtsp_rtp_port"));
    SetDlgItemText(kIdMulticastTtl, reply.Text("rtp_ttl"));
    // The DHCP server can be chosen as a destination only if the device reports a non-zero
    // net_dhcp.
    EnableDlgItem(kIdSendToDhcp, reply.Int("net_dhcp") != 0);
    ApplyMultiStreamRule(reply.Int("rtp2_start") != 0);
    const int start = reply.Int("rtp_start");
    // The mode is an offset from the first button: rtp_start 2 gives 1118 + 2 = 1120, "Send to
    // DHCP server". A value outside 0 to 2, such as 3, passes 0 for the button, and the device's
    // text is handed over so that StartPart can return it.
    setup::ShowDeviceRadio(*this, kIdDoNotSend, kIdSendToDhcp,
                           start >= 0 && start <= 2 ? kIdDoNotSend + start : 0,
                           NumberText(reply, "rtp_start"));
    setup::ShowDeviceRadioPair(*this, kIdNoMulticast, NumberText(reply, "rtsp_rtp_ip_mcast"));
    // Both rules read the radio buttons, so they must run after the buttons are set above.
    ApplyDestinationRule();
    ApplyMulticastRule();
    return 1;
}

// Tests for "Do not send" rather than for a sending mode, so the client address and port also stay
// enabled when no button is checked, as after a mode the page does not know.
void CSetupSysNetRTP::ApplyDestinationRule() {
    const bool sending = IsDlgButtonChecked(kIdDoNotSend) != 1;
    EnableDlgItem(kIdClientAddress, sending);
    EnableDlgItem(kIdClientPort, sending);
}

// As with the start-up destination, the fields are disabled only while the "off" button is
// checked; with neither button checked they stay open.
void CSetupSysNetRTP::ApplyMulticastRule() {
    const bool multicast = IsDlgButtonChecked(kIdNoMulticast) != 1;
    for (int id : {kIdMulticastAddress, kIdMulticastPort, kIdMulticastTtl})
        EnableDlgItem(id, multicast);
}

// Takes the state as an argument so that one method serves both callers: LoadSetup passes the
// device's value, which also sets the box, and OnCommand passes the box's own state.
void CSetupSysNetRTP::ApplyMultiStreamRule(bool on) {
    CheckDlgButton(kIdMultiStream, on ? 1 : 0);
    EnableDlgItem(kIdSecondAddress, on);
    EnableDlgItem(kIdSecondPort, on);
}

// The pieces are appended straight to the account query, so each must bring its own leading "&",
// as the literals in StartPart and MulticastPart do. The secondary address and port are sent even
// when the stream is off. Nothing is validated here, so the method does not refuse a save.
bool CSetupSysNetRTP::MakeSetupQuery(QString& query) {
    query = AccountSetQuery({}) + StartPart() + setup::QueryPair("rtp2_start", CheckText(kIdMultiStream)) +
            setup::QueryPair("rtp2_ip", DottedAddressValue(*this, kIdSecondAddress)) +
            setup::QueryPair("rtp2_port", GetDlgItemText(kIdSecondPort)) + MulticastPart();
    return true;
}

// The address and port go out only in client mode; the other modes send rtp_start alone, so edits
// left in those two fields are not saved with them.
QString CSetupSysNetRTP::StartPart() const {
    switch (GetCheckedRadioButton(kIdDoNotSend, kIdSendToDhcp)) {
        case kIdDoNotSend:
            return QStringLiteral("&rtp_start=0");
        case kIdSendToClient:
            return QStringLiteral("&rtp_start=1") +
                   setup::QueryPair("rtp_ip", DottedAddressValue(*this, kIdClientAddress)) +
                   setup::QueryPair("rtp_port", GetDlgItemText(kIdClientPort));
        case kIdSendToDhcp:
            return QStringLiteral("&rtp_start=2");
        default:
            // A mode the page has no button for goes back alone.
            return setup::QueryPair("rtp_start",
                                    setup::DeviceRadioValue(*this, kIdDoNotSend, kIdSendToDhcp, {}));
    }
}

QString CSetupSysNetRTP::MulticastPart() const {
    const QString mode = setup::DeviceRadioPairValue(*this, kIdNoMulticast);
    if (mode == QLatin1String("0")) return QStringLiteral("&rtsp_rtp_ip_mcast=0&rtsp_rtp_dest_ip=0.0.0.0");
    const QString address = AddressOf(*this, kIdMulticastAddress) == 0
                                ? QStringLiteral("224.0.0.0")
                                : DottedAddressValue(*this, kIdMulticastAddress);
    return setup::QueryPair("rtsp_rtp_ip_mcast", mode) + setup::QueryPair("rtsp_rtp_dest_ip", address) +
           setup::QueryPair("rtsp_rtp_port", GetDlgItemText(kIdMulticastPort)) +
           setup::QueryPair("rtp_ttl", GetDlgItemText(kIdMulticastTtl));
}

}  // namespace wistra
