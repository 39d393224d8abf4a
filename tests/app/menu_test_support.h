#pragma once
// Shared by the app tests: the calls the test doubles recorded, devices,
// and the web engine's set-up and shutdown.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QCoreApplication>

#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/devices/device_info.h"

namespace menutest {

// One recorded call of a double (tests/doubles/double_record.h).
struct Call {
    std::string library, function;
    std::map<std::string, std::string> args;
    std::string operator[](const std::string& name) const {
        auto it = args.find(name);
        return it == args.end() ? std::string("<missing>") : it->second;
    }
};

inline std::vector<Call> ReadCalls(const std::string& path) {
    std::vector<Call> calls;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        Call call;
        std::istringstream fields(line);
        std::string field;
        std::getline(fields, call.library, '|');
        std::getline(fields, call.function, '|');
        while (std::getline(fields, field, '|')) {
            const size_t eq = field.find('=');
            call.args[field.substr(0, eq)] = field.substr(eq + 1);
        }
        calls.push_back(call);
    }
    return calls;
}

// Whether the process has the library at that path loaded.
inline bool ModuleLoaded(const std::string& path) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module) dlclose(module);
    return module != nullptr;
}

// Chromium's threads run on while the program exits and static objects go,
// which crashed now and then after the last test had passed. Deleting the
// application stops them first, as a program's own main does.
class WebEngineShutdown : public ::testing::Environment {
public:
    static inline bool prepared = false;
    void TearDown() override {
        if (prepared) delete QCoreApplication::instance();
    }
};
inline ::testing::Environment* const kWebEngineShutdown =
    ::testing::AddGlobalTestEnvironment(new WebEngineShutdown);

// The web windows run as root in the test containers, offscreen.
inline void PrepareWebEngine() {
    WebEngineShutdown::prepared = true;
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 1);
    if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Puts a real plug-in into a plug-in folder as installed: the libraries it
// finds through its RUNPATH ($ORIGIN) beside it. False when a link fails.
inline bool LinkRealLibraries(const std::string& programFolder, const std::string& pluginFolder,
                              std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const std::string real = programFolder + "/" + name;
        if (symlink(real.c_str(), (pluginFolder + "/" + name).c_str()) != 0) return false;
    }
    return true;
}
inline bool LinkRealPardeen(const std::string& programFolder, const std::string& pluginFolder) {
    return LinkRealLibraries(programFolder, pluginFolder,
                             {"Pardeen.so", "libMarlock.so", "libKestrow.so", "libSwivant.so"});
}
inline bool LinkRealOstrel(const std::string& programFolder, const std::string& pluginFolder) {
    return LinkRealLibraries(programFolder, pluginFolder, {"Ostrel.so", "libMarlock.so", "libKestrow.so"});
}
inline bool LinkRealWistra(const std::string& programFolder, const std::string& pluginFolder) {
    return LinkRealLibraries(programFolder, pluginFolder, {"Wistra.so", "libMarlock.so", "libKestrow.so"});
}
inline bool LinkRealDravent(const std::string& programFolder, const std::string& pluginFolder) {
    return LinkRealLibraries(programFolder, pluginFolder,
                             {"Dravent.so", "libMarlock.so", "libKestrow.so", "libOnvifClient.so"});
}

// One of the maker's devices, connected, with a web port over HTTP.
inline devices::DeviceCommonInfo Maker(int n, const std::wstring& model = L"QN-2200",
                                       const std::wstring& key = L"Pardeen") {
    devices::DeviceCommonInfo d;
    wchar_t mac[32];
    swprintf(mac, 32, L"00:13:23:00:00:%02X", n);
    d.SetMacAddress(mac);
    d.name = L"dev" + std::to_wstring(n);
    d.modelName = model;
    d.displayModelName = model;
    d.modelType = key;
    d.addresses = {L"192.0.2." + std::to_wstring(n), L"", L"169.254.0." + std::to_wstring(n)};
    d.activeAddressIndex = 0;
    d.httpPort = 8080;
    d.httpsPort = 8443;
    d.videoPort = 4520;
    d.streamPort = 4600;
    d.protocolFlags = 1;
    d.checkState = 0;
    d.SetUserName("admin");
    d.SetPassword("1234");
    return d;
}

}  // namespace menutest
