#pragma once
// CRCfgDummy: what one host handle stands for, made by the create exports
// and freed by the delete exports. Its kind (only 3, a recorder, opens), the
// wizard flag, and the dialog of the last open, kept until close or delete,
// so nothing of a session outlives KWM_Delete.

#include <memory>
#include <string>

#include "app/shell/pluginhost/plugin_entry_points.h"

namespace nvr {

class CBaseMainDlg;

inline constexpr int kRecorderKind = 3;

class CRCfgDummy {
public:
    CRCfgDummy(int kind, int wizard);
    ~CRCfgDummy();
    CRCfgDummy(const CRCfgDummy&) = delete;
    CRCfgDummy& operator=(const CRCfgDummy&) = delete;

    // Runs the dialog the wizard flag chooses (the main dialog or the
    // wizard) until it closes: 1; 0 for another kind.
    int Open(const char* host, int port, const char* user, const char* password, SetupHostCallback callback,
             int context);
    // Lets the dialog ask about a changed page (its answer is not used),
    // then frees it.
    void Close();

    int Kind() const { return kind_; }
    int Wizard() const { return wizard_; }
    CBaseMainDlg* Dialog() const { return dialog_.get(); }

private:
    int kind_;
    int wizard_;
    std::unique_ptr<CBaseMainDlg> dialog_;
};

// The handle KWM_Create made last, until it is deleted.
CRCfgDummy* CurrentMainSession();
// The alarm outputs of that handle's open main dialog; 2 without one.
int CurrentAlarmOutputCount();

// The exports' work, handle by handle.
void* CreateSession(int kind, int wizard);
int DeleteSession(void* handle);
int OpenSession(void* handle, const char* host, int port, const char* user, const char* password,
                SetupHostCallback callback, int context);
int CloseSession(void* handle);

}  // namespace nvr
