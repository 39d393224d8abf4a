/*
 * Keeps one session object behind each opaque host handle and runs the setup dialog it stands for.
 * A handle is created, opened, closed and deleted, and after deletion it must not be used again.
 * Beside the handles, one pointer remembers the latest main-dialog session so that the alarm
 * output count can be asked for without a handle.
 */
#include "nvr/dialog/session.h"

#include <new>

#include "nvr/core/alarm_outputs.h"
#include "nvr/dialog/main_dlg.h"
#include "nvr/dialog/wizard.h"

namespace nvr {

namespace {

// Not an owner: the host's handle owns the session.
CRCfgDummy* currentMainSession = nullptr;

std::string TextOrEmpty(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

CRCfgDummy::CRCfgDummy(int kind, int wizard) : kind_(kind), wizard_(wizard) {}

CRCfgDummy::~CRCfgDummy() {
    Close();
}

int CRCfgDummy::Open(const char* host, int port, const char* user, const char* password,
                     SetupHostCallback callback, int context) {
    if (kind_ != kRecorderKind) return 0;
    if (wizard_)
        dialog_ = std::make_unique<CWizard>();
    else
        dialog_ = std::make_unique<CPCNVR>();
    // The dialog is stored before it runs, so the alarm output count can already reach it while it
    // is open. Its own result is dropped.
    dialog_->Open(TextOrEmpty(host), port, TextOrEmpty(user), TextOrEmpty(password), callback, context);
    return 1;
}

// A second call does nothing, so a close followed by a delete asks about leaving only once.
void CRCfgDummy::Close() {
    if (!dialog_) return;
    dialog_->QueryLeave();
    dialog_.reset();
}

CRCfgDummy* CurrentMainSession() {
    return currentMainSession;
}

// A session not yet opened, or already closed, has no dialog and also gives 2.
int CurrentAlarmOutputCount() {
    const auto* dialog =
        currentMainSession != nullptr ? dynamic_cast<const CPCNVR*>(currentMainSession->Dialog()) : nullptr;
    return dialog != nullptr ? dialog->AlarmOutCount() : 2;
}

void* CreateSession(int kind, int wizard) {
    auto* session = new (std::nothrow) CRCfgDummy(kind, wizard);
    // A wizard session leaves the pointer alone; a failed allocation sets it to null.
    if (!wizard) currentMainSession = session;
    SetAlarmOutputSource(&CurrentAlarmOutputCount);
    return session;
}

int DeleteSession(void* handle) {
    auto* session = static_cast<CRCfgDummy*>(handle);
    // Cleared before the delete, whose closing question would otherwise run with the pointer still
    // set.
    if (session == currentMainSession) currentMainSession = nullptr;
    delete session;
    return 1;
}

int OpenSession(void* handle, const char* host, int port, const char* user, const char* password,
                SetupHostCallback callback, int context) {
    if (handle == nullptr) return 0;
    return static_cast<CRCfgDummy*>(handle)->Open(host, port, user, password, callback, context);
}

int CloseSession(void* handle) {
    if (handle == nullptr) return 0;
    static_cast<CRCfgDummy*>(handle)->Close();
    return 1;
}

}  // namespace nvr
