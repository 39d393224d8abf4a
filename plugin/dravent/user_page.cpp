#include "plugin/dravent/user_page.h"

#include "onvif/onvif_manage.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/dravent/user_edit_dialog.h"
#include "plugin/framework/main_dialog.h"

#include <QCryptographicHash>

namespace dravent {

namespace {

using UserPage = OnvifUserSetup;

ui::DialogTemplate UserTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{
        UserPage::kTemplateId,
        QString(),
        410,
        240,
        {
            {UserPage::kIdList, Ctl::Report, {}, {7, 7, 340, 220}},
            {UserPage::kIdAdd, Ctl::Button, QStringLiteral("ADD"), {353, 7, 50, 14}},
            {UserPage::kIdDelete, Ctl::Button, QStringLiteral("DEL"), {353, 25, 50, 14}},
            {UserPage::kIdEdit, Ctl::Button, QStringLiteral("EDIT"), {353, 43, 50, 14}},
        },
    };
}

}  // namespace

OnvifUserSetup::OnvifUserSetup(int pageId, setup::CMainDialog* owner)
    : COnvifPage(pageId, UserTemplate(), owner) {
    Bind(kIdAdd, ui::kClicked, [this] { OnAddUser(); });
    Bind(kIdDelete, ui::kClicked, [this] { OnDeleteUser(); });
    Bind(kIdEdit, ui::kClicked, [this] { OnEditUser(); });
}

bool OnvifUserSetup::OnInitDialog() {
    COnvifPage::OnInitDialog();
    auto* list = Item<ui::ReportList>(kIdList);
    // The window is laid out from the template already; the viewport is not yet.
    const int half = (list->width() - 2 * list->frameWidth()) / 2;
    list->InsertColumn(0, QStringLiteral("Name"), half);
    list->InsertColumn(1, QStringLiteral("Level"), half);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return true;
}

OnvifUserSetup::Account OnvifUserSetup::AccountOf(const tt__User& user) {
    Account account{user.Username, user.UserLevel, user.UserLevelText, std::nullopt};
    if (user.Password)
        account.passwordDigest =
            QCryptographicHash::hash(QByteArray::fromStdString(*user.Password), QCryptographicHash::Sha256);
    return account;
}

int OnvifUserSetup::LoadSetup() {
    _tds__GetUsersResponse* response = nullptr;
    Onvif().GetUsers(response);
    if (!response) return 0;
    ClearMarks();
    auto* list = Item<ui::ReportList>(kIdList);
    list->DeleteAllItems();
    accounts_.clear();
    for (const tt__User& user : response->User) {
        const int row = list->InsertItem(list->GetItemCount(), FromAnsi(user.Username));
        list->SetItemText(row, 1, UserLevelText(user.UserLevel));
        accounts_.push_back(AccountOf(user));
    }
    return 1;
}

int OnvifUserSetup::SelectedRow() const {
    const std::vector<int> rows = Item<ui::ReportList>(kIdList)->GetSelectedRows();
    return rows.empty() || rows.front() >= static_cast<int>(accounts_.size()) ? -1 : rows.front();
}

const _tds__GetUsersResponse* OnvifUserSetup::ReadUsers() {
    _tds__GetUsersResponse* now = nullptr;
    const int result = Onvif().GetUsers(now);
    if (result != 0 || !now) {
        soapMessageBox(*this, result != 0 ? result : static_cast<int>(kOnvifBadReply));
        return nullptr;
    }
    return now;
}

void OnvifUserSetup::Finish(int result, const QString& givenUp) {
    // Given up by the user once it may have gone: never left untold, once the wait has unwound.
    if (result == kOnvifAborted)
        Owner()->TellOnceWaitEnds(givenUp);
    else if (result != 0)
        soapMessageBox(*this, result);
    else
        Reload();
}

void OnvifUserSetup::MarkAccount(const std::string& name) {
    for (size_t row = 0; row < accounts_.size(); ++row)
        if (accounts_[row].name == name) MarkConflictingRow(kIdList, static_cast<int>(row));
}

void OnvifUserSetup::Reload() {
    if (Load())
        NoteReloaded();
    else
        Owner()->ShowLoadFailure(*this);
}

