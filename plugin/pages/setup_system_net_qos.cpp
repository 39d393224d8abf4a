/*
 * Shows the device's DSCP values and traffic control settings and turns them back into a query.
 * The constructor fixes the build once: the Ostrel build hides the traffic control and management
 * rows, and both loading and sending then stop at the two remaining DSCP values. OnInitDialog
 * fills the method list, LoadSetup selects from it and records the baseline, and MakeSetupQuery
 * sends what QueryValues reads. Two enabling methods work as a pair, the switch first and the
 * chosen radio second, and their order matters.
 */
#include "plugin/pages/setup_system_net_qos.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/keyed_lists.h"

namespace setup {

namespace {

using ui::Ctl;

// The Ostrel build shows only the stream and event DSCP rows.
ui::DialogTemplate QosTemplate(bool ostrel) {
    const QString dscpRange = QStringLiteral("[0 ...63]");
    // The extra rows are hidden rather than left out, so their ids exist in both builds and the
    // constructor can bind and group them without a check.
    const unsigned more = ostrel ? unsigned{ui::kHidden} : 0u;
    return ui::DialogTemplate{
        CSetupSystemNetQOS::kTemplateId,
        QString(),
        0,
        0,
        {
            {2139, Ctl::Group, QStringLiteral("DSCP Setting")},
            {-1, Ctl::Static, QStringLiteral("Live stream DSCP")},
            NumEditSpec(CSetupSystemNetQOS::kIdDscpStream, 0, 63, ui::kNumber),
            {-1, Ctl::Static, dscpRange},
            {-1, Ctl::Static, QStringLiteral("Event/Alarm DSCP")},
            NumEditSpec(CSetupSystemNetQOS::kIdDscpEvent, 0, 63, ui::kNumber),
            {-1, Ctl::Static, dscpRange},
            {-1, Ctl::Static, QStringLiteral("Management DSCP"), {}, more},
            NumEditSpec(CSetupSystemNetQOS::kIdDscpManagement, 0, 63, ui::kNumber | more),
            {-1, Ctl::Static, dscpRange, {}, more},
            {2145, Ctl::Group, QStringLiteral("Automatic Traffic Control"), {}, more},
            {CSetupSystemNetQOS::kIdTrafficControl,
             Ctl::Check,
             QStringLiteral("Enable automatic traffic control"),
             {},
             more},
            {CSetupSystemNetQOS::kIdMaximumBandwidth,
             Ctl::Radio,
             QStringLiteral("Maximum bandwidth"),
             {},
             more},
            {CSetupSystemNetQOS::kIdAutoFramerate,
             Ctl::Radio,
             QStringLiteral("Auto framerate control"),
             {},
             more},
            {-1, Ctl::Static, QStringLiteral("[Kbps]"), {}, more},
            NumEditSpec(CSetupSystemNetQOS::kIdBandwidth, 0, 65535, ui::kNumber | more),
            {-1, Ctl::Static, QStringLiteral("Control method"), {}, more},
            {CSetupSystemNetQOS::kIdMethod, Ctl::Combo, {}, {}, more},
        },
    };
}

}  // namespace

// The build is asked for twice because the base class is constructed before ostrel_ has a value.
CSetupSystemNetQOS::CSetupSystemNetQOS(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, QosTemplate(owner->Build() == PluginBuild::Ostrel), owner),
      ostrel_(owner->Build() == PluginBuild::Ostrel) {
    // The first call sets all four controls from the switch; the second then greys the limit and
    // method again if the maximum bandwidth radio is not the one chosen. In the reverse order,
    // switching on would enable them for the automatic frame rate too.
    Bind(kIdTrafficControl, ui::kClicked, [this] {
        EnableTrafficControls();
        EnableLimitControls();
    });
    for (int id : {kIdMaximumBandwidth, kIdAutoFramerate})
        Bind(id, ui::kClicked, [this] { EnableLimitControls(); });
    // Each DSCP value apart; the traffic control's mode with the limit and method it governs.
    KeepGroups({
        {{QStringLiteral("dscp_stream")}, QStringLiteral("Live stream DSCP"), {kIdDscpStream}},
        {{QStringLiteral("dscp_event")}, QStringLiteral("Event/Alarm DSCP"), {kIdDscpEvent}},
        {{QStringLiteral("dscp_management")}, QStringLiteral("Management DSCP"), {kIdDscpManagement}},
        {{QStringLiteral("net_ctrl_enable")},
         QStringLiteral("Enable automatic traffic control"),
         {kIdTrafficControl}},
        {{QStringLiteral("net_ctrl_mode"), QStringLiteral("control_method"), QStringLiteral("net_limit")},
         QStringLiteral("Automatic Traffic Control"),
         {kIdMaximumBandwidth, kIdAutoFramerate, kIdMethod, kIdBandwidth}},
    });
}

bool CSetupSystemNetQOS::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    auto* methods = Item<QComboBox>(kIdMethod);
    int row = 0;
    // The row order carries meaning: row 0 stands for control_method 1, row 1 for 2 and row 2 for
    // 3. LoadSetup and QueryValues convert by that offset, so a new method has to go at the end
    // and the range check in LoadSetup has to grow with it.
    for (const char* method : {"Bitrate", "Framerate", "Both"})
        ui::InsertString(methods, row++, QString::fromLatin1(method));
    return true;
}

