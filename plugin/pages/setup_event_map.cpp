/*
 * Lists the device's event rules and sends each change made to them. A load fills the list from
 * the "app=get" reply and keeps that reply's text in listText_, which a remove later holds against
 * a fresh read. Add and Modify first ask the rule path for the form's values, let
 * CSetupEventMapPop turn the user's entries into a query, and hand that query to ChangeRule. An
 * accepted change loads the list again, so the rows come from the device and not from the dialog.
 * Replies are read through the owner's ReplyText(), so each is taken before the next request goes
 * out.
 */
#include "plugin/pages/setup_event_map.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/report_grid.h"
#include "plugin/pages/setup_event_map_pop.h"

namespace setup {

namespace {

const QString kRulePath = QStringLiteral("/event/event_pop.php");

ui::DialogTemplate MapTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{
        CSetupEventMap::kTemplateId,
        QString(),
        0,
        0,
        {
            {CSetupEventMap::kIdGroup, Ctl::Group, QStringLiteral("Event Map List")},
            {CSetupEventMap::kIdList, Ctl::Report},
            {CSetupEventMap::kIdAdd, Ctl::Button, QStringLiteral("Add")},
            {CSetupEventMap::kIdModify, Ctl::Button, QStringLiteral("Modify")},
            {CSetupEventMap::kIdRemove, Ctl::Button, QStringLiteral("Remove")},
        },
    };
}

}  // namespace

std::vector<EventMapRow> ParseEventList(const QString& text) {
    std::vector<EventMapRow> rows;
    for (const QStringList& fields : ListLines(text))
        rows.push_back({fields.value(0), fields.value(1), fields.value(2), fields.value(3)});
    return rows;
}

CSetupEventMap::CSetupEventMap(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, MapTemplate(), owner) {
    Bind(kIdAdd, ui::kClicked, [this] { OnAdd(); });
    Bind(kIdModify, ui::kClicked, [this] { OnModify(); });
    // A double click takes the same path as the Modify button; without a selected row OnModify
    // ends before any request.
    Bind(kIdList, ui::kItemDblClick, [this] { OnModify(); });
    Bind(kIdRemove, ui::kClicked, [this] { OnRemove(); });
}

bool CSetupEventMap::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    auto* list = Item<ui::ReportList>(kIdList);
    list->InsertColumn(0, QStringLiteral("Event Name"), 100);
    list->InsertColumn(1, QStringLiteral("Event In"), 200);
    list->InsertColumn(2, QStringLiteral("Event Out"), 200);
    ShowAsGrid(*list);
    return true;
}

// Returns 0 before touching anything when the request fails or the reply is not whole, so the rows
// and listText_ of the last good load stay in step.
int CSetupEventMap::LoadSetup() {
    SetCgiPath(QStringLiteral("/event/map.php"));
    if (!Owner()->SendRequest(CgiPath(), QStringLiteral("app=get"), CMainDialog::kRequestTimeoutMs) ||
        !Owner()->LastReplyWhole())
        return 0;
    // The list is what the device sent whole, whatever its res.
    const SetupReply reply(Owner()->ReplyText());
    // Kept as raw text because RuleLine parses a whole reply: OnRemove can build the shown line
    // and the fresh one in the same way.
    listText_ = QString::fromWCharArray(Owner()->ReplyText());
    auto* list = Item<ui::ReportList>(kIdList);
    list->DeleteAllItems();
    for (const EventMapRow& rule : ParseEventList(reply.Text("event_list"))) {
        const int row = list->InsertItem(list->GetItemCount(), rule.name);
        list->SetItemText(row, 1, rule.input);
        list->SetItemText(row, 2, rule.output);
        // The input id has no column of its own, so it travels on the item, where SelectedInputId
        // reads it back.
        list->topLevelItem(row)->setData(0, kRuleRole, QStringList{rule.id, rule.name});
    }
    return 1;
}

std::optional<QString> CSetupEventMap::SelectedInputId() const {
    const auto* list = Item<ui::ReportList>(kIdList);
    const std::vector<int> rows = list->GetSelectedRows();
    if (rows.empty()) return std::nullopt;
    // With several rows selected, only the first counts.
    return list->topLevelItem(rows.front())->data(0, kRuleRole).toStringList().value(0);
}

// Gives nullopt both for a failed request and for a reply that is not accepted; OnAdd and OnModify
// then end without opening the dialog.
std::optional<SetupReply> CSetupEventMap::AskRule(const QString& query) {
    if (!Owner()->SendRequest(kRulePath, query, CMainDialog::kRequestTimeoutMs)) return std::nullopt;
    SetupReply reply(Owner()->ReplyText());
    if (!Owner()->ReplyAccepted(reply)) return std::nullopt;
    return reply;
}

