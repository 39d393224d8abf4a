/*
 * Keeps one process-wide set of setup loaders and routes a request to open a device either to one
 * of them or to an NVR loader made for that single call. Opening takes two steps: the record's
 * model-type key is turned into a dispatch with target, address and ports, then the chosen plug-in
 * is called with it. The set has to be created first, because a type code without a loader opens
 * nothing. The NVR path takes only the folder from the set.
 */
#include "app/shell/pluginhost/plugin_host.h"

#include "platform/text/text.h"

#include <array>
#include <memory>

namespace corvexa {

namespace {

// In the order of creation and destruction.
constexpr std::array<int, 4> kLoadOrder = {CVardexSetupLoader::kOstrel, CVardexSetupLoader::kPardeen,
                                           CVardexSetupLoader::kWistra, CVardexSetupLoader::kDravent};

struct LoaderSet {
    std::array<std::unique_ptr<CVardexSetupLoader>, kLoadOrder.size()> loaders;
    std::string folder;
};

// Built on first use, so the set exists for whichever function asks first.
LoaderSet& Set() {
    static LoaderSet set;
    return set;
}

bool IsTolvaneModel(const std::wstring& model) {
    static const wchar_t* const kModels[] = {L"QV-7101", L"QV-7102", L"QV-7103",
                                             L"QV-7201", L"QV-7202", L"QV-7203"};
    for (const wchar_t* m : kModels)
        if (model == m) return true;
    return false;
}

// The log-in comes from the record, not from the user name and password given to
// OpenDeviceSetupForDevice. The texts are locals, so their pointers stay valid for the whole
// kwmOpen call.
void OpenNvrSetup(const devices::DeviceCommonInfo& record, const SetupDispatch& how) {
    const std::string address = platform::text::WideToLegacy(how.address);
    const std::string user = record.GetUserName();
    const std::string password = record.GetPassword();
    // Loaded only while its dialog is open.
    CVardexNvrLoader loader(how.nvrKind, PluginFolder());
    if (loader.NvrHandle() && loader.kwmOpen)
        loader.kwmOpen(loader.NvrHandle(), address.c_str(), how.port, user.c_str(), password.c_str(),
                       &NvrDialogHostCallback, 0);
}

}  // namespace

void CreateSetupLoaders(const std::string& folder) {
    // The old loaders go first, so their handles are released before the same libraries are opened
    // again.
    DestroySetupLoaders();
    LoaderSet& set = Set();
    set.folder = folder.empty() ? ProgramFolder() : folder;
    for (size_t i = 0; i < kLoadOrder.size(); ++i)
        set.loaders[i] = std::make_unique<CVardexSetupLoader>(kLoadOrder[i], set.folder);
}

void DestroySetupLoaders() {
    // Front to back gives the creation order, whereas the array's own destruction would run in
    // reverse. The folder stays set, so PluginFolder still returns it, and a second call meets
    // only null pointers.
    for (auto& loader : Set().loaders)
        loader.reset();
}

CVardexSetupLoader* SetupLoader(int typeCode) {
    for (size_t i = 0; i < kLoadOrder.size(); ++i)
        if (kLoadOrder[i] == typeCode) return Set().loaders[i].get();
    return nullptr;
}

std::string PluginFolder() {
    const std::string& folder = Set().folder;
    return folder.empty() ? ProgramFolder() : folder;
}

// The first matching key decides; a record that matches none and is not ONVIF keeps kNone. For
// example, Pardeen2 with webPort 80 outside the ONVIF view gives type code 2 and 80 for both
// ports, leaving secondPort unused. In the ONVIF view it gives type code 100, the service address
// and -1 for both ports.
SetupDispatch ChooseSetupPlugin(const devices::DeviceCommonInfo& record, int webPort, int secondPort,
                                bool onvifView) {
    SetupDispatch how;
    const std::wstring& key = record.modelType;
    auto plugin = [&](int typeCode, std::wstring address, int port, int second) {
        how.target = SetupDispatch::kSetupPlugin;
        how.typeCode = typeCode;
        how.address = std::move(address);
        how.port = port;
        how.secondPort = second;
    };
    auto onvif = [&] { plugin(CVardexSetupLoader::kDravent, record.GetOnvifServiceUrl(), -1, -1); };

    if (key == L"Wistra") {
        plugin(CVardexSetupLoader::kWistra, record.GetRequestAddress(), webPort, secondPort);
    } else if (key == L"Pardeen" || key == L"Pardeen2" || key == L"Pardeen3" || key == L"Ostrel") {
        if (onvifView)
            onvif();
        else
            plugin(key == L"Ostrel" ? CVardexSetupLoader::kOstrel : CVardexSetupLoader::kPardeen,
                   record.GetRequestAddress(), webPort, webPort);
    } else if (key == L"Quorrin") {
        // QV-7201 gets kind 3, a model name off the list kind 6. The port comes from the record,
        // not from webPort.
        how.target = SetupDispatch::kNvrPlugin;
        how.nvrKind =
            IsTolvaneModel(record.modelName) ? CVardexNvrLoader::kNvrKind : CVardexNvrLoader::kNvr32Kind;
        how.address = record.GetRequestAddress();
        how.port = record.protocolFlags == 2 ? record.httpsPort : record.httpPort;
    } else if (record.onvif) {
        onvif();
    }
    return how;
}

void OpenDeviceSetupForDevice(const devices::DeviceCommonInfo& record, QWidget* parent,
                              const std::wstring& userName, const std::wstring& password, int webPort,
                              int secondPort, int https, bool onvifView) {
    const SetupDispatch how = ChooseSetupPlugin(record, webPort, secondPort, onvifView);
    if (how.target == SetupDispatch::kNvrPlugin) {
        OpenNvrSetup(record, how);
        return;
    }
    if (how.target != SetupDispatch::kSetupPlugin) return;
    CVardexSetupLoader* loader = SetupLoader(how.typeCode);
    // A loader can exist without a library, a handle or this entry point, so each is tested before
    // the call.
    if (!loader || !loader->Handle() || !loader->openDeviceSetupW) return;
    loader->openDeviceSetupW(loader->Handle(), loader->TypeCode(), parent, how.address.c_str(), how.port,
                             how.secondPort, userName.c_str(), password.c_str(), https, nullptr, 0);
}

extern "C" int NvrDialogHostCallback(int, std::intptr_t, std::intptr_t, std::intptr_t, int, int) {
    return 1;
}

}  // namespace corvexa