int CSetupSystemNetQOS::LoadSetup() {
    SetCgiPath(QStringLiteral("/system/qos.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    MarkLoaded();
    SetDlgItemText(kIdDscpStream, reply.Text("dscp_stream"));
    SetDlgItemText(kIdDscpEvent, reply.Text("dscp_event"));
    // The hidden controls are not filled in this build. QueryValues leaves them out as well, so
    // the baseline holds just the two pairs shown.
    if (ostrel_) {
        KeepLoadedPairs(reply, QueryValues());
        return 1;
    }
    SetDlgItemText(kIdDscpManagement, reply.Text("dscp_management"));
    ShowCheck(kIdTrafficControl, reply.Text("net_ctrl_enable"));
    // A mode other than 1 and 2 checks neither radio and goes back as it came; none read is the frame rate.
    const QString mode = reply.Has("net_ctrl_mode") ? reply.Text("net_ctrl_mode") : QStringLiteral("2");
    ShowDeviceRadio(*this, kIdMaximumBandwidth, kIdAutoFramerate,
                    mode == QLatin1String("1")   ? kIdMaximumBandwidth
                    : mode == QLatin1String("2") ? kIdAutoFramerate
                                                 : 0,
                    mode);
    // The device counts from 1 and the list from 0: 3 selects row 2, "Both". A value such as 0 or
    // 4 gives -1, no row, and the device's own text is passed along so the value is not mistaken
    // for one of the three.
    const int method = reply.Int("control_method");
    ShowDeviceChoice(Item<QComboBox>(kIdMethod), method >= 1 && method <= 3 ? method - 1 : -1,
                     DeviceText(reply, "control_method"));
    SetDlgItemText(kIdBandwidth, reply.Text("net_limit"));
    // Both run after the switch and the radios are shown, since they read those controls, and in
    // the same order as in the click handler.
    EnableTrafficControls();
    EnableLimitControls();
    // Taken from the filled controls, so later comparisons use the same form of the values that
    // QueryValues produces.
    KeepLoadedPairs(reply, QueryValues());
    return 1;
}

// Covers the radios as well as the limit and method, so with the switch off the whole mode choice
// is greyed.
void CSetupSystemNetQOS::EnableTrafficControls() {
    const bool on = IsDlgButtonChecked(kIdTrafficControl) == 1;
    for (int id : {kIdMaximumBandwidth, kIdAutoFramerate, kIdBandwidth, kIdMethod})
        EnableDlgItem(id, on);
}

// Narrows what EnableTrafficControls allowed. With the switch on, mode 1 enables the limit and
// method and mode 2 greys them; with no radio checked, limited is false and they are greyed too.
void CSetupSystemNetQOS::EnableLimitControls() {
    const bool limited = GetCheckedRadioButton(kIdMaximumBandwidth, kIdAutoFramerate) == kIdMaximumBandwidth;
    // With the switch off the limit controls stay as the switch left them (greyed).
    if (limited && IsDlgButtonChecked(kIdTrafficControl) != 1) return;
    EnableDlgItem(kIdBandwidth, limited);
    EnableDlgItem(kIdMethod, limited);
}

// The keys must match the groups registered in the constructor. Greyed controls are read like
// enabled ones, so the limit stays in the list even while the frame rate mode is chosen.
QueryPairs CSetupSystemNetQOS::QueryValues() const {
    if (ostrel_)
        return {
            {QStringLiteral("dscp_stream"), GetDlgItemText(kIdDscpStream)},
            {QStringLiteral("dscp_event"), GetDlgItemText(kIdDscpEvent)},
        };
    // Reverses the conversions of LoadSetup: the maximum bandwidth radio becomes 1 and the other
    // 2, and list row 1 becomes control_method 2.
    return {
        {QStringLiteral("dscp_stream"), GetDlgItemText(kIdDscpStream)},
        {QStringLiteral("dscp_event"), GetDlgItemText(kIdDscpEvent)},
        {QStringLiteral("dscp_management"), GetDlgItemText(kIdDscpManagement)},
        {QStringLiteral("net_ctrl_enable"), CheckText(kIdTrafficControl)},
        {QStringLiteral("net_ctrl_mode"),
         DeviceRadioValue(*this, kIdMaximumBandwidth, kIdAutoFramerate,
                          [](int id) { return QString::number(id == kIdMaximumBandwidth ? 1 : 2); })},
        {QStringLiteral("control_method"),
         DeviceChoiceValue(Item<QComboBox>(kIdMethod), [](int row) { return QString::number(row + 1); })},
        {QStringLiteral("net_limit"), GetDlgItemText(kIdBandwidth)},
    };
}

bool CSetupSystemNetQOS::MakeSetupQuery(QString& query) {
    // Refusing leaves query untouched; the caller has to look at the result before using it.
    if (RefusedBeforeLoad()) return false;
    query = SetQuery(SentPairs(QueryValues()));
    return true;
}

}  // namespace setup
