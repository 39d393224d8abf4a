// What libOnvifClient.so shows to a program that loads it by name: the flat
// functions and COnvifManage, and nothing of its insides.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string>

#include "onvif/onvif_manage.h"
#include "tests/onvif/onvif_lab.h"

namespace onvif_exports_test {

std::string ProgramFolder() {
    char path[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
    return text.substr(0, text.rfind('/'));
}

TEST(OnvifExports, FlatFunctionsAreFoundByNameAndWorkOnTheirHandle) {
    void* library = dlopen((ProgramFolder() + "/libOnvifClient.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto initialize = reinterpret_cast<intptr_t (*)()>(dlsym(library, "InitializeOnvifLib"));
    auto destroy = reinterpret_cast<void (*)(intptr_t)>(dlsym(library, "DestroyOnvifLib"));
    auto open =
        reinterpret_cast<int (*)(intptr_t, const char*, const char*, const char*, const char*, unsigned short,
                                 const char*, const char*)>(dlsym(library, "OpenOnvif"));
    ASSERT_TRUE(initialize && destroy && open);

    intptr_t handle = initialize();
    ASSERT_NE(handle, 0);
    EXPECT_EQ(open(handle, "http://127.0.0.1:9/onvif/device_service", "admin", "secret", nullptr, 8080,
                   nullptr, nullptr),
              kOnvifOk);
    EXPECT_EQ(open(handle, "gopher://127.0.0.1/", "admin", "secret", nullptr, 0, nullptr, nullptr),
              kOnvifBadArgument);
    EXPECT_EQ(open(0, "http://127.0.0.1/", nullptr, nullptr, nullptr, 0, nullptr, nullptr), kOnvifNotOpen);
    destroy(handle);

    // The class is there for the programs that link it; the helpers are not.
    EXPECT_NE(dlsym(library, "_ZN12COnvifManageC1Ei"), nullptr);
    EXPECT_NE(dlsym(library, "_ZN12COnvifManage11GetProfilesERP25_trt__GetProfilesResponse"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN5onvif18ForgetClockOffsetsEv"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN8platform3tls11PinFilePathB5cxx11Ev"), nullptr);
    dlclose(library);
}

// onvif.so, the module the PTZ library loads from its own folder, drives the
// simulated device through the five functions and shows nothing else.
TEST(OnvifExports, ThePtzModuleMovesAndStopsThroughItsFiveFunctions) {
    onvifla::FakeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    // Kept mapped, as the PTZ library keeps it: the module's shared connection cache lives to the end.
    void* module = dlopen((ProgramFolder() + "/onvif.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(module, nullptr) << dlerror();
    auto initialize = reinterpret_cast<intptr_t (*)()>(dlsym(module, "InitializeOnvifLib"));
    auto destroy = reinterpret_cast<void (*)(intptr_t)>(dlsym(module, "DestroyOnvifLib"));
    auto open =
        reinterpret_cast<int (*)(intptr_t, const char*, const char*, const char*, const char*, unsigned short,
                                 const char*, const char*)>(dlsym(module, "OpenOnvif"));
    auto move =
        reinterpret_cast<int (*)(intptr_t, const char*, float, float, float)>(dlsym(module, "OnvifPTZMove"));
    auto stop = reinterpret_cast<int (*)(intptr_t, const char*)>(dlsym(module, "OnvifPTZStop"));
    ASSERT_TRUE(initialize && destroy && open && move && stop);
    EXPECT_EQ(dlsym(module, "_ZN12COnvifManageC1Ei"), nullptr);

    intptr_t handle = initialize();
    ASSERT_NE(handle, 0);
    ASSERT_EQ(open(handle, device.Url().c_str(), "admin", "secret", nullptr, 0, nullptr, nullptr), kOnvifOk);
    EXPECT_EQ(move(handle, "prof0", 1, -1, 0), 0);
    EXPECT_EQ(move(handle, "prof0", 0, 0, 1), 0);
    EXPECT_EQ(stop(handle, "prof0"), 0);
    EXPECT_NE(stop(handle, "prof1"), 0);  // no PTZ on that profile
    EXPECT_EQ(move(0, "prof0", 1, 0, 0), kOnvifNotOpen);
    EXPECT_EQ(stop(0, "prof0"), kOnvifNotOpen);
    destroy(handle);
    EXPECT_EQ(device.Dump("ptz_moves"),
              "[{\"Operation\": \"ContinuousMove\", \"PanTilt\": [1.0, -1.0], \"ProfileToken\": \"prof0\", "
              "\"Zoom\": [0.0]}, {\"Operation\": \"ContinuousMove\", \"PanTilt\": [0.0, 0.0], "
              "\"ProfileToken\": \"prof0\", \"Zoom\": [1.0]}, {\"Operation\": \"Stop\", \"PanTilt\": "
              "\"true\", \"ProfileToken\": \"prof0\", \"Zoom\": \"true\"}]");
    dlclose(module);
}

}  // namespace onvif_exports_test
