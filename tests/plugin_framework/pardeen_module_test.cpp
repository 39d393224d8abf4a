// Pardeen.so as a host sees it: loaded by name from the program's folder,
// bound by name, and its setup window run modally through the exports.

#include "plugin/framework/plugin_exports.h"
#include "tests/plugin_framework/plugin_module.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace pardeen_module_test {

using setuptest::DeviceSpec;
using setuptest::SimulatedDevice;

struct Call {
    int code;
    std::wstring path, query;
    int userWord;
    int result;
};
std::vector<Call> calls;

int RecordCall(HostCallbackRecord* r) {
    calls.push_back({r->code, r->path, r->query, r->userWord, *r->result});
    return 0;
}

// The control with that id among the descendants of root (any window class).
template <class T>
T* FindById(QWidget* root, int id) {
    for (T* widget : root->findChildren<T*>())
        if (widget->property("corvexaCtrlId").toInt() == id && widget->property("corvexaCtrlId").isValid())
            return widget;
    return nullptr;
}

QAbstractButton* FindButton(QWidget* root, const QString& text) {
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

class PardeenModule : public setuptest::PluginModuleTest {
protected:
    PardeenModule() : PluginModuleTest("Pardeen.so") {}
    void SetUp() override {
        PluginModuleTest::SetUp();
        calls.clear();
    }
};

TEST_F(PardeenModule, ExportsOnlyTheSixSetupFunctions) {
    EXPECT_EQ(dlsym(library_, "OpenDeviceSetupTPX16"), nullptr);
    // The framework and the static libraries under it stay inside the plug-in; the
    // live-channel calls are Marlock's own, reached through its shared library.
    Dl_info where{};
    void* live = dlsym(library_, "Live_Initialize");
    ASSERT_NE(live, nullptr);
    ASSERT_NE(dladdr(live, &where), 0);
    EXPECT_NE(std::string(where.dli_fname).find("libMarlock.so"), std::string::npos) << where.dli_fname;
    EXPECT_EQ(dlsym(library_, "_ZN5setup11CMainDialog13SendRequestERK7QStringRKSt8optionalIS1_Ei"), nullptr);
    EXPECT_EQ(dlsym(library_, "_ZN2ui18PumpWindowMessagesEv"), nullptr);

    // A null handle makes every export do nothing.
    EXPECT_EQ(openW_(nullptr, 2, nullptr, L"127.0.0.1", 80, 80, L"a", L"b", 0, RecordCall, 1), 0);
    EXPECT_EQ(openA_(nullptr, 2, nullptr, "127.0.0.1", 80, 80, nullptr, nullptr, 0, nullptr, 0), 0);
    proxyW_(nullptr, L"proxy", 3128, L"", L"");
    proxyA_(nullptr, "proxy", 3128, nullptr, nullptr);
    destroy_(nullptr);

    // Made and destroyed without a window ever existing.
    void* handle = create_();
    ASSERT_NE(handle, nullptr);
    destroy_(handle);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PardeenModule, OpensSavesAndClosesTheSetupWindowOfADevice) {
    DeviceSpec spec;
    spec.user.clear();  // the host passes null credentials to the narrow open
    spec.Page("/system/information.php", {{"device_name", "Lobby"}, {"location1", "Hall"}});
    SimulatedDevice device(dir_, spec);

    void* handle = create_();
    ASSERT_NE(handle, nullptr);
    proxyA_(handle, "", 0, nullptr, nullptr);

    QString title;
    guitest::WhenModal([&](QWidget* window) {
        title = window->windowTitle();
        auto* tree = window->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        const auto found =
            tree->findItems(QStringLiteral("Information"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[0]).center());
        auto* name = FindById<QLineEdit>(window, 2295);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("Lobby"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Gate 2"));
        FindButton(window, QStringLiteral("Save"))->click();
        window->close();
    });
    const std::string host = "127.0.0.1";
    EXPECT_EQ(openA_(handle, 2, nullptr, host.c_str(), device.Port(), device.Port(), nullptr, nullptr, 0,
                     RecordCall, 77),
              0);
    EXPECT_EQ(title, QStringLiteral("[QN-2200Z] - Lobby"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, 0);
    EXPECT_EQ(calls[0].path, L"/system/information.php");
    // The locations the device did not report are not sent.
    EXPECT_EQ(calls[0].query, L"app=set&device_name=Gate 2&location1=Hall");
    EXPECT_EQ(calls[0].userWord, 77);
    EXPECT_EQ(calls[0].result, 0);

    // The same handle opens again, with a fresh read of the configuration.
    guitest::WhenModal([](QWidget* window) { window->close(); });
    EXPECT_EQ(openW_(handle, 2, nullptr, L"127.0.0.1", device.Port(), device.Port(), L"", L"", 0, nullptr, 0),
              0);
    int configReads = 0;
    for (const auto& r : device.Requests())
        configReads += r.method == "GET" && r.path == "/config.txt";
    EXPECT_EQ(configReads, 2);
    destroy_(handle);
}

TEST_F(PardeenModule, AnUnreachableDeviceIsReportedAndTheWindowCloses) {
    const uint16_t port = testsupport::FreeTcpPort();
    void* handle = create_();
    ASSERT_NE(handle, nullptr);
    QString boxTitle, boxText;
    guitest::WhenModal([&](QWidget* box) {
        boxTitle = box->windowTitle();
        for (QLabel* label : box->findChildren<QLabel*>())
            if (!label->text().isEmpty()) boxText = label->text();
        QAbstractButton* ok = FindButton(box, QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    EXPECT_EQ(openW_(handle, 2, nullptr, L"127.0.0.1", port, port, L"admin", L"1234", 0, RecordCall, 0), 0);
    EXPECT_EQ(boxTitle, QStringLiteral("Connection error"));
    EXPECT_EQ(boxText, QStringLiteral("[127.0.0.1] Connection failed."));
    EXPECT_TRUE(calls.empty());
    destroy_(handle);
}

}  // namespace pardeen_module_test
