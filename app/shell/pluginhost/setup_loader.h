#pragma once
// One plug-in library bound by name: the setup plug-ins for the program's
// whole run, the NVR plug-in for one use. A library that is missing (or lacks
// its create function) leaves an empty loader: its devices open nothing.

#include "app/shell/pluginhost/plugin_entry_points.h"

#include <dlfcn.h>

#include <string>

namespace corvexa {

// The named entry point of a loaded library as Proc; null when the library or the name is missing.
template <class Proc>
Proc BindSymbol(void* module, const char* name) {
    return module ? reinterpret_cast<Proc>(dlsym(module, name)) : nullptr;
}

// The folder of the running program's executable.
std::string ProgramFolder();

class CVardexSetupLoader {
public:
    // Type codes, also passed to the plug-in as the device kind.
    static constexpr int kWistra = 1;
    static constexpr int kPardeen = 2;
    static constexpr int kOstrel = 3;
    static constexpr int kDravent = 100;

    // Loads "<folder>/<Name>.so" of the type code (nothing for an unknown code)
    // and calls its CreateDeviceSetup once. Needs the QApplication.
    explicit CVardexSetupLoader(int typeCode, const std::string& folder = ProgramFolder());
    // DestroyDeviceSetup on the handle, then unloads the library.
    virtual ~CVardexSetupLoader();
    CVardexSetupLoader(const CVardexSetupLoader&) = delete;
    CVardexSetupLoader& operator=(const CVardexSetupLoader&) = delete;

    // "Pardeen.so" ...; empty for an unknown code.
    static std::string FileName(int typeCode);

    void* Handle() const { return handle_; }
    void* Module() const { return module_; }
    int TypeCode() const { return typeCode_; }
    const std::string& Path() const { return path_; }

    CreateDeviceSetupProc createDeviceSetup = nullptr;
    DestroyDeviceSetupProc destroyDeviceSetup = nullptr;
    OpenDeviceSetupWProc openDeviceSetupW = nullptr;
    OpenDeviceSetupAProc openDeviceSetupA = nullptr;
    SetProxyAProc setProxyA = nullptr;
    SetProxyWProc setProxyW = nullptr;
    OpenDeviceSetupTPX16Proc openDeviceSetupTPX16 = nullptr;

private:
    void* handle_ = nullptr;
    void* module_ = nullptr;
    int typeCode_;
    std::string path_;
};

class CVardexNvrLoader {
public:
    static constexpr int kNvrKind = 3;
    static constexpr int kNvr32Kind = 6;

    // kind 6 loads "Tolvane32CH.so" (its sessions are made with kind 3), any
    // other "Tolvane.so"; then KWM_Create and KWM_WizCreate.
    explicit CVardexNvrLoader(int kind, const std::string& folder = ProgramFolder());
    // KWM_Delete, KWM_WizDelete, then unloads the library.
    virtual ~CVardexNvrLoader();
    CVardexNvrLoader(const CVardexNvrLoader&) = delete;
    CVardexNvrLoader& operator=(const CVardexNvrLoader&) = delete;

    void* Module() const { return module_; }
    void* NvrHandle() const { return nvrHandle_; }
    void* WizardHandle() const { return wizardHandle_; }
    const std::string& Path() const { return path_; }

    KwmCreateProc kwmCreate = nullptr;
    KwmDeleteProc kwmDelete = nullptr;
    KwmOpenProc kwmOpen = nullptr;
    KwmCloseProc kwmClose = nullptr;
    KwmCreateProc kwmWizCreate = nullptr;
    KwmDeleteProc kwmWizDelete = nullptr;
    KwmOpenProc kwmWizOpen = nullptr;
    KwmCloseProc kwmWizClose = nullptr;

private:
    void* module_ = nullptr;
    void* nvrHandle_ = nullptr;
    void* wizardHandle_ = nullptr;
    std::string path_;
};

}  // namespace corvexa
