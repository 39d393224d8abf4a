/*
 * Builds and runs two tabs from lists of destination records: one record supplies the control ids
 * and the key prefix for one destination. A derived constructor hands its template, request path
 * and records to CSetupSystemNetPushPage, which binds the enable boxes and registers the key
 * groups. LoadSetup fills the controls from the device's reply and keeps the result as the
 * baseline; MakeSetupQuery reads the same controls back through QueryValues. Loading has to
 * succeed before a query can be made. The prefix ties controls to keys, so loading, grouping and
 * sending must build the key names alike.
 */
#include "plugin/pages/setup_system_net_push.h"

#include "plugin/framework/edit_controls.h"

namespace setup {

namespace {

using ui::Ctl;
using Hole = CSetupSystemNetHolePunching;

// Adds one destination's rows, with a label directly before the edit it names. The ids come from
// the record, so one function serves both tabs; the labels take -1 because the page does not
// address them.
void AppendEntry(std::vector<ui::ControlSpec>& controls, const PushDestination& entry, int groupId,
                 const QString& group, const QString& enable, const QString& server) {
    constexpr auto kText = CFilterEdit::Refused::QueryOnly;
    const std::vector<ui::ControlSpec> specs = {
        {groupId, Ctl::Group, group},
        {entry.enable, Ctl::Check, enable},
        {-1, Ctl::Static, server},
        FilterEditSpec(entry.server, 0, kText),
        {-1, Ctl::Static, QStringLiteral("Port")},
        {entry.port, Ctl::Edit, {}, {}, ui::kNumber},
        {-1, Ctl::Static, QStringLiteral("User name")},
        FilterEditSpec(entry.user, 0, kText),
        {-1, Ctl::Static, QStringLiteral("Password")},
        FilterEditSpec(entry.password, ui::kPassword, kText),
    };
    controls.insert(controls.end(), specs.begin(), specs.end());
}

ui::DialogTemplate LivePushTemplate() {
    ui::DialogTemplate dialog{CSetupSystemNetLivePush::kTemplateId, QString(), 0, 0, {}};
    int n = 0;
    for (const PushDestination& entry : CSetupSystemNetLivePush::Entries()) {
        ++n;
        // n starts at 1 here, so the groups get ids 3047, 3048 and 3049 and the captions count
        // from 1 to 3.
        AppendEntry(dialog.controls, entry, 3046 + n, QStringLiteral("Live Push %1 Configuration").arg(n),
                    QStringLiteral("Enable live push"), QStringLiteral("URL"));
    }
    return dialog;
}

// Used by both the template and the page's constructor, so the ids in the dialog and the ids the
// page reads stay the same.
const PushDestination kHoleEntry{QStringLiteral("hole_punching"),
                                 Hole::kIdEnable,
                                 Hole::kIdServer,
                                 Hole::kIdPort,
                                 Hole::kIdUser,
                                 Hole::kIdPassword};

ui::DialogTemplate HolePunchingTemplate() {
    ui::DialogTemplate dialog{Hole::kTemplateId, QString(), 0, 0, {}};
    AppendEntry(dialog.controls, kHoleEntry, -1, QStringLiteral("Hole Punching Configuration"),
                QStringLiteral("Enable hole punching"), QStringLiteral("Rendezvous server URL"));
    return dialog;
}

}  // namespace

CSetupSystemNetPushPage::CSetupSystemNetPushPage(int pageId, ui::DialogTemplate dialog, QString path,
                                                 std::vector<PushDestination> entries, CMainDialog* owner)
    : CSetupInterface(pageId, std::move(dialog), owner),
      path_(std::move(path)),
      entries_(std::move(entries)) {
    // The handler holds a reference into entries_, the page's own list, not into the moved-from
    // parameter. The list must not grow, shrink or be replaced after this, or the reference could
    // dangle.
    for (const PushDestination& entry : entries_)
        Bind(entry.enable, ui::kClicked, [this, &entry] { OnEntryClicked(entry); });
    // A server goes with its port, account and password; its switch changes apart.
    std::vector<UnitRow> units;
    for (const PushDestination& entry : entries_) {
        const auto key = [&entry](const char* suffix) { return entry.prefix + QLatin1String(suffix); };
        // "live_push2": "Live Push 2"; the hole punching entry by its name.
        const QString name = entry.prefix.startsWith(u"live_push")
                                 ? QStringLiteral("Live Push %1").arg(entry.prefix.back())
                                 : QStringLiteral("Hole Punching");
        units.push_back({{key("_enable")}, name + QStringLiteral(": Enable"), {entry.enable}});
        units.push_back({{key("_server"), key("_port"), key("_user"), key("_pass")},
                         name + QStringLiteral(": Server"),
                         {entry.server, entry.port, entry.user, entry.password}});
    }
    KeepGroups(units);
}

int CSetupSystemNetPushPage::LoadSetup() {
    SetCgiPath(path_);
    SetupReply reply;
    // A failed load returns before MarkLoaded and leaves the controls as they were.
    if (!LoadReply(reply)) return 0;
    MarkLoaded();
    for (const PushDestination& entry : entries_) {
        const auto key = [&](const char* suffix) {
            // Gives, for example, live_push2_port. The returned byte array lives until the end of
            // the full expression, long enough for the constData pointer passed to reply.Text.
            return QString(entry.prefix + QLatin1String(suffix)).toLatin1();
        };
        ShowCheck(entry.enable, reply.Text(key("_enable").constData()));
        SetDlgItemText(entry.server, reply.Text(key("_server").constData()));
        SetDlgItemText(entry.port, reply.Text(key("_port").constData()));
        SetDlgItemText(entry.user, reply.Text(key("_user").constData()));
        SetDlgItemText(entry.password, reply.Text(key("_pass").constData()));
        // Matches the greying to the box just shown, so that the edits do not keep the state from
        // before the load.
        OnEntryClicked(entry);
    }
    // Has to follow the loop: QueryValues reads the controls, so the baseline is what the page
    // would send if the user changed nothing.
    KeepLoadedPairs(reply, QueryValues());
    return 1;
}

void CSetupSystemNetPushPage::OnEntryClicked(const PushDestination& entry) {
    const bool on = IsDlgButtonChecked(entry.enable) == 1;
    for (int id : {entry.server, entry.port, entry.user, entry.password})
        EnableDlgItem(id, on);
}

// The names built here must equal those registered in the constructor and read in LoadSetup; a
// suffix changed in one place loses its group or its loaded value.
QueryPairs CSetupSystemNetPushPage::QueryValues() const {
    QueryPairs pairs;
    for (const PushDestination& entry : entries_) {
        pairs.emplace_back(entry.prefix + QStringLiteral("_enable"), CheckText(entry.enable));
        pairs.emplace_back(entry.prefix + QStringLiteral("_server"), GetDlgItemText(entry.server));
        pairs.emplace_back(entry.prefix + QStringLiteral("_port"), GetDlgItemText(entry.port));
        pairs.emplace_back(entry.prefix + QStringLiteral("_user"), GetDlgItemText(entry.user));
        pairs.emplace_back(entry.prefix + QStringLiteral("_pass"), GetDlgItemText(entry.password));
    }
    return pairs;
}

bool CSetupSystemNetPushPage::MakeSetupQuery(QString& query) {
    if (RefusedBeforeLoad()) return false;
    query = SetQuery(SentPairs(QueryValues()));
    return true;
}

// After the prefix the ids run enable, server, port, user, password. They are not consecutive:
// 2134 is the first destination's password, although it lies between the second one's server
// (2132) and port (2135).
const std::vector<PushDestination>& CSetupSystemNetLivePush::Entries() {
    static const std::vector<PushDestination> entries = {
        {QStringLiteral("live_push1"), 3050, 3053, 3054, 3055, 2134},
        {QStringLiteral("live_push2"), 3051, 2132, 2135, 2136, 2137},
        {QStringLiteral("live_push3"), 3052, 2138, 2139, 2140, 2141},
    };
    return entries;
}

// The base takes the list by value, so the page works on its own copy of the shared records.
CSetupSystemNetLivePush::CSetupSystemNetLivePush(int pageId, CMainDialog* owner)
    : CSetupSystemNetPushPage(pageId, LivePushTemplate(), QStringLiteral("/system/live_push.php"), Entries(),
                              owner) {}

CSetupSystemNetHolePunching::CSetupSystemNetHolePunching(int pageId, CMainDialog* owner)
    : CSetupSystemNetPushPage(pageId, HolePunchingTemplate(), QStringLiteral("/system/hole_punching.php"),
                              {kHoleEntry}, owner) {}

}  // namespace setup
