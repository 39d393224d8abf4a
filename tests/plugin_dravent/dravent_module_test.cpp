// Dravent.so as the host sees it: loaded by name, the six exports, and the
// window run modally on an ONVIF device's service address.

#include "plugin/framework/plugin_exports.h"
#include "tests/onvif/onvif_lab.h"
#include "tests/ui/gui_test.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace dravent_module_test {

// The folder of the running executable, so that the library is found beside the test program
// whatever the working directory is: "/opt/t/run" gives "/opt/t".
std::string ProgramFolder() {
    char path[PATH_MAX] = {};
    // readlink writes no terminator, so the text is built from the returned length; a failure (-1)
    // gives an empty text.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
    return text.substr(0, text.rfind('/'));
}

TEST(DraventModule, OpensTheWindowOnTheServiceAddressAndReturnsOne) {
    guitest::App();
    void* library = dlopen((ProgramFolder() + "/Dravent.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto create = reinterpret_cast<CreateDeviceSetupFn>(dlsym(library, "CreateDeviceSetup"));
    auto destroy = reinterpret_cast<DestroyDeviceSetupFn>(dlsym(library, "DestroyDeviceSetup"));
    auto openW = reinterpret_cast<OpenDeviceSetupWFn>(dlsym(library, "OpenDeviceSetupW"));
    auto openA = reinterpret_cast<OpenDeviceSetupAFn>(dlsym(library, "OpenDeviceSetupA"));
    auto proxyW = reinterpret_cast<SetProxyWFn>(dlsym(library, "SetProxyW"));
    ASSERT_TRUE(create && destroy && openW && openA && proxyW);
    EXPECT_EQ(dlsym(library, "OpenDeviceSetupTPX16"), nullptr);
    // Without a handle the call returns 0, unlike the 1 expected below from a window that ran.
    EXPECT_EQ(openW(nullptr, 100, nullptr, L"http://127.0.0.1/", -1, -1, L"a", L"b", 0, nullptr, 0), 0);

    onvifla::FakeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    void* handle = create();
    ASSERT_NE(handle, nullptr);
    proxyW(handle, L"", 0, L"", L"");
    QStringList roots;
    // Set up before openA, which runs the window modally and returns only once this callback has
    // closed it.
    guitest::WhenModal([&](QWidget* window) {
        // Only top-level items are gathered, so "Network", which sits below another item, is not
        // among the expected names.
        if (auto* tree = window->findChild<QTreeWidget*>())
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                roots << tree->topLevelItem(i)->text(0);
        window->close();
    });
    EXPECT_EQ(openA(handle, 100, nullptr, device.Url().c_str(), -1, -1, "admin", "secret", 0, nullptr, 0), 1);
    EXPECT_EQ(roots, QStringList({"Profile", "Video", "Image", "Audio", "Device", "User", "PTZ"}));
    EXPECT_EQ(device.Last("GetNetworkInterfaces").action, "GetNetworkInterfaces");
    // The handle goes before the library is unloaded, since the code that destroys it lives there.
    destroy(handle);
    dlclose(library);
}

}  // namespace dravent_module_test
