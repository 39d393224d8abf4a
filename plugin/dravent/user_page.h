#pragma once
// The "Basic" tab of "User": the device's users with their levels; "ADD",
// "DEL" and "EDIT" change the device at once and reload the list. The page
// keeps no password the device reported, and its Save does nothing.

#include "plugin/dravent/onvif_page.h"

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
    // The row selected, or -1.
    int SelectedRow() const;
    // A failure's box, or a reload after success.
    void Finish(int result);
};

}  // namespace dravent
