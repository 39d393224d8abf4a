/*
 * Builds the page that sets which pictures the server cycles through, where it shows them and for
 * how long. LoadSetup spreads the device's reply over the controls and remembers the source text
 * together with the bits read from it. MakeSetupQuery collects the controls into one query, and
 * falls back on what was remembered so that an untouched setting goes back in the device's own
 * spelling. The enable box greys the other input controls, both when it is clicked and at the end
 * of a load.
 */
#include "plugin/wistra/setup_live_sequence.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/kept_values.h"

namespace wistra {

namespace {

using ui::Ctl;
using SequencePage = CSetup4CHLiveviewSequence;

// A picture's source bit: channels 1-4 are bits 0-3, the quad picture (0) bit 4.
int SourceBit(int channel) {
    // Channel 3 gives bit 2 and the quad picture bit 4, although the quad's channel number is 0.
    // Load and save both go through this mapping, so the two directions cannot drift apart.
    return channel == 0 ? 4 : channel - 1;
}

// Top to bottom order of the rows on the page, with the quad picture last although its number is
// 0.
constexpr int kSequenceRows[] = {1, 2, 3, 4, 0};
// Bits 0 to 4, one for each row above. A new row needs its bit added here, or its old state would
// also be kept in otherSources_ and could no longer be cleared.
constexpr uint64_t kRowBits = 0x1f;

ui::DialogTemplate LiveSequenceTemplate() {
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Group, QStringLiteral("Sequence Mode Setting"), {5, 5, 260, 170}},
        {SequencePage::kIdEnable, Ctl::Check, QStringLiteral("Enable"), {12, 18, 100, 10}},
        {SequencePage::kIdLiveView,
         Ctl::Radio,
         QStringLiteral("Use sequence mode in Live View"),
         {20, 34, 200, 10},
         ui::kGroup},
        {SequencePage::kIdBnc, Ctl::Radio, QStringLiteral("Use sequence mode in BNC"), {20, 48, 200, 10}},
        {SequencePage::kIdBoth,
         Ctl::Radio,
         QStringLiteral("Use sequence mode in Live View and BNC"),
         {20, 62, 200, 10}},
    };
    // The first row sits below the radio buttons and each further one is 16 units lower, so the
    // five rows start at 82, 98, 114, 130 and 146.
    int y = 82;
    for (int channel : kSequenceRows) {
        const int check = SequencePage::RowCheck(channel);
        const QString caption =
            channel == 0 ? QStringLiteral("Quad stream") : QStringLiteral("Channel %1").arg(channel);
        controls.push_back({check, Ctl::Check, caption, {20, y + 1, 70, 10}});
        controls.push_back({-1, Ctl::Static, QStringLiteral("Dwell time: "), {95, y + 2, 45, 8}});
        // The dwell box takes the id after its check box: channel 3 has check 1155 and dwell box
        // 1156. Load, save and the kept units rely on that same "+ 1".
        controls.push_back(setup::Placed(setup::NumEditSpec(check + 1, 3, 3600), {140, y, 40, 12}));
        controls.push_back({-1, Ctl::Static, QStringLiteral("[3 ...3600] sec"), {185, y + 2, 70, 8}});
        y += 16;
    }
    return ui::DialogTemplate{SequencePage::kTemplateId, QString(), 270, 180, std::move(controls)};
}

std::string TimeKey(int channel) {
    return "time" + std::to_string(channel);
}

}  // namespace

CSetup4CHLiveviewSequence::CSetup4CHLiveviewSequence(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, LiveSequenceTemplate(), owner, "live_sequence") {
    Bind(kIdEnable, ui::kClicked, [this] { ApplyEnableRule(); });
    // The switch, the output and each row's dwell time change apart.
    std::vector<UnitRow> units = {
        {{QStringLiteral("enable")}, QStringLiteral("Enable"), {kIdEnable}},
        {{QStringLiteral("type")}, QStringLiteral("Output"), {kIdLiveView, kIdBnc, kIdBoth}},
    };
    for (int channel = 0; channel <= 4; ++channel)
        units.push_back({{QString::fromStdString(TimeKey(channel))},
                         channel == 0 ? QStringLiteral("Quad: Dwell time")
                                      : QStringLiteral("Channel %1: Dwell time").arg(channel),
                         {RowCheck(channel) + 1}});
    KeepGroups(units);
    // Each channel's switch in the sequence is a setting of its own.
    KeepCells({QStringLiteral("source"), QStringLiteral("Sequence")});
}

int CSetup4CHLiveviewSequence::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    const uint64_t source = UnsignedFromText(reply.Text("source"));
    loadedSource_ = {reply.Text("source"), source};
    // With a source of 0x35, the rows take 0x15 and 0x20 stays here for the save to put back.
    otherSources_ = source & ~kRowBits;
    for (int channel : kSequenceRows) {
        CheckDlgButton(RowCheck(channel), (source >> SourceBit(channel)) & 1 ? 1 : 0);
        SetDlgItemText(RowCheck(channel) + 1, reply.Text(TimeKey(channel).c_str()));
    }
    ShowCheck(kIdEnable, reply.Text("enable"));
    const int type = reply.Int("type");
    // Types 1 to 3 map to the consecutive ids 1148 to 1150, so type 2 gives 1147 + 2 = 1149. A
    // type outside that range passes 0 instead of a button, along with the device's own text.
    setup::ShowDeviceRadio(*this, kIdLiveView, kIdBoth, type >= 1 && type <= 3 ? kIdLiveView - 1 + type : 0,
                           NumberText(reply, "type"));
    // Has to follow ShowCheck, because the rule reads the enable box and not the reply.
    ApplyEnableRule();
    return 1;
}

void CSetup4CHLiveviewSequence::ApplyEnableRule() {
    const bool on = IsDlgButtonChecked(kIdEnable) == 1;
    // Relies on the ids running without a gap from the first radio button (1148) through the rows
    // to the quad's dwell box (1160). The enable box, 1015, lies outside the range and stays
    // usable.
    for (int id = kIdLiveView; id <= kIdQuadDwell; ++id)
        EnableDlgItem(id, on);
}

bool CSetup4CHLiveviewSequence::MakeSetupQuery(QString& query) {
    // Starts from the bits without a row and adds one for each checked row. Channels 1 and 3 plus
    // the quad set bits 0, 2 and 4, which is 0x15; channel 1 alone is written with two digits as
    // "0x01".
    uint64_t source = otherSources_;
    for (int channel : kSequenceRows)
        if (IsDlgButtonChecked(RowCheck(channel)) == 1) source |= uint64_t{1} << SourceBit(channel);
    setup::QueryPairs pairs = {
        {QStringLiteral("enable"), CheckText(kIdEnable)},
        {QStringLiteral("type"),
         setup::DeviceRadioValue(*this, kIdLiveView, kIdBoth,
                                 [](int id) { return QString::number(id - kIdLiveView + 1); })},
        // Rows left as loaded send the device's text (its base and digits).
        {QStringLiteral("source"), loadedSource_ && loadedSource_->second == source
                                       ? loadedSource_->first
                                       : QStringLiteral("0x%1").arg(source, 2, 16, QChar(u'0'))},
    };
    // The dwell times go out as the boxes' text, for unchecked rows too, in the order time0 to
    // time4.
    for (int channel = 0; channel <= 4; ++channel)
        pairs.emplace_back(QString::fromStdString(TimeKey(channel)), GetDlgItemText(RowCheck(channel) + 1));
    query = AccountSetQuery(pairs);
    return true;
}

}  // namespace wistra