namespace {

// A level as the list shows it, or the device's own text for one outside the list.
QString UserLevelShown(int level, const std::string& text) {
    return level >= 0 ? UserLevelText(level) : FromAnsi(text);
}

const tt__User* FindUser(const _tds__GetUsersResponse& users, const std::string& name) {
    for (const tt__User& user : users.User)
        if (user.Username == name) return &user;
    return nullptr;
}

QString UserLine(const std::string& name, const QString& what) {
    return QStringLiteral("User \"%1\": %2").arg(FromAnsi(name), what);
}

// What the user can do after each conflict: the window opens again only where its OK can still write.
const QString kNameTaken = QStringLiteral(
    "Nothing was added. The window opens again with your entries: give the user another name, or Cancel "
    "and leave the device's user as it is.");
const QString kAccountChanged = QStringLiteral(
    "Nothing was saved. The window opens again with your entries and, where you changed nothing, what the "
    "device holds now: OK saves that over the device's account, Cancel leaves it as it is.");
const QString kAccountGone = QStringLiteral(
    "Nothing was saved, and the user is not made again: it may have been removed on purpose. ADD makes it "
    "again if you want it back.");

QByteArray PasswordDigest(const QString& password) {
    return QCryptographicHash::hash(QByteArray::fromStdString(ToAnsi(password)), QCryptographicHash::Sha256);
}

// A request given up while it waited on the device: what it asked, and that its outcome is not known.
QString UserGivenUp(const std::string& name, const QString& request) {
    return UserLine(name,
                    QStringLiteral("the %1 was stopped while waiting for the device. It may have reached "
                                   "the device: whether it was carried out is not known.")
                        .arg(request));
}

}  // namespace

void OnvifUserSetup::OnAddUser() {
    QString name, password;
    int level = 0;
    while (true) {
        UserEditDlg dialog(this, true, name, password, level);
        if (dialog.DoModal() != ui::kIdOk || dialog.Name().isEmpty()) return;
        name = dialog.Name();
        password = dialog.Password();
        level = dialog.Level();
        // An account without a password is for anonymous access only.
        if (password.isEmpty() && level != kAnonymous) {
            MessageBox(QStringLiteral("Error"), QStringLiteral("A password is needed"),
                       QStringLiteral("Only an \"Anonymous\" user may have an empty password."),
                       ui::kMbOk | ui::kMbIconWarning);
            return;
        }
        // A name another client took meanwhile is that client's account: never written over.
        const _tds__GetUsersResponse* now = ReadUsers();
        if (!now) continue;
        if (const tt__User* held = FindUser(*now, ToAnsi(name))) {
            const std::string taken = held->Username;
            ShowConflict(
                {UserLine(held->Username, QStringLiteral("now on the device as %1")
                                              .arg(UserLevelShown(held->UserLevel, held->UserLevelText)))},
                kNameTaken);
            Reload();
            MarkAccount(taken);
            continue;
        }
        Finish(Onvif().CreateUser(ToAnsi(name).c_str(), ToAnsi(password).c_str(), level),
               UserGivenUp(ToAnsi(name), QStringLiteral("addition")));
        return;
    }
}

void OnvifUserSetup::OnDeleteUser() {
    const int row = SelectedRow();
    if (row < 0) return;
    // The device's name exactly: " sp " is not "sp". The user's delete wins over another client's change.
    const std::string name = accounts_[row].name;
    Finish(Onvif().DeleteUser(name.c_str()), UserGivenUp(name, QStringLiteral("delete")));
}

void OnvifUserSetup::OnEditUser() {
    const int row = SelectedRow();
    if (row < 0 || accounts_[row].name.empty()) return;
    const std::string name = accounts_[row].name;
    Account base = accounts_[row];
    QString password;
    int level = base.level;
    while (true) {
        UserEditDlg dialog(this, false, FromAnsi(name), password, level);
        if (dialog.DoModal() != ui::kIdOk) return;
        password = dialog.Password();
        level = dialog.Level();
        const _tds__GetUsersResponse* now = ReadUsers();
        if (!now) continue;
        const tt__User* held = FindUser(*now, name);
        QStringList conflicts;
        std::optional<Account> theirs;
        // The account is one unit: an empty password keeps the account's, so only a typed one is the user's.
        const bool mineChanged = level != base.level || !password.isEmpty();
        if (!held) {
            conflicts << UserLine(name, QStringLiteral("deleted on the device"));
        } else {
            theirs = AccountOf(*held);
            const bool levelTheirs = theirs->level != base.level || theirs->levelText != base.levelText;
            const bool passwordTheirs = base.passwordDigest && theirs->passwordDigest &&
                                        *base.passwordDigest != *theirs->passwordDigest;
            // Left by the user, the unit goes as the device holds it: nothing to write.
            if (!mineChanged) {
                Reload();
                return;
            }
            if (levelTheirs && theirs->level != level)
                conflicts << UserLine(
                    name,
                    QStringLiteral("level now %1").arg(UserLevelShown(theirs->level, theirs->levelText)));
            // Both set the password: no conflict only when both set the same one.
            if (passwordTheirs && (password.isEmpty() || PasswordDigest(password) != *theirs->passwordDigest))
                conflicts << UserLine(name, QStringLiteral("password changed on the device"));
        }
        if (conflicts.isEmpty()) {
            Finish(Onvif().SetUser(name.c_str(), ToAnsi(password).c_str(), level),
                   UserGivenUp(name, QStringLiteral("change")));
            return;
        }
        ShowConflict(conflicts, theirs ? kAccountChanged : kAccountGone);
        Reload();
        MarkAccount(name);
        // Gone: nothing to write over.
        if (!theirs) return;
        // The account as the device holds it now is the base; a level the user left shows the device's.
        if (level == base.level) level = theirs->level;
        base = *theirs;
    }
}

}  // namespace dravent
