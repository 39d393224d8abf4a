/*
 * Lists the device's accounts in a grid and turns Add, Modify and Remove into requests to one CGI
 * path, while the query the page saves carries just the anonymous switch. A load keeps the list
 * twice: parsed in entries_, which the grid rows point into by index, and raw in listText_. Modify
 * and Remove give the raw fields to a DialogWrite as the state the user saw, along with a callback
 * that reads the account again, and send a request only when its outcome is Write. Rows and
 * entries_ must therefore be filled and cleared together.
 */
#include "plugin/pages/setup_system_sec_user.h"

#include "platform/ui/controls.h"
#include "plugin/framework/dialog_write.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/report_grid.h"
#include "plugin/pages/setup_system_sec_user_add.h"
#include "plugin/protocol/codecs.h"

namespace setup {

namespace {

const QString kUserPath = QStringLiteral("/system/user.php");

ui::DialogTemplate UserTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{
        CSetupSystemSecUser::kTemplateId,
        QString(),
        0,
        0,
        {
            {2088, Ctl::Group, QStringLiteral("User Setting")},
            {CSetupSystemSecUser::kIdAnonymous, Ctl::Check, QStringLiteral("Enable anonymous viewer login")},
            {2090, Ctl::Group, QStringLiteral("User List Setting")},
            {CSetupSystemSecUser::kIdList, Ctl::Report},
            {CSetupSystemSecUser::kIdAdd, Ctl::Button, QStringLiteral("Add")},
            {CSetupSystemSecUser::kIdModify, Ctl::Button, QStringLiteral("Modify")},
            {CSetupSystemSecUser::kIdRemove, Ctl::Button, QStringLiteral("Remove")},
        },
    };
}

// Built by joining: a percent-encoded password holds "%" followed by digits.
// The Ostrel build's accounts have no PTZ right.
QString AccountQuery(const char* method, const CSetupSystemSecUserAdd& dialog, bool ostrel) {
    // An encoded password may contain text such as "%40", which a later arg() call would take for
    // a place to fill; joining with + leaves it alone.
    const std::wstring password = protocol::PercentEncodeW(dialog.password.toStdWString().c_str());
    QString query = QStringLiteral("app=set&method=") + QLatin1String(method) + QStringLiteral("&user=") +
                    dialog.userName + QStringLiteral("&pass=") + QString::fromStdWString(password) +
                    QStringLiteral("&level=") + QString::number(dialog.level);
    if (!ostrel) query += QStringLiteral("&ptz_enable=") + QString::number(dialog.ptz);
    return query;
}

// The fields of name's account in a "list" text as the device wrote them ("level=..&ptz_enable=.."; the
// Ostrel build's accounts have no PTZ right); none when the list holds no such account.
std::optional<QString> AccountFields(const QString& list, const QString& name, bool ostrel) {
    // The first line with the name decides. "joe|2|1" gives "level=2&ptz_enable=1", or "level=2"
    // in the Ostrel build. A line with the name alone gives an empty text, which still counts as
    // found, unlike the nullopt after the loop.
    for (const QStringList& fields : ListLines(list)) {
        if (fields.value(0) != name) continue;
        QString text;
        if (fields.size() >= 2) text = QStringLiteral("level=") + fields[1];
        if (fields.size() >= 3 && !ostrel) text += QStringLiteral("&ptz_enable=") + fields[2];
        return text;
    }
    return std::nullopt;
}

}  // namespace

