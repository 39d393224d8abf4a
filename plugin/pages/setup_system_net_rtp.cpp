/*
 * Lets the user set the RTP port range and the multicast destination of the streams, with limits
 * and captions taken from one of two build layouts. The layout shapes the template and supplies
 * the stream table that the constructor, LoadSetup, QueryValues and PortsInRange all walk by
 * index. LoadSetup shows the reply, covers the third stream if the device lacks it, and then
 * records the baseline. While that stream is covered its values are carried in coveredThird_
 * instead of the controls. Outside the Ostrel build the end port follows the start port, using the
 * pair remembered in shownStart_ and shownEnd_.
 */
#include "plugin/pages/setup_system_net_rtp.h"

#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"

namespace setup {

namespace {

using ui::Ctl;

// What differs between the builds' templates.
struct RtpLayout {
    // A view, not a copy: the table it points to has to outlive the layout.
    std::span<const CSetupSystemNetRTP::Multicast> streams;
    const char* groupCaption;
    // Bounds for the RTP ports of the streams and for the audio port; the port range has its own
    // bounds below.
    int leastPort, mostPort;
    const char* startRange;
    const char* streamRange;
    // startLeast is the lower bound of the end port too, so there is no separate value for it.
    int startLeast, startMost, endMost;
    // Zero means the user may edit the end port, and RtpTemplate then also adds a range text
    // beside it.
    unsigned endStyle;
};

// The end port is disabled in the pardeen layout because the page works it out. The highest start,
// 39920, gives 39960, which still fits under the end limit of 40000. Both layouts are static, so
// the returned reference stays valid.
const RtpLayout& RtpLayoutOf(bool ostrel) {
    static const RtpLayout pardeen{CSetupSystemNetRTP::kStreams,
                                   "Multicast (Stream %1)",
                                   1024,
                                   65530,
                                   "[30000 ...39920; only even values are available]",
                                   "[1024...65530; only even values are available]",
                                   30000,
                                   39920,
                                   40000,
                                   ui::kDisabled};
    static const RtpLayout ostrelLayout{CSetupSystemNetRTP::kOstrelStreams,
                                        "Multicast (Stream%1)",
                                        1024,
                                        65532,
                                        "[1024 ...65532; only even values are available]",
                                        "[1024 ...65532; only even values are available]",
                                        1024,
                                        65532,
                                        65532,
                                        0};
    return ostrel ? ostrelLayout : pardeen;
}

// index counts from 0 and picks the table row; the caption shows index + 1, so index 0 is Stream
// 1.
void AppendStream(std::vector<ui::ControlSpec>& controls, const RtpLayout& layout, int index) {
    const CSetupSystemNetRTP::Multicast& s = layout.streams[index];
    controls.push_back({s.group, Ctl::Group, QString::fromLatin1(layout.groupCaption).arg(index + 1)});
    controls.push_back({s.enable, Ctl::Check, QStringLiteral("Enable multicast")});
    controls.push_back({-1, Ctl::Static, QStringLiteral("Multicast Destination IP")});
    controls.push_back(FilterEditSpec(s.address, 0, CFilterEdit::Refused::QueryOnly));
    controls.push_back({-1, Ctl::Static, QStringLiteral("[224.0.0.0... 239.255.255.255]")});
    controls.push_back({-1, Ctl::Static, QStringLiteral("RTP port")});
    controls.push_back(NumEditSpec(s.port, layout.leastPort, layout.mostPort, ui::kNumber));
    controls.push_back({-1, Ctl::Static, QString::fromLatin1(layout.streamRange)});
    // The audio port exists once, under the first stream, and is hidden. EnableStream repeats the
    // same index test when it greys the control.
    if (index == 0) {
        controls.push_back({-1, Ctl::Static, QStringLiteral("Audio port"), {}, ui::kHidden});
        controls.push_back(NumEditSpec(CSetupSystemNetRTP::kIdAudioPort, layout.leastPort, layout.mostPort,
                                       ui::kNumber | ui::kHidden));
    }
    controls.push_back({-1, Ctl::Static, QStringLiteral("RTP TTL")});
    controls.push_back(NumEditSpec(s.ttl, 1, 255, ui::kNumber));
    controls.push_back({-1, Ctl::Static, QStringLiteral("[1 ...255]")});
    controls.push_back({s.always, Ctl::Check, QStringLiteral("Enable always multicast")});
}

ui::DialogTemplate RtpTemplate(const RtpLayout& layout) {
    ui::DialogTemplate tpl{CSetupSystemNetRTP::kTemplateId};
    tpl.controls = {
        {2134, Ctl::Group, QStringLiteral("Port Range")},
        {-1, Ctl::Static, QStringLiteral("Start port")},
        NumEditSpec(CSetupSystemNetRTP::kIdStartPort, layout.startLeast, layout.startMost, ui::kNumber),
        {-1, Ctl::Static, QString::fromLatin1(layout.startRange)},
        {-1, Ctl::Static, QStringLiteral("End port")},
        NumEditSpec(CSetupSystemNetRTP::kIdEndPort, layout.startLeast, layout.endMost,
                    ui::kNumber | layout.endStyle),
    };
    if (layout.endStyle == 0)
        tpl.controls.push_back({-1, Ctl::Static, QString::fromLatin1(layout.startRange)});
    for (int i = 0; i < static_cast<int>(layout.streams.size()); ++i)
        AppendStream(tpl.controls, layout, i);
    return tpl;
}

// Turns the zero-based index into the device's numbering: index 0 with "ip" gives rtp_mcast1_ip.
// Loading, grouping, checking and sending all get their stream keys here.
QString RtpKey(int index, const char* suffix) {
    return QStringLiteral("rtp_mcast%1_%2").arg(index + 1).arg(QString::fromLatin1(suffix));
}

}  // namespace

// streams_ is chosen with ostrel_, so ostrel_ must be declared before it in the class: members are
// initialised in declaration order, not in the order written here.
CSetupSystemNetRTP::CSetupSystemNetRTP(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, RtpTemplate(RtpLayoutOf(owner->Build() == PluginBuild::Ostrel)), owner),
      ostrel_(owner->Build() == PluginBuild::Ostrel),
      streams_(RtpLayoutOf(ostrel_).streams) {
    // In the Ostrel build the end port is the user's own entry, so a change of the start port must
    // not overwrite it.
    if (!ostrel_) Bind(kIdStartPort, ui::kChange, [this] { OnStartPortChanged(); });
    for (int i = 0; i < static_cast<int>(streams_.size()); ++i)
        Bind(streams_[i].enable, ui::kClicked, [this, i] { EnableStream(i); });
    // The range's end follows its start; a stream's destination is its address, port and TTL together.
    // The switches change apart.
    std::vector<UnitRow> units = {{{QStringLiteral("rtp_start_port"), QStringLiteral("rtp_end_port")},
                                   QStringLiteral("Port Range"),
                                   {kIdStartPort, kIdEndPort}}};
    for (int i = 0; i < static_cast<int>(streams_.size()); ++i) {
        const Multicast& s = streams_[i];
        const QString stream = QString::fromLatin1(RtpLayoutOf(ostrel_).groupCaption).arg(i + 1);
        units.push_back(
            {{RtpKey(i, "ip"), RtpKey(i, "port"), RtpKey(i, "ttl")}, stream, {s.address, s.port, s.ttl}});
        units.push_back({{RtpKey(i, "enable")}, stream + QStringLiteral(": Enable multicast"), {s.enable}});
        units.push_back(
            {{RtpKey(i, "always_enable")}, stream + QStringLiteral(": Enable always multicast"), {s.always}});
    }
    KeepGroups(units);
}

bool CSetupSystemNetRTP::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    // No cover is made in the Ostrel build, which shows its third stream whatever the
    // configuration says; LoadSetup therefore tests cover_ before using it.
    if (ostrel_) return true;
    cover_ = new CSetupHideCover(this);
    cover_->Create();
    return true;
}

