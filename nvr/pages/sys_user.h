#pragma once
// User page (template 1041): the recorder's ten account slots, each in its
// place, listed with their level and rights, added (into the first free
// slot), edited (CDlgEditUser) and deleted (freed in place) in the page;
// apply writes all ten slots, free ones with an empty id.

#include "nvr/core/sub_setup.h"
#include "nvr/pages/dlg_edit_user.h"

namespace nvr {

class CTextLV;

class CSysUser : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    // The list shows the accounts itself.
    bool ShowsMergeByLoad() const override { return false; }
    static constexpr int kTemplateId = 1041;
    static constexpr int kReadCode = 1050200;
    static constexpr int kListId = 1076;

    CSysUser();

    // Rebuilds both arrays and the list; a failed read keeps them.
    int LoadSetup() override;
    int ApplyControls() override;
    // A save of 200 makes the current slots the loaded ones.
    int SaveSetup() override;
    // Any slot differs: ids and passwords by exact text, the rest as numbers.
    int IsModified() override;

protected:
    // An account goes whole: the user's when its slot was edited, else as the
    // recorder holds it just before the save.
    bool KeyEdited(size_t index) const override;
    // The recorder's passwords come encoded and the write encodes them again: they are taken decoded.
    // An account is one unit: one the user changed whose fields the user left the recorder changed, one
    // that another account replaced, or one added whose id (any case) the recorder holds now or that
    // finds no free slot is a conflict; an account added into a slot filled since moves to one free now.
    bool TakeFreshValues(const TokenTable& fresh) override;
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowRow(int row);
    std::wstring RightsText(const CUser& user) const;
    // "User <n>: id (level; rights)" of an account as the recorder holds it.
    std::wstring AccountText(int slot, const CUser& user) const;
    // The first selected row when it holds a user, else -1 (string 137 shown).
    int SelectedUser();
    void AddUser();
    void EditUser();
    void DeleteUser();

    UserSlots current_;
    UserSlots loaded_;
    // What the request's keys stand for: the recorder's text until a field is rewritten from current_.
    UserSlots written_;
    // Rows whose edits met another client's change at the last save.
    std::array<bool, kUserSlots> marked_{};
    CTextLV* list_ = nullptr;
};

}  // namespace nvr
