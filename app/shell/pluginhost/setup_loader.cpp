/*
 * Opens plug-in libraries, binds their entry points by name and keeps the handles their create
 * functions return. Both loader classes live the same way: the constructor builds the path, loads,
 * binds and creates; the destructor gives the handles back, flushes Qt's deferred deletions and
 * closes the library. A failed load ends the constructor early with null pointers and handles,
 * which callers test before use. Entry points are bound one by one, so a missing one leaves only
 * its own pointer null.
 */
#include "app/shell/pluginhost/setup_loader.h"

#include <QCoreApplication>
#include <QEvent>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace corvexa {

namespace {

// RTLD_NOW resolves undefined symbols during loading, so a plug-in with an unresolved function
// fails here with null instead of in the middle of a later call.
void* Load(const std::string& path) {
    // RTLD_LOCAL: each plug-in keeps its own copy of the window layer and helpers.
    // RTLD_NODELETE: Qt's type registry keeps pointers into a plug-in that used
    // Qt types, so its code stays mapped after the last close; the next opening
    // of the same plug-in would otherwise read through them and crash.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

// Objects the plug-in handed to deleteLater go before its handles are released.
void Unload(void* module) {
    // The null receiver covers pending deletions of the whole program's objects, not just the
    // plug-in's. The step is skipped when no application object exists.
    if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dlclose(module);
}

std::string Join(const std::string& folder, const std::string& file) {
    if (file.empty()) return folder + "/";
    return folder + "/" + file;
}

}  // namespace

std::string ProgramFolder() {
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminator, so its result sets the length. A path such as /opt/app/main
    // yields /opt/app; a failed read leaves the text empty and yields ".".
    const std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string(".") : text.substr(0, slash);
}

std::string CVardexSetupLoader::FileName(int typeCode) {
    switch (typeCode) {
        case kWistra:
            return "Wistra.so";
        case kPardeen:
            return "Pardeen.so";
        case kOstrel:
            return "Ostrel.so";
        case kDravent:
            return "Dravent.so";
        default:
            return {};
    }
}

CVardexSetupLoader::CVardexSetupLoader(int typeCode, const std::string& folder)
    : typeCode_(typeCode), path_(Join(folder, FileName(typeCode))) {
    // For an unknown code the path is just the folder and a slash, so the constructor stops before
    // trying to load it.
    if (FileName(typeCode).empty()) return;
    module_ = Load(path_);
    if (!module_) return;
    createDeviceSetup = BindSymbol<CreateDeviceSetupProc>(module_, "CreateDeviceSetup");
    destroyDeviceSetup = BindSymbol<DestroyDeviceSetupProc>(module_, "DestroyDeviceSetup");
    openDeviceSetupW = BindSymbol<OpenDeviceSetupWProc>(module_, "OpenDeviceSetupW");
    openDeviceSetupA = BindSymbol<OpenDeviceSetupAProc>(module_, "OpenDeviceSetupA");
    openDeviceSetupTPX16 = BindSymbol<OpenDeviceSetupTPX16Proc>(module_, "OpenDeviceSetupTPX16");
    setProxyA = BindSymbol<SetProxyAProc>(module_, "SetProxyA");
    setProxyW = BindSymbol<SetProxyWProc>(module_, "SetProxyW");
    if (createDeviceSetup) handle_ = createDeviceSetup();
}

CVardexSetupLoader::~CVardexSetupLoader() {
    // The handle goes back to the plug-in while its library is still open, since the destroy
    // function lives there.
    if (handle_ && destroyDeviceSetup) destroyDeviceSetup(handle_);
    handle_ = nullptr;
    if (module_) {
        Unload(module_);
        module_ = nullptr;
    }
    createDeviceSetup = nullptr;
    destroyDeviceSetup = nullptr;
    openDeviceSetupW = nullptr;
    openDeviceSetupA = nullptr;
    setProxyA = nullptr;
    setProxyW = nullptr;
    openDeviceSetupTPX16 = nullptr;
}

CVardexNvrLoader::CVardexNvrLoader(int kind, const std::string& folder) {
    // Kind 6 only selects the file: its sessions are then created with kind 3. Any other kind
    // reaches the create functions unchanged.
    if (kind == kNvr32Kind) {
        path_ = Join(folder, "Tolvane32CH.so");
        kind = kNvrKind;
    } else {
        path_ = Join(folder, "Tolvane.so");
    }
    module_ = Load(path_);
    if (!module_) return;
    kwmCreate = BindSymbol<KwmCreateProc>(module_, "KWM_Create");
    kwmDelete = BindSymbol<KwmDeleteProc>(module_, "KWM_Delete");
    kwmOpen = BindSymbol<KwmOpenProc>(module_, "KWM_Open");
    kwmClose = BindSymbol<KwmCloseProc>(module_, "KWM_Close");
    kwmWizCreate = BindSymbol<KwmCreateProc>(module_, "KWM_WizCreate");
    kwmWizDelete = BindSymbol<KwmDeleteProc>(module_, "KWM_WizDelete");
    kwmWizOpen = BindSymbol<KwmOpenProc>(module_, "KWM_WizOpen");
    kwmWizClose = BindSymbol<KwmCloseProc>(module_, "KWM_WizClose");
    // The two handles are independent, so either can be null while the other is usable.
    if (kwmCreate) nvrHandle_ = kwmCreate(kind);
    if (kwmWizCreate) wizardHandle_ = kwmWizCreate(kind);
}

CVardexNvrLoader::~CVardexNvrLoader() {
    // Both handles must be deleted before Unload, which closes the library holding the delete
    // functions.
    if (nvrHandle_ && kwmDelete) kwmDelete(nvrHandle_);
    nvrHandle_ = nullptr;
    if (wizardHandle_ && kwmWizDelete) kwmWizDelete(wizardHandle_);
    wizardHandle_ = nullptr;
    if (module_) {
        Unload(module_);
        module_ = nullptr;
    }
}

}  // namespace corvexa
