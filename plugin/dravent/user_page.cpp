#include "plugin/dravent/user_page.h"

#include "onvif/onvif_manage.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/dravent/user_edit_dialog.h"
#include "plugin/framework/main_dialog.h"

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

int OnvifUserSetup::LoadSetup() {
    _tds__GetUsersResponse* response = nullptr;
    Onvif().GetUsers(response);
    if (!response) return 0;
    auto* list = Item<ui::ReportList>(kIdList);
    list->DeleteAllItems();
    for (const tt__User& user : response->User) {
        const int row = list->InsertItem(list->GetItemCount(), FromAnsi(user.Username));
        list->SetItemText(row, 1, UserLevelText(user.UserLevel));
        // A level outside the list is -1: a save of it keeps the device's own text.
        list->SetItemData(row, user.UserLevel);
    }
    return 1;
}

int OnvifUserSetup::SelectedRow() const {
    const std::vector<int> rows = Item<ui::ReportList>(kIdList)->GetSelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void OnvifUserSetup::Finish(int result) {
    if (result != 0)
        soapMessageBox(*this, result);
    else if (!Load())
        Owner()->ShowLoadFailure(*this);
}

void OnvifUserSetup::OnAddUser() {
    UserEditDlg dialog(this, QString(), 0);
    if (dialog.DoModal() != ui::kIdOk || dialog.Name().isEmpty()) return;
    // An account without a password is for anonymous access only.
    if (dialog.Password().isEmpty() && dialog.Level() != kAnonymous) {
        MessageBox(QStringLiteral("Error"), QStringLiteral("A password is needed"),
                   QStringLiteral("Only an \"Anonymous\" user may have an empty password."),
                   ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    Finish(
        Onvif().CreateUser(ToAnsi(dialog.Name()).c_str(), ToAnsi(dialog.Password()).c_str(), dialog.Level()));
}

void OnvifUserSetup::OnDeleteUser() {
    const int row = SelectedRow();
    if (row < 0) return;
    const QString name = Item<ui::ReportList>(kIdList)->GetItemText(row, 0);
    Finish(Onvif().DeleteUser(ToAnsi(name).c_str()));
}

void OnvifUserSetup::OnEditUser() {
    const int row = SelectedRow();
    if (row < 0) return;
    auto* list = Item<ui::ReportList>(kIdList);
    const QString name = list->GetItemText(row, 0);
    if (name.isEmpty()) return;
    UserEditDlg dialog(this, name, static_cast<int>(list->GetItemData(row)));
    if (dialog.DoModal() != ui::kIdOk) return;
    // An empty password leaves the account's password as it is.
    Finish(Onvif().SetUser(ToAnsi(name).c_str(), ToAnsi(dialog.Password()).c_str(), dialog.Level()));
}

}  // namespace dravent
