// Ostrel.so as a host sees it: loaded by name from the program's folder,
// bound by name, its window run modally through the exports, directly and
// through a proxy.

#include "plugin/framework/plugin_exports.h"
#include "tests/plugin_framework/plugin_module.h"
#include "tests/plugin_ostrel/ostrel_spec.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace ostrel_module_test {

using setuptest::DeviceSpec;
using setuptest::OstrelSpec;
using setuptest::SimulatedDevice;

// Keeps its own copies of the strings, so the checks can run after the window has closed without
// relying on the record passed to the callback.
struct OstrelModuleCall {
    int code;
    std::wstring path, query;
    int userWord;
};
// The callback is a plain function and cannot capture a test's variables, so it stores its calls
// here. SetUp empties the list, as it outlives each test.
std::vector<OstrelModuleCall> moduleCalls;

int RecordModuleCall(HostCallbackRecord* r) {
    moduleCalls.push_back({r->code, r->path, r->query, r->userWord});
    return 0;
}

// The dynamic symbols a module file defines, as binutils lists them.
std::set<std::string> DefinedSymbols(const std::string& path) {
    std::set<std::string> names;
    FILE* listing = popen(("nm -D --defined-only " + path).c_str(), "r");
    // A listing that cannot be started gives an empty set, which makes the comparison of the
    // exports fail.
    if (!listing) return names;
    char line[512];
    while (fgets(line, sizeof line, listing)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // The name is what follows the last space: "0000000000001130 T SetProxyW" gives
        // "SetProxyW". A line without a space is taken whole, because npos + 1 wraps to 0.
        names.insert(text.substr(text.rfind(' ') + 1));
    }
    pclose(listing);
    return names;
}

class OstrelModule : public setuptest::PluginModuleTest {
protected:
    OstrelModule() : PluginModuleTest("Ostrel.so") {}
    void SetUp() override {
        PluginModuleTest::SetUp();
        moduleCalls.clear();
    }
};

TEST_F(OstrelModule, ExportsExactlyTheSixSetupFunctions) {
    // The sets must be equal, so an additional exported symbol fails the test just as a lacking
    // one does.
    EXPECT_EQ(DefinedSymbols(setuptest::TestProgramFolder() + "/Ostrel.so"),
              std::set<std::string>({"CreateDeviceSetup", "DestroyDeviceSetup", "OpenDeviceSetupW",
                                     "OpenDeviceSetupA", "SetProxyW", "SetProxyA"}));
    // Each export that takes a handle must accept null: the open calls return 0 and the callback
    // is not called.
    EXPECT_EQ(openW_(nullptr, 3, nullptr, L"127.0.0.1", 80, 80, L"a", L"b", 0, RecordModuleCall, 1), 0);
    EXPECT_EQ(openA_(nullptr, 3, nullptr, "127.0.0.1", 80, 80, nullptr, nullptr, 0, nullptr, 0), 0);
    proxyW_(nullptr, L"proxy", 3128, L"", L"");
    destroy_(nullptr);
    EXPECT_TRUE(moduleCalls.empty());
}

TEST_F(OstrelModule, OpensTheWindowModallyThroughAProxyAndSaves) {
    DeviceSpec spec = OstrelSpec();
    spec.Page("/liveview/source.php", {{"tv_mode", "pal"}, {"tv_source", "1"}, {"tv_efocus_t", "5"}});
    SimulatedDevice device(dir_, spec);
    protocol_test::Tinyproxy proxy(dir_, {device.Port()});

    void* handle = create_();
    ASSERT_NE(handle, nullptr);
    // The proxy is set before the window opens, because the device's configuration is already
    // fetched through it.
    proxyW_(handle, L"127.0.0.1", proxy.Port(), L"", L"");
    QString title, firstNode;
    // Registered before the open call, which runs the window modally and returns only after it
    // closes. The function presses Save and then closes the window, without which the test would
    // hang.
    guitest::WhenModal([&](QWidget* window) {
        title = window->windowTitle();
        if (auto* tree = window->findChild<QTreeWidget*>()) firstNode = tree->topLevelItem(0)->text(0);
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("Save")) button->click();
        window->close();
    });
    // The result is 0 here too, as with a null handle, so the title and the recorded call are what
    // prove that the window ran.
    EXPECT_EQ(openW_(handle, 3, nullptr, L"127.0.0.1", device.Port(), device.Port(), L"admin", L"1234", 0,
                     RecordModuleCall, 42),
              0);
    EXPECT_EQ(title, QStringLiteral("[VD-2000Z] - Dock"));
    EXPECT_EQ(firstNode, QStringLiteral("Live View"));
    // One call in total: the save is reported to the host, the loads are not.
    ASSERT_EQ(moduleCalls.size(), 1u);
    EXPECT_EQ(moduleCalls[0].path, L"/liveview/source.php");
    // Only the keys the device reported go back.
    EXPECT_EQ(moduleCalls[0].query, L"app=set&tv_mode=pal&tv_source=1&tv_efocus_t=5");
    EXPECT_EQ(moduleCalls[0].userWord, 42);
    // Every request went through the proxy: the configuration, the load and the save.
    const std::string log = proxy.Log();
    const std::string tunnel = "CONNECT 127.0.0.1:" + std::to_string(device.Port());
    size_t tunnels = 0;
    // Counts the tunnel requests in the proxy's log by searching on from just after each match.
    for (size_t at = log.find(tunnel); at != std::string::npos; at = log.find(tunnel, at + 1))
        ++tunnels;
    EXPECT_GE(tunnels, 3u) << log;
    destroy_(handle);
}

}  // namespace ostrel_module_test
