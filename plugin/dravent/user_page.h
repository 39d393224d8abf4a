#pragma once
// The "Basic" tab of "User": the device's users with their levels; "ADD",
// "DEL" and "EDIT" change the device at once and reload the list. The page
// keeps no password the device reported, and its Save does nothing.
// An account (name, password, level) is one unit: an add or edit reads the
// users just before it and writes nothing over another client's change to it.

#include "plugin/dravent/onvif_page.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

struct _tds__GetUsersResponse;
struct tt__User;

namespace dravent {

class OnvifUserSetup : public COnvifPage {
    Q_OBJECT
public:
    static constexpr int kPageId = 16;
    static constexpr int kTemplateId = 1010;
    static constexpr int kIdList = 1097;
    static constexpr int kIdAdd = 1094;
    static constexpr int kIdDelete = 1095;
    static constexpr int kIdEdit = 1096;
    static constexpr int kAnonymous = 3;

    OnvifUserSetup(int pageId, setup::CMainDialog* owner);

    int LoadSetup() override;
    // Each user change is written by its own button: nothing waits for Save.
    int SaveSetup() override {
        TakeSave();
        return 1;
    }
    // The tab host hides the page with itself.
    int HideSetup() override { return 1; }

    void OnAddUser();
    void OnDeleteUser();
    void OnEditUser();

protected:
    bool OnInitDialog() override;

private:
    // An account as the last load read it. The password the device reported is kept only as a
    // digest, to tell whether another client changed it.
    struct Account {
        std::string name;  // the device's text exactly, spaces included
        int level = 0;
        std::string levelText;
        std::optional<QByteArray> passwordDigest;
    };
    static Account AccountOf(const tt__User& user);
    // The row selected, or -1.
    int SelectedRow() const;
    // The users as the device holds them now; none (told) when the read failed.
    const _tds__GetUsersResponse* ReadUsers();
    // A failure's box, or a reload after success; a request the user gave up is told with givenUp once
    // the wait has unwound.
    void Finish(int result, const QString& givenUp);
    // The list read again (a failed read told): a load, not an edit.
    void Reload();
    // Marks the row of the account another client changed beside the user's edit (until the next load).
    void MarkAccount(const std::string& name);

    std::vector<Account> accounts_;  // by row
};

}  // namespace dravent