std::vector<UserEntry> ParseUserList(const QString& text) {
    std::vector<UserEntry> entries;
    for (const QStringList& fields : ListLines(text)) {
        UserEntry entry{fields.value(0)};
        if (fields.size() >= 3) {
            entry.level = TextToInt(fields[1]);
            entry.ptz = TextToInt(fields[2]);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

QString UserGroupText(int level) {
    switch (level) {
        case 1:
            return QStringLiteral("Guest");
        case 2:
            return QStringLiteral("Operator");
        case 3:
            return QStringLiteral("Administrator");
        default:
            return QString();
    }
}

// Level 2 with a non-zero PTZ flag reads "live, setup, ptz".
QString UserAuthorityText(int level, int ptz) {
    QString rights;
    switch (level) {
        case 1:
            rights = QStringLiteral("live");
            break;
        case 2:
            rights = QStringLiteral("live, setup");
            break;
        case 3:
            rights = QStringLiteral("live, setup, system");
            break;
        default:
            break;
    }
    if (ptz != 0) rights += QStringLiteral(", ptz");
    return rights;
}

CSetupSystemSecUser::CSetupSystemSecUser(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, UserTemplate(), owner) {
    Bind(kIdAdd, ui::kClicked, [this] { OnAdd(); });
    Bind(kIdModify, ui::kClicked, [this] { OnModify(); });
    Bind(kIdRemove, ui::kClicked, [this] { OnRemove(); });
    // The anonymous switch is the one key registered here, since account changes do not travel in
    // the page's query.
    KeepGroups(
        {{{QStringLiteral("anonymous")}, QStringLiteral("Enable anonymous viewer login"), {kIdAnonymous}}});
}

bool CSetupSystemSecUser::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    auto* list = Item<ui::ReportList>(kIdList);
    list->InsertColumn(0, QStringLiteral("User Name"), 100);
    list->InsertColumn(1, QStringLiteral("User Group"), 200);
    // Column 2 exists only outside the Ostrel build, so AppendRow makes the same test before it
    // writes there.
    if (!Ostrel()) list->InsertColumn(2, QStringLiteral("Authority"), 250);
    ShowAsGrid(*list);
    return true;
}

int CSetupSystemSecUser::LoadSetup() {
    SetCgiPath(kUserPath);
    SetupReply reply;
    // A failed read returns before anything is touched: the grid, entries_ and listText_ keep the
    // previous load.
    if (!LoadReply(reply)) return 0;
    ShowCheck(kIdAnonymous, reply.Text("anonymous"));
    // Kept as raw text because AccountFields later takes the account's fields from it as the
    // device wrote them, which the parsed numbers could not give back.
    listText_ = reply.Text("list");
    FillList(listText_);
    return 1;
}

// Grid and entries_ are emptied together, because each row's item data is an index into entries_.
// The parsed vector lives until the loop ends, so its entries can be moved out.
void CSetupSystemSecUser::FillList(const QString& text) {
    auto* list = Item<ui::ReportList>(kIdList);
    list->DeleteAllItems();
    entries_.clear();
    for (UserEntry& entry : ParseUserList(text))
        AppendRow(std::move(entry));
}

void CSetupSystemSecUser::AppendRow(UserEntry entry) {
    auto* list = Item<ui::ReportList>(kIdList);
    const int row = list->InsertItem(list->GetItemCount(), entry.name);
    // The size before push_back is the index this entry is about to get: 0 for the first row, 1
    // for the next. The push has to stay after this line, and last, because the move empties the
    // entry whose texts are read above it.
    list->SetItemData(row, static_cast<std::int64_t>(entries_.size()));
    list->SetItemText(row, 1, UserGroupText(entry.level));
    if (!Ostrel()) list->SetItemText(row, 2, UserAuthorityText(entry.level, entry.ptz));
    entries_.push_back(std::move(entry));
}

bool CSetupSystemSecUser::Ostrel() const {
    return Owner()->Build() == PluginBuild::Ostrel;
}

bool CSetupSystemSecUser::MakeSetupQuery(QString& query) {
    query = QStringLiteral("app=set&anonymous=") + CheckText(kIdAnonymous);
    return true;
}

// Goes from the first selected row through its item data to the entry, and gives null for an index
// outside entries_. The pointer is good only until entries_ next changes, so callers copy what
// they need for longer.
const UserEntry* CSetupSystemSecUser::SelectedEntry() const {
    const auto* list = Item<ui::ReportList>(kIdList);
    const std::vector<int> rows = list->GetSelectedRows();
    if (rows.empty()) return nullptr;
    const std::int64_t index = list->GetItemData(rows.front());
    if (index < 0 || index >= static_cast<std::int64_t>(entries_.size())) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

bool CSetupSystemSecUser::SendAccountRequest(const QString& query) {
    // The reply is looked at only when the request itself went through.
    return Owner()->SendRequest(kUserPath, query, CMainDialog::kRequestTimeoutMs) &&
           Owner()->ReplyAccepted(SetupReply(Owner()->ReplyText()));
}

void CSetupSystemSecUser::SendAndReload(const QString& query) {
    // The Ostrel build reads the list again whatever the device answered.
    if (SendAccountRequest(query) || Ostrel()) Load();
}

// No confirm callback is set here, so the dialog closes as soon as its own checks pass, and the
// request is built afterwards from its fields.
void CSetupSystemSecUser::OnAdd() {
    CSetupSystemSecUserAdd dialog(this, Owner()->Build());
    dialog.modelId = Owner()->Config().modelId;
    dialog.PrepareAdd();
    if (dialog.DoModal() != ui::kIdOk) return;
    const QString query = AccountQuery("add", dialog, Ostrel());
    if (!Ostrel()) {
        SendAndReload(query);
        return;
    }
    // The Ostrel build shows the new account without reading the list again.
    if (SendAccountRequest(query)) AppendRow(UserEntry{dialog.userName, dialog.level});
}

void CSetupSystemSecUser::OnModify() {
    const UserEntry* entry = SelectedEntry();
    if (!entry) return;
    // Copied because entry points into entries_, which a reload replaces, while the name is used
    // for as long as the dialog runs.
    const QString name = entry->name;
    CSetupSystemSecUserAdd dialog(this, Owner()->Build());
    dialog.modelId = Owner()->Config().modelId;
    dialog.PrepareModify(name, entry->level, entry->ptz);
    DialogWrite write;
    // The starting point has three parts: the account's fields as last loaded, the query the
    // prepared dialog would give with nothing changed, and the way to read the account again.
    write.Open(AccountFields(listText_, name, Ostrel()).value_or(QString()),
               AccountQuery("modify", dialog, Ostrel()), AccountRead(name));
    bool sent = false;
    // Runs inside the dialog's OnOK, once its fields hold the user's input. A Write outcome closes
    // the dialog even if the device then refuses the request; sent remembers whether a reload is
    // due. Every other outcome is told to the user and keeps the dialog open.
    dialog.confirm = [&](CSetupSystemSecUserAdd& d) {
        const DialogWrite::Result result = write.Edit(AccountQuery("modify", d, Ostrel()));
        if (result.outcome == DialogWrite::Outcome::Write) {
            // The request must stay the left operand: with Ostrel() first, that build would skip
            // sending it. SendAndReload relies on the same order.
            sent = SendAccountRequest(result.query) || Ostrel();
            return true;
        }
        const std::vector<DialogField> fields = {
            {QStringLiteral("level"), QStringLiteral("User group"), {d.Item<QWidget>(d.kIdGroup)}, {}},
            {QStringLiteral("ptz_enable"),
             QStringLiteral("Enable PTZ control"),
             {d.Item<QWidget>(d.kIdPtz)},
             {}},
        };
        TellDialogOutcome(&d, *Owner(), QStringLiteral("the account ") + name, QStringLiteral("OK"), fields,
                          result);
        if (result.outcome == DialogWrite::Outcome::Conflict) {
            // ShowHeld updates the dialog's fields, from which the next line builds the new base
            // query. In the other order the base would still hold the values from before the
            // conflict.
            d.ShowHeld(result.held, result.edited);
            write.Rebase(result, AccountQuery("modify", d, Ostrel()));
        }
        return false;
    };
    // The Ostrel build reads the list again whatever the device answered.
    if (dialog.DoModal() == ui::kIdOk && sent) Load();
}

void CSetupSystemSecUser::OnRemove() {
    const UserEntry* entry = SelectedEntry();
    if (!entry) return;
    const QString name = entry->name;
    DialogWrite write;
    write.Open(AccountFields(listText_, name, Ostrel()).value_or(QString()), QString(), AccountRead(name));
    const DialogWrite::Result result = write.Delete();
    if (result.outcome == DialogWrite::Outcome::Write) {
        // The single arg() fills both places: for "joe" the query ends in
        // "user=joe&remove_user=joe".
        SendAndReload(QStringLiteral("app=set&method=remove&user=%1&remove_user=%1").arg(name));
        return;
    }
    // There is no form behind a removal, so the control lists are empty and each field brings a
    // function that words the raw value instead: level "2" becomes "Operator", PTZ "0" becomes
    // "Disable".
    const std::vector<DialogField> fields = {
        {QStringLiteral("level"),
         QStringLiteral("User Group"),
         {},
         [](const QString& level) { return UserGroupText(TextToInt(level)); }},
        {QStringLiteral("ptz_enable"),
         QStringLiteral("PTZ control"),
         {},
         [](const QString& ptz) {
             return TextToInt(ptz) != 0 ? QStringLiteral("Enable") : QStringLiteral("Disable");
         }},
    };
    TellDialogOutcome(this, *Owner(), QStringLiteral("the account ") + name, QString(), fields, result, true);
    // The list shows what the device holds.
    if (result.outcome != DialogWrite::Outcome::ReadFailed) Load();
}

// The fresh reply goes through the same AccountFields as the loaded list, so both texts have the
// same form and can be compared. Name and build are captured by value, so the callback does not
// depend on the caller's string.
DialogReadAgain CSetupSystemSecUser::AccountRead(const QString& name) {
    return OwnerRowRead(
        *Owner(), kUserPath, QStringLiteral("app=get"), [name, ostrel = Ostrel()](const QString& reply) {
            return AccountFields(SetupReply(reply.toStdWString().c_str()).Text("list"), name, ostrel);
        });
}

}  // namespace setup
