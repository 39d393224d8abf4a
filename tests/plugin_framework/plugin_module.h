/*
 * Locates the running test executable, opens a named shared library beside it before each test and
 * resolves its entry points into typed pointers that test bodies call through. A derived fixture
 * that overrides SetUp has to call the base version first, because the pointers are null until
 * then.
 */
#pragma once
// A setup plug-in as a host sees it: loaded by name from the test program's
// folder (the build's bin/) with its six exports bound by name.

#include "plugin/framework/plugin_exports.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace setuptest {

inline std::string TestProgramFolder() {
    char path[PATH_MAX] = {};
    // readlink adds no terminator, so the text is cut by its return value; "/b/bin/tests" gives
    // "/b/bin", and a failed call gives an empty string.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
    return text.substr(0, text.rfind('/'));
}

class PluginModuleTest : public ::testing::Test {
protected:
    explicit PluginModuleTest(std::string file) : file_(std::move(file)) {}

    void SetUp() override {
        guitest::App();
        // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a test.
        library_ = dlopen((TestProgramFolder() + "/" + file_).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        create_ = reinterpret_cast<CreateDeviceSetupFn>(dlsym(library_, "CreateDeviceSetup"));
        destroy_ = reinterpret_cast<DestroyDeviceSetupFn>(dlsym(library_, "DestroyDeviceSetup"));
        openW_ = reinterpret_cast<OpenDeviceSetupWFn>(dlsym(library_, "OpenDeviceSetupW"));
        openA_ = reinterpret_cast<OpenDeviceSetupAFn>(dlsym(library_, "OpenDeviceSetupA"));
        proxyW_ = reinterpret_cast<SetProxyWFn>(dlsym(library_, "SetProxyW"));
        proxyA_ = reinterpret_cast<SetProxyAFn>(dlsym(library_, "SetProxyA"));
        ASSERT_TRUE(create_ && destroy_ && openW_ && openA_ && proxyW_ && proxyA_);
    }
    void TearDown() override {
        // Runs even when SetUp stopped at a failed assertion, so the library may be null.
        if (library_) dlclose(library_);
    }

    std::string file_;
    testsupport::TempDir dir_;
    void* library_ = nullptr;
    CreateDeviceSetupFn create_ = nullptr;
    DestroyDeviceSetupFn destroy_ = nullptr;
    OpenDeviceSetupWFn openW_ = nullptr;
    OpenDeviceSetupAFn openA_ = nullptr;
    SetProxyWFn proxyW_ = nullptr;
    SetProxyAFn proxyA_ = nullptr;
};

}  // namespace setuptest
