/*
 * Lets the user pick the default picture for the live view and the one for the BNC output, each
 * from five radio buttons. Both choices travel as a position from 0 (quad) to 4, which is the
 * button's distance from the first id of its group. LoadSetup turns positions into buttons, and
 * MakeSetupQuery turns buttons back into positions. Two rules grey the groups: a running sequence
 * mode locks the live buttons at load, and the synchronize box locks the BNC buttons whenever it
 * is checked.
 */
#include "plugin/wistra/setup_live_source.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"

namespace wistra {

namespace {

using ui::Ctl;
using SourcePage = CSetup4CHLiveviewSource;

// The five buttons of a source group from first: "Quad stream", "Channel 1" .. "Channel 4".
void AddSourceButtons(std::vector<ui::ControlSpec>& controls, int first) {
    // The group flag goes on the first button alone, so each call starts a radio group of its own.
    // The ids must stay consecutive, since positions are computed from them.
    controls.push_back({first, Ctl::Radio, QStringLiteral("Quad stream"), {}, ui::kGroup});
    for (int channel = 1; channel <= 4; ++channel)
        controls.push_back({first + channel, Ctl::Radio, QStringLiteral("Channel %1").arg(channel)});
}

ui::DialogTemplate LiveSourceTemplate() {
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Group, QStringLiteral("Default Live View")},
        {-1, Ctl::Static, QStringLiteral("Select the default video source for Live View")},
    };
    AddSourceButtons(controls, SourcePage::kIdLiveQuad);
    controls.push_back({-1, Ctl::Group, QStringLiteral("BNC Out")});
    controls.push_back(
        {SourcePage::kIdSynchronize, Ctl::Check, QStringLiteral("Synchronize with Live View")});
    AddSourceButtons(controls, SourcePage::kIdBncQuad);
    return ui::DialogTemplate{SourcePage::kTemplateId, QString(), 0, 0, std::move(controls)};
}

// Checks the button at the device's position in its group (none for a position the group lacks).
void ShowSourcePosition(ui::WndBase& page, int first, const setup::SetupReply& reply, const char* key) {
    // Position 2 in the BNC group gives 1147 + 2 = 1149, "Channel 2". For a position outside 0 to
    // 4 the button argument is 0, and the device's text is handed over with it.
    const int position = reply.Int(key);
    setup::ShowDeviceRadio(page, first, first + 4, position >= 0 && position <= 4 ? first + position : 0,
                           NumberText(reply, key));
}

QString SourcePositionValue(const ui::WndBase& page, int first) {
    // The reverse of ShowSourcePosition: button 1149 in the group starting at 1147 gives "2".
    return setup::DeviceRadioValue(page, first, first + 4,
                                   [first](int id) { return QString::number(id - first); });
}

}  // namespace

CSetup4CHLiveviewSource::CSetup4CHLiveviewSource(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, LiveSourceTemplate(), owner, "live_source") {
    Bind(kIdSynchronize, ui::kClicked, [this] { ApplySynchronizeRule(); });
    // The synchronize switch goes with the BNC output it governs.
    std::vector<int> live, bnc = {kIdSynchronize};
    // Both loops collect whole id ranges, so a group's five buttons are kept as one value and not
    // as five separate switches.
    for (int id = kIdLiveQuad; id <= kIdLiveChannel4; ++id)
        live.push_back(id);
    for (int id = kIdBncQuad; id <= kIdBncChannel4; ++id)
        bnc.push_back(id);
    KeepGroups({
        {{QStringLiteral("live")}, QStringLiteral("Default Live View"), live},
        {{QStringLiteral("sync"), QStringLiteral("bnc")}, QStringLiteral("BNC Out"), bnc},
    });
}

int CSetup4CHLiveviewSource::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    // The sequence mode, when on, picks the live picture itself.
    const bool sequence = reply.Int("sequence_enable") != 0;
    // Set on every load in both directions, so the buttons become usable again once the server
    // reports the sequence mode as off.
    for (int id = kIdLiveQuad; id <= kIdLiveChannel4; ++id)
        EnableDlgItem(id, !sequence);
    ShowCheck(kIdSynchronize, reply.Text("sync"));
    ShowSourcePosition(*this, kIdLiveQuad, reply, "live");
    ShowSourcePosition(*this, kIdBncQuad, reply, "bnc");
    // Must come after the synchronize box is shown, because the rule reads the box. Setting the
    // box from code is not relied on to run the click handler.
    ApplySynchronizeRule();
    return 1;
}

void CSetup4CHLiveviewSource::ApplySynchronizeRule() {
    // Only a checked box (1) takes the BNC choice away; the selected button stays as it is under
    // the grey.
    const bool own = IsDlgButtonChecked(kIdSynchronize) != 1;
    for (int id = kIdBncQuad; id <= kIdBncChannel4; ++id)
        EnableDlgItem(id, own);
}

bool CSetup4CHLiveviewSource::MakeSetupQuery(QString& query) {
    // All three values are sent whatever is greyed, so a locked live or BNC choice is still part
    // of the save.
    query = AccountSetQuery({{QStringLiteral("live"), SourcePositionValue(*this, kIdLiveQuad)},
                             {QStringLiteral("sync"), CheckText(kIdSynchronize)},
                             {QStringLiteral("bnc"), SourcePositionValue(*this, kIdBncQuad)}});
    return true;
}

}  // namespace wistra
