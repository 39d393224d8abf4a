#pragma once
// The "Users" tab of the security group: the device's accounts with their
// group and rights, Add, Modify and Remove through the account dialog (each a
// request of its own, sent when the dialog is confirmed), and the anonymous
// viewer switch, which the page saves.

#include "plugin/framework/dialog_write.h"
#include "plugin/framework/setup_interface.h"

#include <vector>

namespace setup {

// One account of the device's user list.
struct UserEntry {
    QString name;
    int level = 0;  // 1 guest, 2 operator, 3 administrator
    int ptz = 0;    // non-zero: may move the camera
    bool operator==(const UserEntry&) const = default;
};

// The accounts of a "list" text: lines at LF (kept whole, empty ones skipped),
// fields at "|": name, level, PTZ flag. A line of fewer than three fields has
// level 0 and PTZ flag 0; fields after the third are ignored.
std::vector<UserEntry> ParseUserList(const QString& text);
// The "User Group" and "Authority" texts of a level (empty for other levels).
QString UserGroupText(int level);
QString UserAuthorityText(int level, int ptz);

class CSetupSystemSecUser : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2021;
    static constexpr int kIdAnonymous = 2018;
    static constexpr int kIdList = 2084;
    static constexpr int kIdAdd = 2085;
    static constexpr int kIdModify = 2086;
    static constexpr int kIdRemove = 2087;

    CSetupSystemSecUser(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

    // The accounts as listed; row r's entry is at index r.
    const std::vector<UserEntry>& Entries() const { return entries_; }

protected:
    bool OnInitDialog() override;

private:
    void FillList(const QString& text);
    void AppendRow(UserEntry entry);
    bool Ostrel() const;
    void OnAdd();
    void OnModify();
    void OnRemove();
    // The entry of the selected row; null without a selection.
    const UserEntry* SelectedEntry() const;
    // Sends an account request: true when the device answered res 200.
    bool SendAccountRequest(const QString& query);
    // Sends it, then reads the list again after a res 200 (in an Ostrel window always).
    void SendAndReload(const QString& query);

    // Reads the device's list again for name's account (dialog_write.h).
    DialogReadAgain AccountRead(const QString& name);

    std::vector<UserEntry> entries_;
    QString listText_;  // the list as the device sent it at the last load
};

}  // namespace setup