void CSetupEventMap::ChangeRule(const QString& query) {
    const bool sent = Owner()->SendRequest(kRulePath, query, CMainDialog::kRequestTimeoutMs) != 0;
    if (!sent || !Owner()->ReplyAccepted(SetupReply(Owner()->ReplyText()))) {
        Owner()->ShowPopupMessage(Owner()->SaveFailedText(), 1);
        return;
    }
    Load();
}

void CSetupEventMap::OnAdd() {
    const std::optional<SetupReply> reply = AskRule(QStringLiteral("app=get&method=add"));
    // A device without event inputs has nothing to map.
    if (!reply || reply->Int("event_in_cnt") <= 0) return;
    CSetupEventMapPop dialog(Owner(), this);
    dialog.Prepare(CSetupEventMapPop::Mode::Add, *reply, QString());
    // An input another client mapped meanwhile is not mapped over.
    dialog.CheckInputFree([this](const QString& id) { return ListRead(id)(); }, LineFields());
    // Up to here the dialog has only built the query; the change itself is sent after OK.
    if (dialog.DoModal() == ui::kIdOk) ChangeRule(dialog.Query());
}

void CSetupEventMap::OnModify() {
    const std::optional<QString> id = SelectedInputId();
    if (!id) return;
    const std::optional<SetupReply> reply =
        AskRule(QStringLiteral("app=get&method=modify&event_in_id=") + *id);
    if (!reply) return;
    CSetupEventMapPop dialog(Owner(), this);
    dialog.Prepare(CSetupEventMapPop::Mode::Modify, *reply, QString::fromWCharArray(Owner()->ReplyText()),
                   RuleRead(*id));
    if (dialog.DoModal() == ui::kIdOk) ChangeRule(dialog.Query());
}

// The returned function runs later, from the dialog's write, so it holds its own copy of id. After
// a Failed read the list decides: no line for id gives Gone, anything else a default DialogRead.
DialogReadAgain CSetupEventMap::RuleRead(const QString& id) {
    return [this, id]() -> DialogRead {
        const DialogRead rule =
            OwnerRowRead(*Owner(), kRulePath, QStringLiteral("app=get&method=modify&event_in_id=") + id,
                         [](const QString& reply) { return reply; })();
        if (rule.kind != DialogRead::Kind::Failed) return rule;
        // A refused read of a rule the list no longer names: the rule is gone.
        const DialogRead line = ListRead(id)();
        return line.kind == DialogRead::Kind::Gone ? line : DialogRead{};
    };
}

DialogReadAgain CSetupEventMap::ListRead(const QString& id) {
    return OwnerRowRead(*Owner(), CgiPath(), QStringLiteral("app=get"),
                        [id](const QString& reply) { return RuleLine(reply, id); });
}

// The line "0500|Door|In1|Mail" gives "event_name=Door&event_in=In1&event_out=Mail" for id 0500;
// mid(1) drops the "&" that QueryPair puts in front.
std::optional<QString> CSetupEventMap::RuleLine(const QString& reply, const QString& id) {
    for (const EventMapRow& rule :
         ParseEventList(SetupReply(reply.toStdWString().c_str()).Text("event_list")))
        if (rule.id == id)
            return QueryPair("event_name", rule.name).mid(1) + QueryPair("event_in", rule.input) +
                   QueryPair("event_out", rule.output);
    return std::nullopt;
}

// The keys must match those RuleLine writes, since values are looked up by key. The labels come
// from the list's header, and no controls are attached.
std::vector<DialogField> CSetupEventMap::LineFields() const {
    const auto* list = Item<ui::ReportList>(kIdList);
    return {
        {QStringLiteral("event_name"), list->headerItem()->text(0), {}, {}},
        {QStringLiteral("event_in"), list->headerItem()->text(1), {}, {}},
        {QStringLiteral("event_out"), list->headerItem()->text(2), {}, {}},
    };
}

void CSetupEventMap::OnRemove() {
    const std::optional<QString> id = SelectedInputId();
    if (!id) return;
    // The rule goes only as the list showed it.
    DialogWrite write;
    // The first argument is the line as last loaded; ListRead fetches the line to hold against it.
    write.Open(RuleLine(listText_, *id).value_or(QString()), QString(), ListRead(*id));
    const DialogWrite::Result result = write.Delete();
    if (result.outcome == DialogWrite::Outcome::Write) {
        ChangeRule(QStringLiteral("app=set&method=remove&event_in_id=") + *id);
        return;
    }
    const auto* list = Item<ui::ReportList>(kIdList);
    // The list has not been reloaded yet, so the selected row still names the rule; this has to
    // stay ahead of the Load() below.
    const QString name = list->topLevelItem(list->GetSelectedRows().front())->text(0);
    TellDialogOutcome(this, *Owner(), QStringLiteral("the rule ") + name, QString(), LineFields(), result,
                      true);
    if (result.outcome != DialogWrite::Outcome::ReadFailed) Load();
}

}  // namespace setup