int CSetupSystemNetRTP::LoadSetup() {
    SetCgiPath(QStringLiteral("/system/rtp.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    MarkLoaded();
    SetDlgItemText(kIdStartPort, reply.Text("rtp_start_port"));
    // Shown after the start port moved it, so the device's own end port stays.
    SetDlgItemText(kIdEndPort, reply.Text("rtp_end_port"));
    // Remembered after both ports are shown. OnStartPortChanged compares against these, so typing
    // the loaded start port again brings back the loaded end port.
    shownStart_ = reply.Text("rtp_start_port");
    shownEnd_ = reply.Text("rtp_end_port");
    const bool thirdStream = ostrel_ || Owner()->Config().totalStreams > 2;
    // Doubles as the flag for a covered third stream, since QueryValues and PortsInRange test
    // whether it is empty. Clearing it first stops an earlier load from leaving its pairs behind.
    coveredThird_.clear();
    if (!thirdStream)
        for (const char* suffix : {"enable", "ip", "port", "ttl", "always_enable"}) {
            const QByteArray key = RtpKey(2, suffix).toUtf8();
            const bool check =
                suffix == std::string_view("enable") || suffix == std::string_view("always_enable");
            // Keeps the reply's own value for a stream the user cannot see. A missing key becomes
            // "0" for the two switches and empty text for the address, port and TTL.
            coveredThird_.emplace_back(RtpKey(2, suffix), reply.Has(key.constData())
                                                              ? reply.Text(key.constData())
                                                          : check ? QStringLiteral("0")
                                                                  : QString());
        }
    for (int i = 0; i < static_cast<int>(streams_.size()); ++i) {
        // The covered controls are not filled; their values are already in coveredThird_.
        if (i == 2 && !thirdStream) break;
        const Multicast& s = streams_[i];
        const auto key = [i](const char* suffix) { return RtpKey(i, suffix).toUtf8(); };
        ShowCheck(s.enable, reply.Text(key("enable").constData()));
        SetDlgItemText(s.address, reply.Text(key("ip").constData()));
        SetDlgItemText(s.port, reply.Text(key("port").constData()));
        SetDlgItemText(s.ttl, reply.Text(key("ttl").constData()));
        ShowCheck(s.always, reply.Text(key("always_enable").constData()));
    }
    // Read in both builds, so a stream table needs at least three rows.
    const Multicast& third = streams_[2];
    if (cover_ && thirdStream) {
        cover_->hide();
        EnableDlgItem(third.enable, true);
    } else if (cover_) {
        // Clearing the box makes the EnableStream loop below grey the rest of the stream, and
        // disabling it keeps the covered box from being used.
        cover_->Cover(GetDlgItem(third.group));
        CheckDlgButton(third.enable, 0);
        EnableDlgItem(third.enable, false);
    }
    for (int i = 0; i < static_cast<int>(streams_.size()); ++i)
        EnableStream(i);
    // Needs coveredThird_ and the controls in their final state, because QueryValues draws on
    // both.
    KeepLoadedPairs(reply, QueryValues());
    return 1;
}

// With 30000 and 30100 loaded, typing 31000 shows 31040, and going back to 30000 shows 30100 again
// rather than 30040. The start ports are compared as numbers, not as text.
void CSetupSystemNetRTP::OnStartPortChanged() {
    // The end port follows the start port's value; back at the value shown, it is the device's again.
    if (TextToInt(GetDlgItemText(kIdStartPort)) == TextToInt(shownStart_))
        SetDlgItemText(kIdEndPort, shownEnd_);
    else
        SetDlgItemInt(kIdEndPort, GetDlgItemInt(kIdStartPort) + 40);
}

// Makes the saved pair the new point of return. If 31000 and 31040 are saved after loading 30000
// and 30100, typing 30000 now gives 30040, as the old end port no longer applies.
void CSetupSystemNetRTP::OnSaveTaken() {
    shownStart_ = GetDlgItemText(kIdStartPort);
    shownEnd_ = GetDlgItemText(kIdEndPort);
}

// Greys a stream's fields by its enable box; called on a click and for all streams at the end of a
// load.
void CSetupSystemNetRTP::EnableStream(int index) {
    const Multicast& s = streams_[index];
    const bool on = IsDlgButtonChecked(s.enable) == 1;
    for (int id : {s.address, s.port, s.ttl, s.always})
        EnableDlgItem(id, on);
    if (index == 0) EnableDlgItem(kIdAudioPort, on);
}

QueryPairs CSetupSystemNetRTP::QueryValues() const {
    QueryPairs pairs = {
        {QStringLiteral("rtp_start_port"), GetDlgItemText(kIdStartPort)},
        {QStringLiteral("rtp_end_port"), GetDlgItemText(kIdEndPort)},
    };
    for (int i = 0; i < static_cast<int>(streams_.size()); ++i) {
        // The covered box was cleared for display, so reading it would report "0" even for a
        // stream the device has enabled. The kept pairs go in instead, in the same key order as
        // the loop uses.
        if (i == 2 && !coveredThird_.empty()) {
            pairs.insert(pairs.end(), coveredThird_.begin(), coveredThird_.end());
            continue;
        }
        const Multicast& s = streams_[i];
        pairs.emplace_back(RtpKey(i, "enable"), CheckText(s.enable));
        pairs.emplace_back(RtpKey(i, "ip"), GetDlgItemText(s.address));
        pairs.emplace_back(RtpKey(i, "port"), GetDlgItemText(s.port));
        pairs.emplace_back(RtpKey(i, "ttl"), GetDlgItemText(s.ttl));
        pairs.emplace_back(RtpKey(i, "always_enable"), CheckText(s.always));
    }
    return pairs;
}

// Stops at the first port that is not accepted, so the later ones are not checked in that attempt.
bool CSetupSystemNetRTP::PortsInRange() {
    if (!PortAccepted(QStringLiteral("rtp_start_port"), GetDlgItemText(kIdStartPort), kIdStartPort,
                      QStringLiteral("start port")) ||
        !PortAccepted(QStringLiteral("rtp_end_port"), GetDlgItemText(kIdEndPort), kIdEndPort,
                      QStringLiteral("end port")))
        return false;
    for (int i = 0; i < static_cast<int>(streams_.size()); ++i) {
        // The covered port field was not filled from the reply and the user cannot reach it, so
        // checking it could block a save for no visible reason.
        if (i == 2 && !coveredThird_.empty()) continue;
        const int id = streams_[i].port;
        if (!PortAccepted(RtpKey(i, "port"), GetDlgItemText(id), id,
                          QStringLiteral("RTP port of stream %1").arg(i + 1)))
            return false;
    }
    return true;
}

bool CSetupSystemNetRTP::MakeSetupQuery(QString& query) {
    // The load test comes first, so the ports are not checked on a page that has not been filled.
    if (RefusedBeforeLoad() || !PortsInRange()) return false;
    query = SetQuery(SentPairs(QueryValues()));
    return true;
}

}  // namespace setup
