#include "plugin/pages/setup_system_net_rtp.h"

#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"

namespace setup {

namespace {

using ui::Ctl;

void AppendStream(std::vector<ui::ControlSpec>& controls, int index) {
    const CSetupSystemNetRTP::Multicast& s = CSetupSystemNetRTP::kStreams[index];
    controls.push_back({s.group, Ctl::Group, QStringLiteral("Multicast (Stream %1)").arg(index + 1)});
    controls.push_back({s.enable, Ctl::Check, QStringLiteral("Enable multicast")});
    controls.push_back({-1, Ctl::Static, QStringLiteral("Multicast Destination IP")});
    controls.push_back(FilterEditSpec(s.address, 0, CFilterEdit::Refused::QueryOnly));
    controls.push_back({-1, Ctl::Static, QStringLiteral("[224.0.0.0... 239.255.255.255]")});
    controls.push_back({-1, Ctl::Static, QStringLiteral("RTP port")});
    controls.push_back(NumEditSpec(s.port, 1024, 65530, ui::kNumber));
    controls.push_back({-1, Ctl::Static, QStringLiteral("[1024...65530; only even values are available]")});
    if (index == 0) {
        controls.push_back({-1, Ctl::Static, QStringLiteral("Audio port"), {}, ui::kHidden});
        controls.push_back(
            NumEditSpec(CSetupSystemNetRTP::kIdAudioPort, 1024, 65530, ui::kNumber | ui::kHidden));
    }
    controls.push_back({-1, Ctl::Static, QStringLiteral("RTP TTL")});
    controls.push_back(NumEditSpec(s.ttl, 1, 255, ui::kNumber));
    controls.push_back({-1, Ctl::Static, QStringLiteral("[1 ...255]")});
    controls.push_back({s.always, Ctl::Check, QStringLiteral("Enable always multicast")});
}

ui::DialogTemplate RtpTemplate() {
    ui::DialogTemplate tpl{CSetupSystemNetRTP::kTemplateId};
    tpl.controls = {
        {2134, Ctl::Group, QStringLiteral("Port Range")},
        {-1, Ctl::Static, QStringLiteral("Start port")},
        NumEditSpec(CSetupSystemNetRTP::kIdStartPort, 30000, 39920, ui::kNumber),
        {-1, Ctl::Static, QStringLiteral("[30000 ...39920; only even values are available]")},
        {-1, Ctl::Static, QStringLiteral("End port")},
        NumEditSpec(CSetupSystemNetRTP::kIdEndPort, 30000, 40000, ui::kNumber | ui::kDisabled),
    };
    for (int i = 0; i < static_cast<int>(CSetupSystemNetRTP::kStreams.size()); ++i)
        AppendStream(tpl.controls, i);
    return tpl;
}

QString RtpKey(int index, const char* suffix) {
    return QStringLiteral("rtp_mcast%1_%2").arg(index + 1).arg(QString::fromLatin1(suffix));
}

}  // namespace

CSetupSystemNetRTP::CSetupSystemNetRTP(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, RtpTemplate(), owner) {
    Bind(kIdStartPort, ui::kChange, [this] { OnStartPortChanged(); });
    for (int i = 0; i < static_cast<int>(kStreams.size()); ++i)
        Bind(kStreams[i].enable, ui::kClicked, [this, i] { EnableStream(i); });
}

bool CSetupSystemNetRTP::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    cover_ = new CSetupHideCover(this);
    cover_->Create();
    return true;
}

int CSetupSystemNetRTP::LoadSetup() {
    SetCgiPath(QStringLiteral("/system/rtp.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    SetDlgItemText(kIdStartPort, reply.Text("rtp_start_port"));
    // Shown after the start port moved it, so the device's own end port stays.
    SetDlgItemText(kIdEndPort, reply.Text("rtp_end_port"));
    const bool thirdStream = Owner()->Config().totalStreams > 2;
    for (int i = 0; i < static_cast<int>(kStreams.size()); ++i) {
        if (i == 2 && !thirdStream) break;
        const Multicast& s = kStreams[i];
        const auto key = [i](const char* suffix) { return RtpKey(i, suffix).toUtf8(); };
        CheckDlgButton(s.enable, reply.Int(key("enable").constData()) ? 1 : 0);
        SetDlgItemText(s.address, reply.Text(key("ip").constData()));
        SetDlgItemText(s.port, reply.Text(key("port").constData()));
        SetDlgItemText(s.ttl, reply.Text(key("ttl").constData()));
        CheckDlgButton(s.always, reply.Int(key("always_enable").constData()) ? 1 : 0);
    }
    const Multicast& third = kStreams[2];
    if (thirdStream) {
        cover_->hide();
        EnableDlgItem(third.enable, true);
    } else {
        cover_->Cover(GetDlgItem(third.group));
        CheckDlgButton(third.enable, 0);
        EnableDlgItem(third.enable, false);
    }
    for (int i = 0; i < static_cast<int>(kStreams.size()); ++i)
        EnableStream(i);
    return 1;
}

void CSetupSystemNetRTP::OnStartPortChanged() {
    SetDlgItemInt(kIdEndPort, GetDlgItemInt(kIdStartPort) + 40);
}

void CSetupSystemNetRTP::EnableStream(int index) {
    const Multicast& s = kStreams[index];
    const bool on = IsDlgButtonChecked(s.enable) == 1;
    for (int id : {s.address, s.port, s.ttl, s.always})
        EnableDlgItem(id, on);
    if (index == 0) EnableDlgItem(kIdAudioPort, on);
}

bool CSetupSystemNetRTP::MakeSetupQuery(QString& query) {
    QueryPairs pairs = {
        {QStringLiteral("rtp_start_port"), GetDlgItemText(kIdStartPort)},
        {QStringLiteral("rtp_end_port"), GetDlgItemText(kIdEndPort)},
    };
    for (int i = 0; i < static_cast<int>(kStreams.size()); ++i) {
        const Multicast& s = kStreams[i];
        pairs.emplace_back(RtpKey(i, "enable"), CheckText(s.enable));
        pairs.emplace_back(RtpKey(i, "ip"), GetDlgItemText(s.address));
        pairs.emplace_back(RtpKey(i, "port"), GetDlgItemText(s.port));
        pairs.emplace_back(RtpKey(i, "ttl"), GetDlgItemText(s.ttl));
        pairs.emplace_back(RtpKey(i, "always_enable"), CheckText(s.always));
    }
    query = SetQuery(pairs);
    return true;
}

}  // namespace setup
