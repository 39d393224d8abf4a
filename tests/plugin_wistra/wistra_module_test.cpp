// Wistra.so as the host sees it: loaded by name, exactly the six exports, the
// live calls bound to libMarlock.so, and the window run modally on the
// simulated encoder through a proxy set with SetProxyW, returning 1.

#include "plugin/framework/plugin_exports.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <dlfcn.h>

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace wistra_module_test {

// Loads the plugin library from the test's own directory, resolves its entry points by name and
// drives one whole session through them. The open call blocks while the window is up, so a
// callback set beforehand reads the title and the tree, presses Save and closes the window.
// RecordSave stands in for the host and collects each saved query in this list, which is global
// because the callback is a plain function. The order is create, set the proxy, open, destroy, and
// unload last.
std::vector<std::wstring> savedQueries;
// Stores its own copy of the query, so the text can be compared after the window has closed.
int RecordSave(HostCallbackRecord* r) {
    savedQueries.push_back(r->query);
    return 0;
}

TEST(WistraModule, ExportsTheSixFunctionsAndOpensTheWindowThroughTheProxy) {
    guitest::App();
    testsupport::TempDir dir;
    // The path comes from the running program, so the current directory does not matter. RTLD_NOW
    // makes an unresolved symbol fail here and not at a later call.
    void* library =
        dlopen((std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Wistra.so").c_str(),
               RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto create = reinterpret_cast<CreateDeviceSetupFn>(dlsym(library, "CreateDeviceSetup"));
    auto destroy = reinterpret_cast<DestroyDeviceSetupFn>(dlsym(library, "DestroyDeviceSetup"));
    auto openW = reinterpret_cast<OpenDeviceSetupWFn>(dlsym(library, "OpenDeviceSetupW"));
    auto openA = reinterpret_cast<OpenDeviceSetupAFn>(dlsym(library, "OpenDeviceSetupA"));
    auto proxyW = reinterpret_cast<SetProxyWFn>(dlsym(library, "SetProxyW"));
    auto proxyA = reinterpret_cast<SetProxyAFn>(dlsym(library, "SetProxyA"));
    ASSERT_TRUE(create && destroy && openW && openA && proxyW && proxyA);
    EXPECT_EQ(dlsym(library, "OpenDeviceSetupTPX16"), nullptr);
    // This is the mangled name of setup::NewMainDialog(), an internal function that must stay
    // hidden.
    EXPECT_EQ(dlsym(library, "_ZN5setup13NewMainDialogEv"), nullptr);
    Dl_info where{};
    // A lookup through the handle also searches the libraries it depends on, so finding the name
    // is not enough; dladdr tells which file it really came from.
    void* live = dlsym(library, "Live_Initialize");
    ASSERT_NE(live, nullptr);
    ASSERT_NE(dladdr(live, &where), 0);
    EXPECT_NE(std::string(where.dli_fname).find("libMarlock.so"), std::string::npos) << where.dli_fname;

    // A null handle does nothing.
    EXPECT_EQ(openW(nullptr, 1, nullptr, L"127.0.0.1", 80, 80, L"a", L"b", 0, RecordSave, 0), 0);
    EXPECT_EQ(openA(nullptr, 1, nullptr, "127.0.0.1", 80, 80, "a", "b", 0, nullptr, 0), 0);
    proxyW(nullptr, L"127.0.0.1", 3128, L"", L"");
    proxyA(nullptr, "127.0.0.1", 3128, nullptr, nullptr);
    destroy(nullptr);

    setuptest::WistraSpec spec;
    spec.Page("/admin/mpeg4.html", {{"size", "320x240"},
                                    {"mpeg4_br", "800000"},
                                    {"mpeg4_filter", "weak"},
                                    {"mpeg4_fps", "30"},
                                    {"mpeg4_rc", "vbr"},
                                    {"mpeg4_gov", "60"},
                                    {"mpeg4_pf", "asp"}});
    setuptest::SimulatedDevice device(dir, spec);
    protocol_test::Tinyproxy proxy(dir, {device.Port()});
    void* handle = create();
    ASSERT_NE(handle, nullptr);
    proxyW(handle, L"127.0.0.1", proxy.Port(), L"", L"");
    QString title;
    QStringList roots;
    // Must be set before openW, which does not return until the window closes.
    guitest::WhenModal([&](QWidget* window) {
        title = window->windowTitle();
        roots = setuptest::TreeRoots(window);
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->text() == "Save" && button->isVisible()) button->click();
        window->close();
    });
    EXPECT_EQ(
        openW(handle, 1, nullptr, L"127.0.0.1", device.Port(), 4520, L"admin", L"1234", 0, RecordSave, 0), 1);
    EXPECT_EQ(title, "[VE-1100Z] - Gate");
    EXPECT_EQ(roots, QStringList({"Video", "Alarm", "System"}));
    // The picture keys the device did not report are not sent.
    const std::wstring saved =
        L"app=set&user=admin&pwd=1234&size=320x240&mpeg4_br=800000&mpeg4_filter=weak&mpeg4_fps=30"
        L"&mpeg4_pf=asp&mpeg4_rc=vbr&mpeg4_gov=60";
    // A count of one also shows that the open call on a null handle, given the same callback,
    // recorded nothing.
    ASSERT_EQ(savedQueries.size(), 1u);
    EXPECT_EQ(savedQueries[0], saved);
    // The CONNECT entry proves that the traffic went through the proxy; a direct connection would
    // give the same saved query.
    EXPECT_NE(proxy.Log().find("CONNECT 127.0.0.1:" + std::to_string(device.Port())), std::string::npos)
        << proxy.Log();
    // Goes before dlclose, since the code that frees the handle lives in the library.
    destroy(handle);
    dlclose(library);
}

}  // namespace wistra_module_test
