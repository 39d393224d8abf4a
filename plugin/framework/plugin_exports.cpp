/*
 * Offers the setup dialog to a host through C functions and an opaque handle. CreateDeviceSetup
 * makes the dialog, the Open and SetProxy calls work on it, and DestroyDeviceSetup deletes it. The
 * W and A forms differ only in how they turn their texts into QString before they share the same
 * path.
 */
#include "plugin/framework/plugin_exports.h"

#include "plugin/framework/main_dialog.h"
#include "plugin/framework/plugin_end.h"
#include "plugin/protocol/text.h"

#include <QApplication>

namespace {

// A null text becomes an empty QString, so the host may leave out a wide text.
QString FromWide(const wchar_t* text) {
    return text ? QString::fromWCharArray(text) : QString();
}

QString FromAnsi(const char* text) {
    return QString::fromStdWString(protocol::AnsiToWide(text));
}

setup::CMainDialog* Dialog(void* handle) {
    return static_cast<setup::CMainDialog*>(handle);
}

// Hands over callback and connection before RunModal, as the dialog runs inside that call. The
// result is read after it returns; a null handle or an exception gives 0.
int Open(void* handle, int deviceKind, const QString& host, int port, int secondPort, const QString& user,
         const QString& password, int https, DeviceSetupCallback callback, int userWord) {
    if (!handle) return 0;
    // Nothing may unwind into the host.
    try {
        setup::CMainDialog* dialog = Dialog(handle);
        dialog->SetHostCallback(callback, userWord);
        dialog->SetConnection(deviceKind, host, port, secondPort, user, password, https);
        dialog->RunModal();
        return dialog->OpenResult();
    } catch (...) {
    }
    return 0;
}

}  // namespace

extern "C" {

void* CreateDeviceSetup() {
    // Widgets need the host's application object.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    try {
        return setup::NewMainDialog();
    } catch (...) {
        return nullptr;
    }
}

void DestroyDeviceSetup(void* handle) {
    if (!handle) return;
    // The dialog goes first, so a wait registered while it is being destroyed is still run.
    delete Dialog(handle);
    // The host unloads the plug-in next, at the program's quit: what its code still owes goes first.
    setup::RunPluginEndWaits();
}

// The unnamed third argument is accepted but not used.
int OpenDeviceSetupW(void* handle, int deviceKind, void*, const wchar_t* host, int port, int secondPort,
                     const wchar_t* user, const wchar_t* password, int https, DeviceSetupCallback callback,
                     int userWord) {
    return Open(handle, deviceKind, FromWide(host), port, secondPort, FromWide(user), FromWide(password),
                https, callback, userWord);
}

int OpenDeviceSetupA(void* handle, int deviceKind, void*, const char* host, int port, int secondPort,
                     const char* user, const char* password, int https, DeviceSetupCallback callback,
                     int userWord) {
    return Open(handle, deviceKind, FromAnsi(host), port, secondPort, FromAnsi(user), FromAnsi(password),
                https, callback, userWord);
}

void SetProxyW(void* handle, const wchar_t* host, int port, const wchar_t* user, const wchar_t* password) {
    if (!handle) return;
    Dialog(handle)->SetProxy(FromWide(host), port, FromWide(user), FromWide(password));
}

void SetProxyA(void* handle, const char* host, int port, const char* user, const char* password) {
    if (!handle) return;
    Dialog(handle)->SetProxy(FromAnsi(host), port, FromAnsi(user), FromAnsi(password));
}

}  // extern "C"
